// The linear creator: where the dimension line meets each extension line, the line cut into
// pieces where it runs past one, and the parts made through the creator state's part makers.
#include "dimension/generate/dim_create_linear.h"

#include <cmath>

#include "dimension/generate/dim_creator_state.h"
#include "dimension/rebuild/dim_anchor_records.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/text/dim_auxiliary_records.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "host/host_list.h"

namespace {

// Measures at each end how far the dimension line runs past its extension line or terminator, and
// lets the two distances choose one, two or three pieces. The slots' current copies serve as
// working storage: measuring may replace their points by intersections, and the layout step reads
// them afterwards, so measuring has to come first. Pieces and terminator entries then go to the
// part makers, which fill one list; the group is made from that list and the anchor and change
// records are written on it last.
constexpr double kLayoutLimit = 1e-5;
constexpr int32_t kExtensionKind = 110;

double Distance(GeoPoint a, GeoPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

double PositiveAngle(GeoPoint a, GeoPoint b) {
    const double angle = GeoPointAngle(a, b);
    return angle < 0 ? angle + 2 * kGeoPi : angle;
}

// The comparison is exact, so the slightest tilt gives 3. The angle must already be non-negative:
// -pi/2 would give 3, while the 3 pi/2 that PositiveAngle makes of it gives 2.
int32_t AxisCode(double angle) {
    if (angle == 0 || angle == kGeoPi || angle == 2 * kGeoPi) return 1;
    if (angle == kGeoPi / 2 || angle == 3 * kGeoPi / 2) return 2;
    return 3;
}

struct EndResult {
    double d = 0;
    int32_t on = 1;
    GeoPoint e{};  // the end point of the pieces at this end
};

// One end: where the dimension line meets the extension line, how far the terminator stands off.
EndResult MeasureEnd(GeoPoint p, GeoPoint p1, GeoPoint p2, const DimExtensionBlock& ext, int32_t which) {
    // Refers to the current copy, so the intersection found below overwrites its point; the staged
    // copy keeps the stored one for the anchor record. `entry` saves the old point because the
    // pieces may still need it.
    DimTerminatorPart& slot = DimGetTerminatorSlot(which).current;
    const GeoPoint entry = slot.at;
    EndResult r;
    if (ext.present == 1) {
        if (DimIntersectElements(p1, p2, ext.firstEnd, ext.secondEnd, 0, 0, &slot.at) != 0) r.d = Distance(p, slot.at);
        // With a terminator the pieces end at its stored point, without one at the intersection,
        // although d is measured to the intersection in both cases.
        r.e = slot.state == 0 ? slot.at : entry;
        if (r.d > 0) r.on = GeoPointOnSegment(ext.firstEnd, ext.secondEnd, r.e);
    } else {
        // Without an extension line only a terminator can cut the dimension line; an end that has
        // neither keeps d at 0.
        if (slot.state != 0) r.d = Distance(p, slot.at);
        r.e = slot.state == 0 ? slot.at : entry;
    }
    return r;
}

struct Piece {
    GeoPoint start, end;
    int32_t kind;
};

}  // namespace

int32_t DimOneOverhangLayoutCode(GeoPoint /*p1*/, GeoPoint /*p2*/, DimExtensionBlock /*ext1*/,
                                 DimExtensionBlock /*ext2*/) {
    return 1;
}

uint64_t DimCreateLinearFromRecord(GeoPoint p1, GeoPoint p2, DimExtensionBlock ext1, DimExtensionBlock ext2) {
    DimTerminatorPart& s1 = DimGetTerminatorSlot(1).current;
    DimTerminatorPart& s2 = DimGetTerminatorSlot(2).current;
    const double a = PositiveAngle(p1, p2);
    const int32_t axis = AxisCode(a);
    // 1 when the terminators follow each other in the direction from p1 to p2, 0 when they are
    // swapped. Taken before MeasureEnd can move the points.
    int32_t parallel = std::fabs(PositiveAngle(s1.at, s2.at) - a) < 1e-7 ? 1 : 0;

    EndResult first = MeasureEnd(p1, p1, p2, ext1, 1);
    EndResult second = MeasureEnd(p2, p1, p2, ext2, 2);
    // An end without a terminator may just have received its intersection point, so the direction
    // is taken again; with two terminators the answer from their stored points stands.
    if (s1.state == 0 || s2.state == 0) parallel = std::fabs(PositiveAngle(s1.at, s2.at) - a) < 1e-7 ? 1 : 0;
    // 999 keeps a missing terminator from passing as coincident and forcing the single piece
    // below.
    double dt = s1.state == 0 || s2.state == 0 ? 999 : Distance(s1.at, s2.at);
    const int32_t coincidence =
        s1.state == 0 || s2.state == 0 ? 0 : DimTerminatorCoincidence(p1, p2, 1.0, &dt, &first.d, &second.d);
    const double d1 = first.d, d2 = second.d;

    DimPartTerminators& entries = DimGetPartTerminators();
    Piece pieces[3]{};
    int32_t count = 0, layout = 1, textKind = 112;
    // When both terminators meet away from the ends, the coincidence test has raised dt to 3, so
    // dt no longer selects the single piece for them.
    if ((d1 <= kLayoutLimit && d2 <= kLayoutLimit) || dt <= kLayoutLimit) {
        DimMarkSlotTopBit(1);
        DimMarkSlotTopBit(2);
        count = 1;
        pieces[0] = {p1, p2, 112};
        entries.start[0] = DimSlotEntry(1);
        entries.end[0] = DimSlotEntry(2);
    } else if (d1 <= kLayoutLimit || d2 <= kLayoutLimit) {
        count = 2;
        layout = DimOneOverhangLayoutCode(p1, p2, ext1, ext2);
        // The shared entries still hold the values of the previous creation, and the branches
        // below assign only some of them.
        DimClearPartTerminators(2);
        // These copies are taken before any marking and lack bit 0x80, which is why the branches
        // read a slot again after marking it.
        const DimPartTerminator c1 = DimSlotEntry(1), c2 = DimSlotEntry(2);
        // Both pieces end at the cut, so the entry chosen decides from which side the terminator
        // is drawn. Example without extension lines: p1 = 0, p2 = 10, both terminators at 4.
        // Coincidence is 3 and d1 = 4 becomes 0, d2 = 6 stays; the pieces are 0 to 4 with c1 at
        // its end and 10 to 4 with c2.
        if (d2 > kLayoutLimit) {
            pieces[0] = {p1, s2.at, 118};
            pieces[1] = {p2, s2.at, 117};
            if (coincidence == 0) {
                (s2.state == 1 ? entries.end[0] : entries.end[1]) = c2;
                DimMarkSlotTopBit(1);
                entries.start[0] = DimSlotEntry(1);
            } else {
                entries.end[0] = c1;
                entries.end[1] = c2;
            }
        } else {
            pieces[0] = {s1.at, p2, 118};
            pieces[1] = {p1, s1.at, 115};
            if (coincidence == 0) {
                (s1.state == 1 ? entries.start[0] : entries.end[1]) = c1;
                DimMarkSlotTopBit(2);
                entries.end[0] = DimSlotEntry(2);
            } else {
                entries.start[0] = c1;
                entries.end[1] = c2;
            }
        }
        textKind = 114;
    } else {
        count = 3;
        DimClearPartTerminators(3);
        const DimPartTerminator c1 = DimSlotEntry(1), c2 = DimSlotEntry(2);
        const bool unequal = std::fabs(d1 - d2) > kLayoutLimit;
        layout = unequal ? 1 : 2;
        textKind = unequal ? 114 : 112;
        const int32_t kinds[3] = {unequal ? 118 : 113, unequal ? 114 : 115, 117};
        if (parallel == 1) {
            pieces[0] = {first.e, second.e, kinds[0]};
            pieces[1] = {p1, first.e, kinds[1]};
            pieces[2] = {p2, second.e, kinds[2]};
            (s1.state == 1 ? entries.start[0] : entries.end[1]) = c1;
            (s2.state == 1 ? entries.end[0] : entries.end[2]) = c2;
        } else {
            // Swapped terminators: piece 0 still runs from p1 towards p2. With p1 = 0, p2 = 10,
            // the first at 7 and the second at 4, the pieces are 4 to 7, 0 to 4 and 10 to 7.
            pieces[0] = {second.e, first.e, kinds[0]};
            pieces[1] = {p1, second.e, kinds[1]};
            pieces[2] = {p2, first.e, kinds[2]};
            (s2.state == 1 ? entries.start[0] : entries.end[1]) = c2;
            (s1.state == 1 ? entries.end[0] : entries.end[2]) = c1;
        }
    }

    const uint64_t list = HostCreateEntityList();
    DimSetPartList(list);
    DimSetCurrentPartKind(kExtensionKind);
    uint64_t lines[2] = {};
    double gaps[2] = {};
    lines[0] = DimMakeExtensionPart(ext1, false, list, &gaps[0]);
    lines[1] = DimMakeExtensionPart(ext2, false, list, &gaps[1]);

    const bool onFirst = first.on == 1 && ext1.present != 0, onSecond = second.on == 1 && ext2.present != 0;
    const bool mark = parallel == 1 ? onFirst && onSecond : onFirst || onSecond;
    for (int32_t i = 0; i < count; ++i) {
        DimSetCurrentPartKind(pieces[i].kind);
        const uint64_t piece =
            DimMakeLinePart(pieces[i].start, pieces[i].end, &entries.start[i], &entries.end[i], list);
        // The text goes into the list directly after piece 0 and before the outer pieces, and only
        // piece 0 can carry the old-value mark.
        if (i != 0) continue;
        if (mark && piece != 0) DimMarkOldValueRecord(piece);
        DimSetCurrentPartKind(textKind);
        DimMakeTextPart(list);
    }

    const uint64_t group =
        DimMakeCreatedGroup(1, static_cast<uint16_t>(axis), static_cast<uint16_t>(layout), list, lines, gaps);
    if (ext1.present == 0) DimWritePointAnchor(group, "A1", 1, ext1.origin);
    if (ext2.present == 0) DimWritePointAnchor(group, "A2", 2, ext2.origin);
    DimWriteTerminatorAnchor(group, 1);
    DimWriteTerminatorAnchor(group, 2);
    DimWriteChangeInfo(group, 1, ext1);
    DimWriteChangeInfo(group, 2, ext2);
    return group;
}
