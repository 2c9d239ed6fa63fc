// Points and vectors: guarded primitives, compares, vector arithmetic, distances, feet on
// infinite lines and the two region tests. Pure arithmetic; the only outside state read is the
// host's tolerance record, afresh at every compare.
#include "geometry/geo_vector.h"

#include <cmath>

#include "geometry/geo_angle.h"
#include "host/host_tolerance.h"

// Negative, NaN, infinite and tiny inputs give 0, and inputs above 1e100 give 1e50. Lengths built
// on this read as 0 below about 3.2e-9, the root of 1e-17.
double GeoSafeSqrt(double x) {
    if (!std::isfinite(x) || x < 1e-17) {
        return 0.0;
    }
    if (x > 1e100) {
        return 1e50;
    }
    return std::sqrt(x);
}

double GeoSafeAtan2(double y, double x) {
    if (!std::isfinite(y) || !std::isfinite(x)) {
        return 0.0;
    }
    if (std::fabs(x) < 1e-15 && std::fabs(y) < 1e-15) {
        return 0.0;
    }
    if (std::fabs(x) > 1e100 && std::fabs(y) > 1e100) {
        return 0.0;
    }
    if (std::fabs(x) < 1e-15) {
        return y < 0.0 ? -kGeoHalfPi : kGeoHalfPi;
    }
    // Unlike std::atan2, a tiny negative y with negative x gives +pi, not -pi, so directions along
    // the negative x axis do not flip sign through rounding.
    if (std::fabs(y) < 1e-15) {
        return x < 0.0 ? kGeoPi : 0.0;
    }
    return std::atan2(y, x);
}

int32_t GeoNearlyEqual7(double a, double b) { return std::fabs(a - b) <= 1e-7 ? 1 : 0; }
int32_t GeoNearlyEqual10(double a, double b) { return std::fabs(a - b) <= 1e-10 ? 1 : 0; }
int32_t GeoNearlyEqual16(double a, double b) { return std::fabs(a - b) <= 1e-16 ? 1 : 0; }

// Strict, unlike the fixed compares above: with a tolerance of 0, a value does not even equal
// itself.
int32_t GeoValuesEqual(double a, double b) { return HostGetDistanceTolerance() > std::fabs(a - b) ? 1 : 0; }

int32_t GeoPointsEqual(GeoPoint a, GeoPoint b) {
    const double tolerance = HostGetDistanceTolerance();
    // Each axis is tested alone, so the region is a square. With a tolerance of 0.001, points
    // 0.0009 apart on both axes are equal though their distance is about 0.0013.
    return (tolerance > std::fabs(a.x - b.x) && tolerance > std::fabs(a.y - b.y)) ? 1 : 0;
}

GeoPoint* GeoCopyPoint(GeoPoint* out, GeoPoint p) {
    *out = p;
    return out;
}

// The points come in by value, so here and in the functions below out may point to the variable
// that was passed as an input.
GeoPoint* GeoVectorBetween(GeoPoint* out, GeoPoint a, GeoPoint b) {
    *out = {b.x - a.x, b.y - a.y};
    return out;
}

GeoPoint* GeoAddVectors(GeoPoint* out, GeoPoint a, GeoPoint b) {
    *out = {a.x + b.x, a.y + b.y};
    return out;
}

GeoPoint* GeoScaleVector(GeoPoint* out, GeoPoint v, double k) {
    *out = {v.x * k, v.y * k};
    return out;
}

GeoPoint* GeoScalarTimesVector(GeoPoint* out, double k, GeoPoint v) {
    *out = {k * v.x, k * v.y};
    return out;
}

// A quarter turn clockwise with y upwards: (1, 0) becomes (0, -1).
GeoPoint* GeoPerpendicular(GeoPoint* out, GeoPoint v) {
    *out = {v.y, -v.x};
    return out;
}

GeoPoint* GeoMidpoint(GeoPoint* out, GeoPoint a, GeoPoint b) {
    *out = {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
    return out;
}

double GeoDot(GeoPoint a, GeoPoint b) { return a.x * b.x + a.y * b.y; }
double GeoCross(GeoPoint a, GeoPoint b) { return a.x * b.y - a.y * b.x; }
double GeoVectorLength(GeoPoint v) { return GeoSafeSqrt(v.x * v.x + v.y * v.y); }

// A length that GeoSafeSqrt reads as 0 gives (0, 1), whereas GeoNormalizeInPlace falls back to (1,
// 0) and GeoUnitDirection to (0, 0). The three are not interchangeable.
GeoPoint* GeoNormalize(GeoPoint* out, GeoPoint v) {
    const double length = GeoVectorLength(v);
    *out = length == 0.0 ? GeoPoint{0.0, 1.0} : GeoPoint{v.x / length, v.y / length};
    return out;
}

GeoPoint* GeoNormalizeXY(GeoPoint* out, const double xy[2]) { return GeoNormalize(out, GeoPoint{xy[0], xy[1]}); }

GeoPoint* GeoUnitDirection(GeoPoint* out, GeoPoint a, GeoPoint b) {
    const GeoPoint d{b.x - a.x, b.y - a.y};
    const double length = GeoVectorLength(d);
    *out = length == 0.0 ? GeoPoint{0.0, 0.0} : GeoPoint{d.x / length, d.y / length};
    return out;
}

GeoPoint* GeoPolarVector(GeoPoint* out, double length, double angle) {
    double c = std::cos(angle);
    double s = std::sin(angle);
    // Rounding leaves the cosine of a right angle near 6e-17; clearing it keeps vertical and
    // horizontal vectors exactly on their axis. GeoDirectionFromAngle does not do this.
    if (std::fabs(c) < 1e-15) {
        c = 0.0;
    }
    if (std::fabs(s) < 1e-15) {
        s = 0.0;
    }
    *out = {c * length, s * length};
    return out;
}

GeoPoint* GeoDirectionFromAngle(GeoPoint* out, double angle) {
    *out = {std::cos(angle), std::sin(angle)};
    return out;
}

GeoPoint* GeoDirectionFromDegrees(GeoPoint* out, double degrees) {
    const double t = degrees * kGeoPi / 180.0;
    *out = {std::cos(t), std::sin(t)};
    return out;
}

// dir holds the cosine and sine of the turn and must be a unit vector, or the result is scaled by
// its length. GeoUnrotateVector undoes the turn under the same condition.
GeoPoint* GeoRotateVector(GeoPoint* out, GeoPoint v, GeoPoint dir) {
    *out = {v.x * dir.x - v.y * dir.y, v.x * dir.y + v.y * dir.x};
    return out;
}

GeoPoint* GeoUnrotateVector(GeoPoint* out, GeoPoint v, GeoPoint dir) {
    *out = {v.x * dir.x + v.y * dir.y, -v.x * dir.y + v.y * dir.x};
    return out;
}

double GeoDistance(GeoPoint a, GeoPoint b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return GeoSafeSqrt(dx * dx + dy * dy);
}

double GeoDistanceToLine(GeoPoint p, GeoPoint a, GeoPoint b) {
    GeoPoint foot;
    GeoFootOnLine(p, a, b, &foot);
    return GeoDistance(p, foot);
}

double GeoDistanceToLineAngle(GeoPoint p, GeoPoint q, double angle) {
    GeoPoint foot;
    GeoFootOnLineAngle(p, q, angle, &foot);
    return GeoDistance(p, foot);
}

int32_t GeoFootOnLineAngle(GeoPoint p, GeoPoint q, double angle, GeoPoint* out) {
    GeoPoint d;
    GeoPolarVector(&d, 1.0, angle);
    // Projects p - q on the unit direction: for p (3, 4), q (0, 0) and angle 0, along is 3 and the
    // foot is (3, 0).
    const double along = GeoDot(d, GeoPoint{p.x - q.x, p.y - q.y});
    GeoPoint foot{q.x + d.x * along, q.y + d.y * along};
    // A true distance here, not the guarded one: only feet within 1e-10 snap to p.
    const double dx = foot.x - p.x;
    const double dy = foot.y - p.y;
    // GeoDistance would return 0 up to about 3.2e-9 and so widen the snap.
    if (std::sqrt(dx * dx + dy * dy) < 1e-10) {
        foot = p;
    }
    *out = foot;
    return 1;
}

int32_t GeoFootOnLine(GeoPoint p, GeoPoint a, GeoPoint b, GeoPoint* out) {
    return GeoFootOnLineAngle(p, a, GeoPointAngle(a, b), out);
}

int32_t GeoBoxContainsPoint(const GeoBox& box, GeoPoint p) {
    // Edges count as inside. A box with left above right or bottom above top contains nothing.
    return (box.left <= p.x && p.x <= box.right && box.bottom <= p.y && p.y <= box.top) ? 1 : 0;
}

int32_t GeoPointInConvexPolygon(const GeoPoint* points, uint16_t n, GeoPoint p) {
    if (n == 0) {
        return 1;
    }
    const double shortestEdge = HostGetDistanceTolerance() / 10000.0;
    // Starting from the last point makes the closing edge the first one tested, so the first point
    // must not be repeated at the end: that edge would have no length and the answer would be 0.
    GeoPoint prev = points[n - 1];
    double side = 0.0;
    for (uint16_t i = 0; i < n; ++i) {
        const GeoPoint q = points[i];
        const GeoPoint edge{q.x - prev.x, q.y - prev.y};
        if (shortestEdge >= GeoVectorLength(edge)) {
            return 0;
        }
        const double g = GeoCross(edge, GeoPoint{p.x - prev.x, p.y - prev.y});
        // The point must lie on the same side of every edge, whichever way the polygon runs. For
        // the square (0,0), (4,0), (4,4), (0,4) and p (5, 2), the products are 20, 8, then -4,
        // which ends the test.
        if (side != 0.0 && g * side < 0.0) {
            return 0;
        }
        // A zero product means p is on the edge's line; it decides nothing, so the side is taken
        // from the first edge that gives one, and boundary points count as inside.
        if (side == 0.0) {
            side = g;
        }
        prev = q;
    }
    return 1;
}
