// The offset of one element: lines, circles, arcs and ellipses in closed form, elliptic arcs
// through their moved end points, splines by a refit of moved points along the curve.
#include "curve/offset_element.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "curve/curve_ops.h"
#include "curve/curve_vectors.h"
#include "geometry/geo_matrix.h"
#include "geometry/geo_spline.h"
#include "geometry/geo_spline_search.h"
#include "geometry/geo_transform.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_record.h"
#include "host/host_memory.h"
#include "host/host_tolerance.h"

namespace hr = host_record;
using namespace curve_vec;

namespace {

// Moves an element sideways by D: side 1 is to the left of its running direction, -1 to the right,
// and whole circles and ellipses count as counterclockwise, so 1 shrinks them. OffsetElement
// copies the record first, so what a branch does not write stays as in source, and a result of 0
// means that the offset collapsed or could not be built. Splines are divided into points, moved,
// filtered and fitted anew; for closed ones CurveFitClosedSpline solves for the control points on
// the periodic knots of CurveClosedSplineKnots.
constexpr size_t kRecordBytes = kHostEntityRecordBytes;
constexpr size_t kSplineBytes = sizeof(GeoSplineRecord);
constexpr size_t kMaxCount = std::numeric_limits<uint16_t>::max();
constexpr int32_t kHeldPoints = 3;

// Writes the semi-axes a' and b' (along the old axes) of an ellipse record; 0 when either is at or
// below the tolerance.
int32_t SetSemiAxes(HostEntityRecord* out, double a, double b, double tol) {
    if (a <= tol || b <= tol) {
        return 0;
    }
    const GeoPoint c = hr::Point(out, hr::kCentre);
    // The direction has to be read before the axis end is overwritten. Semi-axes of 10 and 5
    // shrunk by 2 arrive here as 8 and 3 and give the ratio 0.375.
    const GeoPoint u = Unit(Sub(hr::Point(out, hr::kAxisEnd), c));
    hr::SetPoint(out, hr::kAxisEnd, Add(c, Scale(u, a)));
    hr::Set(out, hr::kAxisRatio, b / a);
    return 1;
}

int32_t OffsetRadius(HostEntityRecord* out, double r, double tol) {
    if (r <= tol) {
        return 0;
    }
    hr::Set(out, hr::kRadius, r);
    return 1;
}

// The offset points of the spline (step 2 of the spline offset): each division point moved to
// the offset of its nearest spline point, then filtered; the count kept, 0 with ok false when a
// nearest point cannot be found.
size_t FilterOffsetPoints(const GeoSplineRecord& spline, GeoPoint* points, size_t count, double D, int32_t side,
                          bool* ok) {
    std::vector<GeoPoint> tangents(count);
    for (size_t i = 0; i < count; ++i) {
        GeoPoint foot;
        double t = 0;
        // The nearest point supplies the parameter t from which both the moved point and its
        // tangent come; the filter needs the two arrays in step, index by index.
        if (!GeoNearestPointOnSpline(points[i], spline, &foot, &t)) {
            *ok = false;
            return 0;
        }
        points[i] = OffsetSplinePoint(spline, t, D, side, &tangents[i]);
    }
    return OffsetFilterSplinePoints(points, tangents.data(), count);
}

int32_t OffsetSpline(const HostEntityRecord* source, HostEntityRecord* out, int32_t side, double D) {
    GeoSplineRecord spline;
    // A shallow view: its knots and control points are still those of source and must not be freed
    // through it.
    std::memcpy(&spline, source, kSplineBytes);
    GeoPoint* points = nullptr;
    int32_t count = 0;
    // The division scales with the offset: D = 10 passes 0.5. The point array is released here on
    // each path, even when the division reports an error.
    if (GeoSplineDivide(spline, D / 20, &points, &count) != 0 || count <= 0 || points == nullptr) {
        if (points != nullptr) {
            HostFreeMemory(points);
        }
        return 0;
    }
    bool ok = true;
    const size_t k = FilterOffsetPoints(spline, points, static_cast<size_t>(count), D, side, &ok);
    GeoSplineRecord fitted{};
    int32_t built = 0;
    const bool closed = spline.closure == 2;
    if (ok && closed) {
        // The filter keeps the last point, which on a closed spline repeats the first. It is left
        // out because CurveFitClosedSpline closes the ring itself and refuses coinciding
        // neighbours; k >= 1 keeps k - 1 from wrapping round.
        built = k >= 1 ? CurveFitClosedSpline(points, k - 1, &fitted) : 0;
    } else if (ok && k + 2 + 4 <= kMaxCount) {
        built = GeoFitSpline(points, static_cast<uint16_t>(k), 2, 0, 0, 2, 0, 0, &fitted);
    }
    HostFreeMemory(points);
    if (!built) {
        return 0;
    }
    // The fitted data goes in first, then source's header over it. Until here an out filled by
    // OffsetElement shares source's knots and control points, so after an earlier 0 they must not
    // be freed through out.
    std::memcpy(out, &fitted, kSplineBytes);
    std::memcpy(out, source, sizeof fitted.header);
    if (closed) {
        return 1;
    }
    GeoPoint s0, s1, o0, o1;
    GeoSplineStartPoint(&s0, spline);
    GeoSplineEndPoint(&s1, spline);
    GeoSplineStartPoint(&o0, fitted);
    GeoSplineEndPoint(&o1, fitted);
    // An offset that runs against its source has turned inside out. A source chord of (10, 0) with
    // an offset chord of (6, 0) gives 60 and is kept; one of (-2, 0) gives -20 and is refused.
    return GeoDot(Sub(s1, s0), Sub(o1, o0)) > 0 ? 1 : 0;
}

}  // namespace

// Works in place: k never runs ahead of the points already read, so no unread point is
// overwritten. The first and last points are kept without a test, so that the fit reaches both
// ends.
size_t OffsetFilterSplinePoints(GeoPoint* points, const GeoPoint* tangents, size_t count) {
    const double near = 100 * HostGetDistanceTolerance();
    GeoPoint held[kHeldPoints];
    int32_t m = 0;
    size_t k = 0;
    GeoPoint P{};
    for (size_t i = 0; i < count; ++i) {
        const GeoPoint q = points[i];
        const GeoPoint T = tangents[i];
        if (k == 0) {
            points[k++] = q;
            P = T;
            continue;
        }
        if (i == count - 1) {
            points[k++] = q;
            continue;
        }
        // P is the tangent of the last point that passed this test. A tangent more than 90 degrees
        // away from it drops the point and leaves P alone.
        if (GeoDot(P, T) < 0) {
            continue;
        }
        P = T;
        if (k == 1) {
            points[k++] = q;
            continue;
        }
        const GeoPoint back = Sub(points[k - 1], points[k - 2]);
        // A step that goes on in the direction of the last one clears the held points, so only an
        // unbroken run of folds counts. A point too close to the last kept one is dropped.
        if (GeoDot(back, Sub(q, points[k - 1])) >= 0) {
            m = 0;
            if (GeoDistance(q, points[k - 1]) > near) {
                points[k++] = q;
            }
            continue;
        }
        // The offset folds back: hold the point, at most three of them, the oldest dropped first.
        if (m == kHeldPoints) {
            std::copy(held + 1, held + kHeldPoints, held);
            --m;
        }
        held[m++] = q;
        // Three folds in a row put the blame on the last kept point. With 0, 1, 2, 5 kept along a
        // line and 3, 4, 4.5 held, 5 is removed and the three are taken up after 2. k > 2 leaves
        // two points to take a direction from.
        if (m == kHeldPoints && k > 2) {
            --k;
            for (const GeoPoint& h : held) {
                if (GeoDistance(h, points[k - 1]) > near &&
                    GeoDot(Sub(points[k - 1], points[k - 2]), Sub(h, points[k - 1])) >= 0) {
                    points[k++] = h;
                }
            }
            m = 0;
        }
    }
    return k;
}

GeoPoint OffsetSplinePoint(const GeoSplineRecord& spline, double t, double D, int32_t side, GeoPoint* tangent) {
    GeoSplinePointResult at{};
    GeoSplinePoint(spline, t, &at);
    GeoPoint T{};
    GeoSplineDerivative(spline, t, &T);
    *tangent = T;
    // Turns the tangent by 90 degrees: T = (1, 0) with side 1 and D = 2 moves the point by (0, 2).
    return Add(at.point, Scale(Unit({-side * T.y, side * T.x}), D));
}

int32_t OffsetElement(const HostEntityRecord* source, HostEntityRecord* out, int32_t side, double D) {
    std::memcpy(out, source, kRecordBytes);
    const double tol = HostGetDistanceTolerance();
    const double sD = side * D;
    switch (hr::Type(out)) {
        case hr::kLine: {
            const GeoPoint a = hr::Point(out, hr::kLineStart);
            const GeoPoint b = hr::Point(out, hr::kLineEnd);
            const GeoPoint d = Sub(b, a);
            const GeoPoint n = Scale(Unit({-side * d.y, side * d.x}), D);
            hr::SetPoint(out, hr::kLineStart, Add(a, n));
            hr::SetPoint(out, hr::kLineEnd, Add(b, n));
            return 1;
        }
        case hr::kCircle:
            return OffsetRadius(out, hr::Double(out, hr::kRadius) - sD, tol);
        case hr::kArc: {
            const uint16_t flag = hr::Get<uint16_t>(out, hr::kArcDirection);
            if (flag > 1) {
                return 1;
            }
            // The centre is to the left of a counterclockwise arc, so side 1 shrinks flag 0 and
            // grows flag 1: radius 10 and D = 2 give 8 or 12.
            return OffsetRadius(out, hr::Double(out, hr::kRadius) + (flag == 0 ? -sD : sD), tol);
        }
        case hr::kEllipse: {
            const double a = GeoDistance(hr::Point(out, hr::kAxisEnd), hr::Point(out, hr::kCentre));
            // Changing both semi-axes by the same amount keeps the result an ellipse; it meets the
            // true parallel curve at the axis ends and only approximates it between them.
            return SetSemiAxes(out, a - sD, a * hr::Double(out, hr::kAxisRatio) - sD, tol);
        }
        case hr::kEllipticArc:
            return OffsetEllipticArc(source, out, side, D);
        case hr::kSpline:
            return OffsetSpline(source, out, side, D);
        default:
            return 1;
    }
}

// Moves both ends exactly along the ellipse's normals, then lays an ellipse with the same centre
// and axis directions through them, so between the ends the result is an approximation. It makes
// its own copy of source and can be called without OffsetElement.
int32_t OffsetEllipticArc(const HostEntityRecord* source, HostEntityRecord* out, int32_t side, double D) {
    std::memcpy(out, source, kRecordBytes);
    if (hr::Type(out) != hr::kEllipticArc) {
        return 1;
    }
    const double tol = HostGetDistanceTolerance();
    const GeoPoint c = hr::Point(out, hr::kCentre);
    const double k = hr::Double(out, hr::kAxisRatio);
    const GeoPoint axis = Sub(hr::Point(out, hr::kAxisEnd), c);
    const double axisXY[2] = {axis.x, axis.y};
    GeoPoint u;
    GeoNormalizeXY(&u, axisXY);
    const GeoMatrix M = GeoMatrixToLocal(c, u);
    HostEntityRecord local;
    GeoTransformEntity(&local, out, M);
    const uint16_t f = hr::Get<uint16_t>(source, hr::kEllipticDirection);
    GeoPoint S{}, E{};
    CurveEndPoints(&local, &S, &E);
    // The normal at (x, y) runs along (x / a^2, y / b^2); multiplied by b^2 = k^2 a^2 this is (k^2
    // x, y). It relies on the local frame, with the centre at the origin and the first axis along
    // x.
    const GeoPoint nS = Unit({side * k * k * S.x, side * S.y});
    const GeoPoint nE = Unit({side * k * k * E.x, side * E.y});
    if (f == 0) {
        S = Sub(S, Scale(nS, D));
        E = Sub(E, Scale(nE, D));
    } else if (f == 1) {
        S = Add(S, Scale(nS, D));
        E = Add(E, Scale(nE, D));
    }
    const double a = GeoDistance(hr::Point(out, hr::kAxisEnd), c);
    const double b = k * a;
    double sigma = 0;
    // sigma is the change of the semi-axes that matches the movement of the ends: -D when they
    // move inwards, D when outwards.
    if ((f == 0 && side == 1) || (f == 1 && side == -1)) {
        sigma = -D;
    } else if ((f == 0 && side == -1) || (f == 1 && side == 1)) {
        sigma = D;
    }
    const double sx2 = S.x * S.x, sy2 = S.y * S.y, ex2 = E.x * E.x, ey2 = E.y * E.y;
    double A2 = 0, B2 = 0;
    // Two points fix both axes only if their squared coordinates differ. For ends at the same
    // height B is therefore set to b + sigma and A follows from S; S has to stay below the top of
    // that ellipse, or the divisor is not positive.
    if (std::fabs(E.y - S.y) < tol) {
        const double B = b + sigma;
        if (B <= tol || B * B - sy2 <= tol) {
            return 0;
        }
        B2 = B * B;
        A2 = B2 * sx2 / (B2 - sy2);
    } else if (std::fabs(ey2 - sy2) < tol || std::fabs(sx2 - ex2) < tol) {
        const double A = a + sigma;
        if (A < tol || A * A - sx2 <= tol) {
            return 0;
        }
        A2 = A * A;
        B2 = A2 * sy2 / (A2 - sx2);
    } else {
        // Solves sx2 / A2 + sy2 / B2 = 1 together with the same equation for E. The ends (10, 0)
        // and (0, 5) give A2 = 2500 / 25 = 100 and B2 = 2500 / 100 = 25.
        A2 = (sx2 * ey2 - ex2 * sy2) / (ey2 - sy2);
        B2 = (sx2 * ey2 - ex2 * sy2) / (sx2 - ex2);
    }
    // A value that is not positive means that no ellipse on these axes passes through both moved
    // ends. The fallback then ignores them and keeps the end directions of source.
    if (A2 > 0 && B2 > 0) {
        const double A = GeoSafeSqrt(A2);
        const double B = GeoSafeSqrt(B2);
        hr::Set(out, hr::kAxisRatio, B / A);
        GeoPoint p;
        hr::SetPoint(out, hr::kAxisEnd, *GeoInverseTransformPoint(&p, {A, 0}, M));
        for (const auto& [end, offset] : {std::pair{S, hr::kEllipticStartCos}, std::pair{E, hr::kEllipticEndCos}}) {
            const GeoPoint d = Sub(*GeoInverseTransformPoint(&p, end, M), c);
            const double xy[2] = {d.x, d.y};
            GeoPoint dir;
            hr::SetPoint(out, offset, *GeoNormalizeXY(&dir, xy));
        }
        return 1;
    }
    // Fallback: both semi-axes changed by D as for a whole ellipse of the arc's running sense.
    if (f > 1) {
        return 1;
    }
    const double sD = (f == 0 ? -side : side) * D;
    return SetSemiAxes(out, a + sD, b + sD, tol);
}

// Builds chord-length knots for a closed cubic. The corners of a unit square (n = 4) give 0, 1, 2,
// 3, 4 from index 3 on, -3, -2, -1 before and 5, 6, 7 after them, 11 knots in all. On 1 the caller
// owns the array; on 0 the outputs are not written.
int32_t CurveClosedSplineKnots(uint16_t degree, size_t n, const GeoPoint* points, uint16_t* knotCount, double** knots) {
    (void)degree;
    // With fewer than three points the wrapped knots at the ends would copy entries that are not
    // set yet.
    if (n < 3 || n + 7 > kMaxCount) {
        return 0;
    }
    auto* t = static_cast<double*>(HostAllocMemory((n + 7) * sizeof(double)));
    if (t == nullptr) {
        return 0;
    }
    std::fill(t, t + n + 7, 0.0);
    const double tol = HostGetDistanceTolerance();
    for (size_t i = 1; i <= n; ++i) {
        // The modulus adds the closing chord from the last point to the first, so a first point
        // repeated at the end is refused as well.
        const double d = GeoDistance(points[i - 1], points[i % n]);
        if (d < tol) {
            HostFreeMemory(t);
            return 0;
        }
        t[3 + i] = t[3 + i - 1] + d;
    }
    const double L = t[3 + n] - t[3];
    for (size_t i = 0; i < 3; ++i) {
        t[i] = t[i + n] - L;
        t[n + 4 + i] = t[4 + i] + L;
    }
    *knotCount = static_cast<uint16_t>(n + 7);
    *knots = t;
    return 1;
}

int32_t CurveFitClosedSpline(const GeoPoint* points, size_t n, GeoSplineRecord* record) {
    // Too few points leave the record untouched, while each later failure clears it.
    if (n < 3) {
        return 0;
    }
    if (n + 7 > kMaxCount) {
        std::memset(record, 0, kSplineBytes);
        return 0;
    }
    auto* work = static_cast<double*>(HostAllocMemory(7 * n * sizeof(double)));
    auto* control = static_cast<GeoPoint*>(HostAllocMemory((n + 3) * sizeof(GeoPoint)));
    double* knots = nullptr;
    uint16_t knotCount = 0;
    std::memset(record, 0, kSplineBytes);
    // Captures by reference, so it frees whatever has been allocated by the time it is called,
    // knots included. Clearing the record takes away its pointers to the freed blocks.
    auto fail = [&] {
        for (void* block : {static_cast<void*>(work), static_cast<void*>(control), static_cast<void*>(knots)}) {
            if (block != nullptr) {
                HostFreeMemory(block);
            }
        }
        std::memset(record, 0, kSplineBytes);
        return 0;
    };
    if (work == nullptr || control == nullptr || !CurveClosedSplineKnots(3, n, points, &knotCount, &knots)) {
        return fail();
    }
    record->closure = 2;
    record->degree = 3;
    // The counts keep knots = points + degree + 1, here n + 7 = (n + 3) + 3 + 1.
    record->knotCount = knotCount;
    record->pointCount = static_cast<uint16_t>(n + 3);
    record->spanCount = static_cast<uint16_t>(n);
    record->knots = knots;
    record->points = control;
    double* sub = work;
    double* diag = work + n;
    double* super = work + 2 * n;
    double* fill = work + 3 * n;
    double* multipliers = work + 4 * n;
    double* rhs = work + 5 * n;
    double* x = work + 6 * n;
    for (size_t i = 0; i < n; ++i) {
        double N[4] = {};
        if (!GeoSplineBasis(0, 4, static_cast<uint16_t>(3 + i), knots[3 + i], knots, N, nullptr, nullptr)) {
            return fail();
        }
        // At a simple knot a cubic basis has only three non-zero values, so N[3] is left out and
        // the ring gives a cyclic tridiagonal system. For evenly spaced points a row is 1/6, 2/3,
        // 1/6.
        sub[i] = N[0];
        diag[i] = N[1];
        super[i] = N[2];
    }
    const auto N16 = static_cast<uint16_t>(n);
    if (!GeoCyclicTridiagonalFactor(N16, sub, diag, super, fill, multipliers)) {
        return fail();
    }
    // The matrix depends on the knots alone, so one factorisation serves both coordinates.
    for (double GeoPoint::*coordinate : {&GeoPoint::x, &GeoPoint::y}) {
        for (size_t i = 0; i < n; ++i) {
            rhs[i] = points[i].*coordinate;
        }
        if (!GeoCyclicTridiagonalSolve(N16, sub, diag, super, fill, multipliers, rhs, x)) {
            return fail();
        }
        for (size_t j = 0; j < n; ++j) {
            control[j + 1].*coordinate = x[j];
        }
        // Unknown j is control point j + 1, and the three extra points repeat others so that the
        // ring closes smoothly: for n = 4, point 0 equals 4, 5 equals 1 and 6 equals 2.
        control[0].*coordinate = control[n].*coordinate;
        control[n + 1].*coordinate = control[1].*coordinate;
        control[n + 2].*coordinate = control[2].*coordinate;
    }
    // Only the scratch block goes; the knots and control points now belong to the record.
    HostFreeMemory(work);
    return 1;
}
