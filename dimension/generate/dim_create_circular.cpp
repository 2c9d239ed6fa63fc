// The diameter and radius creators: the dimension line cut into pieces where a terminator stands
// away from its end, and the parts made in the fixed drawing order the rebuilt groups keep.
#include "dimension/generate/dim_create_circular.h"

#include <cmath>

#include "dimension/generate/dim_creator_state.h"
#include "dimension/rebuild/dim_anchor_records.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/search/dim_search_state.h"
#include "host/host_list.h"

namespace {

// Rebuilds diameter and radius dimensions from their two end points and the stored terminators.
// The distance of each terminator from its end decides how many line pieces there are, and its
// state decides which piece carries it. Pieces and text then go to the part makers in a set order,
// since that order becomes the order of the entity list. Terminator entries are matched to pieces
// by index, so the two arrays must be filled together. Group and anchor records follow once all
// the parts are in the list.
constexpr double kLayoutLimit = 1e-5, kEndLimit = 1e-6;

double Distance(GeoPoint a, GeoPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

struct Piece {
    GeoPoint start, end;
    int32_t kind;
};

// The index picks the start and end terminators that belong to this piece. The kind is set just
// before the call that makes the part.
void MakePiece(const Piece& piece, int32_t index, uint64_t list) {
    DimPartTerminators& entries = DimGetPartTerminators();
    DimSetCurrentPartKind(piece.kind);
    DimMakeLinePart(piece.start, piece.end, &entries.start[index], &entries.end[index], list);
}

void MakeText(int32_t kind, uint64_t list) {
    DimSetCurrentPartKind(kind);
    DimMakeTextPart(list);
}

// The parts in their drawing order: -1 stands for the value text.
struct Sequence {
    // Indices into the pieces array, of which only the first count are used.
    int32_t items[4];
    int32_t count;
};

// Order is a sum: 1 is added for terminator 1 and 2 for terminator 2. With order 0 the first piece
// and the text lead; otherwise the outer pieces named by the sum go ahead of the first piece, so
// order 3 with three pieces gives 1, 2, 0 and the text. With two pieces any nonzero order gives 1,
// 0 and the text. A single piece always arrives with order 0.
Sequence DiameterSequence(int32_t order, int32_t pieces) {
    if (order == 0)
        return pieces == 1 ? Sequence{{0, -1}, 2} : pieces == 2 ? Sequence{{0, -1, 1}, 3} : Sequence{{0, -1, 1, 2}, 4};
    if (pieces == 2) return Sequence{{1, 0, -1}, 3};
    if (order == 1) return Sequence{{1, 0, -1, 2}, 4};
    if (order == 2) return Sequence{{2, 0, -1, 1}, 4};
    return Sequence{{1, 2, 0, -1}, 4};
}

}  // namespace

uint64_t DimCreateDiameterFromRecord(GeoPoint p1, GeoPoint p2) {
    DimTerminatorPart& s1 = DimGetTerminatorSlot(1).current;
    DimTerminatorPart& s2 = DimGetTerminatorSlot(2).current;
    // A missing terminator counts as standing at its end, so it causes no cut.
    double d1 = s1.state != 0 ? Distance(s1.at, p1) : 0;
    double d2 = s2.state != 0 ? Distance(s2.at, p2) : 0;
    // The large value keeps a missing terminator from passing the test for coinciding ones below.
    double dt = s1.state == 0 || s2.state == 0 ? 999 : Distance(s1.at, s2.at);
    const int32_t coincidence =
        s1.state == 0 || s2.state == 0 ? 0 : DimTerminatorCoincidence(p1, p2, 1.0, &dt, &d1, &d2);

    DimPartTerminators& entries = DimGetPartTerminators();
    Piece pieces[3]{};
    int32_t count = 0, layout = 1, textKind = 120, order = 0;
    if ((d1 <= kLayoutLimit && d2 <= kLayoutLimit) || dt <= kLayoutLimit) {
        count = 1;
        // The slots are marked before their entries are read, so that the entries are taken from
        // the marked slots.
        DimMarkSlotTopBit(1);
        DimMarkSlotTopBit(2);
        pieces[0] = {p1, p2, 120};
        entries.start[0] = DimSlotEntry(1);
        entries.end[0] = DimSlotEntry(2);
    } else if (d1 <= kLayoutLimit || d2 <= kLayoutLimit) {
        count = 2;
        layout = 3;
        textKind = 122;
        DimClearPartTerminators(2);
        // These copies are taken before any mark is set; where a marked entry is wanted, the slot
        // is read again.
        const DimPartTerminator c1 = DimSlotEntry(1), c2 = DimSlotEntry(2);
        if (d2 > kEndLimit) {
            // For p1 (0, 0), p2 (100, 0) and terminator 2 at (130, 0) the pieces run from 0 to 130
            // and from 100 to 130. The second is drawn towards the terminator, which is why its
            // entry is an end entry.
            pieces[0] = {p1, s2.at, 126};
            pieces[1] = {p2, s2.at, 122};
            if (coincidence == 0) {
                if (s2.state == 1) {
                    entries.end[0] = c2;
                    order = 2;
                } else {
                    entries.end[1] = c2;
                }
                DimMarkSlotTopBit(1);
                entries.start[0] = DimSlotEntry(1);
                // A slot code above 3 also brings the second piece to the front, even though the
                // terminator is not on the first one. The order value further leads to the extra
                // point anchors below.
                if (order == 0 && s2.code > 3) order = 1;
            } else {
                // Both terminators meet at the cut, one on each piece, and the start at p1 gets
                // none.
                entries.end[0] = c1;
                entries.end[1] = c2;
            }
        } else {
            pieces[0] = {s1.at, p2, 126};
            pieces[1] = {p1, s1.at, 122};
            if (coincidence == 0) {
                if (s1.state == 1) {
                    entries.start[0] = c1;
                    order = 1;
                } else {
                    entries.end[1] = c1;
                }
                DimMarkSlotTopBit(2);
                entries.end[0] = DimSlotEntry(2);
                // The sum is 2 or 3 here; both draw the second piece first, but the value also
                // goes into the anchor record.
                order += 2;
            } else {
                entries.start[0] = c1;
                entries.end[1] = c2;
            }
        }
    } else {
        count = 3;
        DimClearPartTerminators(3);
        const DimPartTerminator c1 = DimSlotEntry(1), c2 = DimSlotEntry(2);
        // State 1 places a terminator on the middle piece and adds its share to the order; any
        // other state places it on the outer piece, at the end touching the middle one.
        if (s1.state == 1) {
            entries.start[0] = c1;
            order = 1;
        } else {
            entries.end[1] = c1;
        }
        if (s2.state == 1) {
            entries.end[0] = c2;
            order += 2;
        } else {
            entries.start[2] = c2;
        }
        DimTextBlock text;
        DimFetchCurrentTextBlock(&text);
        // Projects the text onto the line through the terminators to see whether it lies between
        // them. With terminators at (0, 0) and (100, 0), a text at (130, 10) has its foot 80 from
        // the middle, more than 50, so it lies beyond and gives layout 1. A text at (40, 10) is
        // only 10 away and gives layout 2.
        const GeoPoint foot = DimPerpendicularFoot(s1.at, s2.at, text.placement, 0);
        const GeoPoint middle{(s1.at.x + s2.at.x) / 2, (s1.at.y + s2.at.y) / 2};
        const bool beyond = Distance(middle, s1.at) < Distance(middle, foot);
        layout = beyond ? 1 : 2;
        textKind = beyond ? 122 : 120;
        pieces[0] = {s1.at, s2.at, beyond ? 126 : 121};
        pieces[1] = {p1, s1.at, beyond ? 122 : 123};
        pieces[2] = {s2.at, p2, 125};
        // The height of the text above its line, 10 in both examples, is stored before the text
        // part is made.
        DimSetCircleDistance(Distance(text.placement, foot));
    }

    const uint64_t list = HostCreateEntityList();
    DimSetPartList(list);
    const Sequence sequence = DiameterSequence(order, count);
    for (int32_t i = 0; i < sequence.count; ++i) {
        const int32_t item = sequence.items[i];
        if (item < 0) {
            MakeText(textKind, list);
        } else {
            MakePiece(pieces[item], item, list);
        }
    }
    const uint64_t group = DimMakeCreatedGroup(2, 1, static_cast<uint16_t>(layout), list, nullptr, nullptr);
    GeoPoint base{};
    DimWriteAnchorRecord(group, &base, GeoPoint{0, 0}, static_cast<uint16_t>(order), 0, 0, "C1", 1);
    // With order 0 no end point anchors are written.
    if (order != 0) {
        DimWritePointAnchor(group, "D1", 1, p1);
        DimWritePointAnchor(group, "D2", 2, p2);
    }
    DimWriteTerminatorAnchor(group, 1);
    DimWriteTerminatorAnchor(group, 2);
    return group;
}

uint64_t DimCreateRadiusFromRecord(GeoPoint p1, GeoPoint p2) {
    const DimTerminatorSlot& slot = DimGetTerminatorSlot(1);
    DimTerminatorPart& s1 = DimGetTerminatorSlot(1).current;
    int32_t position = 0;
    bool onePiece = true;
    if (s1.state != 0) {
        const double r1 = Distance(s1.at, p1), r2 = Distance(s1.at, p2);
        onePiece = r1 <= kEndLimit || r2 <= kEndLimit;
        // Position 1 means the terminator sits at p1. Position 2 covers everything else, but it is
        // used only for an uncut line, where it can only mean p2.
        position = r1 >= -kLayoutLimit && r1 <= kEndLimit ? 1 : 2;
    }

    DimPartTerminators& entries = DimGetPartTerminators();
    // The entries are shared with earlier dimensions, so the ones about to be used are cleared; an
    // uncut line without a terminator then keeps both empty.
    DimClearPartTerminators(onePiece ? 1 : 2);
    Piece pieces[2]{};
    int32_t layout = 1, textKind = 126;
    if (onePiece) {
        pieces[0] = {p1, p2, 127};
        DimMarkSlotTopBit(1);
        if (position == 1) entries.start[0] = DimSlotEntry(1);
        if (position == 2) entries.end[0] = DimSlotEntry(1);
    } else {
        // Both pieces end at the terminator: for p1 (0, 0), p2 (50, 0) and a terminator at (80, 0)
        // they run from 0 to 80 and from 50 to 80. It is therefore an end entry on either piece,
        // and state 2 selects the second.
        pieces[0] = {p1, s1.at, 122};
        pieces[1] = {p2, s1.at, 123};
        textKind = 122;
        if (s1.state == 2) {
            layout = 3;
            entries.end[1] = DimSlotEntry(1);
        } else {
            layout = 4;
            entries.end[0] = DimSlotEntry(1);
        }
    }

    const uint64_t list = HostCreateEntityList();
    DimSetPartList(list);
    // The text sits between the two pieces in the list, as in the diameter sequence for order 0.
    MakePiece(pieces[0], 0, list);
    MakeText(textKind, list);
    if (!onePiece) MakePiece(pieces[1], 1, list);
    const uint64_t group = DimMakeCreatedGroup(3, 2, static_cast<uint16_t>(layout), list, nullptr, nullptr);

    GeoPoint base{};
    if (s1.state == 0 && s1.code == 0) DimWriteTerminatorAnchor(group, 1);
    // Both calls share one base point, so whatever the first leaves in it reaches the second. The
    // position comes from the staged part of the slot, while this scale comes from the current
    // part.
    DimWriteAnchorRecord(group, &base, slot.staged.at, 0, 0, s1.scale, "C1", 1);
    DimWriteAnchorRecord(group, &base, slot.staged.at, static_cast<uint16_t>(slot.staged.code),
                         static_cast<uint16_t>(slot.staged.state), slot.staged.scale, "C9", 1);
    return group;
}
