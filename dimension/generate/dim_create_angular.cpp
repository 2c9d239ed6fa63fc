// The angular and arc-length creators, one code path told apart by a small family record: the
// ends where extension lines meet the arc, the arc cut where a terminator stands off its end, then
// the parts through the creator state's part makers.
#include "dimension/generate/dim_create_angular.h"

#include <cmath>

#include "dimension/generate/dim_creator_state.h"
#include "dimension/rebuild/dim_anchor_records.h"
#include "dimension/search/dim_search_state.h"
#include "geometry/geo_angle.h"
#include "host/host_list.h"

namespace {

// Rebuilds angular and arc-length dimensions by cutting the dimension arc at its terminators. Each
// end is measured first, which may also move or fill its terminator slot; the distances then
// decide between one, two and three arc pieces. The chosen pieces and terminator entries go to the
// part makers, which collect everything in one list. The group is made from that list, and the
// anchors and change records are written to it last. The terminator slots and part entries are
// shared state, so the rebuild must have stored its terminators before this runs.
constexpr double kLimit = 1e-6;

double Distance(GeoPoint a, GeoPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }
// With these factors any distance up to about 1 counts as nothing: 0.8 becomes 0.8e-6 and passes,
// 1.5 becomes 1.5e-6 and does not.
bool Negligible(double d) { return d * 1e-6 <= 1e-6; }

// What tells the two creators apart.
struct Family {
    // The kinds given to the parts: one pair for an uncut arc and its text, and a list by piece
    // index with its own text kind for a cut arc. The angular flag only selects special layout
    // codes; arc-length groups get layout 1 throughout.
    int32_t extensionKind;
    bool extensionReversed;  // drawn from the second end to the first
    int32_t oneArc, oneText;
    int32_t arcKinds[3], cutText;
    int32_t headerType;
    bool angular;
};
constexpr Family kAngular{130, true, 131, 132, {139, 133, 135}, 134, 4, true};
constexpr Family kArcLength{180, false, 182, 182, {183, 184, 186}, 184, 5, false};

// Both angles are in radians.
struct Arc {
    double from, to;
};

// One end: where the extension line meets the arc, how far the terminator stands off the arc end.
double MeasureEnd(const DimExtensionBlock& ext, int32_t which, GeoPoint end, GeoPoint centre, double radius, double a1,
                  double a2, uint16_t direction) {
    // With an extension line the slot is moved to where that line meets the arc; if they do not
    // meet, the distance stays 0. Without one, an empty slot is filled with the arc end itself and
    // set to state 1, and a filled slot is measured where it stands.
    DimTerminatorPart& slot = DimGetTerminatorSlot(which).current;
    double d = 0;
    if (ext.present == 1) {
        if (DimIntersectLineArc(ext.firstEnd, ext.secondEnd, radius, a1, a2, centre, 0, direction, &slot.at) != 0) {
            d = Distance(end, slot.at);
        }
    } else if (slot.state == 0) {
        slot.at = end;
        slot.state = 1;
    } else {
        d = Distance(end, slot.at);
    }
    return Negligible(d) ? 0 : d;
}

uint64_t Create(const Family& family, GeoPoint centre, double radius, double startAngle, double endAngle,
                const DimExtensionBlock& ext1, const DimExtensionBlock& ext2) {
    // The record keeps the angles in degrees as given, while the code below works in radians.
    DimSetArcLineData(DimArcLineRecord{centre, radius, startAngle, endAngle, endAngle - startAngle});
    const double A = startAngle * kGeoPi / 180, B = endAngle * kGeoPi / 180;
    // One full turn is added to a negative angle, so -30 degrees counts as 330.
    const double a1 = A < 0 ? A + 2 * kGeoPi : A, a2 = B < 0 ? B + 2 * kGeoPi : B;
    const GeoPoint P1{centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1)};
    const GeoPoint P2{centre.x + radius * std::cos(a2), centre.y + radius * std::sin(a2)};
    // Set when the arc passes the x axis: from 350 to 10 degrees the end angle is the smaller one.
    const uint16_t direction = a2 < a1 ? 1 : 0;

    DimTerminatorPart& s1 = DimGetTerminatorSlot(1).current;
    DimTerminatorPart& s2 = DimGetTerminatorSlot(2).current;
    // Both ends are measured before the states are tested, because measuring can turn an empty
    // slot into a filled one.
    double d1 = MeasureEnd(ext1, 1, P1, centre, radius, a1, a2, direction);
    double d2 = MeasureEnd(ext2, 2, P2, centre, radius, a1, a2, direction);
    // Stands for far apart, so that a missing terminator cannot look like two that coincide.
    double dt = 999;
    int32_t coincidence = 0;
    if (s1.state != 0 && s2.state != 0) {
        dt = Distance(s1.at, s2.at);
        if (Negligible(dt)) dt = 0;
        // All three distances go in by address, so the case tests below work with whatever this
        // call leaves in them.
        coincidence = DimTerminatorCoincidence(P1, P2, 1e-6, &dt, &d1, &d2);
    }

    const double t1 = GeoPointAngle(centre, s1.at), t2 = GeoPointAngle(centre, s2.at);
    DimPartTerminators& entries = DimGetPartTerminators();
    Arc arcs[3]{};
    int32_t count = 0, layout = 1;
    // The arc stays whole when both terminators sit at their ends or when they fall on each other.
    if ((d1 <= kLimit && d2 <= kLimit) || dt <= kLimit) {
        count = 1;
        arcs[0] = {A, B};
        entries.start[0] = DimSlotEntry(1);
        entries.end[0] = DimSlotEntry(2);
        if (s1.state == 2) entries.start[0].byte |= 0x80;
        if (s2.state == 2) entries.end[0].byte |= 0x80;
    } else if (d1 <= kLimit || d2 <= kLimit) {
        count = 2;
        layout = family.angular ? 99 : 1;
        DimClearPartTerminators(2);
        // The cut lies at terminator 2: an arc from 0 to 90 degrees with that terminator at 70
        // gives 0 to 70 and 70 to 90.
        if (d2 > kLimit) {
            arcs[0] = {A, t2};
            arcs[1] = {t2, B};
            // Without coincidence, state 1 puts terminator 2 on the first piece and any other
            // state on the remainder. Otherwise both terminators meet at the cut, one on each
            // piece.
            if (coincidence == 0) {
                (s2.state == 1 ? entries.end[0] : entries.start[1]) = DimSlotEntry(2);
                DimMarkSlotTopBit(1);
                entries.start[0] = DimSlotEntry(1);
            } else {
                entries.end[0] = DimSlotEntry(1);
                entries.start[1] = DimSlotEntry(2);
            }
        } else if (coincidence == 0) {
            // The mirror of the cut at the end: the dimension arc runs from the cut to the end and
            // slot 1 sits at the cut, on the dimension arc (state 1) or on the piece beyond it.
            arcs[0] = {t1, B};
            arcs[1] = {A, t1};
            (s1.state == 1 ? entries.start[0] : entries.end[1]) = DimSlotEntry(1);
            DimMarkSlotTopBit(2);
            entries.end[0] = DimSlotEntry(2);
        } else {
            arcs[0] = {t1, B};
            arcs[1] = {A, t1};
            entries.start[0] = DimSlotEntry(1);
            entries.end[1] = DimSlotEntry(2);
        }
    } else {
        count = 3;
        // Only an angular dimension whose terminators stand equally far from their ends gets this
        // layout.
        if (family.angular && std::fabs(d1 - d2) <= kLimit) layout = 4;
        DimClearPartTerminators(3);
        // The piece between the terminators comes first because the text is made with piece 0. For
        // 0 to 90 degrees with terminators at 20 and 70 the pieces are 20 to 70, 0 to 20 and 70 to
        // 90.
        arcs[0] = {t1, t2};
        arcs[1] = {A, t1};
        arcs[2] = {t2, B};
        (s1.state == 1 ? entries.start[0] : entries.end[1]) = DimSlotEntry(1);
        (s2.state == 1 ? entries.end[0] : entries.start[2]) = DimSlotEntry(2);
    }

    const uint64_t list = HostCreateEntityList();
    DimSetPartList(list);
    DimSetCurrentPartKind(family.extensionKind);
    uint64_t lines[2] = {};
    double gaps[2] = {};
    // The extension lines go into the list before any arc piece; their entities and gaps are kept
    // for the group call.
    lines[0] = DimMakeExtensionPart(ext1, family.extensionReversed, list, &gaps[0]);
    lines[1] = DimMakeExtensionPart(ext2, family.extensionReversed, list, &gaps[1]);
    for (int32_t i = 0; i < count; ++i) {
        DimSetCurrentPartKind(count == 1 ? family.oneArc : family.arcKinds[i]);
        DimMakeArcPart(centre, radius, arcs[i].from, arcs[i].to, &entries.start[i], &entries.end[i], list);
        // The text follows directly after the first piece and is made once, before the remaining
        // pieces.
        if (i != 0) continue;
        DimSetCurrentPartKind(count == 1 ? family.oneText : family.cutText);
        DimMakeTextPart(list);
    }
    const uint64_t group = DimMakeCreatedGroup(family.headerType, 0, static_cast<uint16_t>(layout), list, lines, gaps);
    // These records are written to the group, so they have to wait until it exists.
    if (DimGetAngularAnchorFlag() == 1) {
        DimWritePointAnchor(group, "A1", 1, ext1.origin);
        DimWritePointAnchor(group, "A2", 2, ext2.origin);
    }
    DimWriteTerminatorAnchor(group, 1);
    DimWriteTerminatorAnchor(group, 2);
    DimWriteChangeInfo(group, 1, ext1);
    DimWriteChangeInfo(group, 2, ext2);
    return group;
}

}  // namespace

uint64_t DimCreateAngularFromRecord(GeoPoint centre, double radius, double startAngle, double endAngle,
                                    DimExtensionBlock ext1, DimExtensionBlock ext2) {
    return Create(kAngular, centre, radius, startAngle, endAngle, ext1, ext2);
}

uint64_t DimCreateArcLengthFromRecord(GeoPoint centre, double radius, double startAngle, double endAngle,
                                      DimExtensionBlock ext1, DimExtensionBlock ext2) {
    return Create(kArcLength, centre, radius, startAngle, endAngle, ext1, ext2);
}
