// The geometry library's plain records: points and vectors, boxes, affine matrices, angles in
// degree-minute-second form, text frames and intersection items. They cross into host records
// and stored attribute data, so their layouts are fixed and pinned here.
#pragma once

#include <cstddef>
#include <cstdint>

// A plane point, a vector or a unit direction (cosine, sine); y points up.
struct GeoPoint {
    double x;
    double y;
};
static_assert(sizeof(GeoPoint) == 16);
static_assert(offsetof(GeoPoint, x) == 0 && offsetof(GeoPoint, y) == 8);

// An axis-aligned box; valid when left <= right and bottom <= top.
struct GeoBox {
    double left;    // least x
    double top;     // greatest y
    double right;   // greatest x
    double bottom;  // least y
};
static_assert(sizeof(GeoBox) == 32);
static_assert(offsetof(GeoBox, left) == 0 && offsetof(GeoBox, top) == 8);
static_assert(offsetof(GeoBox, right) == 16 && offsetof(GeoBox, bottom) == 24);

// An affine map x' = m00 x + m01 y + tx, y' = m10 x + m11 y + ty. Stored whole (52 bytes) as the
// data of a composite's "Matrix" attribute, hence the 4-byte packing.
#pragma pack(push, 4)
struct GeoMatrix {
    double m00;
    double m01;
    double m10;
    double m11;
    double tx;
    double ty;
    int32_t flag;  // always 0; written by every builder, read by nothing
};
#pragma pack(pop)
static_assert(sizeof(GeoMatrix) == 52);
static_assert(offsetof(GeoMatrix, m00) == 0 && offsetof(GeoMatrix, m01) == 8);
static_assert(offsetof(GeoMatrix, m10) == 16 && offsetof(GeoMatrix, m11) == 24);
static_assert(offsetof(GeoMatrix, tx) == 32 && offsetof(GeoMatrix, ty) == 40);
static_assert(offsetof(GeoMatrix, flag) == 48);

// An angle as signed degrees, minutes and seconds; every field carries the sign.
struct GeoDms {
    int32_t degrees;
    int32_t minutes;
    int32_t seconds;
};
static_assert(sizeof(GeoDms) == 12);
static_assert(offsetof(GeoDms, minutes) == 4 && offsetof(GeoDms, seconds) == 8);

// The frame of a text as a text record stores it at byte 170: two corners and the base direction.
#pragma pack(push, 1)
struct GeoTextFrame {
    double x1;
    double y1;
    double x2;
    double y2;
    double cosine;
    double sine;
};
#pragma pack(pop)
static_assert(sizeof(GeoTextFrame) == 48);
static_assert(offsetof(GeoTextFrame, x2) == 16 && offsetof(GeoTextFrame, cosine) == 32);
static_assert(offsetof(GeoTextFrame, sine) == 40);

// The result item of every intersection, foot and snap query: a point and its flag word directly
// after y (18 bytes, arrays have an 18-byte stride). Flags: 0x1 on the first element, 0x2 on its
// extension only, 0x4 on the second element, 0x8 on its extension only.
#pragma pack(push, 1)
struct GeoIntersectionPoint {
    double x;
    double y;
    uint16_t flags;
};
#pragma pack(pop)
static_assert(sizeof(GeoIntersectionPoint) == 18);
static_assert(offsetof(GeoIntersectionPoint, y) == 8);
static_assert(offsetof(GeoIntersectionPoint, flags) == 16);

// The spline form of a host entity record (type 10, 84 bytes): the 32-byte entity header, then
// the shape. The three arrays are host memory. Flags: bit 0 rational (the weights are used),
// bit 1 explicit parameter range; other bits pass through unchanged.
#pragma pack(push, 1)
struct GeoSplineRecord {
    uint8_t header[32];   // the host's entity header, carried as bytes
    int16_t closure;      // -1 open, 2 closed (periodic)
    uint16_t degree;      // p, at least 1
    uint16_t knotCount;   // m = n + p + 1
    uint16_t pointCount;  // n, at least 1
    uint16_t spanCount;   // non-degenerate spans that overlap the parameter range
    uint16_t flags;
    double paramStart;  // meaningful only with flag bit 1
    double paramEnd;
    double* knots;     // m doubles, non-decreasing
    double* weights;   // n doubles, only when rational
    GeoPoint* points;  // n control points
};
#pragma pack(pop)
static_assert(sizeof(GeoSplineRecord) == 84);
static_assert(offsetof(GeoSplineRecord, closure) == 32 && offsetof(GeoSplineRecord, degree) == 34);
static_assert(offsetof(GeoSplineRecord, knotCount) == 36);
static_assert(offsetof(GeoSplineRecord, pointCount) == 38);
static_assert(offsetof(GeoSplineRecord, spanCount) == 40 && offsetof(GeoSplineRecord, flags) == 42);
static_assert(offsetof(GeoSplineRecord, paramStart) == 44);
static_assert(offsetof(GeoSplineRecord, paramEnd) == 52);
static_assert(offsetof(GeoSplineRecord, knots) == 60 && offsetof(GeoSplineRecord, weights) == 68);
static_assert(offsetof(GeoSplineRecord, points) == 76);

inline constexpr uint16_t kGeoSplineRational = 0x1;
inline constexpr uint16_t kGeoSplineExplicitRange = 0x2;
