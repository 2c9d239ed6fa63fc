// B-spline evaluation: span choice at interior and last knots, the knot domain and parameter
// range, low and high degrees against de Boor's algorithm, rational splines against
// hand-computed points, the zero weight sum, degenerate knot vectors and span counting.
#include <cmath>
#include <limits>
#include <vector>

#include "geo_spline_support.h"
#include "geo_test_support.h"
#include "geometry/geo_spline.h"

namespace {

// Splines small enough to work out by hand are evaluated here, and the results are compared with
// de Boor's algorithm, closed formulas or exact span indices. The checks climb from finding the
// knot span, through the basis rows on that span, to points and derivatives of whole records. Each
// test builds its own spline, so no curve is shared between them. Outputs are often preset to
// values such as -7, 99 or 77, which shows whether a refused call left them alone. A failed
// evaluation in the shared point helper is reported with its parameter and the test goes on.
GeoPoint Point(const TestSpline& s, double t) {
    GeoSplinePointResult r{{-7, -7}, 99};
    EXPECT_EQ(GeoSplinePoint(s.record, t, &r), 1) << t;
    return r.point;
}

// Clamped cubic with one simple interior knot: 5 points + degree 3 + 1 = 9 knots. Its only spans
// of nonzero width are 3, which is [0, 1], and 4, which is [1, 2]. It has to be returned as a
// temporary, because the record points into the object's own vectors and copying is deleted.
TestSpline Cubic() { return TestSpline(3, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {{0, 0}, {1, 2}, {3, 3}, {5, 1}, {6, 0}}); }

class GeoSpline : public GeoTest {};

// A cubic keeps 3 - 1 = 2 continuous derivatives at a simple knot, so evaluating from span 3 or
// from span 4 must give the same point, first and second derivative. With the knot 1 doubled, the
// check on the second derivative would no longer have to hold.
TEST_F(GeoSpline, InteriorKnotSpansDifferByTestButAgreeOnTheCurve) {
    const TestSpline s = Cubic();
    uint16_t closed = 0;
    uint16_t halfOpen = 0;
    ASSERT_EQ(GeoFindKnotSpan(1.0, 3, 9, s.knots.data(), &closed), 1);
    ASSERT_EQ(GeoFindKnotSpanHalfOpen(1.0, 3, 9, s.knots.data(), &halfOpen), 1);
    EXPECT_EQ(closed, 3);    // [0, 1], the span that ends at the knot
    EXPECT_EQ(halfOpen, 4);  // [1, 2], the span that begins there
    GeoSplineEvaluation left;
    GeoSplineEvaluation right;
    ASSERT_EQ(GeoSplineRecordEvalLeft(2, 1.0, s.record, &left), 1);
    ASSERT_EQ(GeoSplineRecordEvalRight(2, 1.0, s.record, &right), 1);
    EXPECT_POINT_NEAR(left.point, right.point.x, right.point.y, 1e-12);
    EXPECT_POINT_NEAR(left.first, right.first.x, right.first.y, 1e-12);
    EXPECT_POINT_NEAR(left.second, right.second.x, right.second.y, 1e-12);  // C2 there
    const GeoPoint p = Point(s, 1.0);
    EXPECT_POINT_NEAR(p, left.point.x, left.point.y, 1e-12);
    const GeoPoint ref = DeBoor(s, 1.0);
    EXPECT_POINT_NEAR(p, ref.x, ref.y, 1e-12);
}

// No span begins at the last knot, so a test of the form start <= t < end finds nothing at 2.0,
// while the closed test accepts [1, 2], span 4. Because the ends are clamped, the curve must then
// land on its last control point, (6, 0).
TEST_F(GeoSpline, LastKnotIsFoundOnlyByTheClosedTest) {
    const TestSpline s = Cubic();
    uint16_t span;
    EXPECT_EQ(GeoFindKnotSpanHalfOpen(2.0, 3, 9, s.knots.data(), &span), 0);
    ASSERT_EQ(GeoFindKnotSpan(2.0, 3, 9, s.knots.data(), &span), 1);
    EXPECT_EQ(span, 4);
    EXPECT_POINT_NEAR(Point(s, 2.0), 6.0, 0.0, 1e-15);
    GeoPoint end;
    EXPECT_POINT_NEAR(*GeoSplineEndPoint(&end, s.record), 6.0, 0.0, 1e-15);
    GeoPoint start;
    EXPECT_POINT_NEAR(*GeoSplineStartPoint(&start, s.record), 0.0, 0.0, 1e-15);
}

// The second argument is 99 or 0 here and must not matter: 99 lies far beyond the six knots, so
// using it as a starting index would miss every span. At the knot 2 the closed search stops at [1,
// 2], span 2, and the half-open one goes on to [2, 3], span 3.
TEST_F(GeoSpline, SpanSearchesFromTheStartScanEverySpan) {
    const std::vector<double> knots = {0, 0, 1, 2, 3, 3};
    uint16_t span;
    ASSERT_EQ(GeoFindKnotSpanFromStart(0.5, 99, 6, knots.data(), &span), 1);
    EXPECT_EQ(span, 1);
    ASSERT_EQ(GeoFindKnotSpanHalfOpenFromStart(2.0, 99, 6, knots.data(), &span), 1);
    EXPECT_EQ(span, 3);
    ASSERT_EQ(GeoFindKnotSpanFromStart(2.0, 0, 6, knots.data(), &span), 1);
    EXPECT_EQ(span, 2);
    EXPECT_EQ(GeoFindKnotSpanHalfOpenFromStart(3.0, 0, 6, knots.data(), &span), 0);
    EXPECT_EQ(GeoFindKnotSpanFromStart(3.5, 0, 6, knots.data(), &span), 0);
}

TEST_F(GeoSpline, EvaluationKeepsToTheKnotDomainAndReportsTheRange) {
    TestSpline s = Cubic();
    GeoSplinePointResult r{{-7, -7}, 99};
    // The neighbouring doubles just outside [0, 2] are already refused, so the domain ends carry
    // no tolerance.
    EXPECT_EQ(GeoSplinePoint(s.record, std::nextafter(2.0, 3.0), &r), 0);
    EXPECT_EQ(GeoSplinePoint(s.record, std::nextafter(0.0, -1.0), &r), 0);
    EXPECT_POINT_EQ(r.point, -7.0, -7.0);
    // The explicit range only classifies a parameter and does not limit evaluation: 0.2 and 1.8
    // still give points, with position 0 for below and 2 for above. The end 1.5 itself counts as
    // inside, position 1.
    s.SetRange(0.5, 1.5);
    EXPECT_EQ(GeoSplinePoint(s.record, std::nextafter(2.0, 3.0), &r), 0);
    ASSERT_EQ(GeoSplinePoint(s.record, 0.2, &r), 1);
    EXPECT_EQ(r.position, 0);
    ASSERT_EQ(GeoSplinePoint(s.record, 1.8, &r), 1);
    EXPECT_EQ(r.position, 2);
    ASSERT_EQ(GeoSplinePoint(s.record, 1.5, &r), 1);
    EXPECT_EQ(r.position, 1);
    EXPECT_EQ(GeoSplineParamStart(s.record), 0.5);
    EXPECT_EQ(GeoSplineParamEnd(s.record), 1.5);
    // The same 1.8 lies inside the knot domain [0, 2] but above the range [0.5, 1.5], so the two
    // classifications must differ.
    EXPECT_EQ(GeoSplineKnotDomainPosition(s.record, 1.8), 1);
    EXPECT_EQ(GeoSplineRangePosition(s.record, 1.8), 2);
    EXPECT_EQ(GeoSplineKnotDomainPosition(s.record, -0.1), 0);
    GeoPoint start;
    // With a range set, the start point is the curve at 0.5 and no longer the first control point.
    const GeoPoint expected = DeBoor(s, 0.5);
    EXPECT_POINT_NEAR(*GeoSplineStartPoint(&start, s.record), expected.x, expected.y, 1e-12);
}

TEST_F(GeoSpline, UniformCubicBasisAtAKnotWithItsLowerRowsAndDerivatives) {
    const std::vector<double> knots = {0, 1, 2, 3, 4, 5, 6, 7};
    double N[4];
    double lower1[3];
    double lower2[2];
    // Order 4 on span 3 at t = 3 yields the four cubics that can be nonzero there. The two lower
    // rows are kept because the derivatives are built from them.
    ASSERT_EQ(GeoSplineBasisRow(4, 3, 3.0, knots.data(), N, lower1, lower2), 1);
    const double cubic[4] = {1.0 / 6, 2.0 / 3, 1.0 / 6, 0};
    for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(N[j], cubic[j], 1e-15) << j;
    }
    EXPECT_NEAR(lower1[0], 0.5, 1e-15);  // order 3
    EXPECT_NEAR(lower1[1], 0.5, 1e-15);
    EXPECT_EQ(lower1[2], 0.0);
    EXPECT_EQ(lower2[0], 1.0);  // order 2
    EXPECT_EQ(lower2[1], 0.0);
    double N1[4];
    double N2[4];
    ASSERT_EQ(GeoSplineBasis(2, 4, 3, 3.0, knots.data(), N, N1, N2), 1);
    // Each derivative is a difference of order 3 values scaled by degree over knot distance. The
    // first is -3 * 0.5 / (4 - 1) = -0.5, and in the second the two terms 0.5 and -0.5 cancel to
    // 0.
    const double first[4] = {-0.5, 0, 0.5, 0};
    const double second[4] = {1, -2, 1, 0};
    for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(N1[j], first[j], 1e-15) << j;
        EXPECT_NEAR(N2[j], second[j], 1e-15) << j;
    }
    double derivative[4];
    EXPECT_EQ(GeoBasisDerivativeRow(4, 3, knots.data(), lower1, derivative), 1);
    EXPECT_NEAR(derivative[0], -0.5, 1e-15);
    // A degenerate span has no basis.
    const std::vector<double> repeated = {0, 0, 1, 1, 1, 2};
    // Span 2 runs from knots[2] = 1 to knots[3] = 1, so it has zero width and the row must be
    // refused.
    EXPECT_EQ(GeoSplineBasisRow(2, 2, 1.0, repeated.data(), N, lower1, lower2), 0);
}

// A basis that sums to 1 makes the curve a weighted mean of its control points, and the
// derivatives of a constant sum are 0. The uneven knots include the narrow span [1.5, 1.6], and
// the tolerance loosens for the derivatives, whose larger terms have to cancel.
TEST_F(GeoSpline, BasisSumsToOneAndItsDerivativesToZero) {
    const std::vector<double> knots = {0, 0, 0, 0, 0.4, 1.5, 1.6, 3, 3, 3, 3};
    for (uint16_t span : {3, 4, 5, 6}) {
        for (double f : {0.0, 0.3, 0.99}) {
            const double t = knots[span] + f * (knots[span + 1] - knots[span]);
            double N[4];
            double N1[4];
            double N2[4];
            ASSERT_EQ(GeoSplineBasis(2, 4, span, t, knots.data(), N, N1, N2), 1);
            EXPECT_NEAR(N[0] + N[1] + N[2] + N[3], 1.0, 1e-15) << span << " " << t;
            EXPECT_NEAR(N1[0] + N1[1] + N1[2] + N1[3], 0.0, 1e-13) << span << " " << t;
            EXPECT_NEAR(N2[0] + N2[1] + N2[2] + N2[3], 0.0, 1e-12) << span << " " << t;
        }
    }
}

TEST_F(GeoSpline, DegreeOneInterpolatesLinearly) {
    const TestSpline s(1, {0, 0, 1, 3, 3}, {{0, 0}, {2, 4}, {8, 4}});
    // Halfway through [1, 3] both basis values are 1/2, so the point is the mean of (2, 4) and (8,
    // 4), which is (5, 4). The derivative is (8 - 2) / (3 - 1) = 3 in x.
    const double b = 2.0;  // t in span [1, 3]
    double N[2];
    double N1[2];
    double N2[2];
    ASSERT_EQ(GeoSplineBasis(2, 2, 2, b, s.knots.data(), N, N1, N2), 1);
    EXPECT_EQ(N[0], (3 - b) / 2);
    EXPECT_EQ(N[1], (b - 1) / 2);
    EXPECT_POINT_NEAR(Point(s, 2.0), 5.0, 4.0, 1e-15);
    EXPECT_POINT_NEAR(Point(s, 0.25), 0.5, 1.0, 1e-15);
    GeoPoint first;
    GeoPoint second;
    ASSERT_EQ(GeoSplineDerivatives(s.record, 2.0, &first, &second), 1);
    EXPECT_POINT_NEAR(first, 3.0, 0.0, 1e-15);
    EXPECT_POINT_EQ(second, 0.0, 0.0);
}

TEST_F(GeoSpline, DegreesUpToFourMatchDeBoorAndFiniteDifferences) {
    // Orders up to 5 work in local rows: no host is needed for them.
    for (uint16_t degree : {2, 3, 4}) {
        // The derivative checks inside the helper sample around t = 1.9, which lies between the
        // knots 1.4 and 2.25, so the central differences stay within one polynomial piece.
        ExpectMatchesDeBoor(ClampedTestSpline(degree));
    }
}

TEST_F(GeoSpline, RationalQuarterCircleAgainstHandComputedPoints) {
    const double w = std::sqrt(0.5);
    const TestSpline s(2, {0, 0, 0, 1, 1, 1}, {{1, 0}, {1, 1}, {0, 1}}, {1, w, 1});
    // At t = 0.5: N = (1/4, 1/2, 1/4), W = 1/2 + w/2, A = (1/4 + w/2, 1/4 + w/2).
    const double W = 0.5 + w / 2;
    const double A = 0.25 + w / 2;
    EXPECT_POINT_NEAR(Point(s, 0.5), A / W, A / W, 1e-15);
    EXPECT_NEAR(A / W, std::sqrt(0.5), 1e-15);
    // The curve must lie on the unit circle at each sample and not just at its middle. The radius
    // test alone would miss a wrong derivative, hence the dot product with the tangent.
    for (double t : {0.0, 0.1, 0.37, 0.8, 1.0}) {
        const GeoPoint p = Point(s, t);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-15) << t;
        GeoPoint first;
        ASSERT_EQ(GeoSplineDerivative(s.record, t, &first), 1);
        EXPECT_NEAR(p.x * first.x + p.y * first.y, 0.0, 1e-14) << t;  // tangent to the circle
    }
    GeoPoint first;
    GeoPoint second;
    ASSERT_EQ(GeoSplineDerivatives(s.record, 0.0, &first, &second), 1);
    EXPECT_POINT_NEAR(first, 0.0, 2 * w, 1e-15);  // p w1 / (w0 (t1 - t0)) (P1 - P0)
}

// A common weight cancels between numerator and denominator. The value 2.5 matters because with
// 1.0 the weight sum is already 1, and a forgotten division would go unnoticed.
TEST_F(GeoSpline, EqualWeightsGiveTheNonRationalSpline) {
    const TestSpline plain = Cubic();
    for (double weight : {1.0, 2.5}) {
        const TestSpline rational(3, plain.knots, plain.points, std::vector<double>(5, weight));
        for (double t : {0.0, 0.4, 1.0, 1.6, 2.0}) {
            GeoSplineEvaluation a;
            GeoSplineEvaluation b;
            // The left-hand evaluation is tried only if the right-hand one fails, which covers the
            // last knot 2.0, where no span begins.
            ASSERT_EQ(GeoSplineRecordEvalRight(2, t, rational.record, &a) ||
                          GeoSplineRecordEvalLeft(2, t, rational.record, &a),
                      1);
            ASSERT_EQ(
                GeoSplineRecordEvalRight(2, t, plain.record, &b) || GeoSplineRecordEvalLeft(2, t, plain.record, &b), 1);
            EXPECT_POINT_NEAR(a.point, b.point.x, b.point.y, 1e-12);
            EXPECT_POINT_NEAR(a.first, b.first.x, b.first.y, 1e-12);
            EXPECT_POINT_NEAR(a.second, b.second.x, b.second.y, 1e-11);
        }
    }
}

TEST_F(GeoSpline, ZeroWeightSumFailsInsteadOfGivingNonFinitePoints) {
    // At t = 0.5 both basis values are 1/2, so the weights 1 and -1 sum to exactly 0. At 0.25 the
    // sum is 0.75 - 0.25 = 0.5.
    const TestSpline s(1, {0, 0, 1, 1}, {{0, 0}, {4, 2}}, {1, -1});
    GeoSplinePointResult r{{-7, -7}, 99};
    EXPECT_EQ(GeoSplinePoint(s.record, 0.5, &r), 0);
    EXPECT_POINT_EQ(r.point, -7.0, -7.0);
    GeoPoint first{-7, -7};
    GeoPoint second{-7, -7};
    EXPECT_EQ(GeoSplineDerivatives(s.record, 0.5, &first, &second), 0);
    EXPECT_POINT_EQ(first, -7.0, -7.0);
    GeoSplineEvaluation e{{-7, -7}, {-7, -7}, {-7, -7}};
    EXPECT_EQ(GeoSplineEvaluateArrays(0.5, 1, 4, 2, 1, s.knots.data(), s.weights.data(), s.points.data(), &e), 0);
    EXPECT_POINT_EQ(e.point, -7.0, -7.0);
    // Elsewhere on the same spline the weight sum is not 0 and the point is finite.
    ASSERT_EQ(GeoSplinePoint(s.record, 0.25, &r), 1);
    EXPECT_POINT_NEAR(r.point, -2.0, -1.0, 1e-15);  // (0.25 (4, 2) (-1)) / 0.5
}

// A closed comparison alone would accept 1 <= 1 <= 1, so the searches also have to reject spans of
// zero width. The preset 77 shows that a failed search writes no span.
TEST_F(GeoSpline, AllKnotsEqualFailsEverySearchAndEvaluation) {
    const TestSpline s(1, {1, 1, 1, 1}, {{0, 0}, {1, 1}});
    uint16_t span = 77;
    EXPECT_EQ(GeoFindKnotSpan(1.0, 1, 4, s.knots.data(), &span), 0);
    EXPECT_EQ(GeoFindKnotSpanHalfOpen(1.0, 1, 4, s.knots.data(), &span), 0);
    EXPECT_EQ(GeoFindKnotSpanFromStart(1.0, 0, 4, s.knots.data(), &span), 0);
    EXPECT_EQ(GeoFindKnotSpanHalfOpenFromStart(1.0, 0, 4, s.knots.data(), &span), 0);
    EXPECT_EQ(span, 77);
    GeoSplinePointResult r;
    EXPECT_EQ(GeoSplinePoint(s.record, 1.0, &r), 0);
    GeoSplineEvaluation e;
    EXPECT_EQ(GeoSplineRecordEvalLeft(0, 1.0, s.record, &e), 0);
    EXPECT_EQ(GeoSplineEvaluateArrays(1.0, 1, 4, 2, 0, s.knots.data(), nullptr, s.points.data(), &e), 0);
}

TEST_F(GeoSpline, RecordsWhoseCountsDisagreeWithTheirArraysAreRefused) {
    TestSpline s = Cubic();
    // Cubic has 5 points and degree 3, so only 9 knots fit. Trusting 12 would mean reading past
    // the end of the knot array.
    s.record.knotCount = 12;  // m must be n + p + 1
    GeoSplinePointResult r;
    EXPECT_EQ(GeoSplinePoint(s.record, 1.0, &r), 0);
    TestSpline rational = Cubic();
    rational.record.flags = kGeoSplineRational;  // no weight array
    EXPECT_EQ(GeoSplinePoint(rational.record, 1.0, &r), 0);
    // A span given directly must act on existing points.
    GeoSplineEvaluation e;
    const TestSpline c = Cubic();
    // A cubic on span s uses the points s - 3 to s. Span 2 would need point -1 and is refused,
    // while span 3 uses points 0 to 3.
    EXPECT_EQ(GeoSplineEvaluateInSpan(0, 0.5, 2, 3, 9, 5, 0, c.knots.data(), nullptr, c.points.data(), &e), 0);
    EXPECT_EQ(GeoSplineEvaluateInSpan(0, 0.5, 3, 3, 9, 5, 0, c.knots.data(), nullptr, c.points.data(), &e), 1);
}

TEST_F(GeoSpline, SpanCountsWithAndWithoutARange) {
    // The doubled knot 1 makes an empty span [1, 1] that is not counted, leaving [0, 1] and [1,
    // 2]. The position numbers these from 1 and names the one where the range begins: 1.2 lies in
    // the second, 0.5 in the first.
    const std::vector<double> knots = {0, 0, 0, 0, 1, 1, 2, 2, 2, 2};
    uint16_t position = 0;
    EXPECT_EQ(GeoCountKnotSpans(4, 10, knots.data(), 0, 0, 0, &position), 2);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(GeoCountKnotSpans(4, 10, knots.data(), 1, 1.2, 1.5, &position), 1);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(GeoCountKnotSpans(4, 10, knots.data(), 1, 0.5, 1.5, &position), 2);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(GeoCountKnotSpans(4, 10, knots.data(), 1, 0.2, 0.8, &position), 1);
    EXPECT_EQ(position, 1);
    std::vector<GeoPoint> points(6, GeoPoint{0, 0});
    TestSpline s(3, knots, points);
    EXPECT_EQ(GeoSplineCountRangeSpans(s.record), 2);
    s.SetRange(1.2, 1.5);
    EXPECT_EQ(GeoSplineCountRangeSpans(s.record), 1);
}

// Moving the control points moves the whole curve, since the basis sums to 1, so the knots must
// stay. The point (1, 2) goes to (0 * 1 - 1 * 2 + 10, 1 * 1 + 0 * 2 + 20) = (8, 21).
TEST_F(GeoSpline, TransformMovesOnlyTheControlPoints) {
    TestSpline s = Cubic();
    const GeoMatrix m{0, -1, 1, 0, 10, 20, 0};
    EXPECT_EQ(GeoTransformSplinePoints(s.record, m), 1);
    EXPECT_POINT_EQ(s.points[1], 10.0 - 2.0, 20.0 + 1.0);
    EXPECT_POINT_EQ(s.points[4], 10.0, 26.0);
    EXPECT_EQ(s.knots[4], 1.0);
}

// The ends are sorted whatever order they arrive in. Both ends belong to the interval, so -1 is
// contained and therefore not below it.
TEST(GeoInterval, OrderedPairAndItsTests) {
    double interval[2];
    GeoMakeInterval(interval, 3.0, -1.0);
    EXPECT_EQ(interval[0], -1.0);
    EXPECT_EQ(interval[1], 3.0);
    EXPECT_EQ(GeoIntervalContains(interval, 3.0), 1);
    EXPECT_EQ(GeoIntervalContains(interval, -1.0), 1);
    EXPECT_EQ(GeoIntervalContains(interval, 3.5), 0);
    EXPECT_EQ(GeoIntervalBelow(interval, -1.5), 1);
    EXPECT_EQ(GeoIntervalBelow(interval, -1.0), 0);
}

}  // namespace
