// Angles of vectors, reductions, the degree-minute-second form, tolerance compares, sweep tests
// and vertex angles. Reductions correct by whole turns in loops after a floating-point remainder;
// the sweep test brings angles of enormous distance to within a turn first so its loops stay short.
#include "geometry/geo_angle.h"

#include <climits>
#include <cmath>

#include "geometry/geo_vector.h"
#include "host/host_tolerance.h"

namespace {

// Beyond this many radians apart, the sweep loops reduce by remainder instead of by turns.
constexpr double kFarApart = 64.0 * kGeoTwoPi;

// Adds whole turns to v until it is not below bound.
double RaiseByTurns(double v, double bound) {
    if (bound - v > kFarApart) {
        v = bound + std::fmod(v - bound, kGeoTwoPi);
    }
    while (v < bound) {
        v += kGeoTwoPi;
    }
    return v;
}

// Subtracts whole turns from v until it is not above bound.
double LowerByTurns(double v, double bound) {
    if (v - bound > kFarApart) {
        v = bound + std::fmod(v - bound, kGeoTwoPi);
    }
    while (v > bound) {
        v -= kGeoTwoPi;
    }
    return v;
}

// Brings an angle of (-pi, pi] into [0, 2 pi).
double ToFullTurn(double r) {
    while (r >= kGeoTwoPi) {
        r -= kGeoTwoPi;
    }
    while (r < 0.0) {
        r += kGeoTwoPi;
    }
    return r;
}

}  // namespace

double GeoVectorAngle(GeoPoint v) {
    if (v.x == 0.0 && v.y == 0.0) return 0.0;
    if (v.y == 0.0 && v.x == 1.0) return 0.0;
    if (v.y == 1.0 && v.x == 0.0) return kGeoHalfPi;
    if (v.y == 0.0 && v.x == -1.0) return kGeoPi;
    if (v.y == -1.0 && v.x == 0.0) return -kGeoHalfPi;
    return std::atan2(v.y, v.x);
}

double GeoVectorAngleDegrees(GeoPoint v) {
    if (v.x == 0.0 && v.y == 0.0) return 0.0;
    if (v.y == 0.0 && v.x == 1.0) return 0.0;
    if (v.y == 1.0 && v.x == 0.0) return 90.0;
    if (v.y == 0.0 && v.x == -1.0) return 180.0;
    if (v.y == -1.0 && v.x == 0.0) return -90.0;
    return std::atan2(v.y, v.x) / kGeoPi * 180.0;
}

double GeoVectorAtan2(GeoPoint v) { return GeoSafeAtan2(v.y, v.x); }

double GeoPointAngle(GeoPoint a, GeoPoint b) {
    if (a.x == b.x && a.y == b.y) {
        return 0.0;
    }
    return GeoSafeAtan2(b.y - a.y, b.x - a.x);
}

double GeoNormalizeAngle(double angle) {
    double r = std::fmod(angle, kGeoTwoPi);
    while (r <= -kGeoPi) r += kGeoTwoPi;
    while (r > kGeoPi) r -= kGeoTwoPi;
    return r;
}

double GeoRadiansToDegrees(double angle) {
    double r = std::fmod(angle, kGeoTwoPi);
    while (r > kGeoPi) r -= kGeoTwoPi;
    while (r <= -kGeoPi) r += kGeoTwoPi;
    return r / kGeoPi * 180.0;
}

double GeoDegreesToRadians(double degrees) {
    double r = std::fmod(degrees, 360.0);
    while (r > 180.0) r -= 360.0;
    while (r <= -180.0) r += 360.0;
    return r * kGeoPi / 180.0;
}

GeoDms* GeoDegreesToDms(GeoDms* out, double degrees) {
    const double a = std::fabs(degrees);
    if (!(a < static_cast<double>(INT32_MAX))) {
        // NaN or a whole part beyond 32 bits: the degrees saturate, minutes and seconds are 0.
        const int32_t d = std::isnan(a) ? 0 : INT32_MAX;
        *out = {degrees < 0.0 ? -d : d, 0, 0};
        return out;
    }
    int32_t d = static_cast<int32_t>(a);
    const double m = (a - d) * 60.0;
    int32_t mi = static_cast<int32_t>(m);
    const double s = (m - mi) * 60.0;
    int32_t si = static_cast<int32_t>(s);
    if (s - si >= 0.5) {
        si += 1;
    }
    if (si == 60) {
        si = 0;
        mi += 1;
    }
    if (mi == 60) {
        mi = 0;
        if (d < INT32_MAX) {
            d += 1;
        }
    }
    *out = degrees < 0.0 ? GeoDms{-d, -mi, -si} : GeoDms{d, mi, si};
    return out;
}

int32_t GeoCompareAngles(double a, double b) {
    double ra = GeoNormalizeAngle(a);
    double rb = GeoNormalizeAngle(b);
    if (HostGetAngleTolerance() >= std::fabs(ra - rb)) {
        return 0;
    }
    ra = ToFullTurn(ra);
    rb = ToFullTurn(rb);
    const double d = std::fabs(ra - rb);
    if (HostGetAngleTolerance() >= d || HostGetAngleTolerance() >= std::fabs(d - kGeoTwoPi)) {
        return 0;
    }
    return rb > ra ? -1 : 1;
}

int32_t GeoCompareVectorAngles(GeoPoint a, GeoPoint b) {
    return GeoCompareAngles(GeoVectorAngle(a), GeoVectorAngle(b));
}

int32_t GeoAngleInSweep(double start, double end, double angle) {
    const double h = HostGetAngleTolerance() * 0.5;
    end = RaiseByTurns(end, start);
    const double lo = start - h;
    const double hi = end + h;
    angle = RaiseByTurns(angle, lo);
    angle = LowerByTurns(angle, lo + kGeoTwoPi);
    return angle <= hi ? 1 : 0;
}

int32_t GeoDirectionInSweep(GeoPoint start, GeoPoint end, GeoPoint direction) {
    return GeoAngleInSweep(GeoVectorAngle(start), GeoVectorAngle(end), GeoVectorAngle(direction));
}

double GeoVertexAngle(GeoPoint p0, GeoPoint vertex, GeoPoint p2) {
    GeoPoint u0;
    GeoPoint u2;
    GeoNormalize(&u0, GeoPoint{p0.x - vertex.x, p0.y - vertex.y});
    GeoNormalize(&u2, GeoPoint{p2.x - vertex.x, p2.y - vertex.y});
    const double c = GeoDot(u0, u2);
    double g;
    if (c >= 1.0) {
        g = 0.0;
    } else if (c <= -1.0) {
        g = kGeoPi;
    } else {
        g = std::acos(c);
    }
    return GeoCross(u0, u2) > 0.0 ? g : -g;
}
