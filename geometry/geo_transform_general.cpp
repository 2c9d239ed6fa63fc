// Entity records under general axis scales: circles and arcs become ellipses and elliptic arcs,
// ellipses keep their kind while their axis lies along a scale axis and become sampled
// polylines when it is tilted. Similarities and degenerate matrices go to GeoTransformEntity.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_constants.h"
#include "geometry/geo_transform.h"
#include "geometry/geo_transform_record.h"
#include "geometry/geo_vector.h"
#include "host/host_memory.h"
#include "host/host_tolerance.h"

using namespace geo_transform_record;

namespace {

constexpr int32_t kEllipsePolylinePoints = 64;
constexpr int32_t kMinimumArcPoints = 3;

struct AxisScale {
    double g;    // signed ratio of the y scale to the x scale
    GeoPoint r;  // rotation direction
};

GeoPoint Scaled(GeoPoint v, const AxisScale& s) {
    const double tol = HostGetDistanceTolerance();
    if (!(std::fabs(v.x) < tol || std::fabs(v.y) < tol)) {
        const GeoPoint w{v.x, s.g * v.y};
        const double length = std::sqrt(w.x * w.x + w.y * w.y);
        v = GeoPoint{w.x / length, w.y / length};
    }
    GeoPoint turned;
    return *GeoRotateVector(&turned, v, s.r);
}

void PutWord(unsigned char* out, size_t at, uint16_t v) { std::memcpy(out + at, &v, sizeof v); }

// A polyline of n points sampled by the sampler and moved through the matrix; a refused
// allocation or sample leaves no points.
template <typename Sampler>
void SampledPolyline(Out& o, int32_t n, Sampler sample) {
    PutWord(o.out, 16, kGeoPolyline);
    auto* points = static_cast<GeoPoint*>(HostAllocMemory(static_cast<uint64_t>(n) * 16));
    if (points && !sample(o.src, n, points)) {
        HostFreeMemory(points);
        points = nullptr;
    }
    PutWord(o.out, 32, points ? static_cast<uint16_t>(n) : 0);
    const uint64_t address = reinterpret_cast<uint64_t>(points);
    std::memcpy(o.out + 34, &address, sizeof address);
    GeoTransformPolyline(o.out, o.m);
}

// Points of a tilted elliptic arc: 64 to the turn, at least three.
int32_t ArcSampleCount(const unsigned char* src) {
    GeoPoint v;
    GeoUnrotateVector(&v, geo_fields::Point(src, 92), geo_fields::Point(src, 76));
    int32_t k = static_cast<int32_t>(GeoVectorAngle(v) * kEllipsePolylinePoints / kGeoTwoPi);
    if (geo_fields::Word(src, 108) == 1) {
        k = -k;
    }
    if (k < 0) {
        k += kEllipsePolylinePoints;
    }
    return std::max(k + 1, kMinimumArcPoints);
}

void FromCircle(Out& o, const AxisScale& s, bool isArc) {
    const GeoPoint c = o.P(32);
    PutWord(o.out, 16, isArc ? 7 : 6);
    GeoPoint p;
    o.PutPoint(32, *GeoTransformPoint(&p, c, o.m));
    o.PutPoint(50, *GeoTransformPoint(&p, GeoPoint{c.x + o.D(50), c.y}, o.m));
    o.Put(68, s.g);
    if (isArc) {
        o.PutPoint(76, Scaled(o.P(58), s));
        o.PutPoint(92, Scaled(o.P(74), s));
    }
    const uint16_t flag = geo_fields::Word(o.src, isArc ? 90 : 58);
    PutWord(o.out, isArc ? 108 : 76, o.det > 0 ? flag : static_cast<uint16_t>(1 - flag));
}

void FromEllipse(Out& o, const AxisScale& s, bool isArc) {
    GeoPoint u;
    GeoUnitDirection(&u, o.P(32), o.P(50));
    if (!GeoValuesEqual(u.x, 0) && !GeoValuesEqual(u.y, 0)) {
        if (isArc) {
            SampledPolyline(o, ArcSampleCount(o.src), GeoEllipticArcSampleParam);
        } else {
            SampledPolyline(o, kEllipsePolylinePoints, GeoEllipseSampleParam);
        }
        return;
    }
    PutWord(o.out, 16, isArc ? 7 : 6);
    o.Point(32);
    o.Point(50);
    o.Put(68, GeoValuesEqual(u.y, 0) ? s.g * o.D(68) : o.D(68) / s.g);
    if (isArc) {
        o.PutPoint(76, Scaled(o.P(76), s));
        o.PutPoint(92, Scaled(o.P(92), s));
    }
    o.Flag(isArc ? 108 : 76);
}

}  // namespace

void* GeoTransformEntityGeneral(void* out, const void* record, const GeoMatrix& m) {
    const double c1 = std::sqrt(m.m01 * m.m01 + m.m11 * m.m11);
    const double c0 = std::sqrt(m.m00 * m.m00 + m.m10 * m.m10);
    if (!(c0 > 0) || !(c1 > 0) || !std::isfinite(c0) || !std::isfinite(c1)) {
        return GeoTransformEntity(out, record, m);  // a zero column: no axis scale to read
    }
    AxisScale s{c1 / c0, GeoPoint{m.m11 / c1, -m.m01 / c1}};
    if (s.r.x * m.m00 < 0) {
        s.g = -s.g;
    }
    const uint16_t type = geo_fields::Type(record);
    if (GeoValuesEqual(std::fabs(s.g), 1) || type < 3 || type > 7 || type == 5) {
        return GeoTransformEntity(out, record, m);
    }
    unsigned char result[kRecordBytes] = {};
    Out o(result, static_cast<const unsigned char*>(record), m);
    o.Copy(18, 14);
    if (type == 3 || type == 4) {
        FromCircle(o, s, type == 4);
    } else {
        FromEllipse(o, s, type == 7);
    }
    std::memcpy(out, result, kRecordBytes);
    return out;
}
