// Real roots of low-degree polynomials: the quadratic formula with a tolerance on the
// discriminant, Cardano's cubic with the trigonometric form for three real roots, and Ferrari's
// quartic through its resolvent cubic. A quartic that is a square (or nearly one) has no
// resolvent root that splits it into two quadratics; it is solved as a square instead.
#include "geometry/geo_roots.h"

#include <algorithm>
#include <cmath>

#include "geometry/geo_constants.h"
#include "geometry/geo_vector.h"
#include "host/host_tolerance.h"

namespace {

double RealCubeRoot(double v) { return v > 0.0 ? std::pow(v, 1.0 / 3.0) : -std::pow(std::fabs(v), 1.0 / 3.0); }

// Appends the roots of x^2 + b x + c to roots[count...]; returns the new count.
uint16_t AppendMonicQuadratic(double b, double c, double* roots, uint16_t count) {
    const double coefficients[3] = {c, b, 1.0};
    double found[2];
    const uint16_t n = GeoSolveQuadratic(coefficients, found);
    for (uint16_t i = 0; i < n; ++i) {
        roots[count++] = found[i];
    }
    return count;
}

uint16_t SolveBiquadratic(const double c[5], double roots[4]) {
    const double inner[3] = {c[0], c[2], 1.0};
    double y[2];
    const uint16_t ny = GeoSolveQuadratic(inner, y);
    uint16_t count = 0;
    for (uint16_t i = 0; i < ny; ++i) {
        if (std::fabs(y[i]) <= 1e-7) {
            roots[count++] = 0.0;
        } else if (y[i] > 0.0) {
            const double r = GeoSafeSqrt(y[i]);
            roots[count++] = r;
            roots[count++] = -r;
        }
    }
    return count;
}

// The monic quartic with l = 0 at the resolvent root y is (x^2 + c3/2 x + y)^2 - (y^2 - c0).
// A vanishing difference leaves one quadratic whose roots are double roots of the quartic.
uint16_t SolveAsSquare(const double c[5], double y, double roots[4]) {
    const double rest = y * y - c[0];
    if (rest < -1e-12 * std::max(1.0, y * y)) {
        return 0;  // a square plus a positive amount: no real root
    }
    const double k = GeoSafeSqrt(rest);
    if (k == 0.0) {
        return AppendMonicQuadratic(c[3] * 0.5, y, roots, 0);
    }
    const uint16_t count = AppendMonicQuadratic(c[3] * 0.5, y + k, roots, 0);
    return AppendMonicQuadratic(c[3] * 0.5, y - k, roots, count);
}

uint16_t SolveFerrari(const double c[5], double roots[4]) {
    const double resolvent[4] = {(4.0 * c[2] - c[3] * c[3]) * c[0] - c[1] * c[1], 2.0 * c[3] * c[1] - 8.0 * c[0],
                                 -4.0 * c[2], 8.0};
    double y[3];
    const uint16_t ny = GeoSolveCubic(resolvent, y);
    if (ny == 0) {
        return 0;
    }
    int chosen = -1;
    int largest = 0;
    double largestL = 8.0 * y[0] + c[3] * c[3] - 4.0 * c[2];
    for (uint16_t i = 0; i < ny; ++i) {
        const double l = 8.0 * y[i] + c[3] * c[3] - 4.0 * c[2];
        if (chosen < 0 && l > 0.0) {
            chosen = i;
        }
        if (l > largestL) {
            largestL = l;
            largest = i;
        }
    }
    if (chosen < 0) {
        // l is 0 up to rounding at best: the quartic is a square plus a constant.
        const double scale = std::fabs(8.0 * y[largest]) + c[3] * c[3] + std::fabs(4.0 * c[2]);
        if (largestL < -1e-9 * (scale + 1.0)) {
            return 0;
        }
        return SolveAsSquare(c, y[largest], roots);
    }
    const double m = GeoSafeSqrt(8.0 * y[chosen] + c[3] * c[3] - 4.0 * c[2]);
    if (m == 0.0) {
        return SolveAsSquare(c, y[chosen], roots);  // l below 1e-17: k = (c3 y - c1) / m is no number
    }
    const double k = (c[3] * y[chosen] - c[1]) / m;
    const uint16_t count = AppendMonicQuadratic((c[3] + m) / 2.0, y[chosen] + k, roots, 0);
    return AppendMonicQuadratic((c[3] - m) / 2.0, y[chosen] - k, roots, count);
}

}  // namespace

uint16_t GeoSolveQuadratic(const double c[3], double roots[2]) {
    roots[0] = roots[1] = 0.0;
    if (std::fabs(c[2]) <= 1e-7) {
        if (std::fabs(c[1]) <= 1e-7) {
            return 0;
        }
        roots[0] = -c[0] / c[1];
        return 1;
    }
    const double d = c[1] * c[1] - 4.0 * c[0] * c[2];
    if (std::fabs(d) < HostGetDistanceTolerance() * 1e-6) {
        roots[0] = -0.5 * c[1] / c[2];
        return 1;
    }
    if (d < 0.0) {
        return 0;
    }
    const double s = GeoSafeSqrt(d);
    roots[0] = (s - c[1]) * 0.5 / c[2];
    roots[1] = (s + c[1]) * -0.5 / c[2];
    return 2;
}

uint16_t GeoSolveCubic(const double c[4], double roots[3]) {
    roots[0] = roots[1] = roots[2] = 0.0;
    if (std::fabs(c[3]) <= 1e-7) {
        return GeoSolveQuadratic(c, roots);
    }
    const double a0 = c[0] / c[3];
    const double a1 = c[1] / c[3];
    const double a2 = c[2] / c[3];
    const double p = a1 / 3.0 - a2 * a2 / 9.0;
    const double q = 2.0 * a2 * a2 * a2 / 27.0 - a2 * a1 / 3.0 + a0;
    const double e = p * p * p + q * q / 4.0;
    const double shift = a2 / 3.0;
    if (GeoNearlyEqual16(e, 0.0)) {
        const double h = RealCubeRoot(-q / 2.0);
        roots[0] = 2.0 * h - shift;
        roots[1] = -h - shift;
        roots[2] = -h - shift;
        return 3;
    }
    if (e > 0.0) {
        const double r = GeoSafeSqrt(e);
        roots[0] = RealCubeRoot(r - q / 2.0) + RealCubeRoot(-r - q / 2.0) - shift;
        return 1;
    }
    double phi = std::fabs(q) <= 1e-7 ? kGeoHalfPi : std::atan(-2.0 * GeoSafeSqrt(-e) / q);
    if (std::fabs(q) > 1e-7 && q > 0.0) {
        phi += kGeoPi;
    }
    const double m = GeoSafeSqrt(-p);
    phi = phi / 3.0;
    const double root3 = std::sqrt(3.0);
    roots[0] = 2.0 * m * std::cos(phi) - shift;
    roots[1] = -m * std::cos(phi) - root3 * m * std::sin(phi) - shift;
    roots[2] = -m * std::cos(phi) + root3 * m * std::sin(phi) - shift;
    return 3;
}

uint16_t GeoSolveQuartic(double c[5], double roots[4]) {
    roots[0] = roots[1] = roots[2] = roots[3] = 0.0;
    if (std::fabs(c[4]) <= 1e-7) {
        return GeoSolveCubic(c, roots);
    }
    if (c[4] != 1.0) {
        for (int i = 0; i < 4; ++i) {
            c[i] /= c[4];
        }
        c[4] = 1.0;
    }
    if (std::fabs(c[3]) <= 1e-7 && std::fabs(c[1]) <= 1e-7) {
        return SolveBiquadratic(c, roots);
    }
    return SolveFerrari(c, roots);
}
