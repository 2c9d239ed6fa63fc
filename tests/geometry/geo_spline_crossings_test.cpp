// Crossings with splines against a brute force: both curves flattened into fine polylines, the
// segment crossings refined by Newton steps on the exact curves. Every crossing of the engines
// must match one of the reference within 1e-9, none missed, none extra. Also the feet on a
// spline, near-parallel splines, end points the subdivision misses and refused memory.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "geo_spline_host_support.h"
#include "geo_spline_search_support.h"
#include "geo_test_support.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_intersect_dispatch.h"
#include "geometry/geo_intersect_pairs.h"
#include "geometry/geo_snap.h"
#include "geometry/geo_spline_search.h"
#include "geometry/geo_vector.h"
#include "host/host_memory.h"

namespace {

using GeoSplineCrossings = GeoSplineHostTest;

constexpr double kPi = 3.14159265358979323846;

GeoRecordBuffer SplineEntity(const GeoSplineRecord& s) {
    GeoRecordBuffer r;
    std::memcpy(r.bytes, &s, sizeof s);
    r.Put<uint16_t>(16, 10);
    return r;
}

// A curve as the reference sees it: a point and its derivative at a parameter over [lo, hi].
struct Curve {
    std::function<void(double, GeoPoint*, GeoPoint*)> at;
    double lo;
    double hi;
};

Curve SplineCurve(const GeoSplineRecord& s) {
    return Curve{[&s](double t, GeoPoint* p, GeoPoint* d) {
                     *p = PointAt(s, t);
                     *d = FirstAt(s, t);
                 },
                 GeoSplineParamStart(s), GeoSplineParamEnd(s)};
}

Curve LineCurve(GeoPoint a, GeoPoint b) {
    return Curve{[a, b](double s, GeoPoint* p, GeoPoint* d) {
                     *p = {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y)};
                     *d = {b.x - a.x, b.y - a.y};
                 },
                 0.0, 1.0};
}

// An ellipse with semi-axis a along the unit direction u and b across (a circle when a = b).
Curve EllipseCurve(GeoPoint c, double a, double b, GeoPoint u) {
    return Curve{[=](double s, GeoPoint* p, GeoPoint* d) {
                     const double x = a * std::cos(s);
                     const double y = b * std::sin(s);
                     *p = {c.x + x * u.x - y * u.y, c.y + x * u.y + y * u.x};
                     const double dx = -a * std::sin(s);
                     const double dy = b * std::cos(s);
                     *d = {dx * u.x - dy * u.y, dx * u.y + dy * u.x};
                 },
                 0.0, 2 * kPi};
}

// The crossings of two curves: polylines of na and nb segments, every segment crossing refined
// by Newton steps on A(s) = B(t); crossings closer than 1e-7 count once.
std::vector<GeoPoint> BruteCrossings(const Curve& a, const Curve& b, int na = 1500, int nb = 1500) {
    const auto sample = [](const Curve& c, int n) {
        std::vector<GeoPoint> pts(n + 1);
        for (int i = 0; i <= n; ++i) {
            GeoPoint d;
            c.at(i == n ? c.hi : c.lo + (c.hi - c.lo) * i / n, &pts[i], &d);
        }
        return pts;
    };
    const std::vector<GeoPoint> pa = sample(a, na);
    const std::vector<GeoPoint> pb = sample(b, nb);
    std::vector<GeoPoint> found;
    for (int i = 0; i < na; ++i) {
        const double axMin = std::min(pa[i].x, pa[i + 1].x);
        const double axMax = std::max(pa[i].x, pa[i + 1].x);
        const double ayMin = std::min(pa[i].y, pa[i + 1].y);
        const double ayMax = std::max(pa[i].y, pa[i + 1].y);
        for (int j = 0; j < nb; ++j) {
            if (std::max(pb[j].x, pb[j + 1].x) < axMin || std::min(pb[j].x, pb[j + 1].x) > axMax ||
                std::max(pb[j].y, pb[j + 1].y) < ayMin || std::min(pb[j].y, pb[j + 1].y) > ayMax) {
                continue;
            }
            const GeoPoint da{pa[i + 1].x - pa[i].x, pa[i + 1].y - pa[i].y};
            const GeoPoint db{pb[j + 1].x - pb[j].x, pb[j + 1].y - pb[j].y};
            const GeoPoint w{pb[j].x - pa[i].x, pb[j].y - pa[i].y};
            const double c = db.y * da.x - db.x * da.y;
            if (c == 0.0) continue;
            const double s = (w.x * db.y - w.y * db.x) / c;
            const double r = (w.x * da.y - w.y * da.x) / c;
            if (s < 0 || s > 1 || r < 0 || r > 1) continue;
            double u = a.lo + (a.hi - a.lo) * (i + s) / na;
            double v = b.lo + (b.hi - b.lo) * (j + r) / nb;
            for (int k = 0; k < 30; ++k) {
                GeoPoint p;
                GeoPoint dp;
                GeoPoint q;
                GeoPoint dq;
                a.at(u, &p, &dp);
                b.at(v, &q, &dq);
                const GeoPoint e{p.x - q.x, p.y - q.y};
                const double det = dq.x * dp.y - dp.x * dq.y;
                if (det == 0.0) break;
                u = std::clamp(u + (e.x * dq.y - dq.x * e.y) / det, a.lo, a.hi);
                v = std::clamp(v + (dp.y * e.x - dp.x * e.y) / det, b.lo, b.hi);
            }
            GeoPoint p;
            GeoPoint dp;
            a.at(u, &p, &dp);
            bool known = false;
            for (const GeoPoint& f : found) known = known || GeoDistance(f, p) < 1e-7;
            if (!known) found.push_back(p);
        }
    }
    return found;
}

// Every found point matches a reference point within 1e-9 and the counts agree.
void ExpectSameCrossings(const std::vector<GeoPoint>& found, const std::vector<GeoPoint>& reference) {
    EXPECT_EQ(found.size(), reference.size());
    for (const GeoPoint& f : found) {
        double nearest = 1e300;
        for (const GeoPoint& r : reference) nearest = std::min(nearest, GeoDistance(f, r));
        EXPECT_LT(nearest, 1e-9) << f.x << "," << f.y;
    }
    for (const GeoPoint& r : reference) {
        double nearest = 1e300;
        for (const GeoPoint& f : found) nearest = std::min(nearest, GeoDistance(f, r));
        EXPECT_LT(nearest, 1e-9) << "missed " << r.x << "," << r.y;
    }
}

// The crossings of two entity records through the dispatch, with their flags.
std::vector<GeoIntersectionPoint> Dispatch(const GeoRecordBuffer& e1, const GeoRecordBuffer& e2) {
    GeoIntersectionPoint* items = nullptr;
    const uint16_t n = GeoIntersectEntityPairAlloc(e1.data(), e2.data(), &items);
    std::vector<GeoIntersectionPoint> out(items, items + n);
    HostFreeMemory(items);
    return out;
}

std::vector<GeoPoint> PointsOf(const std::vector<GeoIntersectionPoint>& items) {
    std::vector<GeoPoint> out;
    for (const GeoIntersectionPoint& i : items) out.push_back({i.x, i.y});
    return out;
}

TEST_F(GeoSplineCrossings, LinesCirclesAndEllipsesAgreeWithTheBruteForceOnRandomSplines) {
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> coord(0.0, 10.0);
    std::uniform_real_distribution<double> angle(0.0, 2 * kPi);
    std::uniform_real_distribution<double> size(1.0, 6.0);
    for (bool rational : {false, true}) {
        for (int shape = 0; shape < 4; ++shape) {
            const auto s = RandomSpline(rng, 3, 8, rational);
            const GeoRecordBuffer spline = SplineEntity(s->record);
            const Curve curve = SplineCurve(s->record);
            for (int k = 0; k < 2; ++k) {
                SCOPED_TRACE(testing::Message() << "rational " << rational << " shape " << shape << " k " << k);
                // A line whose ends lie outside the spline's box: every crossing is on the segment.
                const double a = angle(rng);
                const GeoPoint mid{coord(rng), coord(rng)};
                const GeoPoint l0{mid.x - 30 * std::cos(a), mid.y - 30 * std::sin(a)};
                const GeoPoint l1{mid.x + 30 * std::cos(a), mid.y + 30 * std::sin(a)};
                const auto lineItems = Dispatch(LineRecord(l0, l1), spline);
                ExpectSameCrossings(PointsOf(lineItems), BruteCrossings(curve, LineCurve(l0, l1), 1500, 1));
                for (const auto& item : lineItems) EXPECT_EQ(uint16_t{item.flags}, 0x5);
                // A circle, then an ellipse turned by a random angle.
                const GeoPoint c{coord(rng), coord(rng)};
                const double r = size(rng);
                ExpectSameCrossings(PointsOf(Dispatch(CircleRecord(c, r), spline)),
                                    BruteCrossings(curve, EllipseCurve(c, r, r, {1, 0}), 1500, 300));
                const GeoPoint u{std::cos(a), std::sin(a)};
                const double ratio = 0.3 + 0.5 * size(rng) / 6;
                const GeoRecordBuffer ellipse = EllipseRecord(c, {c.x + r * u.x, c.y + r * u.y}, ratio);
                ExpectSameCrossings(PointsOf(Dispatch(spline, ellipse)),
                                    BruteCrossings(curve, EllipseCurve(c, r, r * ratio, u), 1500, 300));
            }
        }
    }
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

// 1 when the direction from c to p lies counter-clockwise within [from, to] (radians).
bool WithinSweep(GeoPoint c, GeoPoint p, double from, double to) {
    double a = std::atan2(p.y - c.y, p.x - c.x) - from;
    while (a < 0) a += 2 * kPi;
    return a <= to - from;
}

TEST_F(GeoSplineCrossings, ArcsAndEllipticArcsFlagCrossingsOnTheirExtensions) {
    std::mt19937 rng(99);
    for (int shape = 0; shape < 4; ++shape) {
        SCOPED_TRACE(shape);
        const auto s = RandomSpline(rng, 3, 8, shape % 2 == 1);
        const GeoRecordBuffer spline = SplineEntity(s->record);
        const Curve curve = SplineCurve(s->record);
        const GeoPoint c{5, 5};
        const double from = 0.5;
        const double to = 3.5;
        const GeoRecordBuffer arc =
            ArcRecord(c, 3.0, {std::cos(from), std::sin(from)}, {std::cos(to), std::sin(to)}, 0);
        const auto arcItems = Dispatch(arc, spline);
        ExpectSameCrossings(PointsOf(arcItems), BruteCrossings(curve, EllipseCurve(c, 3, 3, {1, 0}), 1500, 300));
        for (const auto& item : arcItems) {
            EXPECT_EQ(uint16_t{item.flags}, WithinSweep(c, {item.x, item.y}, from, to) ? 0x5 : 0x6);
        }
        // The elliptic arc's sweep is that of the directions from its centre.
        const GeoRecordBuffer ellipticArc = EllipticArcRecord(c, {c.x + 4, c.y}, 0.5, {std::cos(from), std::sin(from)},
                                                              {std::cos(to), std::sin(to)}, 0);
        const auto items = Dispatch(spline, ellipticArc);  // the spline first: flags swapped back
        ExpectSameCrossings(PointsOf(items), BruteCrossings(curve, EllipseCurve(c, 4, 2, {1, 0}), 1500, 300));
        for (const auto& item : items) {
            EXPECT_EQ(uint16_t{item.flags}, WithinSweep(c, {item.x, item.y}, from, to) ? 0x5 : 0x9);
        }
    }
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineCrossings, SplinePairsAgreeWithTheBruteForce) {
    std::mt19937 rng(31);
    for (int pair = 0; pair < 6; ++pair) {
        SCOPED_TRACE(pair);
        const auto a = RandomSpline(rng, 3, 8, pair % 3 == 2);
        const auto b = RandomSpline(rng, 3, 8, false);
        const auto items = Dispatch(SplineEntity(a->record), SplineEntity(b->record));
        ExpectSameCrossings(PointsOf(items), BruteCrossings(SplineCurve(a->record), SplineCurve(b->record), 800, 800));
        for (const auto& item : items) EXPECT_EQ(uint16_t{item.flags}, 0x5);
    }
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

// A wave of n half periods over [0, 10] and a straight cubic along y = 0 from x = -1 to 11, the
// wave lifted by `lift`, both turned by `turn` radians about the origin.
struct WaveAndLine {
    std::unique_ptr<TestSpline> wave;
    std::unique_ptr<TestSpline> flat;
    WaveAndLine(int halfPeriods, double lift, double turn = 0.0) {
        const double c = std::cos(turn);
        const double s = std::sin(turn);
        const auto turned = [c, s](double x, double y) { return GeoPoint{c * x - s * y, s * x + c * y}; };
        std::vector<GeoPoint> points;
        std::vector<double> knots(4, 0.0);
        const int n = 2 * halfPeriods + 2;
        for (int i = 0; i < n; ++i) {
            points.push_back(turned(10.0 * i / (n - 1), (i % 2 == 0 ? 1.5 : -1.5) + lift));
        }
        for (int i = 1; i < n - 3; ++i) knots.push_back(i);
        knots.insert(knots.end(), 4, n - 3);
        wave = std::make_unique<TestSpline>(3, knots, points);
        flat = std::make_unique<TestSpline>(
            3, std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1},
            std::vector<GeoPoint>{turned(-1, 0), turned(3, 0), turned(7, 0), turned(11, 0)});
    }
};

TEST_F(GeoSplineCrossings, SplinesCrossingNTimesGiveNAndTheBufferKeepsSix) {
    for (int halfPeriods : {1, 3, 8}) {
        SCOPED_TRACE(halfPeriods);
        const WaveAndLine w(halfPeriods, 0.0);
        const GeoRecordBuffer wave = SplineEntity(w.wave->record);
        const GeoRecordBuffer flat = SplineEntity(w.flat->record);
        const auto reference = BruteCrossings(SplineCurve(w.wave->record), SplineCurve(w.flat->record), 1500, 50);
        const auto items = Dispatch(wave, flat);
        ExpectSameCrossings(PointsOf(items), reference);
        ASSERT_GE(reference.size(), static_cast<size_t>(halfPeriods));
        // The buffer keeps at most six of them.
        ASSERT_NE(GeoIntersectEntityPair(flat.data(), wave.data(), 3, nullptr, 0), nullptr);
        EXPECT_EQ(g_geoIntersectionBuffer.count, std::min<size_t>(6, reference.size()));
    }
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineCrossings, TwoCrossingsOfTheSamePiecesAreBothFound) {
    // A flat arch and a straight spline just below its top meet twice, 0.45 apart at 2.5 degrees,
    // within one piece of the arch's only span.
    TestSpline arch(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 0.3}, {2, 0.3}, {3, 0}});
    for (double height : {0.22, 0.2}) {
        SCOPED_TRACE(height);
        TestSpline flat(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{-1, height}, {0.5, height}, {2.5, height}, {4, height}});
        const auto items = Dispatch(SplineEntity(arch.record), SplineEntity(flat.record));
        const auto reference = BruteCrossings(SplineCurve(arch.record), SplineCurve(flat.record), 1500, 50);
        ASSERT_EQ(reference.size(), 2u);
        ExpectSameCrossings(PointsOf(items), reference);
    }
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineCrossings, NearParallelSplinesThatDoNotCrossGiveNothing) {
    // The wave lifted by 1.8 stays 0.3 above the straight spline at its lowest points; by 1.55,
    // 0.05 above. Turned, the boxes of the pieces overlap all along.
    for (double lift : {1.8, 1.55}) {
        for (double turn : {0.0, 0.6, 2.2}) {
            SCOPED_TRACE(testing::Message() << "lift " << lift << " turn " << turn);
            const WaveAndLine w(4, lift, turn);
            EXPECT_TRUE(Dispatch(SplineEntity(w.wave->record), SplineEntity(w.flat->record)).empty());
        }
    }
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineCrossings, ASplineEndingOnALineIsReportedOnceAndCrossingsBeyondTheSegmentAreFlagged) {
    // The spline ends at (10, 0) exactly on the line, coming in at a steep angle.
    TestSpline s(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{2, 5}, {6, 6}, {9, 2}, {10, 0}});
    const GeoRecordBuffer spline = SplineEntity(s.record);
    auto items = Dispatch(LineRecord({0, 0}, {20, 0}), spline);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_POINT_NEAR((GeoPoint{items[0].x, items[0].y}), 10.0, 0.0, 1e-9);
    EXPECT_EQ(uint16_t{items[0].flags}, 0x5);
    // A segment that stops short of the spline: its carrier's crossing is on its extension.
    items = Dispatch(LineRecord({3, 3.5}, {4, 3.5}), spline);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(uint16_t{items[0].flags}, 0x6);
    // A segment whose box lies apart from the spline's: nothing.
    EXPECT_TRUE(Dispatch(LineRecord({20, 20}, {30, 21}), spline).empty());
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineCrossings, FeetAgreeWithTheRootsOfTheSquaredDistancesDerivative) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> coord(0.0, 10.0);
    for (bool rational : {false, true}) {
        const auto s = RandomSpline(rng, 3, 8, rational);
        const GeoRecordBuffer record = SplineEntity(s->record);
        for (int k = 0; k < 4; ++k) {
            const GeoPoint p{coord(rng), coord(rng)};
            SCOPED_TRACE(testing::Message() << "rational " << rational << " p " << p.x << "," << p.y);
            const auto g = [&](double t, double* f, double* df) {
                GeoPoint d1;
                GeoPoint d2;
                GeoSplineDerivatives(s->record, t, &d1, &d2);
                const GeoPoint c = PointAt(s->record, t);
                const GeoPoint w{c.x - p.x, c.y - p.y};
                *f = w.x * d1.x + w.y * d1.y;
                *df = d1.x * d1.x + d1.y * d1.y + w.x * d2.x + w.y * d2.y;
            };
            std::vector<GeoPoint> reference;
            for (double t : BruteRoots(g, GeoSplineParamStart(s->record), GeoSplineParamEnd(s->record), 6000)) {
                reference.push_back(PointAt(s->record, t));
            }
            int32_t n = 0;
            GeoPoint* points = nullptr;
            double* params = nullptr;
            ASSERT_EQ(GeoFeetOnSpline(p, s->record, &n, &points, &params), 1);
            const std::vector<GeoPoint> found(points, points + n);
            HostFreeMemory(points);
            HostFreeMemory(params);
            ExpectSameCrossings(found, reference);
            // The nearest foot through the entity entry point.
            GeoPoint nearest;
            uint16_t flags = 0;
            GeoNearestFootOnEntity(p, record.data(), &nearest, &flags);
            EXPECT_EQ(flags, 0x1);
            double best = 1e300;
            for (const GeoPoint& r : reference) best = std::min(best, GeoDistance(r, p));
            EXPECT_NEAR(GeoDistance(nearest, p), best, 1e-9);
        }
    }
    // A spline whose control points all coincide has no feet.
    TestSpline dot(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{1, 1}, {1, 1}, {1, 1}, {1, 1}});
    int32_t n = 7;
    GeoPoint* points = nullptr;
    double* params = nullptr;
    EXPECT_EQ(GeoFeetOnSpline({0, 0}, dot.record, &n, &points, &params), 0);
    EXPECT_EQ(GeoFeetOnEntity({0, 0}, SplineEntity(dot.record).data(), 3, nullptr, 0), nullptr);
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

// A quadratic with a corner at the double knot 0.8617258: the foot function jumps there (from
// positive before the corner to negative after it), so a piece that starts at the corner must be
// evaluated on its own span, or the foot at t = 0.9469 in the first piece after it is lost.
TEST_F(GeoSplineCrossings, FeetJustAfterACornerAreFound) {
    const std::vector<double> knots{0, 0, 0, 0.8617258, 0.8617258, 1.8318434, 3.1821867, 3.1821867, 3.1821867};
    TestSpline s(2, knots,
                 {{0.905486948, 9.95988914},
                  {4.77401723, 6.84915606},
                  {8.43375263, 6.16124832},
                  {5.63187505, 3.681622},
                  {6.90931196, 8.16167682},
                  {9.25643487, 0.0573506113}});
    const GeoPoint p{7.20559574, 6.67059131};
    const auto g = [&](double t, double* f, double* df) {
        GeoPoint d1;
        GeoPoint d2;
        GeoSplineDerivatives(s.record, t, &d1, &d2);
        const GeoPoint c = PointAt(s.record, t);
        const GeoPoint w{c.x - p.x, c.y - p.y};
        *f = w.x * d1.x + w.y * d1.y;
        *df = d1.x * d1.x + d1.y * d1.y + w.x * d2.x + w.y * d2.y;
    };
    // The reference span by span, each from its own start: the jump at the corner is no foot.
    std::vector<double> reference;
    for (size_t i = 2; i + 3 < knots.size(); ++i) {
        if (knots[i] < knots[i + 1]) {
            for (double t : BruteRoots(g, knots[i], knots[i + 1] - 1e-12, 4000)) {
                reference.push_back(t);
            }
        }
    }
    ASSERT_TRUE(
        std::any_of(reference.begin(), reference.end(), [](double t) { return std::fabs(t - 0.946915) < 1e-5; }));
    int32_t n = 0;
    GeoPoint* points = nullptr;
    double* params = nullptr;
    ASSERT_EQ(GeoFeetOnSpline(p, s.record, &n, &points, &params), 1);
    std::vector<double> found(params, params + n);
    for (int32_t i = 0; i < n; ++i) {
        const GeoPoint on = PointAt(s.record, params[i]);
        EXPECT_POINT_NEAR(points[i], on.x, on.y, 1e-12);
    }
    HostFreeMemory(points);
    HostFreeMemory(params);
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found.size(), reference.size());
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i], reference[i], 1e-9) << i;
    }
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineCrossings, SubdivisionEndsFarFromTheOriginWhereResidualsCannotShrink) {
    // At coordinates near 1e12 the function's rounding noise stays above the residual limit, so
    // intervals around the crossings keep being cut until they cannot be cut any more.
    const double far = 1e12;
    TestSpline s(3, {0, 0, 0, 0, 1, 2, 2, 2, 2},
                 {{far, far}, {far + 1, far + 3}, {far + 3, far - 2}, {far + 5, far + 1}, {far + 6, far}});
    const GeoRecordBuffer spline = SplineEntity(s.record);
    Dispatch(LineRecord({far - 1, far + 0.5}, {far + 0.7, far + 0.5}), spline);
    Dispatch(CircleRecord({far + 3, far}, 1.0), spline);
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineCrossings, ARefusedSnapKeepsTheCrossingsOfTwoSplines) {
    const WaveAndLine w(3, 0.0);
    const GeoRecordBuffer wave = SplineEntity(w.wave->record);
    const GeoRecordBuffer flat = SplineEntity(w.flat->record);
    int32_t n = 0;
    GeoPoint* points = nullptr;
    double* ua = nullptr;
    double* vb = nullptr;
    const uint64_t before = Memory().AllocationCount();
    GeoIntersectSplines(w.wave->record, w.flat->record, &n, &points, &ua, &vb);
    const uint64_t engine = Memory().AllocationCount() - before;
    HostFreeMemory(points);
    HostFreeMemory(ua);
    HostFreeMemory(vb);
    ASSERT_GT(n, 0);
    // The allocation after the engine's is the first snap's copy of a spline.
    Memory().FailAllocation(engine + 1);
    GeoIntersectionPoint* items = nullptr;
    EXPECT_EQ(GeoPairSplines(wave.data(), flat.data(), &items), n);
    Memory().FailAllocation(0);
    HostFreeMemory(items);
    // Any refused block: no leak, and never more crossings than there are.
    for (uint64_t nth = 1; nth <= engine + 12; ++nth) {
        Memory().FailAllocation(nth);
        items = nullptr;
        const uint16_t got = GeoPairSplines(wave.data(), flat.data(), &items);
        Memory().FailAllocation(0);
        EXPECT_LE(got, n) << nth;
        HostFreeMemory(items);
        EXPECT_EQ(Memory().LiveCount(), 0u) << nth;
    }
}

}  // namespace
