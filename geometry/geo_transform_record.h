// The output record of a transform under construction: bytes copied from the source, points and
// directions through the matrix, direction flags by the sign of the determinant.
#pragma once

#include <cstring>

#include "geometry/geo_entity_fields.h"
#include "geometry/geo_matrix.h"

namespace geo_transform_record {

inline constexpr size_t kRecordBytes = 228;

struct Out {
    unsigned char* out;
    const unsigned char* src;
    const GeoMatrix& m;
    double det;
    uint16_t type;

    Out(unsigned char* o, const unsigned char* s, const GeoMatrix& matrix)
        : out(o), src(s), m(matrix), det(GeoMatrixDeterminant(matrix)), type(geo_fields::Type(s)) {}
    void Copy(size_t at, size_t bytes) { std::memcpy(out + at, src + at, bytes); }
    double D(size_t at) const { return geo_fields::Double(src, at); }
    GeoPoint P(size_t at, const unsigned char* from = nullptr) const {
        return geo_fields::Point(from ? from : src, at);
    }
    uint8_t Byte(size_t at) const { return src[at]; }
    void Put(size_t at, double v) { std::memcpy(out + at, &v, sizeof v); }
    void PutPoint(size_t at, GeoPoint p) {
        Put(at, p.x);
        Put(at + 8, p.y);
    }
    void Point(size_t at) {
        GeoPoint p;
        PutPoint(at, *GeoTransformPoint(&p, P(at), m));
    }
    void Direction(size_t at) {
        GeoPoint d;
        PutPoint(at, *GeoTransformDirection(&d, P(at), m));
    }
    // Kept when the determinant is positive, turned over (1 - flag) otherwise.
    void Flag(size_t at) {
        const uint16_t flag = geo_fields::Word(src, at);
        const uint16_t result = det > 0 ? flag : static_cast<uint16_t>(1 - flag);
        std::memcpy(out + at, &result, sizeof result);
    }
};

}  // namespace geo_transform_record
