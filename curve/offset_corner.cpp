// The corner rebuild of the chain offset: the chamfer line, the fillet arc's dispatch by the pair
// of kinds, the closed forms for lines and arcs, and a root search along the offset of an
// elliptic arc for the pairs that end in one.
#include "curve/offset_corner.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "curve/curve_ops.h"
#include "curve/curve_roots.h"
#include "curve/curve_vectors.h"
#include "curve/fillet_ellipse.h"
#include "curve/fillet_ellipse_frame.h"
#include "curve/fillet_nearest.h"
#include "curve/offset_connect.h"
#include "curve/offset_join.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_intersect_primitives.h"
#include "geometry/geo_tangent.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_record.h"
#include "host/host_tolerance.h"

namespace hr = host_record;
using namespace curve_vec;

namespace {

// Replaces the point where two chain elements meet by a line or an arc of size E and cuts both
// elements back to it. OffsetFilletCorner checks the kinds, the shared point and E, marks out as
// an arc and picks a solver by the pair of kinds. The solvers here look for a centre at distance E
// from both elements, derive the touching points T1 on F and T2 on S, and trim only once both are
// known to lie on their elements. Pairs ending in an elliptic arc share SolveEllipticSecond, which
// refines a start value numerically.
constexpr double kPi = std::numbers::pi;
constexpr size_t kMarkWord = 12;
constexpr int32_t kMarked = -1;

GeoPoint EndOf(const HostEntityRecord* element) {
    GeoPoint s{}, e{};
    CurveEndPoints(element, &s, &e);
    return e;
}

GeoPoint StartOf(const HostEntityRecord* element) {
    GeoPoint s{}, e{};
    CurveEndPoints(element, &s, &e);
    return s;
}

bool OnLine(const HostEntityRecord* line, GeoPoint p) { return GeoPointOnLineEntity(line, p) == 1; }

// F's end moved to T1 and S's start to T2; a refused trim marks its element.
int32_t TrimBoth(HostEntityRecord* F, HostEntityRecord* S, GeoPoint T1, GeoPoint T2) {
    // A refusal of the first trim does not stop the second, and the result is 1 either way,
    // because the arc in out is already written; the mark word is what tells a refused trim.
    if (!CurveTrimEnd(F, T1)) {
        hr::Set<int32_t>(F, kMarkWord, kMarked);
    }
    if (!CurveTrimStart(S, T2)) {
        hr::Set<int32_t>(S, kMarkWord, kMarked);
    }
    return 1;
}

// The arc body of a closed-form corner: centre, radius, directions towards the touching points,
// flag. The rest of out keeps what it held.
void WriteArcBody(HostEntityRecord* out, GeoPoint O, double E, GeoPoint T1, GeoPoint T2, uint16_t flag) {
    hr::SetPoint(out, hr::kCentre, O);
    hr::Set(out, hr::kRadius, E);
    hr::SetPoint(out, hr::kArcStartCos, Unit(Sub(T1, O)));
    hr::SetPoint(out, hr::kArcEndCos, Unit(Sub(T2, O)));
    hr::Set<uint16_t>(out, hr::kArcDirection, flag);
}

uint16_t FlagFromTouches(GeoPoint O, GeoPoint T1, GeoPoint T2) {
    // The arc takes the short way from T1 to T2, 0 counterclockwise and 1 clockwise. With O = (0,
    // 0), T1 = (1, 0) and T2 = (0, 1) the cross product is 1 and the flag 0; T2 = (0, -1) gives -1
    // and flag 1.
    return GeoCross(Unit(Sub(T1, O)), Unit(Sub(T2, O))) >= 0 ? 0 : 1;
}

// An ellipse grown (s = +E) or shrunk (s = -E) by E on both semi-axes; false when shrinking
// leaves a negative size.
struct GrownEllipse {
    double a;  // first semi-axis a'
    double b;  // second semi-axis k' a'
    double s;  // signed offset
};

// The true parallel curve of an ellipse is no ellipse, so the new axes only approximate it;
// SolveEllipticSecond uses them for start candidates and s for the root search. For semi-axes 10
// and 5 and E = 2, bend -1 gives 8, 3 and s = -2; another bend gives 12, 7 and +2.
bool Grow(const FilletEllipseFrame& f, int32_t bend, double E, GrownEllipse* out) {
    if (bend == -1) {
        const double a = f.a - E;
        const double k = (f.a * f.k - E) / (f.a - E);
        if (a < 0 || a * k < 0) {
            return false;
        }
        *out = {a, a * k, -E};
        return true;
    }
    const double a = f.a + E;
    *out = {a, a * (f.a * f.k + E) / (f.a + E), E};
    return true;
}

enum class FirstKind { kLine, kArc, kEllipticArc };

// The numeric solvers: S is an elliptic arc, F of the given kind.
int32_t SolveEllipticSecond(FirstKind kind, HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out) {
    const FilletEllipseFrame frame = FilletEllipseFrameOf(S);
    FilletEllipseRootData context{};
    context.centre = frame.c;
    context.firstAxis = frame.A;
    context.secondAxis = frame.B;
    std::memcpy(context.other.bytes, F, sizeof context.other.bytes);
    int32_t bendF = 0, bendS = 0, turn = 0;
    {
        // OffsetTurnDirection takes both records as writable, so it is handed copies; F and S have
        // to reach the later steps unchanged.
        HostEntityRecord f, s;
        std::memcpy(&f, F, sizeof f);
        std::memcpy(&s, S, sizeof s);
        OffsetTurnDirection(&f, &s, &bendF, &bendS, &turn);
    }
    const GeoPoint J = EndOf(F);
    GrownEllipse offS;
    // The offset of F first: a moved line, a grown or shrunk circle or ellipse.
    GeoPoint p1{}, p2{}, cF{};
    double rF = 0;
    GrownEllipse offF{};
    FilletEllipseFrame frameF{};
    switch (kind) {
        case FirstKind::kLine: {
            const GeoPoint a = hr::Point(F, hr::kLineStart);
            const GeoPoint b = hr::Point(F, hr::kLineEnd);
            // The centre lies at E from the line and so on a parallel of F; the sign of turn picks
            // the side.
            const GeoPoint o = Scale(Unit(Perp(Sub(b, a))), -turn * E);
            p1 = Add(a, o);
            p2 = Add(b, o);
            break;
        }
        case FirstKind::kArc:
            cF = hr::Point(F, hr::kCentre);
            rF = hr::Double(F, hr::kRadius) + (bendF == -1 ? -E : E);
            if (rF < 0) {
                return 0;
            }
            break;
        case FirstKind::kEllipticArc:
            frameF = FilletEllipseFrameOf(F);
            cF = frameF.c;
            if (!Grow(frameF, bendF, E, &offF)) {
                return 0;
            }
            break;
    }
    if (!Grow(frame, bendS, E, &offS)) {
        return 0;
    }
    context.signedOffset = offS.s;
    const GeoPoint axis = Unit(frame.A);
    GeoPoint candidates[4] = {};
    GeoPoint towards{};
    int32_t n = 0;
    switch (kind) {
        case FirstKind::kLine:
            n = GeoIntersectLineEllipse(p1, p2, frame.c, offS.a, offS.b, axis, &candidates[0], &candidates[1]);
            // A line that misses the grown ellipse gives no candidate, so FilletSearchStart gets
            // the point of F nearest the ellipse's centre instead. The two other kinds hand over
            // F's centre whatever n is.
            if (n == 0 && !FilletNearestOn(F, frame.c, &towards)) {
                return 0;
            }
            break;
        case FirstKind::kArc:
            n = GeoIntersectCircleEllipse(cF, rF, frame.c, offS.a, offS.b, axis, &candidates[0], &candidates[1],
                                          &candidates[2], &candidates[3]);
            towards = cF;
            break;
        case FirstKind::kEllipticArc:
            n = GeoIntersectEllipses(cF, offF.a, offF.b, Unit(frameF.A), frame.c, offS.a, offS.b, axis, &candidates[0],
                                     &candidates[1], &candidates[2], &candidates[3]);
            towards = cF;
            break;
    }
    double t0 = 0;
    if (!FilletSearchStart(frame, S, J, candidates, n, towards, &t0)) {
        return 0;
    }
    double t = t0;
    double step = kPi / 720;
    // The range is one full turn with t0 in its middle, so the whole ellipse is covered.
    if (!CurveFindRoot(t0 - kPi, t0 + kPi, &t, &step, FilletEllipseDistance, &context)) {
        return 0;
    }
    // The centre is a by-product of the search, left in the context by the root function; it holds
    // nothing useful before CurveFindRoot has succeeded, and t itself is not used again.
    const GeoPoint X = context.offsetPoint;
    GeoPoint T1, T2;
    if (!FilletNearestOn(F, X, &T1) || !FilletNearestOn(S, X, &T2)) {
        return 0;
    }
    bool onF = false;
    switch (kind) {
        case FirstKind::kLine:
            onF = OnLine(F, T1);
            break;
        case FirstKind::kArc:
            onF = GeoPointInArcSweep(F, T1) == 1;
            break;
        case FirstKind::kEllipticArc:
            // Two elliptic arcs also need a real crossing of the grown ellipses: with n = 0 the
            // search has still run, but its result is dropped here.
            onF = GeoPointInEllipticArcSweep(F, T1) == 1 && n > 0;
            break;
    }
    // The search runs round the whole ellipse, so T2 may fall outside the sweep of S. Up to here
    // neither the elements nor out have been written, which is why the returns of 0 need no
    // clean-up.
    if (!onF || GeoPointInEllipticArcSweep(S, T2) != 1) {
        return 0;
    }
    const GeoPoint m1 = Sub(T1, X);
    const GeoPoint m2 = Sub(T2, X);
    const auto flag = static_cast<uint16_t>((1 - CurveSign(GeoCross(m1, m2))) / 2);
    HostBuildArcRecord(X, E, GeoVectorAtan2(m1), GeoVectorAtan2(m2), flag, out);
    return TrimBoth(F, S, T1, T2);
}

}  // namespace

int32_t OffsetChamferCorner(HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out) {
    if (hr::Type(F) != hr::kLine || hr::Type(S) != hr::kLine) {
        return 0;
    }
    const GeoPoint J = EndOf(F);
    const GeoPoint u = Unit(Sub(hr::Point(F, hr::kLineStart), hr::Point(F, hr::kLineEnd)));
    const GeoPoint v = Unit(Sub(hr::Point(S, hr::kLineEnd), hr::Point(S, hr::kLineStart)));
    // Both cuts are measured from F's end, so S is taken to start there. F from (0, 0) to (10, 0),
    // S from (10, 0) to (10, 10) and E = 2 give P = (8, 0) and Q = (10, 2).
    const GeoPoint P = Add(J, Scale(u, E));
    const GeoPoint Q = Add(J, Scale(v, E));
    // Both cuts are tested before either trim, so a line shorter than E leaves the pair as it was.
    if (!OnLine(F, P) || !OnLine(S, Q)) {
        return 0;
    }
    CurveTrimEnd(F, P);
    CurveTrimStart(S, Q);
    HostBuildLineRecord(P, Q, out);
    return 1;
}

int32_t OffsetCornerLineLine(HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out) {
    const GeoPoint J = EndOf(F);
    const GeoPoint u = Scale(Unit(Sub(hr::Point(F, hr::kLineEnd), hr::Point(F, hr::kLineStart))), -1);
    const GeoPoint v = Unit(Sub(hr::Point(S, hr::kLineEnd), hr::Point(S, hr::kLineStart)));
    // u points back along F and v forward along S, so c is the cosine of the angle between the
    // legs, and ch and sh are the cosine and sine of half that angle.
    const double c = GeoDot(u, v);
    const double ch = std::sqrt((1 + c) / 2);
    const double sh = std::sqrt((1 - c) / 2);
    const double tol = HostGetAngleTolerance();
    // ch near 0 means that the lines run straight on, sh near 0 that S folds back onto F. Both are
    // divisors below, and neither case has a corner to round.
    if (std::fabs(ch) < tol || std::fabs(sh) < tol) {
        return 0;
    }
    const GeoPoint b = Scale(Add(u, v), 1 / (2 * ch));
    // The centre sits on the bisector at E / sh from J. F arriving at (0, 0) from (-10, 0), S
    // leaving to (0, 10) and E = 2 give ch = sh = 0.7071, O = (-2, 2), T1 = (-2, 0) and T2 = (0,
    // 2).
    const GeoPoint O = Add(J, Scale(b, E / sh));
    const GeoPoint T1 = Add(J, Scale(u, E * ch / sh));
    const GeoPoint T2 = Add(J, Scale(v, E * ch / sh));
    if (!OnLine(F, T1) || !OnLine(S, T2)) {
        return 0;
    }
    // u points backwards, so the sign is the reverse of the turn: a left turn gives a negative
    // cross product and flag 0, counterclockwise.
    WriteArcBody(out, O, E, T1, T2, GeoCross(u, v) >= 0 ? 1 : 0);
    return TrimBoth(F, S, T1, T2);
}

int32_t OffsetCornerLineArc(HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out) {
    const double eps = HostGetDistanceTolerance();
    const GeoPoint a = hr::Point(F, hr::kLineStart);
    const GeoPoint J = EndOf(F);
    const GeoPoint dF = Sub(J, a);
    const GeoPoint C = hr::Point(S, hr::kCentre);
    const double r = hr::Double(S, hr::kRadius);
    const uint16_t f = hr::Get<uint16_t>(S, hr::kArcDirection);
    GeoPoint P;
    GeoFootOnLine(C, a, hr::Point(F, hr::kLineEnd), &P);
    const double h = GeoDistance(P, C);
    // With J on the circle, J at the foot P means that the line is tangent there, and h near 0
    // that it runs through the centre; n or m would then have no direction.
    if (GeoDistance(J, P) < eps || h < eps) {
        return 0;
    }
    GeoPoint n = Unit(Sub(J, P));
    const GeoPoint m = Unit(Sub(P, C));
    if (r - h <= -eps) {
        // The line passes outside the circle.
        n = Unit(Scale(dF, -1));
    }
    // An F that runs away from the foot P reaches J from inside the circle, so the new arc touches
    // S from within (r - E), otherwise from outside (r + E).
    const double rho = GeoDot(n, dF) >= 0 ? r - E : r + E;
    if (rho < 0) {
        return 0;
    }
    const bool crossPositive = GeoCross(n, m) >= 0;
    // Puts the centre on the side of the line to which S leaves: h + E lies beyond the line as
    // seen from C, h - E on C's side.
    const double q = crossPositive == (f == 0) ? h + E : h - E;
    // Written as a negation so that a value that is no number is rejected too. A negative
    // difference means that no point has both distances, and rho = 0 would break the division for
    // T2.
    if (!(rho * rho - q * q >= 0 && rho > 0)) {
        return 0;
    }
    const double w = std::sqrt(rho * rho - q * q);
    // With C = (0, 0), r = 6, F along y = 3 from (0, 3) to the circle, S counterclockwise and E =
    // 1: h = 3, rho = 5, q = 4, w = 3, so O = (3, 4), T1 = (3, 3) and T2 = (3.6, 4.8).
    const GeoPoint O = Add(Add(C, Scale(n, w)), Scale(m, q));
    const GeoPoint T1 = Add(Add(C, Scale(n, w)), Scale(m, h));
    const GeoPoint T2 = Add(C, Scale(Sub(O, C), r / rho));
    if (!OnLine(F, T1) || GeoPointInArcSweep(S, T2) != 1) {
        return 0;
    }
    WriteArcBody(out, O, E, T1, T2, FlagFromTouches(O, T1, T2));
    const double tol = HostGetAngleTolerance();
    const GeoPoint d1 = hr::Point(out, hr::kArcStartCos);
    const GeoPoint d2 = hr::Point(out, hr::kArcEndCos);
    // Equal directions would leave an arc without a sweep. out already holds the new body here
    // while F and S are still whole, so a caller has to go by the result, not by out.
    if (std::fabs(d1.x - d2.x) <= tol && std::fabs(d1.y - d2.y) <= tol) {
        return 0;
    }
    return TrimBoth(F, S, T1, T2);
}

int32_t OffsetCornerArcArc(HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out) {
    const double eps = HostGetDistanceTolerance();
    const GeoPoint Ca = hr::Point(F, hr::kCentre);
    const GeoPoint Cb = hr::Point(S, hr::kCentre);
    const double ra = hr::Double(F, hr::kRadius);
    const double rb = hr::Double(S, hr::kRadius);
    const uint16_t fa = hr::Get<uint16_t>(F, hr::kArcDirection);
    const uint16_t fb = hr::Get<uint16_t>(S, hr::kArcDirection);
    const GeoPoint J = EndOf(F);
    const GeoPoint d = Sub(Cb, Ca);
    const double c = GeoCross(d, Sub(J, Ca));
    double rhoA = ra + E;
    double rhoB = rb + E;
    // c tells on which side of the line from Ca to Cb the corner lies. An S that runs into the
    // first circle needs a centre inside it, an F that comes out of the second circle one inside
    // that; otherwise the radius grows. Across the centre line the senses swap, hence the mirrored
    // branch.
    if (c > eps) {
        rhoA = fb == 0 ? ra - E : rhoA;
        rhoB = fa == 0 ? rb - E : rhoB;
    } else if (c < -eps) {
        rhoA = fb == 1 ? ra - E : rhoA;
        rhoB = fa == 1 ? rb - E : rhoB;
    }
    GeoPoint R = J;
    // The two crossings mirror each other across the centre line, so a corner on that line is
    // equally far from both. Moving R off it, left of d for a clockwise F and right for a
    // counterclockwise one, makes the choice definite.
    if (c >= -eps && c <= eps) {
        const GeoPoint turned{-d.y, d.x};
        R = fa == 1 ? Add(J, turned) : Sub(J, turned);
    }
    if (!(rhoA > 0 && rhoB > 0)) {
        return 0;
    }
    GeoPoint X1{}, X2{};
    const uint16_t count = GeoIntersectCircles(Ca, rhoA, Cb, rhoB, &X1, &X2);
    if (count == 0) {
        return 0;
    }
    // With Ca = (0, 0), Cb = (6, 0), both radii 5, J = (3, 4), both arcs counterclockwise and E =
    // 1, c is 24 and both radii become 4. The crossing nearer J is O = (3, 2.646), which gives T1
    // = (3.75, 3.307) and T2 = (2.25, 3.307).
    const GeoPoint O = count >= 2 && GeoDistance(X2, R) < GeoDistance(X1, R) ? X2 : X1;
    const GeoPoint T1 = Add(Ca, Scale(Sub(O, Ca), ra / rhoA));
    const GeoPoint T2 = Add(Cb, Scale(Sub(O, Cb), rb / rhoB));
    if (GeoPointInArcSweep(F, T1) != 1 || GeoPointInArcSweep(S, T2) != 1) {
        return 0;
    }
    WriteArcBody(out, O, E, T1, T2, FlagFromTouches(O, T1, T2));
    return TrimBoth(F, S, T1, T2);
}

// The kind comes from the wrapper and is not checked against the record, so F has to be a line and
// S an elliptic arc; the two wrappers below rely on their kinds in the same way.
int32_t OffsetCornerLineEllipticArc(HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out) {
    return SolveEllipticSecond(FirstKind::kLine, F, S, E, out);
}

int32_t OffsetCornerArcEllipticArc(HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out) {
    return SolveEllipticSecond(FirstKind::kArc, F, S, E, out);
}

int32_t OffsetCornerEllipticArcs(HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out) {
    return SolveEllipticSecond(FirstKind::kEllipticArc, F, S, E, out);
}

int32_t OffsetFilletCorner(HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out) {
    // Circles, ellipses and kinds without a corner have no rank.
    if (OffsetPairRank(hr::Type(F)) < 0 || OffsetPairRank(hr::Type(S)) < 0 || !GeoPointsEqual(EndOf(F), StartOf(S))) {
        return kOffsetCornerRefused;
    }
    // A size of 0, a negative size (an arc of negative radius) and one that is no number build nothing.
    if (!(E > 0) || !std::isfinite(E)) {
        return kOffsetCornerZero;
    }
    // Has to come before the solver, since the closed forms leave the type word alone; out is
    // therefore an arc by type even when the result is 0.
    hr::Set<uint16_t>(out, hr::kType, hr::kArc);
    // By (kind of the earlier element in the table's order, kind of the later one).
    static constexpr OffsetPairSolver kSolvers[4][4] = {
        {OffsetCornerLineLine, OffsetCornerLineArc, OffsetCornerLineEllipticArc, OffsetConnectLineSpline},
        {nullptr, OffsetCornerArcArc, OffsetCornerArcEllipticArc, OffsetConnectArcSpline},
        {nullptr, nullptr, OffsetCornerEllipticArcs, OffsetConnectEllipticArcSpline},
        {nullptr, nullptr, nullptr, OffsetConnectSplineSpline},
    };
    // The empty half of the table is not reached: an elliptic arc followed by a line is solved as
    // (line, elliptic arc), row 0 and column 2, and turned back. Pairs with a spline go to the
    // connecting-arc solvers.
    return OffsetSolvePair(kSolvers, F, S, E, out);
}
