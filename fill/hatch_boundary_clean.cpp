// Clean-up of a hatch boundary before it is hatched (duplicate and overlapping elements), and the
// small boundary queries that callers of the hatching use.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fill/fill_boundary.h"
#include "fill/hatch_region.h"
#include "fill/tile_clip.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_record.h"
#include "host/host_tolerance.h"

namespace {

using namespace host_record;

// Takes coinciding elements out of a boundary, working in its slots, and answers small questions
// about its ends, lines and extent. HatchMergeBoundary drives the pair functions type by type.
// These delete nothing but mark an element by shrinking it: a line to a point, a circle or arc to
// radius 0, an ellipse or elliptic arc to axis ratio 0. IsRemoved recognises the marks, and after
// that the slots close up. The queries leave the boundary as it is.
double Length(const HostEntityRecord* line) { return GeoDistance(Point(line, kLineStart), Point(line, kLineEnd)); }

// Coordinates are compared exactly, without a tolerance, so curves count as duplicates only when
// their stored values are equal.
bool SamePoint(const HostEntityRecord* a, const HostEntityRecord* b, size_t offset) {
    return Point(a, offset).x == Point(b, offset).x && Point(a, offset).y == Point(b, offset).y;
}
bool SameDouble(const HostEntityRecord* a, const HostEntityRecord* b, size_t offset) {
    return Double(a, offset) == Double(b, offset);
}

// Where an end point of one line lies against the other line: on its infinite line, and within it.
struct EndPlace {
    bool onLine = false;
    bool within = false;
};
EndPlace PlaceOn(GeoPoint p, const HostEntityRecord* line) {
    const GeoPoint s = Point(line, kLineStart), e = Point(line, kLineEnd);
    GeoPoint foot{};
    // The segment test is made on the foot, not on p, so within means something only when onLine
    // holds too; HatchMergeCollinearLines checks onLine for all four ends first.
    GeoFootOnLine(p, s, e, &foot);
    return {GeoDistance(p, foot) < HostGetDistanceTolerance(), GeoPointOnSegment(s, e, foot) != 0};
}

// A clockwise arc (flag 1) becomes the same counter-clockwise arc.
void MakeCounterClockwise(HostEntityRecord* arc, size_t startOffset, size_t endOffset, size_t flagOffset) {
    if (Get<uint16_t>(arc, flagOffset) != 1) {
        return;
    }
    // The ends swap and the flag is cleared together; one without the other would turn the arc
    // into the rest of its circle.
    const GeoPoint s = Point(arc, startOffset);
    SetPoint(arc, startOffset, Point(arc, endOffset));
    SetPoint(arc, endOffset, s);
    Set<uint16_t>(arc, flagOffset, 0);
}

// Besides the marks, this catches elements that arrive degenerate, such as a line shorter than the
// distance tolerance.
bool IsRemoved(const HostEntityRecord* element) {
    switch (Type(element)) {
        case kLine:
            return Length(element) < HostGetDistanceTolerance();
        case kCircle:
        case kArc:
            return Double(element, kRadius) == 0;
        case kEllipse:
        case kEllipticArc:
            return Double(element, kAxisRatio) == 0;
        default:
            return false;
    }
}

template <typename Pair>
void ForEachPair(int32_t count, HostEntityRecord* elements, uint16_t type, Pair pair) {
    for (int32_t i = 0; i < count; ++i) {
        if (Type(FillElement(elements, i)) != type) continue;
        for (int32_t j = i + 1; j < count; ++j) {
            if (Type(FillElement(elements, j)) == type) pair(FillElement(elements, i), FillElement(elements, j));
        }
    }
}

}  // namespace

void HatchMergeCollinearLines(HostEntityRecord* a, HostEntityRecord* b) {
    const double tolerance = HostGetDistanceTolerance();
    // A line collapsed by an earlier pair stops here, so of three identical lines the first two
    // cancel and the third stays.
    if (Length(a) < tolerance || Length(b) < tolerance) {
        return;
    }
    const GeoPoint ends[4] = {Point(a, kLineStart), Point(a, kLineEnd), Point(b, kLineStart), Point(b, kLineEnd)};
    int onLine = 0, within = 0;
    for (int k = 0; k < 4; ++k) {
        const EndPlace place = PlaceOn(ends[k], k < 2 ? b : a);
        onLine += place.onLine ? 1 : 0;
        within += place.within ? 1 : 0;
    }
    if (onLine != 4) {
        return;
    }
    // Each end lies within the other line, so both cover the same stretch: both collapse to a
    // point and go.
    if (within == 4) {
        SetPoint(a, kLineStart, ends[1]);
        SetPoint(b, kLineStart, ends[3]);
        return;
    }
    if (within < 2) {
        return;
    }
    const bool byY = std::fabs(ends[0].x - ends[1].x) < tolerance;
    GeoPoint sorted[4] = {ends[0], ends[1], ends[2], ends[3]};
    for (int i = 0; i < 3; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            if ((byY ? sorted[i].y > sorted[j].y : sorted[i].x > sorted[j].x)) std::swap(sorted[i], sorted[j]);
        }
    }
    // What both lines cover drops out, what one covers stays. For 0 to 10 and 5 to 15 along x the
    // sorted ends are 0, 5, 10, 15, which leaves 0 to 5 and 10 to 15.
    SetPoint(a, kLineStart, sorted[0]);
    SetPoint(a, kLineEnd, sorted[1]);
    SetPoint(b, kLineStart, sorted[2]);
    SetPoint(b, kLineEnd, sorted[3]);
}

void HatchDropDuplicateCircles(HostEntityRecord* a, HostEntityRecord* b) {
    if (SamePoint(a, b, kCentre) && SameDouble(a, b, kRadius)) {
        // Both go, as with identical lines. A circle zeroed here no longer equals a third copy,
        // which therefore survives.
        Set<double>(a, kRadius, 0.0);
        Set<double>(b, kRadius, 0.0);
    }
}

void HatchDropDuplicateArc(HostEntityRecord* a, HostEntityRecord* b) {
    // Both arcs are left counter-clockwise even when they turn out to differ. Without this, the
    // same arc drawn the other way would have its ends exchanged and not match.
    MakeCounterClockwise(a, kArcStartCos, kArcEndCos, kArcDirection);
    MakeCounterClockwise(b, kArcStartCos, kArcEndCos, kArcDirection);
    if (SamePoint(a, b, kCentre) && SameDouble(a, b, kRadius) && SamePoint(a, b, kArcStartCos) &&
        SamePoint(a, b, kArcEndCos)) {
        // Only a is dropped, so b can still be compared with later arcs and the last of several
        // copies remains.
        Set<double>(a, kRadius, 0.0);
    }
}

void HatchDropArcOnCircle(HostEntityRecord* arc, const HostEntityRecord* circle) {
    if (SamePoint(arc, circle, kCentre) && SameDouble(arc, circle, kRadius)) {
        Set<double>(arc, kRadius, 0.0);
    }
}

void HatchDropDuplicateEllipses(HostEntityRecord* a, HostEntityRecord* b) {
    if (SamePoint(a, b, kCentre) && SamePoint(a, b, kAxisEnd) && SameDouble(a, b, kAxisRatio)) {
        Set<double>(a, kAxisRatio, 0.0);
        Set<double>(b, kAxisRatio, 0.0);
    }
}

void HatchDropDuplicateEllipticArc(HostEntityRecord* a, HostEntityRecord* b) {
    if (SamePoint(a, b, kCentre) && SamePoint(a, b, kAxisEnd) && SamePoint(a, b, kEllipticStartCos) &&
        SamePoint(a, b, kEllipticEndCos) && SameDouble(a, b, kAxisRatio)) {
        // Here b goes and a stays, so the first of several copies remains.
        Set<double>(b, kAxisRatio, 0.0);
    }
}

void HatchMergeBoundary(int32_t* count, HostEntityRecord* elements) {
    const int32_t n = *count;
    ForEachPair(n, elements, kLine, HatchMergeCollinearLines);
    ForEachPair(n, elements, kCircle, HatchDropDuplicateCircles);
    for (int32_t i = 0; i < n; ++i) {
        HostEntityRecord* arc = FillElement(elements, i);
        if (Type(arc) != kArc) continue;
        for (int32_t j = i + 1; j < n; ++j) {
            if (Type(FillElement(elements, j)) == kArc) HatchDropDuplicateArc(arc, FillElement(elements, j));
        }
        // The circle may stand before the arc, so the whole array is searched. Circles that
        // cancelled each other have radius 0 by now and no longer take an arc with them, which is
        // why circles are handled before arcs.
        for (int32_t k = 0; k < n; ++k) {
            if (Type(FillElement(elements, k)) == kCircle) HatchDropArcOnCircle(arc, FillElement(elements, k));
        }
    }
    ForEachPair(n, elements, kEllipse, HatchDropDuplicateEllipses);
    ForEachPair(n, elements, kEllipticArc, HatchDropDuplicateEllipticArc);
    // The marks are taken first and sized by the boundary, then the rest closes up in order.
    std::vector<bool> removed(size_t(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i) {
        removed[size_t(i)] = IsRemoved(FillElement(elements, i));
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (removed[size_t(i)]) continue;
        // kept never passes i, so no slot is overwritten before it has been moved. Slots beyond
        // the new count keep their old bytes.
        if (kept != i) std::memmove(FillElement(elements, kept), FillElement(elements, i), kFillSlotBytes);
        ++kept;
    }
    *count = kept;
}

int32_t HatchIsBoundaryEndPoint(int32_t count, const HostEntityRecord* boundary, GeoPoint point) {
    for (int32_t i = 0; i < count; ++i) {
        GeoPoint s{}, e{};
        if (GeoEntityEndPoints(FillElement(boundary, i), &s, &e) &&
            (GeoPointsEqual(point, s) || GeoPointsEqual(point, e))) {
            return 1;
        }
    }
    return 0;
}

int32_t HatchIsBoundaryLine(const HostEntityRecord* line, int32_t count, const HostEntityRecord* boundary) {
    const double tolerance = HostGetDistanceTolerance();
    const GeoPoint s = Point(line, kLineStart), e = Point(line, kLineEnd);
    for (int32_t i = 0; i < count; ++i) {
        const HostEntityRecord* element = FillElement(boundary, i);
        if (Type(element) != kLine) continue;
        const GeoPoint a = Point(element, kLineStart), b = Point(element, kLineEnd);
        // The boundary line may run in either direction.
        if ((GeoDistance(s, a) < tolerance && GeoDistance(e, b) < tolerance) ||
            (GeoDistance(s, b) < tolerance && GeoDistance(e, a) < tolerance)) {
            return 1;
        }
    }
    return 0;
}

void HatchBoundaryYRange(int32_t count, const HostEntityRecord* boundary, double* least, double* greatest) {
    GeoPoint lo{}, hi{};
    // Without margins the box is the bare extent; both results are 0 when no element has a box.
    HatchBoundaryBox(count, boundary, 0, 0, &lo, &hi);
    *least = lo.y;
    *greatest = hi.y;
}

int32_t HatchLineMidpointInside(const HostEntityRecord* line, int32_t count, const HostEntityRecord* boundary) {
    double least = 0, greatest = 0;
    HatchBoundaryYRange(count, boundary, &least, &greatest);
    GeoPoint mid{};
    GeoMidpoint(&mid, Point(line, kLineStart), Point(line, kLineEnd));
    return TileFillPointInside(count, boundary, mid, least, greatest);
}
