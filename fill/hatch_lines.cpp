// Placement, stepping and clipping of hatch lines; the joint rules of both clip forms.
#include "fill/hatch_lines.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "fill/fill_boundary.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_intersect_dispatch.h"
#include "geometry/geo_tangent.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_memory.h"
#include "host/host_tolerance.h"

// Places a hatch line through a point, steps it by the spacing and cuts it at a boundary into
// pieces. HatchClipLine gathers crossings with their elements, sorts them, lets ResolveJoints
// settle shared corners and adds a host line between successive pairs. HatchClipLineToRecords
// works on bare points, settles corners in HatchMergeJointCrossings and writes records into the
// caller's array. Both must sort first, as joints are found by comparing neighbours. g_hatchRun
// carries the state shared between calls: the lines made, the list they go to and the records
// written so far.
HatchRunState g_hatchRun;

namespace {

using namespace host_record;

// Lines are built this far to both sides of their point. The clip treats them as infinite, so they
// need not reach the boundary.
constexpr double kHalfLength = 10;
constexpr double kMinimumRecordLength = 0.001;
constexpr int32_t kMaxJointElements = 99;
constexpr uint16_t kOnBothFlags = 5, kOnExtensionFlags = 6;
// Boxes farther from a line than this many distance tolerances are not intersected with it.
constexpr double kBoxMargin = 1000;

bool IsTaken(uint16_t flags) { return flags == kOnBothFlags || flags == kOnExtensionFlags; }

GeoPoint Start(const HostEntityRecord* line) { return Point(line, kLineStart); }
GeoPoint End(const HostEntityRecord* line) { return Point(line, kLineEnd); }

// Unit length matters: a cross product with this direction is then a distance from the line, which
// MayMeet and HatchPointOnLine compare with the distance tolerance.
GeoPoint Direction(const HostEntityRecord* line) {
    GeoPoint d{};
    GeoVectorBetween(&d, Start(line), End(line));
    return *GeoNormalize(&d, d);
}

// The sort key of a crossing: x, or y for a line that is vertical within the distance tolerance.
bool SortsByY(const HostEntityRecord* line) {
    return std::fabs(Start(line).x - End(line).x) < HostGetDistanceTolerance();
}
double Key(GeoPoint p, bool byY) { return byY ? p.y : p.x; }

// The crossings of one line with the boundary and the element each belongs to.
struct Crossings {
    std::vector<GeoPoint> points;
    std::vector<int32_t> elements;
    void Append(GeoPoint p, int32_t element) {
        points.push_back(p);
        elements.push_back(element);
    }
    void Erase(size_t from, size_t to) {
        points.erase(points.begin() + std::ptrdiff_t(from), points.begin() + std::ptrdiff_t(to));
        elements.erase(elements.begin() + std::ptrdiff_t(from), elements.begin() + std::ptrdiff_t(to));
    }
    int32_t Count() const { return int32_t(points.size()); }
};

// False when the element's box lies wholly on one side of the infinite line, well beyond the
// distance tolerance: such an element cannot meet it, and its intersection is not asked for.
bool MayMeet(const HostEntityRecord* element, const HostEntityRecord* line, GeoPoint d) {
    GeoPoint lo{}, hi{};
    if (!HatchElementBox(element, &lo, &hi)) {
        return true;
    }
    const GeoPoint s = Start(line);
    const double margin = kBoxMargin * HostGetDistanceTolerance();
    int above = 0, below = 0;
    for (const GeoPoint corner : {lo, hi, GeoPoint{lo.x, hi.y}, GeoPoint{hi.x, lo.y}}) {
        // Signed distance of the corner from the line. With a tolerance of 0.001 the margin is 1:
        // corners at 2, 2, 5 and 5 rule the element out, corners at 0.5, 0.5, 5 and 5 do not.
        const double side = GeoCross(d, {corner.x - s.x, corner.y - s.y});
        above += side > margin ? 1 : 0;
        below += side < -margin ? 1 : 0;
    }
    return above != 4 && below != 4;
}

// The crossings of one element, snapped to its ends, tangential touches dropped unless at an end.
void CollectElementCrossings(const HostEntityRecord* element, int32_t index, const HostEntityRecord* line, GeoPoint d,
                             Crossings& out) {
    if (!MayMeet(element, line, d)) {
        return;
    }
    if (Type(element) == kLine && HatchPointOnLine(line, Point(element, kLineStart)) &&
        HatchPointOnLine(line, Point(element, kLineEnd))) {
        // An element lying along the line gives its two ends instead of an intersection.
        // HatchCrossingSide returns 0 for them, by which ResolveJoints recognises the stretch.
        out.Append(Point(element, kLineStart), index);
        out.Append(Point(element, kLineEnd), index);
        return;
    }
    GeoIntersectionPoint* items = nullptr;
    const uint16_t n = GeoIntersectEntityPairAlloc(line, element, &items);
    GeoPoint s{}, e{};
    const bool hasEnds = GeoEntityEndPoints(element, &s, &e) != 0;
    for (uint16_t k = 0; k < n; ++k) {
        if (!IsTaken(items[k].flags)) {
            continue;
        }
        GeoPoint p{items[k].x, items[k].y};
        bool atEnd = false;
        // Taking the element's own end lets neighbours that meet there yield matching points, so
        // that ResolveJoints sees one joint and HatchCrossingSide recognises the end.
        if (hasEnds && GeoPointsEqual(p, s)) {
            p = s;
            atEnd = true;
        } else if (hasEnds && GeoPointsEqual(p, e)) {
            p = e;
            atEnd = true;
        }
        GeoPoint t{}, k2{};
        GeoTangentCurvatureAt(element, p, &t, &k2);
        const double kappa = GeoVectorLength(k2);
        // A touch away from the ends does not lead from inside to outside and would upset the
        // pairing. The threshold grows with the curvature and is zero for a straight element. At
        // an end the touch stays, since the neighbouring element decides there whether the
        // boundary passes through.
        if (std::fabs(GeoCross(t, d)) <= HostGetDistanceTolerance() * kappa && !atEnd) {
            continue;
        }
        out.Append(p, index);
    }
    if (items != nullptr) {
        HostFreeMemory(items);
    }
}

int32_t SideAt(const HostEntityRecord* boundary, const Crossings& c, int32_t i, GeoPoint d) {
    return HatchCrossingSide(FillElement(boundary, c.elements[size_t(i)]), c.points[size_t(i)], d);
}

// Joints: a run of coincident crossings (and of elements lying along the line) where the boundary
// stays on one side is a touch and goes; where it passes through, one crossing stays.
void ResolveJoints(const HostEntityRecord* boundary, Crossings& c, GeoPoint d) {
    int32_t i = 1;
    while (i < c.Count()) {
        // The run under test starts at crossing i - 1. prod multiplies the sides met; flip is 1
        // while one end of an element along the line has been seen and the other has not, so a run
        // can continue across points that differ.
        int32_t prod = 1, flip = -1, same = 0;
        const int32_t first = i;
        int32_t last = first;
        for (;;) {
            const bool equal = GeoPointsEqual(c.points[size_t(i - 1)], c.points[size_t(i)]) != 0;
            if (!equal && same != 1 && flip != 1) {
                last = i;
                break;
            }
            same = equal ? 1 : 0;
            const int32_t side = SideAt(boundary, c, i - 1, d);
            side == 0 ? flip = -flip : prod *= side;
            if (same == 0 && flip == -1) {
                last = i;
                break;
            }
            ++i;
            if (i == c.Count()) {
                // The loop takes the side of crossing i - 1, so when the crossings run out the
                // last one still has to be counted.
                const int32_t endSide = SideAt(boundary, c, i - 1, d);
                endSide == 0 ? flip = -flip : prod *= endSide;
                last = i;
                break;
            }
        }
        if (last == first) {
            i = first + 1;
        } else if (prod == 1) {
            // Sides 1 and 1 give 1: the corner only touches the line, and crossings first - 1 to
            // last - 1 all go.
            c.Erase(size_t(first - 1), size_t(last));
            i = first;
        } else {
            // Sides 1, 0, 0 and -1 give -1: the boundary arrives from one side, follows the line
            // and leaves on the other, and the crossing at first - 1 stands for all four.
            c.Erase(size_t(first), size_t(last));
            i = first + 1;
        }
    }
}

// One hatch line entity from a to b; 0 when the host refuses it.
uint64_t AddHatchLine(GeoPoint a, GeoPoint b, uint64_t attributes, const uint64_t* target, uint16_t commandId,
                      uint16_t layer) {
    HostEntityRecord record{};
    HostBuildLineRecord(a, b, &record);
    Set<uint16_t>(&record, kKind, kHatchLineKind);
    Set<uint16_t>(&record, kCommandId, commandId);
    Set<uint16_t>(&record, kLayer, layer);
    Set<uint64_t>(&record, kAttributeWord, attributes);
    const uint64_t handle = HostAddEntity(&record);
    // Counted before the handle is checked, so refused lines are included.
    ++g_hatchRun.linesMade;
    if (handle == 0) {
        return 0;
    }
    // The target value is a group pointer held as an integer; with a null target or a zero value
    // the line goes to the run's list.
    if (target != nullptr && *target != 0) {
        HostAddToGroup(reinterpret_cast<const void*>(*target), handle, 0);
    } else {
        HostAppendToList(g_hatchRun.list, handle);
    }
    return handle;
}

// The far point of element j seen from a joint: the other end of a line, the middle of an arc's
// or elliptic arc's sweep; false for an element that does not count.
bool FarPoint(const HostEntityRecord* element, GeoPoint joint, GeoPoint* far) {
    const uint16_t type = Type(element);
    if (type == kLine) {
        const GeoPoint s = Start(element);
        *far = GeoPointsEqual(joint, s) ? End(element) : s;
        return true;
    }
    if (type != kArc && type != kEllipticArc) {
        return false;
    }
    const size_t startOffset = type == kArc ? kArcStartCos : kEllipticStartCos;
    const size_t endOffset = type == kArc ? kArcEndCos : kEllipticEndCos;
    const double a = GeoVectorAngle(Point(element, startOffset));
    double b = GeoVectorAngle(Point(element, endOffset));
    // With angles of 350 and 10 degrees the end becomes 370 and the middle 360; the plain mean,
    // 180, would lie opposite the arc.
    if (b < a) {
        b += 2 * std::numbers::pi;
    }
    GeoPoint middle{};
    GeoDirectionFromAngle(&middle, (a + b) / 2);
    if (type == kArc) {
        GeoCirclePoint(far, element, middle);
    } else {
        GeoEllipsePointInDirection(far, element, middle);
    }
    return true;
}

}  // namespace

HostEntityRecord* HatchLineThrough(const GeoPoint* point, double angleDegrees, HostEntityRecord* line) {
    GeoPoint c{};
    GeoDirectionFromDegrees(&c, angleDegrees);
    double dx = kHalfLength * c.x, dy = kHalfLength * c.y;
    const double tolerance = HostGetAngleTolerance();
    // The computed cosine of 90 degrees is a tiny number, not zero; clearing it makes the line
    // exactly vertical. Through (3, 4) it runs from (3, -6) to (3, 14).
    if (std::fabs(angleDegrees - 90) < tolerance || std::fabs(angleDegrees - 270) < tolerance) {
        dx = 0;
    }
    if (std::fabs(angleDegrees) < tolerance || std::fabs(angleDegrees - 180) < tolerance) {
        dy = 0;
    }
    SetPoint(line, kLineStart, {point->x - dx, point->y - dy});
    SetPoint(line, kLineEnd, {point->x + dx, point->y + dy});
    return line;
}

HostEntityRecord* HatchLineThroughElement(const HostEntityRecord* element, double angleDegrees,
                                          HostEntityRecord* line) {
    GeoPoint p{};
    switch (Type(element)) {
        case kLine:
            p = Start(element);
            break;
        case kCircle:
        case kEllipse:
            p = Point(element, kCentre);
            break;
        case kArc:
        case kEllipticArc:
        case kSpline: {
            GeoPoint end{};
            GeoEntityEndPoints(element, &p, &end);
            break;
        }
        default:
            break;
    }
    return HatchLineThrough(&p, angleDegrees, line);
}

HostEntityRecord* HatchStepLine(HostEntityRecord* line, double spacing, int32_t sense) {
    const GeoPoint s = Start(line), e = End(line);
    const GeoPoint d{e.x - s.x, e.y - s.y};
    GeoPoint n{};
    // A sense of 1 moves the line to the left of its direction, -1 to the right. For (0, 0) to
    // (10, 0) with spacing 2 and sense 1 the normal is (0, 1), and the line moves to y = 2.
    GeoNormalize(&n, {-sense * d.y, sense * d.x});
    n = {n.x * spacing, n.y * spacing};
    SetPoint(line, kLineStart, {s.x + n.x, s.y + n.y});
    SetPoint(line, kLineEnd, {e.x + n.x, e.y + n.y});
    return line;
}

int32_t HatchLineCrossesBox(const HostEntityRecord* line, GeoPoint least, GeoPoint greatest) {
    // The first corner is repeated so that the fourth edge closes the box.
    const GeoPoint corners[5] = {least, {least.x, greatest.y}, greatest, {greatest.x, least.y}, least};
    for (int k = 0; k < 4; ++k) {
        HostEntityRecord edge{};
        HostBuildLineRecord(corners[k], corners[k + 1], &edge);
        GeoPoint p1{}, p2{};
        uint16_t f1 = 0, f2 = 0;
        GeoIntersectEntities(line, &edge, &p1, &f1, &p2, &f2);
        if (IsTaken(f1)) {
            return 1;
        }
    }
    return 0;
}

GeoPoint* HatchNearestLinePosition(GeoPoint* out, const HostEntityRecord* line, double spacing, GeoPoint target) {
    GeoPoint foot{};
    GeoFootOnLine(target, Start(line), End(line), &foot);
    // Whole steps, cut toward the foot so that the target is not passed. For a line on y = 0,
    // spacing 3 and target (5, 10), the foot is (5, 0), k is 3 and the result (5, 9). The spacing
    // must not be zero.
    const double k = std::trunc(GeoDistance(target, foot) / spacing);
    GeoPoint v{};
    GeoNormalize(&v, {target.x - foot.x, target.y - foot.y});
    // A target on the line gives no direction to step in.
    if (GeoDistance(target, foot) == 0) {
        *out = foot;
        return out;
    }
    *out = {foot.x + v.x * k * spacing, foot.y + v.y * k * spacing};
    return out;
}

int32_t HatchClipLine(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* line,
                      uint64_t attributes, const uint64_t* target, uint16_t commandId, uint16_t layer, int32_t) {
    const GeoPoint d = Direction(line);
    Crossings c;
    for (int32_t i = 0; i < count; ++i) {
        CollectElementCrossings(FillElement(boundary, i), i, line, d, c);
    }
    if (c.Count() == 0) {
        return kHatchClipNoCrossing;
    }
    // The element indices move with their points, because ResolveJoints reads the side of a
    // crossing from its element.
    HatchSortCrossingsIndexed(c.Count(), c.points.data(), c.elements.data(), line);
    ResolveJoints(boundary, c, d);
    // Pieces run from crossing 0 to 1, 2 to 3 and so on; an odd one at the end is left over. If
    // the joints took every crossing, no line is made and the result is still kHatchClipDone.
    // Lines added before a refusal stay.
    for (int32_t i = 0; i + 1 < c.Count(); i += 2) {
        if (AddHatchLine(c.points[size_t(i)], c.points[size_t(i + 1)], attributes, target, commandId, layer) == 0) {
            return kHatchClipRefused;
        }
    }
    return kHatchClipDone;
}

int32_t HatchClipLineToRecords(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* line,
                               uint64_t attributes, uint16_t layer, int32_t, HostEntityRecord* out) {
    std::vector<GeoPoint> points;
    const GeoPoint d = Direction(line);
    for (int32_t i = 0; i < count; ++i) {
        if (!MayMeet(FillElement(boundary, i), line, d)) {
            continue;
        }
        GeoPoint p1{}, p2{};
        uint16_t f1 = 0, f2 = 0;
        GeoIntersectEntities(line, FillElement(boundary, i), &p1, &f1, &p2, &f2);
        if (IsTaken(f1)) {
            points.push_back(p1);
        }
        if (IsTaken(f2)) {
            points.push_back(p2);
        }
    }
    if (points.empty()) {
        return kHatchClipNoCrossing;
    }
    int32_t n = int32_t(points.size());
    HatchSortCrossings(n, points.data(), line);
    n = HatchMergeJointCrossings(count, boundary, n, points.data());
    points.resize(size_t(n));
    if (n % 2 == 1) {
        // An odd count cannot be paired off, so a crossing that coincides with the one before it
        // is dropped.
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            if (GeoDistance(points[i], points[i + 1]) < HostGetDistanceTolerance()) {
                points.erase(points.begin() + std::ptrdiff_t(i + 1));
            }
        }
    }
    // With four points the pieces are 0 to 1 and 2 to 3. With five the first stretch is passed
    // over and the pieces are 1 to 2 and 3 to 4.
    bool inside = points.size() % 2 == 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        if (!inside) {
            inside = true;
            continue;
        }
        inside = false;
        // inside has already been switched, so a skipped piece does not shift those after it.
        // recordsWritten runs on across calls; once the capacity is reached, pieces are dropped
        // without a different result.
        if (GeoDistance(points[i], points[i + 1]) < kMinimumRecordLength ||
            g_hatchRun.recordsWritten >= kHatchRecordCapacity) {
            continue;
        }
        HostEntityRecord record{};
        HostBuildLineRecord(points[i], points[i + 1], &record);
        Set<uint16_t>(&record, kKind, kHatchLineKind);
        Set<uint16_t>(&record, kLayer, layer);
        Set<uint64_t>(&record, kAttributeWord, attributes);
        TileFillCopyElement(FillElement(out, g_hatchRun.recordsWritten), &record);
        ++g_hatchRun.recordsWritten;
    }
    return kHatchClipDone;
}

int32_t HatchPointOnLine(const HostEntityRecord* line, GeoPoint point) {
    const GeoPoint s = Start(line);
    return std::fabs(GeoCross(Direction(line), {point.x - s.x, point.y - s.y})) < HostGetDistanceTolerance() ? 1 : 0;
}

void HatchSwapPoints(GeoPoint* a, GeoPoint* b) { std::swap(*a, *b); }

int32_t HatchSortCrossings(int32_t n, GeoPoint* points, const HostEntityRecord* line) {
    const bool byY = SortsByY(line);
    for (int32_t i = 0; i + 1 < n; ++i) {
        for (int32_t j = i + 1; j < n; ++j) {
            if (Key(points[i], byY) > Key(points[j], byY)) {
                HatchSwapPoints(&points[i], &points[j]);
            }
        }
    }
    // 1 tells that the line runs against the sort order, from the greater key to the smaller.
    return Key(Start(line), byY) > Key(End(line), byY) ? 1 : 0;
}

void HatchSortCrossingsIndexed(int32_t n, GeoPoint* points, int32_t* elements, const HostEntityRecord* line) {
    const bool byY = SortsByY(line);
    for (int32_t i = 0; i + 1 < n; ++i) {
        for (int32_t j = i + 1; j < n; ++j) {
            if (Key(points[i], byY) > Key(points[j], byY)) {
                HatchSwapPoints(&points[i], &points[j]);
                std::swap(elements[i], elements[j]);
            }
        }
    }
}

void HatchElementEndPoints(const HostEntityRecord* element, GeoPoint* start, GeoPoint* end) {
    *start = *end = {0, 0};
    GeoEntityEndPoints(element, start, end);
}

int32_t HatchToleranceSign(double value) {
    const double tolerance = HostGetAngleTolerance();
    // With an angle tolerance of 0.001 the threshold is 0.0001: a value of 0.0002 gives 1, one of
    // 0.00005 gives 0.
    const double threshold = 100 * tolerance * tolerance;
    return value > threshold ? 1 : value < -threshold ? -1 : 0;
}

int32_t HatchCrossingSide(const HostEntityRecord* element, GeoPoint point, GeoPoint direction) {
    GeoPoint s{}, e{};
    HatchElementEndPoints(element, &s, &e);
    const bool atS = GeoPointsEqual(point, s) != 0, atT = GeoPointsEqual(point, e) != 0;
    if (!atS && !atT) {
        // Away from its ends the element itself passes through the line; -1 turns the product in
        // ResolveJoints accordingly.
        return -1;
    }
    GeoPoint t{};
    GeoNormalize(&t, GeoTangentAt(element, point));
    int32_t side = HatchToleranceSign(GeoCross(t, direction));
    if (atT) {
        // The tangent leads into the element at its start but out of it at its end. Turning the
        // sign there gives the same side whichever way the element is drawn.
        side = -side;
    }
    GeoPoint t2{}, k{};
    GeoTangentCurvatureAt(element, point, &t2, &k);
    if (std::fabs(GeoCross(t2, direction)) <= HostGetDistanceTolerance()) {
        side = 0;
    }
    // An element that leaves along the line is placed by the way it bends. A straight one has no
    // bend and stays 0, which marks it as lying along the line.
    return side != 0 ? side : HatchToleranceSign(GeoCross(k, direction));
}

int32_t HatchResolveJoints(const HostEntityRecord* boundary, int32_t n, GeoPoint* points, int32_t* elements,
                           GeoPoint direction) {
    Crossings c;
    for (int32_t i = 0; i < n; ++i) {
        c.Append(points[i], elements[i]);
    }
    ResolveJoints(boundary, c, direction);
    // ResolveJoints only removes crossings, so the result fits the caller's arrays; entries past
    // the returned count are stale.
    std::copy(c.points.begin(), c.points.end(), points);
    std::copy(c.elements.begin(), c.elements.end(), elements);
    return c.Count();
}

int32_t HatchMergeJointCrossings(int32_t count, const HostEntityRecord* boundary, int32_t n, GeoPoint* points) {
    if (n < 2) {
        return n;
    }
    // The outermost crossings fix the chord against which sides are measured; they are copied
    // because the loop moves points. Walking down from the end, a removal shifts only points
    // already examined.
    const GeoPoint a = points[0], b = points[n - 1];
    for (int32_t k = n - 1; k >= 1; --k) {
        if (k >= n || !GeoPointsEqual(points[k - 1], points[k])) {
            continue;
        }
        int32_t counted = 0;
        int32_t sides[2] = {0, 0};
        for (int32_t j = 0; j < count && counted < kMaxJointElements; ++j) {
            const HostEntityRecord* element = FillElement(boundary, j);
            GeoPoint s{}, e{};
            if (!GeoEntityEndPoints(element, &s, &e) ||
                (!GeoPointsEqual(s, points[k]) && !GeoPointsEqual(e, points[k]))) {
                continue;
            }
            int32_t side = 0;
            GeoPoint far{};
            if (FarPoint(element, points[k], &far)) {
                const double sine = std::sin(GeoVertexAngle(b, a, far));
                // 2 marks a far point exactly on the chord, and 0 is left for a spline. With
                // either, the product below cannot be -1, so such a joint keeps both crossings.
                side = sine > 0 ? 1 : sine < 0 ? -1 : 2;
            } else if (Type(element) != kSpline) {
                continue;
            }
            if (counted < 2) {
                sides[counted] = side;
            }
            ++counted;
        }
        // Two elements on opposite sides mean that the boundary passes through, and two crossings
        // become one. On the same side both stay, with next to no length between them, so the
        // pairing of the others holds.
        if (counted == 2 && sides[0] * sides[1] == -1) {
            std::memmove(&points[k - 1], &points[k], sizeof(GeoPoint) * size_t(n - k));
            --n;
        }
    }
    return n;
}
