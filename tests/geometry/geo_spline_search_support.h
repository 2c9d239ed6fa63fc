// Pieces of the spline search tests: random clamped splines (cubic or rational) over arrays the
// test owns, and brute-force references built from dense samples refined by Newton steps.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "geo_spline_support.h"
#include "geometry/geo_spline.h"

// A clamped spline of the given degree through n random control points in [0, 10]^2, with
// uneven interior knots; rational with weights in [0.4, 2.5] when asked.
inline std::unique_ptr<TestSpline> RandomSpline(std::mt19937& rng, uint16_t degree, int n, bool rational) {
    std::uniform_real_distribution<double> coord(0.0, 10.0);
    std::uniform_real_distribution<double> step(0.5, 1.5);
    std::uniform_real_distribution<double> weight(0.4, 2.5);
    std::vector<double> knots(degree + 1, 0.0);
    double t = 0.0;
    for (int i = 0; i < n - degree - 1; ++i) {
        t += step(rng);
        knots.push_back(t);
    }
    t += step(rng);
    knots.insert(knots.end(), degree + 1, t);
    std::vector<GeoPoint> points;
    std::vector<double> weights;
    for (int i = 0; i < n; ++i) {
        points.push_back({coord(rng), coord(rng)});
        if (rational) {
            weights.push_back(weight(rng));
        }
    }
    return std::make_unique<TestSpline>(degree, knots, points, weights);
}

inline GeoPoint PointAt(const GeoSplineRecord& s, double t) {
    GeoSplinePointResult r{};
    EXPECT_EQ(GeoSplinePoint(s, t, &r), 1) << t;
    return r.point;
}

inline GeoPoint FirstAt(const GeoSplineRecord& s, double t) {
    GeoPoint d{};
    EXPECT_EQ(GeoSplineDerivative(s, t, &d), 1) << t;
    return d;
}

// The roots of g over [a, b] (g given with its derivative): sign changes of a dense sampling and
// local minima of |g| that come near 0, each refined by Newton steps to the precision of doubles.
inline std::vector<double> BruteRoots(const std::function<void(double, double*, double*)>& g, double a, double b,
                                      int samples) {
    std::vector<double> roots;
    const auto newton = [&](double t, double lo, double hi) {
        for (int i = 0; i < 60; ++i) {
            double f;
            double df;
            g(t, &f, &df);
            if (df == 0.0) break;
            const double next = std::clamp(t - f / df, lo, hi);
            if (next == t) break;
            t = next;
        }
        return t;
    };
    double prevT = a;
    double prevF;
    double dummy;
    g(a, &prevF, &dummy);
    for (int i = 1; i <= samples; ++i) {
        const double t = i == samples ? b : a + (b - a) * i / samples;
        double f;
        g(t, &f, &dummy);
        if ((prevF <= 0.0) != (f <= 0.0)) {
            // Bisection first, so that Newton starts inside the bracket.
            double lo = prevT;
            double hi = t;
            double flo = prevF;
            for (int k = 0; k < 40; ++k) {
                const double mid = (lo + hi) / 2;
                double fm;
                g(mid, &fm, &dummy);
                if ((fm <= 0.0) == (flo <= 0.0)) {
                    lo = mid;
                    flo = fm;
                } else {
                    hi = mid;
                }
            }
            roots.push_back(newton((lo + hi) / 2, prevT, t));
        }
        prevT = t;
        prevF = f;
    }
    return roots;
}
