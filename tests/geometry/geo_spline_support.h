// Spline test pieces shared by the evaluation tests with and without a host: a spline record
// over arrays the test owns, a clamped spline of any degree, and de Boor's algorithm as an
// independent evaluation to compare against.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geo_test_support.h"
#include "geometry/geo_spline.h"

// A spline record over arrays the test owns.
struct TestSpline {
    std::vector<double> knots;
    std::vector<GeoPoint> points;
    std::vector<double> weights;
    GeoSplineRecord record{};

    TestSpline(uint16_t degree, std::vector<double> k, std::vector<GeoPoint> p, std::vector<double> w = {})
        : knots(std::move(k)), points(std::move(p)), weights(std::move(w)) {
        record.closure = -1;
        record.degree = degree;
        record.knotCount = static_cast<uint16_t>(knots.size());
        record.pointCount = static_cast<uint16_t>(points.size());
        record.flags = weights.empty() ? 0 : kGeoSplineRational;
        record.knots = knots.data();
        record.points = points.data();
        record.weights = weights.empty() ? nullptr : weights.data();
    }
    // The record points into this object's arrays: never copied.
    TestSpline(const TestSpline&) = delete;
    TestSpline& operator=(const TestSpline&) = delete;

    void SetRange(double start, double end) {
        record.flags |= kGeoSplineExplicitRange;
        record.paramStart = start;
        record.paramEnd = end;
    }
};

// De Boor's algorithm, an independent evaluation of the (non-rational) point.
inline GeoPoint DeBoor(const TestSpline& s, double t) {
    const int p = s.record.degree;
    const int m = static_cast<int>(s.knots.size());
    int span = p;
    while (span < m - p - 2 && !(t < s.knots[span + 1])) {
        ++span;
    }
    std::vector<GeoPoint> d(s.points.begin() + (span - p), s.points.begin() + span + 1);
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const int i = span - p + j;
            const double a = (t - s.knots[i]) / (s.knots[i + p - r + 1] - s.knots[i]);
            d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y};
        }
    }
    return d[p];
}

// A clamped spline of the given degree over uneven knots, its points on a wave.
inline TestSpline ClampedTestSpline(uint16_t degree) {
    std::vector<double> knots(degree + 1, 0.0);
    const int interior = 4;
    for (int i = 1; i <= interior; ++i) {
        knots.push_back(i * 0.7 + (i % 2) * 0.15);
    }
    knots.insert(knots.end(), degree + 1, (interior + 1) * 0.7);
    std::vector<GeoPoint> points;
    for (size_t i = 0; i + degree + 1 < knots.size(); ++i) {
        points.push_back({static_cast<double>(i), std::sin(1.3 * i) * 3});
    }
    return TestSpline(degree, knots, points);
}

// Points against de Boor across the domain (last knot included), derivatives against central
// differences of the points and of the first derivative.
inline void ExpectMatchesDeBoor(const TestSpline& s) {
    const uint16_t degree = s.record.degree;
    for (double t : {0.0, 0.33, 0.7, 1.2, 2.0, 2.95, s.knots.back()}) {
        SCOPED_TRACE(testing::Message() << "degree " << degree << " t " << t);
        GeoSplinePointResult r{{-7, -7}, 99};
        ASSERT_EQ(GeoSplinePoint(s.record, t, &r), 1);
        const GeoPoint ref = DeBoor(s, t);
        EXPECT_POINT_NEAR(r.point, ref.x, ref.y, 1e-12);
    }
    SCOPED_TRACE(testing::Message() << "degree " << degree);
    const double t = 1.9;
    const double h = 1e-6;
    const GeoPoint ahead = DeBoor(s, t + h);
    const GeoPoint behind = DeBoor(s, t - h);
    GeoPoint first;
    GeoPoint second;
    ASSERT_EQ(GeoSplineDerivatives(s.record, t, &first, &second), 1);
    EXPECT_NEAR(first.x, (ahead.x - behind.x) / (2 * h), 1e-6);
    EXPECT_NEAR(first.y, (ahead.y - behind.y) / (2 * h), 1e-6);
    GeoPoint firstAhead;
    GeoPoint firstBehind;
    ASSERT_EQ(GeoSplineDerivative(s.record, t + h, &firstAhead), 1);
    ASSERT_EQ(GeoSplineDerivative(s.record, t - h, &firstBehind), 1);
    EXPECT_NEAR(second.x, (firstAhead.x - firstBehind.x) / (2 * h), 1e-5);
    EXPECT_NEAR(second.y, (firstAhead.y - firstBehind.y) / (2 * h), 1e-5);
}
