// The closed-form fillet solvers of lines, circles and arcs. The centre lies on the bisector of
// two lines, or where an offset line or circle meets an offset circle; the touching points are
// the feet of the centre on the two elements.
#include <cmath>
#include <initializer_list>

#include "curve/curve_vectors.h"
#include "curve/fillet_arc.h"
#include "curve/fillet_solvers.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_intersect_primitives.h"
#include "geometry/geo_vector.h"
#include "host/host_display_services.h"
#include "host/host_entity_record.h"
#include "host/host_tolerance.h"

namespace hr = host_record;
using namespace curve_vec;

namespace {

// What a solver of this family checks and trims on each side.
enum class Curve { kCircle, kArc };

// The touching point on a circle (c, r) of a fillet centre M found on the offset circle rc.
GeoPoint TouchOnCircle(GeoPoint c, double r, double rc, GeoPoint M) { return Add(c, Scale(Sub(M, c), r / rc)); }

// Line and circle or arc: the offset line meets the offset circle.
int32_t LineAndCircle(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc, HostEntityRecord* line,
                      HostEntityRecord* circle, Curve kind) {
    const double tol = HostGetDistanceTolerance();
    const GeoPoint S = hr::Point(line, hr::kLineStart);
    const GeoPoint E = hr::Point(line, hr::kLineEnd);
    const GeoPoint c = hr::Point(circle, hr::kCentre);
    const double r = hr::Double(circle, hr::kRadius);
    GeoPoint F;
    GeoFootOnLine(c, S, E, &F);
    const double h = GeoDistance(F, c);
    GeoPoint u = Unit(Sub(K, F));
    GeoPoint n = Unit(Sub(F, c));
    if (h < tol) {
        // The line passes through the centre: the arc's pick chooses the side.
        const GeoPoint base = kind == Curve::kCircle ? c : F;
        u = Unit(Sub(K, base));
        n = Unit(Perp(u));
        if (GeoDot(Sub(p2, base), n) < 0) {
            n = Scale(n, -1);
        }
    }
    // Where the line misses or touches the circle the corner is no crossing (a pick point, or the
    // touch itself): the line's pick chooses the way along it, and the line stays on that side.
    const bool pickChoosesTheWay = r - h < tol;
    if (pickChoosesTheWay) {
        n = Unit(Sub(F, c));
        u = Unit(Perp(n));
        if (GeoDot(Sub(p1, F), u) < 0) {
            u = Scale(u, -1);
        }
    }
    const double rc = GeoDistance(p1, c) < r ? r - R : r + R;
    if (rc <= 0) {
        return 0;  // at rc = 0 the centre would be c itself, with no touching point
    }
    const double hc = GeoDot(Sub(p2, c), n) >= h ? h + R : h - R;
    if (rc * rc - hc * hc < 0) {
        return 0;
    }
    const double s = std::sqrt(rc * rc - hc * hc);
    const GeoPoint M = Add(Add(c, Scale(u, s)), Scale(n, hc));
    const GeoPoint T1 = Add(Add(c, Scale(u, s)), Scale(n, h));
    const GeoPoint T2 = TouchOnCircle(c, r, rc, M);
    if (!GeoPointOnLineEntity(line, T1) || (kind == Curve::kArc && !GeoPointInArcSweep(circle, T2))) {
        return 0;
    }
    FilletBuildShortArc(M, R, T1, T2, arc);
    // The line keeps the part beyond its touching point away from the corner, or, with no
    // crossing, the picked way along it, where the arc runs on tangent from it.
    const GeoPoint kept = pickChoosesTheWay ? u : Unit(Sub(T1, K));
    hr::SetPoint(line, GeoDot(Unit(Sub(E, S)), kept) > 0 ? hr::kLineStart : hr::kLineEnd, T1);
    FilletMarkLine(line);
    if (kind == Curve::kArc) {
        FilletTrimCurvedAt(circle, FilletArcMiddle(M, R, T1, T2), T2);
    }
    return 1;
}

// The offset radius of a circle: inside when the other element's pick lies inside or on it.
double OffsetRadius(GeoPoint c, double r, GeoPoint otherPick, double R) {
    return GeoDistance(otherPick, c) <= r ? r - R : r + R;
}

// Two circles or arcs: the two offset circles meet.
int32_t TwoCircles(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc, HostEntityRecord* first,
                   HostEntityRecord* second, Curve firstKind, Curve secondKind) {
    const double tol = HostGetDistanceTolerance();
    const GeoPoint c1 = hr::Point(first, hr::kCentre);
    const double r1 = hr::Double(first, hr::kRadius);
    const GeoPoint c2 = hr::Point(second, hr::kCentre);
    const double r2 = hr::Double(second, hr::kRadius);
    const double rc1 = OffsetRadius(c1, r1, p2, R);
    const double rc2 = OffsetRadius(c2, r2, p1, R);
    if (rc1 <= 0 || rc2 <= 0) {
        return 0;  // at 0 the centre would be a circle's own centre, with no touching point
    }
    GeoPoint P;
    GeoPoint Q;
    const uint16_t count = GeoIntersectCircles(c1, rc1, c2, rc2, &P, &Q);
    if (count == 0) {
        return 0;
    }
    GeoPoint M = P;
    if (count == 2) {
        if (std::fabs(GeoDistance(K, P) - GeoDistance(K, Q)) >= tol) {
            M = GeoDistance(K, Q) < GeoDistance(K, P) ? Q : P;
        } else {
            M = GeoDistance(p1, Q) < GeoDistance(p1, P) ? Q : P;
        }
    }
    const GeoPoint T1 = TouchOnCircle(c1, r1, rc1, M);
    const GeoPoint T2 = TouchOnCircle(c2, r2, rc2, M);
    if ((firstKind == Curve::kArc && !GeoPointInArcSweep(first, T1)) ||
        (secondKind == Curve::kArc && !GeoPointInArcSweep(second, T2))) {
        return 0;
    }
    FilletBuildShortArc(M, R, T1, T2, arc);
    const GeoPoint middle = FilletArcMiddle(M, R, T1, T2);
    if (firstKind == Curve::kArc) {
        FilletTrimCurvedAt(first, middle, T1);
    }
    if (secondKind == Curve::kArc) {
        FilletTrimCurvedAt(second, middle, T2);
    }
    return 1;
}

}  // namespace

int32_t FilletLineLine(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc, HostEntityRecord* first,
                       HostEntityRecord* second) {
    const double tol = HostGetDistanceTolerance();
    for (HostEntityRecord* line : {first, second}) {
        if (GeoDistance(hr::Point(line, hr::kLineStart), hr::Point(line, hr::kLineEnd)) - R < tol) {
            hr::Set<int32_t>(line, kFilletMarkWord, -1);
        }
    }
    GeoPoint d1 = Unit(Sub(hr::Point(first, hr::kLineEnd), hr::Point(first, hr::kLineStart)));
    GeoPoint d2 = Unit(Sub(hr::Point(second, hr::kLineEnd), hr::Point(second, hr::kLineStart)));
    const bool reversed1 = GeoDot(d1, Unit(Sub(p1, K))) < 0;
    const bool reversed2 = GeoDot(d2, Unit(Sub(p2, K))) < 0;
    if (reversed1) {
        d1 = Scale(d1, -1);
    }
    if (reversed2) {
        d2 = Scale(d2, -1);
    }
    const double c = GeoDot(d1, d2);
    const double ch = std::sqrt(std::fmax(0.0, (c + 1) / 2));
    const double sh = std::sqrt(std::fmax(0.0, (1 - c) / 2));
    // Lines that run on straight (ch = 0) or fold back onto each other (sh = 0) have no fillet.
    const double angleTol = HostGetAngleTolerance();
    if (ch < angleTol || sh < angleTol) {
        HostBeep();
        return 0;
    }
    const GeoPoint M = Add(K, Scale(Add(d1, d2), (1 / (2 * ch)) * (R / sh)));
    const GeoPoint T1 = Add(K, Scale(d1, R * ch / sh));
    const GeoPoint T2 = Add(K, Scale(d2, R * ch / sh));
    if (!GeoPointOnLineEntity(first, T1) || !GeoPointOnLineEntity(second, T2)) {
        HostBeep();
        return 0;
    }
    FilletBuildShortArc(M, R, T1, T2, arc);
    hr::SetPoint(first, reversed1 ? hr::kLineEnd : hr::kLineStart, T1);
    hr::SetPoint(second, reversed2 ? hr::kLineEnd : hr::kLineStart, T2);
    FilletMarkLine(first);
    FilletMarkLine(second);
    return 1;
}

int32_t FilletLineCircle(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc, HostEntityRecord* first,
                         HostEntityRecord* second) {
    return LineAndCircle(p1, p2, K, R, arc, first, second, Curve::kCircle);
}

int32_t FilletLineArc(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc, HostEntityRecord* first,
                      HostEntityRecord* second) {
    return LineAndCircle(p1, p2, K, R, arc, first, second, Curve::kArc);
}

int32_t FilletCircleCircle(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc,
                           HostEntityRecord* first, HostEntityRecord* second) {
    return TwoCircles(p1, p2, K, R, arc, first, second, Curve::kCircle, Curve::kCircle);
}

int32_t FilletCircleArc(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc, HostEntityRecord* first,
                        HostEntityRecord* second) {
    return TwoCircles(p1, p2, K, R, arc, first, second, Curve::kCircle, Curve::kArc);
}

int32_t FilletArcArc(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc, HostEntityRecord* first,
                     HostEntityRecord* second) {
    return TwoCircles(p1, p2, K, R, arc, first, second, Curve::kArc, Curve::kArc);
}
