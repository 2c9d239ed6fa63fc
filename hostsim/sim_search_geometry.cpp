// Placement of entity shapes against search areas. Boxes are tested exactly (segments clipped,
// conic arcs by their extent and their crossings with the box's sides); discs and polygons test
// conic arcs through chords of at most a 512th of a turn.
#include "hostsim/sim_search_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "host/host_entity_record.h"
#include "hostsim/host_state.h"

namespace hostsim {

namespace {

constexpr double kTurn = 2 * std::numbers::pi;
// Limit on nested groups in ShapeAt, so that a group that contains itself ends the recursion
// instead of exhausting the stack.
constexpr int kMaxDepth = 64;

GeoPoint Add(GeoPoint p, GeoPoint q) { return {p.x + q.x, p.y + q.y}; }
GeoPoint Sub(GeoPoint p, GeoPoint q) { return {p.x - q.x, p.y - q.y}; }
GeoPoint Scale(GeoPoint p, double s) { return {p.x * s, p.y * s}; }
double Dot(GeoPoint p, GeoPoint q) { return p.x * q.x + p.y * q.y; }
double Cross(GeoPoint p, GeoPoint q) { return p.x * q.y - p.y * q.x; }
GeoPoint Perp(GeoPoint p) { return {-p.y, p.x}; }

// The angle from `from` to `to` turning counter-clockwise, in [0, 2 pi).
double CounterClockwise(double from, double to) {
    // fmod keeps the sign of the difference, so a negative result needs one more turn: from 3 pi /
    // 2 to pi / 2 gives -pi, which becomes pi.
    double d = std::fmod(to - from, kTurn);
    return d < 0 ? d + kTurn : d;
}

// The sweep is signed, so a negative one is measured backwards from the start: with start 0 and
// sweep -pi / 2, t = -pi / 4 lies pi / 4 behind the start and is in. The slack keeps the arc's end
// in despite rounding.
bool InSweep(const SimConicArc& c, double t) {
    constexpr double kSlack = 1e-12;
    if (std::fabs(c.sweep) >= kTurn) {
        return true;
    }
    return c.sweep >= 0 ? CounterClockwise(c.start, t) <= c.sweep + kSlack
                        : CounterClockwise(t, c.start) <= -c.sweep + kSlack;
}

// An arc from the parameter of `from` to that of `to` in the plane's turning sense `clockwise`.
SimConicArc MakeArc(GeoPoint centre, GeoPoint a, GeoPoint b, double from, double to, bool clockwise, bool whole) {
    SimConicArc arc{centre, a, b, from, kTurn};
    if (!whole) {
        // Increasing t turns counter-clockwise when (a, b) is a right-handed pair.
        const bool increasing = clockwise == (Cross(a, b) < 0);
        // For a circle, a = (r, 0) and b = (0, r) are right-handed, so clockwise means falling t:
        // from 0 to pi / 2 clockwise gives a sweep of -3 pi / 2. A negative axis ratio mirrors b
        // and so swaps the sense.
        double sweep = increasing ? CounterClockwise(from, to) : -CounterClockwise(to, from);
        // Equal start and end parameters mean a full turn, not an empty arc.
        arc.sweep = sweep == 0 ? (increasing ? kTurn : -kTurn) : sweep;
    }
    return arc;
}

// The parameter of the point where the ray from the centre in direction d meets the ellipse.
double ParameterOfRay(GeoPoint a, GeoPoint b, GeoPoint d) {
    const double aa = Dot(a, a), bb = Dot(b, b);
    if (aa == 0 || bb == 0) {
        return 0;
    }
    // Dividing by the squared axis lengths gives cosine and sine up to a common factor, which
    // atan2 ignores. With a = (2, 0), b = (0, 1) and d = (1, 1) this is atan2(1, 0.5), about 63
    // degrees, although the ray itself stands at 45. The axes must be perpendicular.
    return std::atan2(Dot(d, b) / bb, Dot(d, a) / aa);
}

void AddPolygon(SimShape* shape, const std::vector<GeoPoint>& corners) {
    for (size_t i = 0; i < corners.size(); ++i) {
        // The modulo joins the last corner to the first, so callers don't repeat the first one.
        shape->segments.push_back({corners[i], corners[(i + 1) % corners.size()]});
    }
}

// Each loop becomes the polygon of its items' start points, so an arc item counts as the straight
// line to the next start. Returns whether any loop gave a point.
bool RegionShape(SimHost& host, uint64_t entity, SimShape* shape) {
    SimRegion* region = host.Regions().Find(entity);
    if (region == nullptr) {
        return false;
    }
    bool any = false;
    for (const std::vector<uint8_t>& loop : region->loops) {
        std::vector<GeoPoint> starts;
        GeoPoint start{};
        HostRegionLoopItem item{};
        // DecodeLoopItem fails once the index reaches the item count, which ends the walk.
        for (uint16_t index = 0; DecodeLoopItem(loop.data(), index, start, item); ++index) {
            starts.push_back(start);
        }
        AddPolygon(shape, starts);
        any = any || !starts.empty();
    }
    return any;
}

// Appends to `shape` without clearing it, so that the members of a group gather in one shape.
// Types with a case of their own return from the switch; the others are looked up as a group and
// as a fill region, and may be both.
bool ShapeAt(SimHost& host, uint64_t entity, SimShape* shape, int depth) {
    using namespace host_record;
    const uint8_t* r = host.Entities().Record(entity);
    if (r == nullptr || depth > kMaxDepth) {
        return false;
    }
    switch (Type(r)) {
        case kLine:
            shape->segments.push_back({Point(r, kLineStart), Point(r, kLineEnd)});
            return true;
        case kPoint:
            shape->points.push_back(Point(r, kPointAt));
            return true;
        case kCircle:
        case kArc: {
            const double radius = std::fabs(Double(r, kRadius));
            const double from = std::atan2(Double(r, kArcStartSin), Double(r, kArcStartCos));
            const double to = std::atan2(Double(r, kArcEndSin), Double(r, kArcEndCos));
            shape->conics.push_back(MakeArc(Point(r, kCentre), {radius, 0}, {0, radius}, from, to,
                                            Get<uint16_t>(r, kArcDirection) == 1, Type(r) == kCircle));
            return true;
        }
        case kEllipse:
        case kEllipticArc: {
            const GeoPoint centre = Point(r, kCentre);
            const GeoPoint a = Sub(Point(r, kAxisEnd), centre);
            // The second half axis is the first turned a quarter counter-clockwise and scaled by
            // the ratio; MakeArc and ParameterOfRay rely on this right angle.
            const GeoPoint b = Scale(Perp(a), Double(r, kAxisRatio));
            // The stored pair is used as a direction from the centre, which is not yet the
            // ellipse's parameter unless the ratio is 1 or the direction lies on an axis.
            const double from = ParameterOfRay(a, b, Point(r, kEllipticStartCos));
            const double to = ParameterOfRay(a, b, Point(r, kEllipticEndCos));
            shape->conics.push_back(
                MakeArc(centre, a, b, from, to, Get<uint16_t>(r, kEllipticDirection) == 1, Type(r) == kEllipse));
            return true;
        }
        case kText: {
            const GeoPoint first = Point(r, kFrame), second = Point(r, kFrame + 16);
            GeoPoint along = Point(r, kFrame + 32);
            if (along.x == 0 && along.y == 0) {
                along = {1, 0};
            }
            const GeoPoint across = Perp(along);
            // The frame gives two opposite corners; in coordinates along and across the text the
            // other two follow by mixing u and v. With along = (0, 1), corners (0, 0) and (-2, 5)
            // become (0, 0) and (5, 2), and corner(5, 0) is (0, 5). Going back this way needs
            // `along` to have unit length.
            const double u1 = Dot(first, along), v1 = Dot(first, across);
            const double u2 = Dot(second, along), v2 = Dot(second, across);
            auto corner = [&](double u, double v) { return Add(Scale(along, u), Scale(across, v)); };
            // A frame without extent would only give segments of length zero, so the text is
            // placed by its origin.
            if (first.x == second.x && first.y == second.y) {
                shape->points.push_back(Point(r, kOrigin));
            } else {
                AddPolygon(shape, {corner(u1, v1), corner(u2, v1), corner(u2, v2), corner(u1, v2)});
            }
            return true;
        }
        case kSpline: {
            const auto* points = reinterpret_cast<const GeoPoint*>(Get<uint64_t>(r, kControlPoints));
            const int16_t count = Get<int16_t>(r, kPointCount);
            if (points == nullptr || count <= 0) {
                return false;
            }
            // The spline is represented by the polyline through its control points, not by the
            // curve; a single control point gives no segment and is added as a point below.
            for (int16_t i = 0; i + 1 < count; ++i) {
                shape->segments.push_back({points[i], points[i + 1]});
            }
            if (count == 1) {
                shape->points.push_back(points[0]);
            }
            return true;
        }
        case kImage: {
            const GeoPoint p = Point(r, kCorner1), q = Point(r, kCorner2);
            AddPolygon(shape, {p, {q.x, p.y}, q, {p.x, q.y}});
            return true;
        }
        case kSymbolReference:
            shape->points.push_back(Point(r, kSymbolInsertion));
            return true;
        default:
            break;
    }
    bool any = false;
    if (SimGroup* group = host.Groups().Find(entity)) {
        for (uint64_t member = group->first; member != 0; member = host.Groups().NextOf(member)) {
            // The recursive call stands before `|| any` so that it runs for every member; the
            // other way round, the first success would keep later members out of the shape.
            // Members without a shape don't make the group fail.
            any = ShapeAt(host, member, shape, depth + 1) || any;
        }
    }
    // RegionShape comes first for the same reason: its outline is added even when members were
    // found.
    return RegionShape(host, entity, shape) || any;
}

// Chords of a conic arc: its points from start to end.
std::vector<GeoPoint> Chords(const SimConicArc& c, int perTurn) {
    // Chords are shared out by sweep, with at least 8: a quarter turn at 512 per turn gives 128
    // chords and 129 points.
    const int n = std::max(8, static_cast<int>(std::ceil(std::fabs(c.sweep) / kTurn * perTurn)));
    std::vector<GeoPoint> points;
    points.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        points.push_back(c.At(c.start + c.sweep * i / n));
    }
    return points;
}

// ---- boxes along a direction ---------------------------------------------------------------

struct Box {
    GeoPoint low, high;
    bool Holds(GeoPoint p) const { return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y; }
};

// Whether the segment meets the box (Liang-Barsky clipping).
bool SegmentMeetsBox(GeoPoint p, GeoPoint q, const Box& box) {
    double enter = 0, leave = 1;
    const GeoPoint d = Sub(q, p);
    // For each side, the first value is the speed towards it and the second the distance left
    // before it. For a box from 0 to 10 and the segment (-5, 5) to (5, 5), the left side gives -5
    // / -10, so the segment enters at 0.5 and still meets the box.
    const double edges[4][2] = {
        {-d.x, p.x - box.low.x}, {d.x, box.high.x - p.x}, {-d.y, p.y - box.low.y}, {d.y, box.high.y - p.y}};
    for (const auto& edge : edges) {
        // Parallel to this side: it can't limit the segment, but a start beyond it rules the
        // segment out. A segment of length zero takes this way for all four sides and is tested as
        // a point.
        if (edge[0] == 0) {
            if (edge[1] < 0) {
                return false;
            }
            continue;
        }
        const double s = edge[1] / edge[0];
        if (edge[0] < 0) {
            enter = std::max(enter, s);
        } else {
            leave = std::min(leave, s);
        }
        // Equal values pass, so touching a side or a corner counts as meeting.
        if (enter > leave) {
            return false;
        }
    }
    return true;
}

// The extent of a conic arc: its ends and the parameters where x or y is extreme.
Box ConicExtent(const SimConicArc& c) {
    Box box{c.At(c.start), c.At(c.start)};
    auto add = [&box](GeoPoint p) {
        box.low = {std::min(box.low.x, p.x), std::min(box.low.y, p.y)};
        box.high = {std::max(box.high.x, p.x), std::max(box.high.y, p.y)};
    };
    add(c.At(c.start + c.sweep));
    // x = centre.x + a.x cos t + b.x sin t is extreme where tan t = b.x / a.x, and again half a
    // turn on; the same holds for y. Only extremes within the sweep count: a unit arc from 0 to pi
    // / 2 adds t = 0 and pi / 2 and spans 0 to 1 both ways.
    for (double t : {std::atan2(c.b.x, c.a.x), std::atan2(c.b.y, c.a.y)}) {
        for (double candidate : {t, t + std::numbers::pi}) {
            if (InSweep(c, candidate)) {
                add(c.At(candidate));
            }
        }
    }
    return box;
}

// Whether a conic arc meets the segment: the segment taken into the frame where the ellipse is
// the unit circle.
bool ConicMeetsSegment(const SimConicArc& c, GeoPoint p, GeoPoint q) {
    // A zero determinant means an ellipse flattened to a line or a point, which has no unit circle
    // frame to map into.
    const double det = Cross(c.a, c.b);
    if (det == 0) {
        return false;
    }
    auto unit = [&](GeoPoint point) {
        const GeoPoint d = Sub(point, c.centre);
        // Solves d = u a + v b by Cramer's rule; with a = (2, 0), b = (0, 1) and d = (2, 1) this
        // gives (1, 1).
        return GeoPoint{Cross(d, c.b) / det, Cross(c.a, d) / det};
    };
    const GeoPoint from = unit(p), d = Sub(unit(q), from);
    // Coefficients of |from + s d|^2 = 1 in s, whose roots are the crossings of the whole line
    // with the unit circle.
    const double qa = Dot(d, d), qb = 2 * Dot(from, d), qc = Dot(from, from) - 1;
    if (qa == 0) {
        return false;
    }
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0) {
        return false;
    }
    for (double sign : {-1.0, 1.0}) {
        const double s = (-qb + sign * std::sqrt(disc)) / (2 * qa);
        if (s >= 0 && s <= 1) {
            const GeoPoint at = Add(from, Scale(d, s));
            // On the unit circle the polar angle is the arc's own parameter t, so it can be tested
            // against the sweep directly.
            if (InSweep(c, std::atan2(at.y, at.x))) {
                return true;
            }
        }
    }
    return false;
}

// The shape in the box's coordinates (along the axis and across it).
SimShape IntoFrame(const SimShape& shape, GeoPoint axis) {
    const GeoPoint across = Perp(axis);
    // A rotation about the origin when `axis` has unit length, as the tolerance and the box need.
    // Having no shift, it serves for the half axes as well as for points, and the parameters of
    // arcs stay valid.
    auto map = [&](GeoPoint p) { return GeoPoint{Dot(p, axis), Dot(p, across)}; };
    SimShape out;
    for (GeoPoint p : shape.points) {
        out.points.push_back(map(p));
    }
    for (const auto& [p, q] : shape.segments) {
        out.segments.push_back({map(p), map(q)});
    }
    for (SimConicArc c : shape.conics) {
        c.centre = map(c.centre);
        c.a = map(c.a);
        c.b = map(c.b);
        out.conics.push_back(c);
    }
    return out;
}

SimPlacement PlaceInBox(const SimShape& original, const SimSearchArea& area, double tolerance) {
    const SimShape shape = IntoFrame(original, area.axis);
    // The area's corners are already in axis coordinates and may come in either order; the
    // tolerance widens the box on all four sides.
    const Box box{{std::min(area.low.x, area.high.x) - tolerance, std::min(area.low.y, area.high.y) - tolerance},
                  {std::max(area.low.x, area.high.x) + tolerance, std::max(area.low.y, area.high.y) + tolerance}};
    bool inside = true, meets = false;
    for (GeoPoint p : shape.points) {
        const bool holds = box.Holds(p);
        inside = inside && holds;
        meets = meets || holds;
    }
    for (const auto& [p, q] : shape.segments) {
        // A box is convex, so a segment with both ends inside lies wholly inside.
        inside = inside && box.Holds(p) && box.Holds(q);
        meets = meets || SegmentMeetsBox(p, q, box);
    }
    const GeoPoint corners[4] = {box.low, {box.high.x, box.low.y}, box.high, {box.low.x, box.high.y}};
    for (const SimConicArc& c : shape.conics) {
        const Box extent = ConicExtent(c);
        const bool holds = box.Holds(extent.low) && box.Holds(extent.high);
        inside = inside && holds;
        // An arc that starts in the box meets it. One that starts outside can only get in through
        // a side, so the sides are tried just for that case, until one is hit.
        bool conicMeets = holds || box.Holds(c.At(c.start));
        for (int side = 0; side < 4 && !conicMeets; ++side) {
            conicMeets = ConicMeetsSegment(c, corners[side], corners[(side + 1) % 4]);
        }
        meets = meets || conicMeets;
    }
    return inside ? SimPlacement::kInside : meets ? SimPlacement::kCrossing : SimPlacement::kOutside;
}

// ---- discs and polygons --------------------------------------------------------------------

double SegmentDistance(GeoPoint p, GeoPoint q, GeoPoint point) {
    const GeoPoint d = Sub(q, p);
    const double length = Dot(d, d);
    // Clamping moves the foot to the nearer end: for (0, 0) to (10, 0) and the point (13, 4), 1.3
    // becomes 1 and the distance is 5. A segment of length zero is measured from p.
    double s = length == 0 ? 0 : Dot(Sub(point, p), d) / length;
    s = std::clamp(s, 0.0, 1.0);
    const GeoPoint foot = Add(p, Scale(d, s));
    return std::hypot(point.x - foot.x, point.y - foot.y);
}

// Segments that share a point (or come within the tolerance).
bool SegmentsMeet(GeoPoint p, GeoPoint q, GeoPoint r, GeoPoint s, double tolerance) {
    const double d1 = Cross(Sub(q, p), Sub(r, p)), d2 = Cross(Sub(q, p), Sub(s, p));
    const double d3 = Cross(Sub(s, r), Sub(p, r)), d4 = Cross(Sub(s, r), Sub(q, r));
    // Each segment's ends must lie strictly on opposite sides of the other. A zero product, from
    // touching or collinear segments, falls through to the distances below.
    if (((d1 < 0 && d2 > 0) || (d1 > 0 && d2 < 0)) && ((d3 < 0 && d4 > 0) || (d3 > 0 && d4 < 0))) {
        return true;
    }
    // Segments that don't cross are nearest at an end of one of them, so these four distances
    // suffice.
    return SegmentDistance(p, q, r) <= tolerance || SegmentDistance(p, q, s) <= tolerance ||
           SegmentDistance(r, s, p) <= tolerance || SegmentDistance(r, s, q) <= tolerance;
}

// Segments that cross at a point inside both.
bool SegmentsCross(GeoPoint p, GeoPoint q, GeoPoint r, GeoPoint s) {
    const double d1 = Cross(Sub(q, p), Sub(r, p)), d2 = Cross(Sub(q, p), Sub(s, p));
    const double d3 = Cross(Sub(s, r), Sub(p, r)), d4 = Cross(Sub(s, r), Sub(q, r));
    return ((d1 < 0 && d2 > 0) || (d1 > 0 && d2 < 0)) && ((d3 < 0 && d4 > 0) || (d3 > 0 && d4 < 0));
}

struct Region {
    // Held by reference, so the area must outlive this object.
    const SimSearchArea& area;
    double tolerance;

    bool Holds(GeoPoint p) const {
        if (area.kind == SimSearchArea::kDisc) {
            return std::hypot(p.x - area.centre.x, p.y - area.centre.y) <= area.radius + tolerance;
        }
        const auto& poly = area.polygon;
        // Fewer than three corners enclose nothing, and the check also keeps `size() - 1` below
        // from wrapping on an empty list.
        if (poly.size() < 3) {
            return false;
        }
        bool in = false;
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            // Points on or near an edge are settled here, before the parity count, whose answer on
            // the edge itself depends on the side.
            if (SegmentDistance(poly[j], poly[i], p) <= tolerance) {
                return true;
            }
            // Even-odd rule: each edge crossed to the right of the point flips the answer.
            // Comparing with `>` at both ends counts a shared corner at the point's height
            // consistently and skips level edges, so the division is never by zero.
            if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
                p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x) {
                in = !in;
            }
        }
        return in;
    }
    // Whether the segment lies wholly inside and whether it meets the area.
    void Segment(GeoPoint p, GeoPoint q, bool* inside, bool* meets) const {
        // Two ends inside are enough for a disc, which is convex. A polygon can bend inwards, as a
        // U does, so a segment between its arms must also cross no side.
        const bool ends = Holds(p) && Holds(q);
        if (area.kind == SimSearchArea::kDisc) {
            *inside = ends;
            *meets = SegmentDistance(p, q, area.centre) <= area.radius + tolerance;
            return;
        }
        const auto& poly = area.polygon;
        // Starting from the ends makes a segment deep inside count as meeting, though it comes
        // near no side.
        bool crosses = false, touches = Holds(p) || Holds(q);
        for (size_t i = 0; i < poly.size(); ++i) {
            const GeoPoint r = poly[i], s = poly[(i + 1) % poly.size()];
            crosses = crosses || SegmentsCross(p, q, r, s);
            touches = touches || SegmentsMeet(p, q, r, s, tolerance);
        }
        *inside = ends && !crosses;
        *meets = touches;
    }
};

SimPlacement PlaceInRegion(const SimShape& shape, const SimSearchArea& area, double tolerance) {
    const Region region{area, tolerance};
    bool inside = true, meets = false;
    auto segment = [&](GeoPoint p, GeoPoint q) {
        bool in = false, touches = false;
        region.Segment(p, q, &in, &touches);
        inside = inside && in;
        meets = meets || touches;
    };
    for (GeoPoint p : shape.points) {
        const bool holds = region.Holds(p);
        inside = inside && holds;
        meets = meets || holds;
    }
    for (const auto& [p, q] : shape.segments) {
        segment(p, q);
    }
    for (const SimConicArc& c : shape.conics) {
        // At 512 chords per turn, a chord leaves a circle of radius r by at most about 0.00002 r.
        const std::vector<GeoPoint> points = Chords(c, 512);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            segment(points[i], points[i + 1]);
        }
    }
    // Inside is asked first, as a shape wholly inside also meets the area.
    return inside ? SimPlacement::kInside : meets ? SimPlacement::kCrossing : SimPlacement::kOutside;
}

}  // namespace

GeoPoint SimConicArc::At(double t) const { return Add(centre, Add(Scale(a, std::cos(t)), Scale(b, std::sin(t)))); }

// Clears the shape before filling it, and also returns false when the entity was read but gave
// nothing to place.
bool ShapeOf(SimHost& host, uint64_t entity, SimShape* shape) {
    *shape = {};
    return ShapeAt(host, entity, shape, 0) && !shape->Empty();
}

SimPlacement PlaceShape(const SimShape& shape, const SimSearchArea& area, double tolerance) {
    // Without this, an empty shape would count as inside, because nothing in it could fail the
    // inside test.
    if (shape.Empty()) {
        return SimPlacement::kOutside;
    }
    return area.kind == SimSearchArea::kBox ? PlaceInBox(shape, area, tolerance)
                                            : PlaceInRegion(shape, area, tolerance);
}

// Measures to the outline, so a point in the middle of a polygon isn't at distance 0. An empty
// shape gives the largest double.
double DistanceToShape(const SimShape& shape, GeoPoint point) {
    double best = std::numeric_limits<double>::max();
    for (GeoPoint p : shape.points) {
        best = std::min(best, std::hypot(p.x - point.x, p.y - point.y));
    }
    for (const auto& [p, q] : shape.segments) {
        best = std::min(best, SegmentDistance(p, q, point));
    }
    for (const SimConicArc& c : shape.conics) {
        // Eight times finer than for placement, since the chord's error goes straight into the
        // distance returned.
        const std::vector<GeoPoint> points = Chords(c, 4096);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            best = std::min(best, SegmentDistance(points[i], points[i + 1], point));
        }
    }
    return best;
}

}  // namespace hostsim
