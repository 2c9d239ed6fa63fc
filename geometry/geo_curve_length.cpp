// Lengths of ellipses and elliptic arcs: sums of circular arcs through triples of points spaced
// evenly in the parametric angle (1 degree for a whole ellipse; an odd count of at least 9 points
// over an arc).
#include <cmath>

#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_entity_fields.h"
#include "geometry/geo_vector.h"

namespace {

using namespace geo_fields;

// The length of the circular arc from s through m to e.
double ArcThrough(GeoPoint s, GeoPoint m, GeoPoint e) {
    GeoPoint c;
    GeoCircleThrough3(&c, s, m, e);
    const double dx = c.x - s.x;
    const double dy = c.y - s.y;
    const double rho = GeoSafeSqrt(dx * dx + dy * dy);
    return GeoVertexAngle(s, c, e) * rho;
}

GeoPoint AtDegrees(double a, double b, double degrees) {
    GeoPoint d;
    GeoDirectionFromDegrees(&d, degrees);
    return {a * d.x, b * d.y};
}

// Points on the arc: n is odd, at least 9.
int32_t ArcPointCount(double sweep) {
    double g = GeoRadiansToDegrees(sweep);
    if (g < 0.0) {
        g += 360.0;
    }
    int32_t n = 2 * static_cast<int32_t>(std::floor(std::floor(g + 0.5) / 2.0)) + 1;
    if (n < 5) {
        n = 9;
    } else if (n < 21) {
        n = 2 * n - 1;
    }
    return n;
}

}  // namespace

double GeoEllipseLength(const void* ellipse) {
    double a;
    double b;
    GeoPoint d;
    GeoEllipseAxes(ellipse, &a, &b, &d);
    GeoPoint s{a, 0.0};
    double sum = 0.0;
    for (int i = 0; i <= 358; i += 2) {
        const GeoPoint m = AtDegrees(a, b, i + 1);
        const GeoPoint e = i == 358 ? GeoPoint{a, 0.0} : AtDegrees(a, b, i + 2);
        sum = sum + ArcThrough(s, m, e);
        s = e;
    }
    return sum;
}

double GeoEllipticArcLength(const void* ellipticArc) {
    double a;
    double b;
    GeoPoint d;
    GeoEllipseAxes(ellipticArc, &a, &b, &d);
    const double alpha = GeoVectorAngle(d);
    GeoPoint start = Point(ellipticArc, kEllipticArcStart);
    GeoPoint end = Point(ellipticArc, kEllipticArcEnd);
    if (Word(ellipticArc, kEllipticArcReverse) != 0) {
        const GeoPoint swap = start;
        start = end;
        end = swap;
    }
    const double u = GeoEllipseParamAngle(a, b, alpha, GeoVectorAngle(start)) - alpha;
    const double w = GeoEllipseParamAngle(a, b, alpha, GeoVectorAngle(end)) - alpha;
    double sweep = w - u;
    if (sweep < 0.0) {
        sweep += kGeoTwoPi;
    }
    if (sweep == 0.0) {
        return 0.0;
    }
    const int32_t n = ArcPointCount(sweep);
    const double step = sweep / (n - 1);
    GeoPoint s{a * std::cos(u), b * std::sin(u)};
    double t = u;
    double sum = 0.0;
    for (int32_t k = 0; k <= n - 3; k += 2) {
        t = t + step;
        const GeoPoint m{a * std::cos(t), b * std::sin(t)};
        t = k == n - 3 ? w : t + step;
        const GeoPoint e{a * std::cos(t), b * std::sin(t)};
        sum = sum + ArcThrough(s, m, e);
        s = e;
    }
    return sum;
}
