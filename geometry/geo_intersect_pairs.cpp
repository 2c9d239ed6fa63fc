// Pairwise intersections of lines, circles, arcs, ellipses and elliptic arcs on their entity
// records: the primitive crossing, then merging of nearly coincident points and contacts at
// shared ends where the pair needs them, then the on-element flags of both elements.
#include "geometry/geo_intersect_pairs.h"

#include <utility>

#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_entity_fields.h"
#include "geometry/geo_intersect_primitives.h"
#include "geometry/geo_vector.h"
#include "host/host_tolerance.h"

using namespace geo_fields;

namespace {

// An on-element test of one element: 1 when the point lies on it.
using OnTest = int32_t (*)(const void* record, GeoPoint p);

// Stands in for a test on full circles and ellipses, which have no sweep: a point the primitive
// returned already lies on them.
int32_t Always(const void*, GeoPoint) { return 1; }

// Serves the line-arc and arc-arc pairs. Circle-arc uses ArcByDirections, and arcs paired with
// ellipses use GeoPointInArcSweep, so a change here does not reach those pairs.
int32_t ArcByRadius(const void* arc, GeoPoint p) {
    return GeoPointInSweepByRadius(Point(arc, kCentre), Double(arc, kRadius), Point(arc, kArcStart),
                                   Point(arc, kArcEnd), Word(arc, kArcReverse), p);
}

int32_t ArcByDirections(const void* arc, GeoPoint p) {
    return GeoPointInSweepByDirections(Point(arc, kCentre), Point(arc, kArcStart), Point(arc, kArcEnd),
                                       Word(arc, kArcReverse), p);
}

// Up to four points of a primitive with their count.
struct Crossings {
    GeoPoint p[4];
    uint16_t n;
};

struct Ends {
    GeoPoint start;
    GeoPoint end;
};

Ends EndsOf(const void* record) {
    Ends e{};
    GeoEntityEndPoints(record, &e.start, &e.end);
    return e;
}

// Coordinates are left alone. Since Flag sets two bits in each item it writes, a flag word of 0
// marks an item that was not reported.
void ClearFlags(GeoIntersectionPoint* items, int n) {
    for (int i = 0; i < n; ++i) {
        items[i].flags = 0;
    }
}

// Two points closer than the distance tolerance become one at their midpoint.
void Merge(Crossings& c) {
    if (c.n == 2 && GeoDistance(c.p[0], c.p[1]) < HostGetDistanceTolerance()) {
        GeoMidpoint(&c.p[0], c.p[0], c.p[1]);
        c.n = 1;
    }
}

// The closest pair of ends in the order (a start, b start), (a start, b end), (a end, b start),
// (a end, b end); a later pair wins only when strictly closer. Returns that pair's distance.
double ClosestEnds(const Ends& a, const Ends& b, GeoPoint* pa, GeoPoint* pb) {
    const GeoPoint as[4] = {a.start, a.start, a.end, a.end};
    const GeoPoint bs[4] = {b.start, b.end, b.start, b.end};
    double best = GeoDistance(as[0], bs[0]);
    int k = 0;
    for (int i = 1; i < 4; ++i) {
        const double d = GeoDistance(as[i], bs[i]);
        if (d < best) {
            best = d;
            k = i;
        }
    }
    *pa = as[k];
    *pb = bs[k];
    return best;
}

// The end of the element farther from m: its start only when strictly farther.
GeoPoint FarEnd(const Ends& e, GeoPoint m) { return GeoDistance(e.start, m) > GeoDistance(e.end, m) ? e.start : e.end; }

// Elements that touch at their ends where the primitive found fewer than two points: one item at
// the touching ends, and a second at the far ends when they meet there too (a chord and its arc).
void EndContact(const void* a, const void* b, Crossings& c) {
    // Two or more crossings are kept unchanged. With none or one, a shared end takes slot 0,
    // replacing a single crossing the primitive may have found.
    if (c.n >= 2) {
        return;
    }
    const Ends ea = EndsOf(a);
    const Ends eb = EndsOf(b);
    GeoPoint m;
    if (!GeoSharedEndPoint(ea.start, ea.end, eb.start, eb.end, &m)) {
        return;
    }
    c.p[0] = m;
    c.n = 1;
    const GeoPoint f1 = FarEnd(ea, m);
    const GeoPoint f2 = FarEnd(eb, m);
    // The far ends must meet, but away from m. Without the second condition two closed elements,
    // whose ends all fall together, would report the same point twice.
    if (GeoNearlyEqual7(GeoDistance(f1, f2), 0.0) && !GeoNearlyEqual7(GeoDistance(m, f1), 0.0)) {
        GeoMidpoint(&c.p[1], f1, f2);
        c.n = 2;
    }
}

uint16_t Flag(const void* a, OnTest onA, const void* b, OnTest onB, const Crossings& c, GeoIntersectionPoint* items) {
    for (uint16_t i = 0; i < c.n; ++i) {
        items[i].x = c.p[i].x;
        items[i].y = c.p[i].y;
        items[i].flags = static_cast<uint16_t>((onA(a, c.p[i]) ? 0x1 : 0x2) | (onB(b, c.p[i]) ? 0x4 : 0x8));
    }
    return c.n;
}

struct EllipseShape {
    GeoPoint centre;
    double a;
    double b;
    GeoPoint direction;
};

// Elliptic arcs pass through here too, so the primitives work on the full ellipse and the sweep
// only matters later, when Flag runs.
EllipseShape ShapeOf(const void* ellipse) {
    EllipseShape s{Point(ellipse, kCentre), 0.0, 0.0, {}};
    GeoEllipseAxes(ellipse, &s.a, &s.b, &s.direction);
    return s;
}

// Takes arcs as well as circles, reading only centre and radius. The line counts as infinite, so
// crossings beyond its ends are returned and sorted out by the flags.
Crossings LineCircle(const void* line, const void* circle) {
    Crossings c{};
    c.n = GeoIntersectLineCircle(Point(line, kLineStart), Point(line, kLineEnd), Point(circle, kCentre),
                                 Double(circle, kRadius), &c.p[0], &c.p[1]);
    return c;
}

Crossings LineEllipse(const void* line, const void* ellipse) {
    const EllipseShape e = ShapeOf(ellipse);
    Crossings c{};
    c.n = GeoIntersectLineEllipse(Point(line, kLineStart), Point(line, kLineEnd), e.centre, e.a, e.b, e.direction,
                                  &c.p[0], &c.p[1]);
    return c;
}

Crossings Circles(const void* c1, const void* c2) {
    Crossings c{};
    c.n = GeoIntersectCircles(Point(c1, kCentre), Double(c1, kRadius), Point(c2, kCentre), Double(c2, kRadius), &c.p[0],
                              &c.p[1]);
    return c;
}

Crossings CircleEllipse(const void* circle, const void* ellipse) {
    const EllipseShape e = ShapeOf(ellipse);
    Crossings c{};
    c.n = GeoIntersectCircleEllipse(Point(circle, kCentre), Double(circle, kRadius), e.centre, e.a, e.b, e.direction,
                                    &c.p[0], &c.p[1], &c.p[2], &c.p[3]);
    return c;
}

Crossings Ellipses(const void* ellipse1, const void* ellipse2) {
    const EllipseShape e = ShapeOf(ellipse1);
    const EllipseShape f = ShapeOf(ellipse2);
    Crossings c{};
    c.n = GeoIntersectEllipses(e.centre, e.a, e.b, e.direction, f.centre, f.a, f.b, f.direction, &c.p[0], &c.p[1],
                               &c.p[2], &c.p[3]);
    return c;
}

}  // namespace

uint16_t GeoPairLineLine(const void* line1, const void* line2, GeoIntersectionPoint* items) {
    ClearFlags(items, 1);
    const GeoPoint a0 = Point(line1, kLineStart);
    const GeoPoint a1 = Point(line1, kLineEnd);
    const GeoPoint b0 = Point(line2, kLineStart);
    const GeoPoint b1 = Point(line2, kLineEnd);
    Crossings c{};
    if (GeoIntersectLinesSnap(a0, a1, b0, b1, &c.p[0]) == 1) {
        c.n = 1;
        return Flag(line1, GeoPointOnLineEntity, line2, GeoPointOnLineEntity, c, items);
    }
    const double tolerance = HostGetDistanceTolerance();
    // Reached for parallel lines, and for a line whose two points coincide. Testing b0 alone is
    // enough for parallel lines, as every point of the second is equally far from the first. The
    // negated comparison also rejects NaN.
    if (!(GeoDistanceToLine(b0, a0, a1) < tolerance)) {
        return 0;
    }
    GeoPoint pa;
    GeoPoint pb;
    // Collinear lines count as meeting only when their ends touch. (0, 0)-(5, 0) and (5, 0)-(9, 0)
    // have gap 0 and give (5, 0); with the second starting at (3, 0) they overlap, the gap is 2
    // and no crossing is reported.
    const double gap = ClosestEnds(Ends{a0, a1}, Ends{b0, b1}, &pa, &pb);
    GeoMidpoint(&c.p[0], pa, pb);
    // Stored before the gap is checked, so a return of 0 from below still leaves this midpoint in
    // items[0], with flags 0.
    items[0].x = c.p[0].x;
    items[0].y = c.p[0].y;
    if (!(gap <= tolerance)) {
        return 0;
    }
    c.n = 1;
    return Flag(line1, GeoPointOnLineEntity, line2, GeoPointOnLineEntity, c, items);
}

uint16_t GeoPairLineCircle(const void* line, const void* circle, GeoIntersectionPoint* items) {
    ClearFlags(items, 2);
    return Flag(line, GeoPointOnLineEntity, circle, Always, LineCircle(line, circle), items);
}

uint16_t GeoPairLineArc(const void* line, const void* arc, GeoIntersectionPoint* items) {
    ClearFlags(items, 2);
    Crossings c = LineCircle(line, arc);
    // Merge has to precede EndContact, which ignores two crossings: a pair of nearly equal points
    // at a shared end would otherwise hide that contact.
    Merge(c);
    EndContact(line, arc, c);
    return Flag(line, GeoPointOnLineEntity, arc, ArcByRadius, c, items);
}

uint16_t GeoPairLineEllipse(const void* line, const void* ellipse, GeoIntersectionPoint* items) {
    ClearFlags(items, 2);
    return Flag(line, GeoPointOnLineEntity, ellipse, Always, LineEllipse(line, ellipse), items);
}

uint16_t GeoPairLineEllipticArc(const void* line, const void* ellipticArc, GeoIntersectionPoint* items) {
    ClearFlags(items, 2);
    Crossings c = LineEllipse(line, ellipticArc);
    Merge(c);
    EndContact(line, ellipticArc, c);
    // The crossings come from the line's own carrier, so only their position along the line is
    // tested here.
    return Flag(line, GeoPointWithinLineExtent, ellipticArc, GeoPointInEllipticArcSweep, c, items);
}

uint16_t GeoPairCircleCircle(const void* circle1, const void* circle2, GeoIntersectionPoint* items) {
    ClearFlags(items, 2);
    return Flag(circle1, Always, circle2, Always, Circles(circle1, circle2), items);
}

uint16_t GeoPairCircleArc(const void* circle, const void* arc, GeoIntersectionPoint* items) {
    ClearFlags(items, 2);
    // A full circle has no ends to share, so neither Merge nor EndContact is applied.
    return Flag(circle, Always, arc, ArcByDirections, Circles(circle, arc), items);
}

uint16_t GeoPairCircleEllipse(const void* circle, const void* ellipse, GeoIntersectionPoint* items) {
    ClearFlags(items, 4);
    return Flag(circle, Always, ellipse, Always, CircleEllipse(circle, ellipse), items);
}

uint16_t GeoPairCircleEllipticArc(const void* circle, const void* ellipticArc, GeoIntersectionPoint* items) {
    ClearFlags(items, 4);
    return Flag(circle, Always, ellipticArc, GeoPointInEllipticArcSweep, CircleEllipse(circle, ellipticArc), items);
}

uint16_t GeoPairArcArc(const void* arc1, const void* arc2, GeoIntersectionPoint* items) {
    ClearFlags(items, 2);
    Crossings c = Circles(arc1, arc2);
    Merge(c);
    // Arcs of one circle get no crossings from Circles, because their centres coincide; this step
    // is what finds them joined end to end. Two halves of a circle give two items, one at each
    // joint.
    EndContact(arc1, arc2, c);
    return Flag(arc1, ArcByRadius, arc2, ArcByRadius, c, items);
}

uint16_t GeoPairArcEllipse(const void* arc, const void* ellipse, GeoIntersectionPoint* items) {
    ClearFlags(items, 4);
    return Flag(arc, GeoPointInArcSweep, ellipse, Always, CircleEllipse(arc, ellipse), items);
}

uint16_t GeoPairArcEllipticArc(const void* arc, const void* ellipticArc, GeoIntersectionPoint* items) {
    ClearFlags(items, 4);
    Crossings c = CircleEllipse(arc, ellipticArc);
    // There is no Merge for pairs with up to four crossings, so close points stay separate, and
    // two of them are enough to keep EndContact from acting.
    EndContact(arc, ellipticArc, c);
    return Flag(arc, GeoPointInArcSweep, ellipticArc, GeoPointInEllipticArcSweep, c, items);
}

uint16_t GeoPairEllipseEllipse(const void* ellipse1, const void* ellipse2, GeoIntersectionPoint* items) {
    ClearFlags(items, 4);
    return Flag(ellipse1, Always, ellipse2, Always, Ellipses(ellipse1, ellipse2), items);
}

uint16_t GeoPairEllipseEllipticArc(const void* ellipse, const void* ellipticArc, GeoIntersectionPoint* items) {
    ClearFlags(items, 4);
    return Flag(ellipse, Always, ellipticArc, GeoPointInEllipticArcSweep, Ellipses(ellipse, ellipticArc), items);
}

uint16_t GeoPairEllipticArcs(const void* ellipticArc1, const void* ellipticArc2, GeoIntersectionPoint* items) {
    ClearFlags(items, 4);
    Crossings c = Ellipses(ellipticArc1, ellipticArc2);
    EndContact(ellipticArc1, ellipticArc2, c);
    return Flag(ellipticArc1, GeoPointInEllipticArcSweep, ellipticArc2, GeoPointInEllipticArcSweep, c, items);
}

int32_t GeoSharedEndPoint(GeoPoint a0, GeoPoint a1, GeoPoint b0, GeoPoint b1, GeoPoint* out) {
    GeoPoint pa;
    GeoPoint pb;
    // The comparison is strict, so a gap equal to the tolerance does not count here, whereas
    // GeoPairLineLine accepts it.
    if (!(ClosestEnds(Ends{a0, a1}, Ends{b0, b1}, &pa, &pb) < HostGetDistanceTolerance())) {
        return 0;
    }
    GeoMidpoint(out, pa, pb);
    return 1;
}

int32_t GeoPointWithinLineExtent(const void* line, GeoPoint p) {
    // The low four bits of the byte hold the kind of line end; the upper bits are masked off
    // because they must not affect the comparison.
    const bool startInfinite = (Byte(line, kStartLineEnd) & 0x0F) == kInfiniteEnd;
    const bool endInfinite = (Byte(line, kEndLineEnd) & 0x0F) == kInfiniteEnd;
    if (startInfinite && endInfinite) {
        return 1;
    }
    GeoPoint a = Point(line, kLineStart);
    GeoPoint b = Point(line, kLineEnd);
    // Puts the finite end in a, so that t grows towards the infinite side. For (0, 0)-(10, 0) with
    // an infinite start, a becomes (10, 0) and the point (-50, 0) gets t = 60, which the ray
    // accepts.
    if (startInfinite) {
        std::swap(a, b);
    }
    const bool ray = startInfinite || endInfinite;
    // Along-line positions in the frame with origin a and x axis from a to b.
    GeoPoint u;
    GeoUnitDirection(&u, a, b);
    GeoPoint ap;
    GeoPoint ab;
    const double t = GeoDot(*GeoVectorBetween(&ap, a, p), u);
    const double length = GeoDot(*GeoVectorBetween(&ab, a, b), u);
    const double tolerance = HostGetDistanceTolerance();
    // Both ends are widened by the tolerance, and a ray has no upper limit. On a finite line of
    // length 10, t = 12 fails unless the tolerance is at least 2. Distance from the carrier is not
    // checked.
    return (t > -tolerance && (ray || t <= length + tolerance)) ? 1 : 0;
}

int32_t GeoClipLineToBox(GeoPoint p0, GeoPoint p1, GeoPoint boxMin, GeoPoint boxMax, GeoPoint* q0, GeoPoint* q1) {
    // The first corner is repeated at the end so that corners i and i + 1 form an edge for each i
    // from 0 to 3.
    const GeoPoint corners[5] = {boxMin, {boxMax.x, boxMin.y}, boxMax, {boxMin.x, boxMax.y}, boxMin};
    GeoPoint found[2];
    int32_t n = 0;
    for (int i = 0; i < 4 && n < 2; ++i) {
        GeoPoint q;
        // Edges parallel to the line, or shrunk to a point in a flat box, give no meeting and are
        // skipped. The segment test is needed because the meeting is computed for infinite lines.
        if (GeoIntersectLinesSnap(p0, p1, corners[i], corners[i + 1], &q) != 1 ||
            !GeoPointOnSegment(corners[i], corners[i + 1], q)) {
            continue;
        }
        // A line through a corner meets two edges at the same point. In the box (0, 0)-(4, 4), the
        // line x + y = 4 finds (4, 0) on the bottom and right edges; counting it twice would end
        // the loop before (0, 4).
        if (n == 0 || !GeoPointsEqual(q, found[0])) {
            found[n++] = q;
        }
    }
    // Both outputs stay untouched when the line misses the box.
    if (n == 0) {
        return 0;
    }
    if (n == 1) {
        *q0 = *q1 = found[0];
        return 1;
    }
    GeoPoint along;
    GeoPoint between;
    GeoUnitDirection(&along, p0, p1);
    GeoUnitDirection(&between, found[0], found[1]);
    // The points were found in edge order, which says nothing about the line's direction. For a
    // line running right at y = 2 through the box (0, 0)-(4, 4), the right edge yields (4, 2)
    // before the left yields (0, 2); the dot product is negative and they are exchanged.
    const bool inOrder = GeoDot(along, between) > 0.0;
    *q0 = inOrder ? found[0] : found[1];
    *q1 = inOrder ? found[1] : found[0];
    return 2;
}
