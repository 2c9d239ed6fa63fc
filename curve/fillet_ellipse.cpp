// The fillet solvers with an ellipse or elliptic arc second. The offset of an ellipse is no
// ellipse, so the centre is found by a root search along it; an approximating ellipse (semi-axes
// grown or shrunk by R), cut with the first element's offset, gives the start of the search.
#include "curve/fillet_ellipse.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "curve/curve_ops.h"
#include "curve/curve_roots.h"
#include "curve/curve_vectors.h"
#include "curve/fillet_arc.h"
#include "curve/fillet_ellipse_frame.h"
#include "curve/fillet_nearest.h"
#include "curve/fillet_solvers.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_intersect_primitives.h"
#include "geometry/geo_tangent.h"
#include "geometry/geo_vector.h"

namespace hr = host_record;
using namespace curve_vec;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFirstStep = kPi / 720;  // a quarter of a degree

// The ellipse grown or shrunk by R, on the side of the other element's pick.
struct Approximation {
    double a;       // first semi-axis a'
    double b;       // second semi-axis k' a'
    double offset;  // -R inside (or on), +R outside
};

// False when the inner offset leaves a negative semi-axis.
bool Approximate(const FilletEllipseFrame& f, GeoPoint otherPick, double R, Approximation* out) {
    const GeoPoint v = Sub(otherPick, f.c);
    const double d = GeoVectorLength(v);
    const double p = GeoDot(v, f.A) / f.a;
    if (d * d - p * p * (1 - f.k * f.k) <= f.a * f.a * f.k * f.k) {
        // a' k' = (a k - R) exactly; taken so, an a' of 0 leaves no division by zero.
        *out = {f.a - R, f.a * f.k - R, -R};
        return out->a >= 0 && out->b >= 0;
    }
    *out = {f.a + R, f.a * f.k + R, R};
    return true;
}

bool EllipseType(const HostEntityRecord* e) { return hr::Type(e) == hr::kEllipse || hr::Type(e) == hr::kEllipticArc; }

// Where the first element's offset meets the approximating ellipse of the second, as candidate
// points; *fallback is the polar start the search takes without one. -1 when the first element's
// offset does not exist.
int32_t StartCandidates(GeoPoint pickSecond, double R, const HostEntityRecord* first, const FilletEllipseFrame& frame,
                        const Approximation& approx, GeoPoint* out, GeoPoint* fallbackTowards) {
    GeoPoint axis;
    GeoNormalize(&axis, frame.A);
    if (hr::Type(first) == hr::kLine) {
        const GeoPoint p1 = hr::Point(first, hr::kLineStart);
        const GeoPoint p2 = hr::Point(first, hr::kLineEnd);
        const GeoPoint d = Sub(p2, p1);
        const GeoPoint n = Unit({d.y, -d.x});
        const GeoPoint shift = Scale(n, CurveSign(GeoDot(n, Sub(pickSecond, p1))) * R);
        if (!FilletNearestOn(first, frame.c, fallbackTowards)) {
            return -1;
        }
        return GeoIntersectLineEllipse(Add(p1, shift), Add(p2, shift), frame.c, approx.a, approx.b, axis, &out[0],
                                       &out[1]);
    }
    const GeoPoint c1 = hr::Point(first, hr::kCentre);
    *fallbackTowards = c1;
    if (EllipseType(first)) {
        const FilletEllipseFrame f1 = FilletEllipseFrameOf(first);
        Approximation a1;
        if (!Approximate(f1, pickSecond, R, &a1)) {
            return -1;
        }
        GeoPoint axis1;
        GeoNormalize(&axis1, f1.A);
        return GeoIntersectEllipses(c1, a1.a, a1.b, axis1, frame.c, approx.a, approx.b, axis, &out[0], &out[1], &out[2],
                                    &out[3]);
    }
    const double r = hr::Double(first, hr::kRadius);
    const double rc = GeoDistance(pickSecond, c1) <= r ? r - R : r + R;
    if (rc < 0) {
        return -1;
    }
    return GeoIntersectCircleEllipse(c1, rc, frame.c, approx.a, approx.b, axis, &out[0], &out[1], &out[2], &out[3]);
}

// 1 when the touching point lies on the part of the element that exists.
bool TouchesElement(const HostEntityRecord* element, GeoPoint t) {
    switch (hr::Type(element)) {
        case hr::kLine:
            return GeoPointOnLineEntity(element, t) == 1;
        case hr::kArc:
            return GeoPointInArcSweep(element, t) == 1;
        case hr::kEllipticArc:
            return GeoPointInEllipticArcSweep(element, t) == 1;
        default:
            return true;
    }
}

// Trims a line, arc or elliptic arc at its touching point t so that it leads away from middle.
void TrimAtTouch(HostEntityRecord* element, GeoPoint middle, GeoPoint t) {
    switch (hr::Type(element)) {
        case hr::kLine: {
            const GeoPoint p1 = hr::Point(element, hr::kLineStart);
            const GeoPoint p2 = hr::Point(element, hr::kLineEnd);
            const bool start = GeoDot(Unit(Sub(middle, t)), Unit(Sub(p2, p1))) < 0;
            hr::SetPoint(element, start ? hr::kLineStart : hr::kLineEnd, t);
            break;
        }
        case hr::kArc:
        case hr::kEllipticArc:
            FilletTrimCurvedAt(element, middle, t);
            break;
        default:
            break;
    }
}

// Every solver of this family: the second element is an ellipse or elliptic arc; the first a
// line, circle, arc, ellipse or elliptic arc.
int32_t SolveWithEllipse(GeoPoint pickFirst, GeoPoint pickSecond, GeoPoint corner, double R, double lo, double hi,
                         HostEntityRecord* arc, HostEntityRecord* first, HostEntityRecord* second) {
    const FilletEllipseFrame frame = FilletEllipseFrameOf(second);
    Approximation approx;
    GeoPoint candidates[4];
    GeoPoint towards;
    // The first element's offset (a circle's is refused first), then the second's side.
    if (!EllipseType(first) && hr::Type(first) != hr::kLine) {
        const double r = hr::Double(first, hr::kRadius);
        if (GeoDistance(pickSecond, hr::Point(first, hr::kCentre)) <= r && r - R < 0) {
            return 0;
        }
    }
    if (EllipseType(first)) {
        Approximation a1;
        if (!Approximate(FilletEllipseFrameOf(first), pickSecond, R, &a1)) {
            return 0;
        }
    }
    if (!Approximate(frame, pickFirst, R, &approx)) {
        return 0;
    }
    FilletEllipseRootData context{};
    context.centre = frame.c;
    context.firstAxis = frame.A;
    context.secondAxis = frame.B;
    context.signedOffset = approx.offset;
    std::memcpy(context.other.bytes, first, sizeof context.other.bytes);
    const int32_t n = StartCandidates(pickSecond, R, first, frame, approx, candidates, &towards);
    if (n < 0) {
        return 0;
    }
    double t0 = 0;
    if (!FilletSearchStart(frame, second, corner, candidates, n, towards, &t0)) {
        return 0;
    }
    if (t0 - lo < 0) {
        lo -= 2 * kPi;
        hi -= 2 * kPi;
    }
    if (hi - t0 < 0) {
        lo += 2 * kPi;
        hi += 2 * kPi;
    }
    double t = t0;
    double step = kFirstStep;
    if (CurveFindRoot(lo, hi, &t, &step, FilletEllipseDistance, &context) == 0) {
        return 0;
    }
    const GeoPoint C = context.offsetPoint;
    GeoPoint T1;
    GeoPoint T2;
    if (!FilletNearestOn(first, C, &T1) || !FilletNearestOn(second, C, &T2)) {
        return 0;
    }
    if (!TouchesElement(first, T1) || !TouchesElement(second, T2)) {
        return 0;
    }
    // Two elliptic arcs whose approximating ellipses do not meet have no fillet.
    if (n == 0 && hr::Type(first) == hr::kEllipticArc && hr::Type(second) == hr::kEllipticArc) {
        return 0;
    }
    FilletBuildShortArc(C, R, T1, T2, arc);
    const GeoPoint middle = FilletArcMiddle(C, R, T1, T2);
    TrimAtTouch(first, middle, T1);
    TrimAtTouch(second, middle, T2);
    return 1;
}

}  // namespace

double FilletEllipseDistance(double t, void* context) {
    auto* data = static_cast<FilletEllipseRootData*>(context);
    const double a = GeoVectorLength(data->firstAxis);
    const double b = GeoVectorLength(data->secondAxis);
    const GeoPoint P =
        Add(data->centre, Add(Scale(data->firstAxis, std::cos(t)), Scale(data->secondAxis, std::sin(t))));
    const GeoPoint N = Add(Scale(data->firstAxis, b * b * std::cos(t)), Scale(data->secondAxis, a * a * std::sin(t)));
    const GeoPoint Q = Add(P, Scale(Unit(N), data->signedOffset));
    GeoPoint F;
    if (!FilletNearestOn(&data->other, Q, &F)) {
        return 1e50;  // no nearest point: the search ends without a root
    }
    data->offsetPoint = Q;
    return std::fabs(data->signedOffset) - GeoDistance(Q, F);
}

int32_t FilletLineEllipse(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi, HostEntityRecord* arc,
                          HostEntityRecord* first, HostEntityRecord* second) {
    return SolveWithEllipse(p1, p2, K, R, lo, hi, arc, first, second);
}
int32_t FilletLineEllipticArc(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi,
                              HostEntityRecord* arc, HostEntityRecord* first, HostEntityRecord* second) {
    return SolveWithEllipse(p1, p2, K, R, lo, hi, arc, first, second);
}
int32_t FilletCircleEllipse(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi, HostEntityRecord* arc,
                            HostEntityRecord* first, HostEntityRecord* second) {
    return SolveWithEllipse(p1, p2, K, R, lo, hi, arc, first, second);
}
int32_t FilletCircleEllipticArc(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi,
                                HostEntityRecord* arc, HostEntityRecord* first, HostEntityRecord* second) {
    return SolveWithEllipse(p1, p2, K, R, lo, hi, arc, first, second);
}
int32_t FilletArcEllipse(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi, HostEntityRecord* arc,
                         HostEntityRecord* first, HostEntityRecord* second) {
    return SolveWithEllipse(p1, p2, K, R, lo, hi, arc, first, second);
}
int32_t FilletArcEllipticArc(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi,
                             HostEntityRecord* arc, HostEntityRecord* first, HostEntityRecord* second) {
    return SolveWithEllipse(p1, p2, K, R, lo, hi, arc, first, second);
}
int32_t FilletEllipseEllipse(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi,
                             HostEntityRecord* arc, HostEntityRecord* first, HostEntityRecord* second) {
    return SolveWithEllipse(p1, p2, K, R, lo, hi, arc, first, second);
}
int32_t FilletEllipseEllipticArc(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi,
                                 HostEntityRecord* arc, HostEntityRecord* first, HostEntityRecord* second) {
    return SolveWithEllipse(p1, p2, K, R, lo, hi, arc, first, second);
}
int32_t FilletEllipticArcs(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi, HostEntityRecord* arc,
                           HostEntityRecord* first, HostEntityRecord* second) {
    return SolveWithEllipse(p1, p2, K, R, lo, hi, arc, first, second);
}
