// Intersections of lines and circles: two lines by point and angle or by two points (with the
// snap to a shared end point), a line and a circle, two circles. Contacts within the distance
// tolerance are reported as one point.
#include <cmath>

#include "geometry/geo_angle.h"
#include "geometry/geo_constants.h"
#include "geometry/geo_intersect_primitives.h"
#include "geometry/geo_vector.h"
#include "host/host_tolerance.h"

namespace {

GeoPoint Plus(GeoPoint a, GeoPoint b) { return {a.x + b.x, a.y + b.y}; }
GeoPoint Minus(GeoPoint a, GeoPoint b) { return {a.x - b.x, a.y - b.y}; }
GeoPoint Times(GeoPoint v, double k) { return {v.x * k, v.y * k}; }

GeoPoint Mid(GeoPoint a, GeoPoint b) {
    GeoPoint m;
    GeoMidpoint(&m, a, b);
    return m;
}

GeoPoint Unit(GeoPoint v) {
    GeoPoint u;
    GeoNormalize(&u, v);
    return u;
}

// Returning 0 from here lets a caller end with a single return statement; the marker replaces the
// (0, 0) stored at its start.
int32_t NoMeeting(GeoPoint* out) {
    *out = {kGeoNoPoint, kGeoNoPoint};
    return 0;
}

// The meeting point of two non-parallel lines given by points and direction vectors.
GeoPoint MeetingPoint(GeoPoint p1, GeoPoint dp, GeoPoint u, GeoPoint q1, GeoPoint dq, GeoPoint v) {
    // A near-vertical line has no usable slope, so y is taken from the other line at p1.x and x is
    // then corrected along the steep one. With p1 (2, 0), dp (0, 1), q1 (0, 1) and dq (1, 1), t is
    // 1 and y is 2 - 0 + 1 = 3, giving (2, 3).
    if (std::fabs(dp.x) < 1e-9) {
        const double t = dq.y / dq.x;
        const double y = t * p1.x - t * q1.x + q1.y;
        return {(y - p1.y) * dp.x / dp.y + p1.x, y};
    }
    if (std::fabs(dq.x) < 1e-9) {
        const double r = dp.y / dp.x;
        const double y = r * q1.x - r * p1.x + p1.y;
        return {(y - q1.y) * dq.x / dq.y + q1.x, y};
    }
    const double r = dp.y / dp.x;
    const double t = dq.y / dq.x;
    const double x = (r * p1.x + (q1.y - p1.y) - t * q1.x) / (r - t);
    // The flatter line supplies y, because any error in x is multiplied by the slope used here.
    const double y = std::fabs(u.x) > std::fabs(v.x) ? (x - p1.x) * r + p1.y : (x - q1.x) * t + q1.y;
    return {x, y};
}

}  // namespace

int32_t GeoIntersectLinesAngle(GeoPoint p1, double a1, GeoPoint p2, double a2, GeoPoint* out) {
    *out = {0.0, 0.0};
    GeoPoint d1;
    GeoPoint d2;
    GeoPolarVector(&d1, 1.0, a1);
    GeoPolarVector(&d2, 1.0, a2);
    if (std::fabs(GeoCross(d1, d2)) < 1e-12) {
        return NoMeeting(out);
    }
    const double k1 = std::cos(a1);
    const double k2 = std::cos(a2);
    if (std::fabs(k1) < 1e-9) {
        // Two near-vertical lines can still pass the cross test: cosines of 5e-10 and -4e-10 give
        // a cross product of about 9e-10, above 1e-12. This exit leaves out at (0, 0), not at the
        // no-point marker, so callers must go by the return value.
        if (std::fabs(k2) < 1e-9) {
            return 0;
        }
        const double t2 = std::sin(a2) / k2;
        *out = {p1.x, p1.x * t2 + (p2.y - t2 * p2.x)};
        return 1;
    }
    const double t1 = std::sin(a1) / k1;
    if (std::fabs(k2) < 1e-9) {
        *out = {p2.x, p2.x * t1 + (p1.y - t1 * p1.x)};
        return 1;
    }
    const double t2 = std::sin(a2) / k2;
    const double b1 = p1.y - t1 * p1.x;
    const double x = ((p2.y - t2 * p2.x) - b1) / (t1 - t2);
    *out = {x, x * t1 + b1};
    return 1;
}

int32_t GeoIntersectLines(GeoPoint p1, GeoPoint p2, GeoPoint q1, GeoPoint q2, GeoPoint* out) {
    if (GeoPointsEqual(p1, p2) || GeoPointsEqual(q1, q2)) {
        return 0;
    }
    *out = {0.0, 0.0};
    const GeoPoint dp = Minus(p2, p1);
    const GeoPoint dq = Minus(q2, q1);
    const GeoPoint u = Unit(dp);
    const GeoPoint v = Unit(dq);
    // On unit vectors the cross product is the sine of the angle between the lines, so the limit
    // does not depend on how far apart the defining points are.
    if (std::fabs(GeoCross(u, v)) < 1e-11) {
        return NoMeeting(out);
    }
    const GeoPoint meeting = MeetingPoint(p1, dp, u, q1, dq, v);
    // MeetingPoint divides unchecked: dp (5e-10, 1) with a dq.x of 0 passes the parallel test but
    // gives an infinite slope. Such results are reported as parallel.
    if (!std::isfinite(meeting.x) || !std::isfinite(meeting.y)) {
        return NoMeeting(out);
    }
    *out = meeting;
    return 1;
}

int32_t GeoIntersectLinesSnap(GeoPoint p1, GeoPoint p2, GeoPoint q1, GeoPoint q2, GeoPoint* out) {
    *out = {0.0, 0.0};
    const int32_t r = GeoIntersectLines(p1, p2, q1, q2, out);
    if (r == 0) {
        return 0;
    }
    GeoPoint shared;
    if (GeoPointsEqual(p1, q1) || GeoPointsEqual(p1, q2)) {
        shared = p1;
    } else if (GeoPointsEqual(p2, q1) || GeoPointsEqual(p2, q2)) {
        shared = p2;
    } else {
        return r;
    }
    // For nearly parallel lines rounding can push the crossing far from the common end. A crossing
    // within the tolerance stays as computed.
    if (GeoDistance(*out, shared) > HostGetDistanceTolerance()) {
        *out = shared;
    }
    return r;
}

uint16_t GeoIntersectLineCircle(GeoPoint a, GeoPoint b, GeoPoint centre, double radius, GeoPoint* out1,
                                GeoPoint* out2) {
    *out1 = *out2 = {0.0, 0.0};
    GeoPoint foot;
    GeoFootOnLine(centre, a, b, &foot);
    const double d = GeoDistance(centre, foot);
    if (radius < d - HostGetDistanceTolerance()) {
        return 0;
    }
    if (std::fabs(d - radius) < std::fmax(radius, 1.0) * 1e-12) {
        *out1 = foot;
        return 1;
    }
    // Half the chord: radius 5 and d 3 give 4. A line just outside the circle but within the
    // tolerance makes the radicand negative, where std::sqrt would give NaN.
    const double f = GeoSafeSqrt(radius * radius - d * d);
    const GeoPoint u = Unit(Minus(b, a));
    *out1 = Minus(foot, Times(u, f));
    if (f == 0.0) {
        return 1;
    }
    *out2 = Plus(foot, Times(u, f));
    return 2;
}

uint16_t GeoIntersectCircles(GeoPoint c1, double r1, GeoPoint c2, double r2, GeoPoint* out1, GeoPoint* out2) {
    *out1 = *out2 = {0.0, 0.0};
    const double tolerance = HostGetDistanceTolerance();
    const double d = GeoDistance(c1, c2);
    // Concentric circles stop here, even with equal radii, since coinciding circles have no
    // separate crossing points and m would have no direction.
    if (tolerance > d) {
        return 0;
    }
    // Positive e means the circles lie apart, positive g that the second is inside the first,
    // positive h the reverse. Radii 5 and 1 with d 3 give g = 1, so there is no contact.
    const double e = d - (r1 + r2);
    const double g = r1 - (d + r2);
    const double h = r2 - (d + r1);
    const GeoPoint m = Unit(Minus(c2, c1));
    if (e >= tolerance || g >= tolerance || h >= tolerance) {
        return 0;
    }
    if (std::fabs(e) < tolerance) {
        *out1 = Mid(Plus(c1, Times(m, r1)), Minus(c2, Times(m, r2)));
        return 1;
    }
    if (std::fabs(g) < tolerance) {
        *out1 = Mid(Plus(c2, Times(m, r2)), Plus(c1, Times(m, r1)));
        return 1;
    }
    if (std::fabs(h) < tolerance) {
        *out1 = Mid(Minus(c1, Times(m, r1)), Minus(c2, Times(m, r2)));
        return 1;
    }
    // t is the distance from c2 back to the common chord. Radii 3 and 4 with d 5 give t = 32 / 10
    // = 3.2, so base lies 1.8 from c1 and k is sqrt(16 - 10.24) = 2.4.
    const double t = (d * d + r2 * r2 - r1 * r1) / (2.0 * d);
    const GeoPoint base = Plus(c1, Times(m, d - t));
    const double k = GeoSafeSqrt(r2 * r2 - t * t);
    GeoPoint n;
    GeoPerpendicular(&n, m);
    *out1 = Plus(base, Times(n, k));
    *out2 = Minus(base, Times(n, k));
    return 2;
}
