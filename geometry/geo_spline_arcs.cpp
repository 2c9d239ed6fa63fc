// Splines approximated by circular arcs through point triples, flattened where an arc is
// nearly straight, and the length estimate summed over those arcs.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/geo_angle.h"
#include "geometry/geo_entity_fields.h"
#include "geometry/geo_constants.h"
#include "geometry/geo_intersect_primitives.h"
#include "geometry/geo_spline.h"
#include "geometry/geo_transform.h"
#include "geometry/geo_vector.h"
#include "host/host_memory.h"
#include "host/host_tolerance.h"

namespace {

// Size and stride of one arc record: the last field, the flag, takes bytes 90 and 91.
constexpr size_t kArcBytes = 92;
// Stands in for an infinite radius on collinear points and is also the upper limit in Flatten.
constexpr double kStraightRadius = 1e12;
constexpr int32_t kArcsPerControlPoint = 5;

// An arc before it is written out. A flag of 1 means it runs clockwise from its first point to its
// last, 0 counterclockwise.
struct Arc {
    GeoPoint centre;
    double radius;
    uint16_t flag;
};

bool PointAt(const GeoSplineRecord& s, double t, GeoPoint* p) {
    GeoSplineEvaluation e;
    if (!GeoSplineEvaluateArrays(t, s.degree, s.knotCount, s.pointCount, (s.flags & kGeoSplineRational) ? 1 : 0,
                                 s.knots, s.weights, s.points, &e)) {
        return false;
    }
    *p = e.point;
    return true;
}

void ParamRange(const GeoSplineRecord& s, double* t0, double* t1) {
    // Without an explicit range the curve covers knots[p] to knots[m - p - 1]. A cubic with knots
    // 0 0 0 0 1 1 1 1 has p = 3 and m = 8, so the range is knots[3] = 0 to knots[4] = 1.
    if (s.flags & kGeoSplineExplicitRange) {
        *t0 = s.paramStart;
        *t1 = s.paramEnd;
    } else {
        *t0 = s.knots[s.degree];
        *t1 = s.knots[s.knotCount - s.degree - 1];
    }
}

// The circle through the three points, or a huge one for collinear points.
Arc ThroughThree(GeoPoint p0, GeoPoint p1, GeoPoint p2) {
    const GeoPoint v1{p1.x - p0.x, p1.y - p0.y};
    const GeoPoint v2{p2.x - p1.x, p2.y - p1.y};
    const GeoPoint m1{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
    const GeoPoint m2{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
    Arc a{};
    // The centre is where the perpendicular bisectors of the two chords meet. For (0,0), (1,1),
    // (2,0) they meet at (1,0), giving radius 1; the cross product is -2, a right turn, so the
    // flag is 1.
    if (GeoIntersectLinesSnap(m1, GeoPoint{m1.x + v1.y, m1.y - v1.x}, m2, GeoPoint{m2.x + v2.y, m2.y - v2.x},
                              &a.centre)) {
        a.radius = GeoDistance(a.centre, p0);
        a.flag = GeoCross(v1, v2) < 0 ? 1 : 0;
        return a;
    }
    GeoPoint u;
    GeoNormalize(&u, v1);
    a.radius = kStraightRadius;
    // The centre lies to the right of the direction of travel, which is the side that matches the
    // clockwise flag set below.
    a.centre = GeoPoint{p1.x + kStraightRadius * u.y, p1.y - kStraightRadius * u.x};
    a.flag = 1;
    return a;
}

// An arc whose half angle is below the angle tolerance gets the radius that tolerance gives.
void Flatten(Arc* a, GeoPoint p0, GeoPoint p1, GeoPoint p2, bool previousClockwise) {
    const double tolerance = HostGetAngleTolerance();
    const double w = GeoDistance(p0, p2) / 2;
    // The half angle is asin(w / radius), and the min keeps rounding from pushing the argument
    // past 1. Written as a negation, the test also leaves the arc alone when w / radius is 0 / 0.
    if (!(tolerance > std::asin(std::min(w / a->radius, 1.0)))) {
        return;
    }
    // This is the radius at which a half chord w spans exactly the tolerance: w = 1 and a
    // tolerance of 0.001 give about 1000, in place of a radius that may be 1e12.
    const double flat = std::min(w / std::sin(tolerance), kStraightRadius);
    if (a->radius < flat) {
        return;
    }
    const GeoPoint v{p2.x - p0.x, p2.y - p0.y};
    // The bend follows the previous arc, so a run of nearly straight pieces curves one way. Side
    // and flag must agree: right of the chord for clockwise, left for counterclockwise.
    const GeoPoint side = previousClockwise ? GeoPoint{v.y, -v.x} : GeoPoint{-v.y, v.x};
    GeoPoint n;
    GeoNormalize(&n, side);
    a->radius = flat;
    a->flag = previousClockwise ? 1 : 0;
    a->centre = GeoPoint{p1.x + flat * n.x, p1.y + flat * n.y};
}

// Fields are copied bytewise because the doubles from byte 50 on are not 8-byte aligned. Bytes 0
// to 15 and 48 to 49 are not written and keep what the caller's memory held. The directions follow
// the curve, start towards p0 and end towards p2, whatever the flag says.
void WriteArc(unsigned char* r, const GeoSplineRecord& s, const Arc& a, GeoPoint p0, GeoPoint p2) {
    const uint16_t header[3] = {4, 0, 0};  // type, kind code, command id
    std::memcpy(r + 16, header, sizeof header);
    std::memcpy(r + 22, s.header + 22, 10);  // layer and attributes
    GeoPoint start, end;
    GeoUnitDirection(&start, a.centre, p0);
    GeoUnitDirection(&end, a.centre, p2);
    const double values[] = {a.centre.x, a.centre.y};
    std::memcpy(r + 32, values, sizeof values);
    std::memcpy(r + 50, &a.radius, 8);
    std::memcpy(r + 58, &start, sizeof start);
    std::memcpy(r + 74, &end, sizeof end);
    std::memcpy(r + 90, &a.flag, 2);
}

}  // namespace

int32_t GeoSplineToArcs(const GeoSplineRecord& s, int32_t n, void* arcs) {
    if (n <= 0) {
        return 1;
    }
    if (!s.knots || s.knotCount <= s.degree) {
        return 0;  // no parameter range to divide
    }
    double t0, t1;
    ParamRange(s, &t0, &t1);
    // Each arc spans two steps of h. For a range of 0 to 1 and n = 2, h is 0.25 and the triples
    // are taken at 0, 0.25, 0.5 and at 0.5, 0.75, 1.
    const double h = (t1 - t0) / (2.0 * n);
    auto* out = static_cast<unsigned char*>(arcs);
    GeoPoint p0, p1, p2;
    if (!PointAt(s, t0, &p0)) {
        return 0;
    }
    double c = t0;
    uint16_t previousFlag = 0;
    for (int32_t i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        // The last arc ends at t1 itself: the accumulated c + 2h can round to just past the last
        // knot, where evaluation fails. A failure here returns 0 with the earlier records already
        // written.
        if (!PointAt(s, c + h, &p1) || !PointAt(s, last ? t1 : c + 2 * h, &p2)) {
            return 0;
        }
        Arc a = ThroughThree(p0, p1, p2);
        Flatten(&a, p0, p1, p2, i > 0 && previousFlag != 0);
        WriteArc(out + static_cast<size_t>(i) * kArcBytes, s, a, p0, p2);
        previousFlag = a.flag;
        p0 = p2;
        c += 2 * h;
    }
    return 1;
}

double GeoSplineArcLength(const GeoSplineRecord& s) {
    const int32_t n = kArcsPerControlPoint * int32_t{s.pointCount};  // 32 bits: no wrap
    if (n <= 0) {
        return 0.0;
    }
    auto* arcs = static_cast<unsigned char*>(HostAllocMemory(static_cast<uint64_t>(n) * kArcBytes));
    if (!arcs) {
        return 0.0;
    }
    double sum = 0.0;
    // A failed conversion skips the sum, so the result is 0.0, the same as for refused memory; the
    // buffer is freed either way.
    if (GeoSplineToArcs(s, n, arcs)) {
        for (int32_t i = 0; i < n; ++i) {
            const unsigned char* a = arcs + static_cast<size_t>(i) * kArcBytes;
            const GeoPoint start = geo_fields::Point(a, 58);
            const GeoPoint end = geo_fields::Point(a, 74);
            GeoPoint v;
            // The sweep is measured counterclockwise, so a clockwise arc swaps its ends. From
            // (0,1) clockwise to (1,0) this gives a quarter turn instead of three quarters.
            if (geo_fields::Word(a, 90) == 0) {
                GeoUnrotateVector(&v, end, start);
            } else {
                GeoUnrotateVector(&v, start, end);
            }
            double sweep = GeoVectorAngle(v);
            // A negative angle is the same turn measured the other way: -pi/2 becomes 3 pi/2, so
            // an arc longer than a half circle counts in full.
            if (sweep < 0) {
                sweep += kGeoTwoPi;
            }
            sum += sweep * geo_fields::Double(a, 50);
        }
    }
    HostFreeMemory(arcs);
    return sum;
}
