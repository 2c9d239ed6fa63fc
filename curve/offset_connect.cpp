// The connecting arc of radius D between two offset neighbours: closed forms for a line or arc
// followed by an arc, root searches along an elliptic arc's or a spline's offset for the others,
// and the dispatch that reverses a pair given in the other order.
#include "curve/offset_connect.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "curve/curve_ops.h"
#include "curve/curve_roots.h"
#include "curve/curve_vectors.h"
#include "curve/fillet_arc.h"
#include "curve/fillet_ellipse.h"
#include "curve/fillet_ellipse_frame.h"
#include "curve/fillet_nearest.h"
#include "curve/fillet_spline.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_intersect_primitives.h"
#include "geometry/geo_spline.h"
#include "geometry/geo_tangent.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_record.h"
#include "host/host_tolerance.h"

namespace hr = host_record;
using namespace curve_vec;

namespace {

// The common ending: the arc the short way from T1 to T2 (flag from the given sign s), then the
// trims, whose results are not looked at.
int32_t Finish(GeoPoint X, double D, GeoPoint T1, GeoPoint T2, int32_t s, HostEntityRecord* first,
               HostEntityRecord* second, HostEntityRecord* out) {
    const GeoPoint m1 = Sub(T1, X);
    const GeoPoint m2 = Sub(T2, X);
    HostBuildArcRecord(X, D, GeoVectorAtan2(m1), GeoVectorAtan2(m2), static_cast<uint16_t>((1 - s) / 2), out);
    CurveTrimEnd(first, T1);
    CurveTrimStart(second, T2);
    return 1;
}

int32_t ShortSign(GeoPoint X, GeoPoint T1, GeoPoint T2) { return CurveSign(GeoCross(Sub(T1, X), Sub(T2, X))); }

// True when the arc about X the short way from T1 to T2 (sign s, 0 counting as counter-clockwise)
// continues the chain: it leaves T1 in the first element's direction and meets T2 in the second's.
// So its centre lies on the side of both elements that the chain's turn asks for.
bool RunsOnSmoothly(const HostEntityRecord* first, const HostEntityRecord* second, GeoPoint X, GeoPoint T1, GeoPoint T2,
                    int32_t s) {
    const double turn = s < 0 ? -1.0 : 1.0;
    const auto along = [&](GeoPoint T) { return Scale(GeoPoint{X.y - T.y, T.x - X.x}, turn); };
    return GeoDot(along(T1), GeoTangentAt(first, T1)) > 0 && GeoDot(along(T2), GeoTangentAt(second, T2)) > 0;
}

// True when p lies outside the ellipse of the frame.
bool OutsideEllipse(const FilletEllipseFrame& f, GeoPoint p) {
    const GeoPoint v = Sub(p, f.c);
    const double u = GeoDot(v, Unit(f.A)) / f.a;
    const double w = GeoDot(v, Unit(f.B)) / f.b;
    return u * u + w * w > 1;
}

// The parametric angles the search along the second element starts from: first that of its point
// nearest to where the first element's end puts the centre (the end moved by D to the side of the
// chain's turn), then that of its start point.
int StartAngles(const HostEntityRecord* first, const HostEntityRecord* second, const FilletEllipseFrame& frame,
                double D, double t0[2]) {
    GeoPoint S{}, E{}, firstStart{}, firstEnd{};
    CurveEndPoints(second, &S, &E);
    CurveEndPoints(first, &firstStart, &firstEnd);
    const GeoPoint along = GeoTangentAt(first, firstEnd);
    const double turn = GeoCross(along, GeoTangentAt(second, S));
    int n = 0;
    GeoPoint g;
    if (turn != 0 &&
        FilletNearestOn(second, Add(firstEnd, Scale(GeoPoint{-along.y, along.x}, turn > 0 ? D : -D)), &g)) {
        t0[n++] = FilletParametricAngle(frame, g);
    }
    t0[n++] = FilletParametricAngle(frame, S);
    return n;
}

// The elliptic family: a root search along the outer offset of the second element. The offsets
// cross in more than one place; a centre counts only when it lies at D from both elements, outside
// the ellipse, and its arc runs on smoothly from the first element into the second.
int32_t ConnectElliptic(HostEntityRecord* first, HostEntityRecord* second, double D, HostEntityRecord* out) {
    const FilletEllipseFrame frame = FilletEllipseFrameOf(second);
    FilletEllipseRootData data{};
    data.centre = frame.c;
    data.firstAxis = frame.A;
    data.secondAxis = frame.B;
    data.signedOffset = D;
    std::memcpy(&data.other, first, sizeof data.other);
    double starts[2];
    const int n = StartAngles(first, second, frame, D, starts);
    const double tol = HostGetDistanceTolerance();
    for (int i = 0; i < n; ++i) {
        double t = starts[i];
        double step = std::numbers::pi / 720;
        if (!CurveFindRoot(t - std::numbers::pi, t + std::numbers::pi, &t, &step, FilletEllipseDistance, &data)) {
            continue;
        }
        const GeoPoint X = data.offsetPoint;
        GeoPoint T1, T2;
        if (!FilletNearestOn(first, X, &T1) || !FilletNearestOn(second, X, &T2)) {
            return 0;
        }
        const int32_t s = ShortSign(X, T1, T2);
        if (std::fabs(GeoDistance(X, T1) - D) <= tol && std::fabs(GeoDistance(X, T2) - D) <= tol &&
            OutsideEllipse(frame, X) && RunsOnSmoothly(first, second, X, T1, T2, s)) {
            return Finish(X, D, T1, T2, s, first, second, out);
        }
    }
    return 0;
}

// The spline family: b is the backward direction of the first element at the joint, d the
// forward one of the spline (already chosen by the solver); the turn between them picks the side.
int32_t ConnectSpline(HostEntityRecord* first, HostEntityRecord* spline, double D, HostEntityRecord* out, GeoPoint b,
                      GeoPoint d, double turnCross, bool lineOnly) {
    (void)b;
    (void)d;
    FilletSplineRootData data{};
    data.radius = D;
    data.turnSign = turnCross < 0 ? -1.0 : 1.0;
    if (lineOnly) {
        std::memcpy(&data.other, first, 68);
        hr::Set<uint16_t>(&data.other, hr::kType, hr::kLine);
    } else {
        std::memcpy(&data.other, first, sizeof data.other);
    }
    std::memcpy(&data.spline, spline, sizeof data.spline);
    const double lo = GeoSplineParamStart(data.spline);
    const double hi = GeoSplineParamEnd(data.spline);
    double t = lo;
    double step = 1.0;
    if (!CurveFindRootForward(lo, hi, &t, &step, FilletSplineDistance, &data)) {
        return 0;
    }
    const GeoPoint X = data.offsetPoint;
    GeoPoint T1, T2;
    if (!FilletNearestOn(first, X, &T1) || !FilletNearestOn(spline, X, &T2)) {
        return 0;
    }
    double a1 = GeoVectorAtan2(Sub(T1, X));
    double a2 = GeoVectorAtan2(Sub(T2, X));
    if (data.turnSign < 0) {
        std::swap(a1, a2);
    }
    HostBuildArcRecord(X, D, a1, a2, 1, out);
    CurveTrimEnd(first, T1);
    CurveTrimStart(spline, T2);
    return 1;
}

GeoPoint SplineStartDerivative(const HostEntityRecord* spline, bool* ok) {
    GeoSplineRecord s;
    std::memcpy(&s, spline, sizeof s);
    GeoPoint d{};
    *ok = GeoSplineDerivative(s, GeoSplineParamStart(s), &d) != 0;
    return d;
}

int32_t ConnectCurveSpline(HostEntityRecord* first, HostEntityRecord* spline, double D, HostEntityRecord* out,
                           bool needDerivative) {
    GeoPoint S{}, E{};
    CurveEndPoints(first, &S, &E);
    const GeoPoint b = Scale(GeoTangentAt(first, E), -1);
    bool ok = true;
    const GeoPoint d = SplineStartDerivative(spline, &ok);
    if (needDerivative && !ok) {
        return 0;
    }
    return ConnectSpline(first, spline, D, out, b, d, GeoCross(b, d), false);
}

}  // namespace

int32_t OffsetConnectLineArc(HostEntityRecord* line, HostEntityRecord* arc, double D, HostEntityRecord* out) {
    const GeoPoint p1 = hr::Point(line, hr::kLineStart);
    const GeoPoint p2 = hr::Point(line, hr::kLineEnd);
    const GeoPoint C = hr::Point(arc, hr::kCentre);
    const double r = hr::Double(arc, hr::kRadius);
    const uint16_t f = hr::Get<uint16_t>(arc, hr::kArcDirection);
    GeoPoint F;
    GeoFootOnLine(C, p1, p2, &F);
    const double h = GeoDistance(F, C);
    const GeoPoint n = Unit(Sub(F, C));
    const GeoPoint e = Unit(Perp(n));
    const GeoPoint u = Unit(Scale(e, GeoDot(Sub(p1, F), e)));
    const double R1 = r + D;
    if (R1 < 0) {
        return 0;
    }
    const bool ahead = GeoCross(u, n) >= 0;
    const double hh = (ahead == (f == 0)) ? h + D : h - D;
    const double q = R1 * R1 - hh * hh;
    const double eps = HostGetDistanceTolerance();
    if (q < -eps * eps) {
        return 0;
    }
    const GeoPoint w = q >= eps * eps ? Scale(u, std::sqrt(q)) : GeoPoint{0, 0};
    const GeoPoint X = Add(Add(C, w), Scale(n, hh));
    const GeoPoint T1 = Add(Add(C, w), Scale(n, h));
    const GeoPoint T2 = Add(C, Scale(Sub(X, C), r / R1));
    int32_t s = ShortSign(X, T1, T2);
    if (s == 0) {
        s = CurveSign(GeoCross(Sub(p2, p1), Sub(X, p2)));
    }
    return Finish(X, D, T1, T2, s, line, arc, out);
}

int32_t OffsetConnectArcArc(HostEntityRecord* arc1, HostEntityRecord* arc2, double D, HostEntityRecord* out) {
    const GeoPoint C1 = hr::Point(arc1, hr::kCentre);
    const GeoPoint C2 = hr::Point(arc2, hr::kCentre);
    const double r1 = hr::Double(arc1, hr::kRadius);
    const double r2 = hr::Double(arc2, hr::kRadius);
    const uint16_t f1 = hr::Get<uint16_t>(arc1, hr::kArcDirection);
    const uint16_t f2 = hr::Get<uint16_t>(arc2, hr::kArcDirection);
    const double R1 = r1 + D;
    const double R2 = r2 + D;
    GeoPoint P1{}, P2{};
    const uint16_t count = GeoIntersectCircles(C1, R1, C2, R2, &P1, &P2);
    if (count == 0) {
        return 0;
    }
    GeoPoint X = P1;
    if (count >= 2) {
        GeoPoint Q;
        if (f1 == f2) {
            const GeoPoint turned = Perp(Sub(C2, C1));
            Q = f1 == 0 ? Add(C1, turned) : Sub(C1, turned);
        } else {
            // Flags that differ give no side: the centre nearer to the first arc's end.
            GeoPoint S{}, E{};
            CurveEndPoints(arc1, &S, &E);
            Q = E;
        }
        if (GeoDistance(Q, P2) < GeoDistance(Q, P1)) {
            X = P2;
        }
    }
    const GeoPoint T1 = Add(C1, Scale(Sub(X, C1), r1 / R1));
    const GeoPoint T2 = Add(C2, Scale(Sub(X, C2), r2 / R2));
    return Finish(X, D, T1, T2, ShortSign(X, T1, T2), arc1, arc2, out);
}

int32_t OffsetConnectLineEllipticArc(HostEntityRecord* first, HostEntityRecord* second, double D,
                                     HostEntityRecord* out) {
    return ConnectElliptic(first, second, D, out);
}
int32_t OffsetConnectArcEllipticArc(HostEntityRecord* first, HostEntityRecord* second, double D,
                                    HostEntityRecord* out) {
    return ConnectElliptic(first, second, D, out);
}
int32_t OffsetConnectEllipticArcs(HostEntityRecord* first, HostEntityRecord* second, double D, HostEntityRecord* out) {
    return ConnectElliptic(first, second, D, out);
}

int32_t OffsetConnectLineSpline(HostEntityRecord* first, HostEntityRecord* spline, double D, HostEntityRecord* out) {
    const GeoPoint b = Unit(Sub(hr::Point(first, hr::kLineStart), hr::Point(first, hr::kLineEnd)));
    bool ok = true;
    const GeoPoint d = SplineStartDerivative(spline, &ok);
    return ConnectSpline(first, spline, D, out, b, d, GeoCross(b, d), true);
}
int32_t OffsetConnectArcSpline(HostEntityRecord* first, HostEntityRecord* spline, double D, HostEntityRecord* out) {
    return ConnectCurveSpline(first, spline, D, out, false);
}
int32_t OffsetConnectEllipticArcSpline(HostEntityRecord* first, HostEntityRecord* spline, double D,
                                       HostEntityRecord* out) {
    return ConnectCurveSpline(first, spline, D, out, true);
}
int32_t OffsetConnectSplineSpline(HostEntityRecord* first, HostEntityRecord* spline, double D, HostEntityRecord* out) {
    GeoSplineRecord s1;
    std::memcpy(&s1, first, sizeof s1);
    GeoPoint d1{};
    GeoSplineDerivative(s1, GeoSplineParamEnd(s1), &d1);
    bool ok = true;
    const GeoPoint d = SplineStartDerivative(spline, &ok);
    // sigma = -1 for a counter-clockwise turn (d1 x d > 0): the same rule with b = -d1.
    return ConnectSpline(first, spline, D, out, Scale(d1, -1), d, -GeoCross(d1, d), false);
}

int32_t OffsetConnectArc(HostEntityRecord* first, HostEntityRecord* second, double D, HostEntityRecord* out) {
    const uint16_t t1 = hr::Type(first);
    const uint16_t t2 = hr::Type(second);
    auto roundish = [](uint16_t t) { return t == hr::kCircle || t == hr::kEllipse; };
    if (roundish(t1) || roundish(t2) || (t1 == hr::kLine && t2 == hr::kLine)) {
        return kOffsetConnectRefused;
    }
    if (!(D > 0) || !std::isfinite(D)) {
        return kOffsetConnectBadD;
    }
    hr::Set<uint16_t>(out, hr::kType, hr::kArc);
    if (OffsetPairRank(t1) < 0 || OffsetPairRank(t2) < 0) {
        return kOffsetConnectNone;
    }
    // Solvers by (lower kind, higher kind); the line-line place is refused above.
    static constexpr OffsetPairSolver kSolvers[4][4] = {
        {nullptr, OffsetConnectLineArc, OffsetConnectLineEllipticArc, OffsetConnectLineSpline},
        {nullptr, OffsetConnectArcArc, OffsetConnectArcEllipticArc, OffsetConnectArcSpline},
        {nullptr, nullptr, OffsetConnectEllipticArcs, OffsetConnectEllipticArcSpline},
        {nullptr, nullptr, nullptr, OffsetConnectSplineSpline},
    };
    return OffsetSolvePair(kSolvers, first, second, D, out);
}

int OffsetPairRank(uint16_t type) {
    switch (type) {
        case hr::kLine:
            return 0;
        case hr::kArc:
            return 1;
        case hr::kEllipticArc:
            return 2;
        case hr::kSpline:
            return 3;
        default:
            return -1;
    }
}

int32_t OffsetSolvePair(const OffsetPairSolver (&table)[4][4], HostEntityRecord* first, HostEntityRecord* second,
                        double size, HostEntityRecord* out) {
    const int r1 = OffsetPairRank(hr::Type(first));
    const int r2 = OffsetPairRank(hr::Type(second));
    if (r1 <= r2) {
        return table[r1][r2](first, second, size, out);
    }
    CurveReverse(first);
    CurveReverse(second);
    const int32_t result = table[r2][r1](second, first, size, out);
    CurveReverse(first);
    CurveReverse(second);
    CurveReverse(out);
    return result;
}
