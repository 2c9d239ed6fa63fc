// The linear break and the steps every break shares. A break walks the pieces of the dimension
// line from the group, follows the measured points along pieces that continue one another, and
// fills one segment record per piece in a fixed heap block whose address the next break reuses.
#include "dimension/rebuild/dim_break.h"

#include <windows.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "dimension/attributes/dim_kind_category.h"
#include "dimension/rebuild/dim_anchor_records.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/rebuild/dim_text_block.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/search/dim_stacked_search.h"
#include "dimension/text/dim_value_group_records.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_vector.h"
#include "host/host_end_symbol.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"

namespace {

using namespace host_record;

constexpr double kSameOrigin = 1e-5;
constexpr size_t kRecordBytes = sizeof(DimSegmentRecord);
// The highest slot index. Slots are filled from 1, so slot 0 stays 0 and at most nine entries are
// kept.
constexpr int32_t kLastFoundSlot = 9;

// The address of the last array a break gave out.
DimSegmentRecord*& g_segments = DimRebuildModule().segments;
// Set for each element whose terminators are filled: a dimension line of kind 118 that draws
// both terminators itself.
bool& g_ownSymbols = DimRebuildModule().ownSymbols;

uint16_t Kind(const uint8_t* record) { return Get<uint16_t>(record, kKind); }
bool Read(uint64_t element, uint8_t* record) { return element != 0 && HostReadEntity(element, 0, record) != nullptr; }

// A line's start and end, any other element's arc start and end point.
void Ends(const uint8_t* record, GeoPoint* start, GeoPoint* end) {
    if (Type(record) == kLine) {
        *start = Point(record, kLineStart);
        *end = Point(record, kLineEnd);
    } else {
        GeoArcEndPoints(record, start, end);
    }
}

bool IsOneOf(int32_t value, std::initializer_list<int32_t> set) {
    for (int32_t v : set) {
        if (v == value) return true;
    }
    return false;
}

// For group types 10 and 6 every line is a piece unless it folds onto 106 or its own kind is 160
// to 162. For the other types only four folded kinds count. The raw kind is tested beside the
// folded one because folding may have changed it.
bool IsPieceLine(int32_t kind, int32_t type) {
    const int32_t folded = DimFoldKindOntoLinear(kind, type);
    if (type == 10 || type == 6) return folded != 106 && (kind < 160 || kind > 162);
    return IsOneOf(folded, {112, 113, 118, 119});
}

bool IsExtensionKind(int32_t kind) {
    return IsOneOf(kind, {110, 111, 130, 150, 151, 180, 181, 106, 310, 160, 161, 162});
}

// The segment array: count records constructed in one fixed heap block.
DimSegmentRecord* AllocateSegments(int32_t count) {
    // GMEM_FIXED makes the returned handle the address itself, so the same pointer serves as the
    // array and is later given to GlobalSize and GlobalFree.
    void* block = GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(count) * kRecordBytes);
    if (block == nullptr) return nullptr;
    auto* records = static_cast<DimSegmentRecord*>(block);
    // GlobalAlloc leaves the memory uninitialised, so each record is constructed in place.
    // DimFreeSegmentRecords runs the matching destructors.
    for (int32_t i = 0; i < count; ++i) new (&records[i]) DimSegmentRecord{};
    return records;
}

// Code, state and scale of one part from the line-end byte found for its end.
void SettleTerminator(int32_t byte, DimTerminatorPart* part) {
    const bool top = (byte & 0x80) != 0;
    // The two top bits are flags and the rest is the code. Byte 0x85 gives code 5 with the top bit
    // set, so the state becomes 2 and the code is the neutral form of 5. Byte 0x80 leaves code 0,
    // so state and code both end at 0.
    const int32_t code = byte & ~0xC0;
    // State 0 means the search gave up before reading an end, so the code already in the part is
    // kept.
    if (part->state == 0) return;
    if (top) part->state = 2;
    if (code != 0) {
        part->code = DimTerminatorToNeutral(code);
    } else {
        part->state = 0;
        part->code = 0;
    }
}

// The working record of one dimension-line piece.
void BreakPiece(uint64_t group, uint64_t line, const uint8_t* record, int32_t type, DimSegmentRecord* work) {
    *work = DimSegmentRecord{};
    const int32_t kind = Kind(record);
    const int32_t folded = DimFoldKindOntoLinear(kind, type);
    GeoPoint first = Point(record, kLineStart), second = Point(record, kLineEnd);
    // For the kinds listed here the drawn ends are taken as the ends of the dimension line. Other
    // pieces may be continued by a neighbour, and then the neighbour's far end is used.
    if (folded != 112 && folded != 119 && !IsOneOf(kind, {163, 164, 312, 313, 107})) {
        DimFollowSegmentEnds(line, &first, &second);
    }
    work->line.first = first;
    work->line.second = second;
    DimAttributeHead head{};
    DimSetRecordAttributes(line, &head);
    work->line.attributes = head;
    DimTerminatorPart parts[2];
    // The order matters: the first call places each part at an end of the line, and the second
    // searches for terminators at those places.
    DimInitTerminatorParts(line, &parts[0], &parts[1]);
    DimFillTerminatorParts(line, &parts[0], &parts[1], 1);

    DimExtensionBlock blocks[2];
    DimSetLineSearchMode(1);
    DimFoundLinesRecord found{};
    DimFindExtensionLines(line, &found);
    // Slots are filled end by end, with 0 for an end that has no extension line. With at most one
    // line at the first end, slot 1 therefore belongs to the first end and slot 2 to the second.
    blocks[0] = DimExtensionBlockOfLine(found.slots[1]);
    blocks[1] = DimExtensionBlockOfLine(found.slots[2]);
    // Two blocks with practically the same origin would describe one measured point twice. The
    // second is emptied, which also lets anchor "A2" supply its origin below.
    if (blocks[0].present != 0 && blocks[1].present != 0 &&
        GeoDistance(blocks[0].origin, blocks[1].origin) < kSameOrigin) {
        blocks[1] = DimExtensionBlock{};
    }

    // The records on the group refine what was found in the drawing. They are read after the
    // search, so a matching anchor wins and a missing one leaves the found values.
    if (DimGetSkipGroupRecords() == 0) {
        DimReadTerminatorAnchor(group, "B1", 1, &parts[0], 1);
        DimReadTerminatorAnchor(group, "B2", 2, &parts[1], 1);
        for (int end = 0; end < 2; ++end) {
            DimExtensionBlock& block = blocks[end];
            // An end without a drawn extension line still needs its measured point. The point
            // comes from the anchor, or from the terminator's place, and is put into all three
            // positions while the block stays marked absent.
            if (block.present != 0) continue;
            GeoPoint origin = block.origin;
            if (DimReadAnchorPoint(group, end == 0 ? "A1" : "A2", static_cast<uint16_t>(end + 1), &origin) == 0) {
                origin = parts[end].at;  // the group carries no anchors at all
            }
            block.origin = origin;
            block.firstEnd = origin;
            block.secondEnd = origin;
        }
        for (int end = 0; end < 2; ++end) {
            DimExtensionBlock& block = blocks[end];
            if (block.present == 0) continue;
            DimReadChangeInfo(group, end + 1, &block);
            // The presence is tested again because the stored bytes can overwrite that field as
            // well. If the points do not run in order from the origin, the origin is pulled to the
            // near end of the line.
            if (block.present != 0 && DimExtensionBlockInOrder(block) == 0) block.origin = block.firstEnd;
        }
    }
    work->firstExtension = blocks[0];
    work->secondExtension = blocks[1];
    work->firstTerminator = parts[0];
    work->secondTerminator = parts[1];
}

}  // namespace

// Answers the number of records and hands over the array, which the caller releases with
// DimFreeSegmentRecords. On every failure it answers 0 and leaves `*records` untouched.
uint16_t DimBreakLinearDimension(uint64_t group, DimSegmentRecord** records) {
    // Rebuild mode is module state that other parts code reads, so each return below must first
    // set it back to 0.
    DimSetRebuildMode(1);
    DimSetCentreAnchorFlag(0);
    uint8_t header[kHostEntityRecordBytes];
    if (!Read(group, header) || Type(header) != kGroup) {
        DimSetRebuildMode(0);
        return 0;
    }
    const int32_t type = Get<uint16_t>(header, 32);
    // The array is sized by a separate walk over the group before any piece is broken, so this
    // count and the acceptance test in the main loop have to agree.
    int32_t count = DimCountSegmentLines(group);
    DimSegmentRecord work{};
    if (count == 0) count = 1;  // one record, without a text
    DimSegmentRecord* array = AllocateSegments(count);
    if (array == nullptr) {
        DimSetRebuildMode(0);
        return 0;
    }
    // The address is kept in the module state until DimFreeSegmentRecords is called with it.
    g_segments = array;

    int32_t i = 0;
    bool anyPiece = false, anyText = false;
    HostMemberWalk walk(group);
    uint8_t record[kHostEntityRecordBytes];
    for (uint64_t m = walk.Next(); m != 0; m = walk.Next()) {
        if (!Read(m, record)) continue;
        const int32_t kind = Kind(record);
        if (Type(record) == kLine) {
            if (!IsPieceLine(kind, type)) continue;
            anyPiece = true;
            BreakPiece(group, m, record, type, &work);
            // The bound is needed because IsPieceLine and DimCountSegmentLines choose lines by
            // different rules. A surplus piece is not stored, but `i` still grows, so the mismatch
            // is caught after the loop.
            if (i < count) array[i] = work;  // its text block is absent until a text follows
            ++i;
            // BreakPiece switches the line search mode to 1, and it is put back here before the
            // next member is handled.
            DimSetLineSearchMode(0);
        } else if (Type(record) == kText && (kind < 101 || kind > 105)) {
            // A text belongs to the piece met just before it in member order. With line, text,
            // line, text, the texts go to records 0 and 1. A text ahead of the first piece has no
            // record and is passed over.
            if (i >= 1 && i - 1 < count) {
                DimTextBlockOfElement(&array[i - 1].text, m);
                anyText = true;
            }
        }
    }
    // Without a piece there is no line to take attributes from, so they are asked for element 0
    // and go into the single record stored below.
    if (!anyPiece) {
        DimAttributeHead head{};
        work.line.attributes = *DimSetRecordAttributes(0, &head);
    }
    if (!anyText) work.text = DimTextBlock{};
    if (i == 0) {
        array[0] = work;
        i = 1;
    }
    DimSetRebuildMode(0);
    // A partly filled array is never handed out. If three lines were counted and only two
    // accepted, the array is freed and the answer is 0.
    if (i != count) {
        DimFreeSegmentRecords(array);
        return 0;
    }
    *records = array;
    return static_cast<uint16_t>(count);
}

void DimFreeSegmentRecords(DimSegmentRecord* records) {
    // The module state is cleared only when it holds this very array, so freeing an older one does
    // not lose the address of a newer one.
    if (g_segments == records) g_segments = nullptr;
    if (records == nullptr) return;
    // The array carries no count, so it is derived from the block size, and the division drops any
    // remainder smaller than a record. The pointer must therefore come from AllocateSegments.
    const size_t count = GlobalSize(records) / kRecordBytes;
    for (size_t i = 0; i < count; ++i) records[i].~DimSegmentRecord();
    GlobalFree(records);
}

int32_t DimCountSegmentLines(uint64_t group) {
    int32_t count = 0;
    HostMemberWalk walk(group);
    uint8_t record[kHostEntityRecordBytes];
    for (uint64_t m = walk.Next(); m != 0; m = walk.Next()) {
        if (!Read(m, record)) continue;
        const int32_t kind = Kind(record);
        const int32_t category = DimGetKindCategory(kind);
        bool piece = false;
        // Categories 3 and 8 are counted by kind alone, whatever the host type. In the other
        // categories only a line can be a piece, so a text or arc with a listed kind is not
        // counted.
        if (category == 3 || category == 8) {
            piece = IsOneOf(kind, {131, 139, 182, 183});
        } else if (Type(record) == kLine) {
            piece = (category == 1 && IsOneOf(kind, {112, 113, 118})) ||
                    (category == 5 && IsOneOf(kind, {152, 153, 158, 159})) ||
                    (category == 6 && IsOneOf(kind, {163, 164})) || (category == 13 && IsOneOf(kind, {312, 313}));
        }
        if (piece) ++count;
    }
    return count;
}

int32_t DimFindExtensionLines(uint64_t element, DimFoundLinesRecord* found) {
    DimRefreshSearchBlock();
    const double t = DimSearchTolerance();
    // The slots are cleared before the element is read, so an unreadable element leaves an empty
    // result instead of the one from an earlier search.
    for (uint64_t& slot : found->slots) slot = 0;
    found->count = 0;
    uint8_t record[kHostEntityRecordBytes];
    if (!Read(element, record)) return 0;
    GeoPoint ends[2];
    Ends(record, &ends[0], &ends[1]);
    const uint64_t group = HostGetOwnerGroup(element);
    int32_t count = 0;
    auto add = [&](uint64_t entry) {
        // Entries beyond the ninth are dropped, which keeps the write inside the slots.
        if (count < kLastFoundSlot) found->slots[++count] = entry;
    };
    for (const GeoPoint& p : ends) {
        bool added = false;
        const uint64_t list = HostCreateEntityList();
        // The box reaches one tolerance to each side of the end point and is given as its upper
        // left and lower right corners. The element itself is passed along with the group and the
        // point.
        if (DimCollectPartsAtPoint(group, {p.x - t, p.y + t}, {p.x + t, p.y - t}, element, p, list) == 1) {
            DimWalkEntityList(list, element, [&](uint64_t entity, const uint8_t* r) {
                if (Type(r) == kLine && IsExtensionKind(Kind(r))) {
                    add(entity);
                    added = true;
                }
                // False keeps the walk going, so more than one extension line at the same point
                // can be listed.
                return false;
            });
        } else {
            HostFreeEntityList(list);
        }
        // The 0 keeps the place of an end without an extension line. With none at the start and
        // one at the end, slot 1 is 0, slot 2 is the line and the answer is 2, so the count
        // includes empty entries.
        if (!added) add(0);
    }
    found->count = count;
    return count;
}

void DimFollowSegmentEnds(uint64_t line, GeoPoint* first, GeoPoint* second) {
    uint8_t record[kHostEntityRecordBytes];
    if (!Read(line, record)) return;
    const GeoPoint s = Point(record, kLineStart), e = Point(record, kLineEnd);
    uint64_t a = DimFindGroupPartNearPoint(s, line);
    uint64_t b = DimFindGroupPartNearPoint(e, line);
    // Equal answers mean that nothing was found at either end or that one part was met at both, so
    // no neighbour can be told apart. The search is repeated for lines only, and if that does not
    // separate them the ends stay as they were.
    if (a == b) {
        a = DimFindGroupLineAtPoint(s, line);
        b = DimFindGroupLineAtPoint(e, line);
        if (a == b) return;
    }
    // The far end of the piece met at the point: its start, or its end when its start is the point.
    auto follow = [](uint64_t piece, GeoPoint at, GeoPoint* out) {
        uint8_t r[kHostEntityRecordBytes];
        // Nothing is followed when no piece was found, since Read refuses element 0, nor through
        // the kinds 112, 113 and 152. The caller's point then stays.
        if (!Read(piece, r) || IsOneOf(Kind(r), {112, 113, 152})) return;
        // For a line ending at (50, 0), a neighbour from (50, 0) to (80, 0) gives its end and one
        // from (80, 0) to (50, 0) gives its start, so both give (80, 0). The comparison with the
        // start is exact, without a tolerance.
        const GeoPoint start = Point(r, kLineStart);
        *out = GeoDistance(start, at) == 0 ? Point(r, kLineEnd) : start;
    };
    // Each end is followed by one piece only; the neighbour's own neighbours are not looked at.
    follow(a, s, first);
    follow(b, e, second);
}

void DimInitTerminatorParts(uint64_t element, DimTerminatorPart* first, DimTerminatorPart* second) {
    *first = DimTerminatorPart{0, 0, {}, 1.0};
    *second = DimTerminatorPart{0, 0, {}, 1.0};
    uint8_t record[kHostEntityRecordBytes];
    if (!Read(element, record)) return;
    // Categories 3 and 8 are drawn as arcs, so their ends have to be computed from the arc instead
    // of being read as line points. An unreadable element leaves both parts at their default
    // position.
    const int32_t category = DimGetKindCategory(Kind(record));
    GeoPoint start = Point(record, kLineStart), end = Point(record, kLineEnd);
    if (category == 3 || category == 8) GeoArcEndPoints(record, &start, &end);
    first->at = start;
    second->at = end;
}

void DimFillTerminatorParts(uint64_t element, DimTerminatorPart* first, DimTerminatorPart* second, uint16_t family) {
    uint8_t record[kHostEntityRecordBytes];
    if (!Read(element, record)) return;
    first->state = 0;
    second->state = 0;
    const int32_t base = family == 3 ? 10 : 0;
    // This must be set before the loop, because DimTerminatorAtEnd reads it and then answers the
    // line's own end byte without searching for neighbours.
    g_ownSymbols =
        Type(record) == kLine && Kind(record) == 118 && record[kStartLineEnd] == 1 && record[kEndLineEnd] == 1;
    DimTerminatorPart* parts[2] = {first, second};
    for (int32_t end = 0; end < 2; ++end) {
        // The scale starts from the part's present value, so it survives when DimTerminatorAtEnd
        // returns before asking the host. The state starts at 0, which tells SettleTerminator to
        // leave the code alone.
        double scale = parts[end]->scale;
        int32_t state = 0;
        const int32_t byte = DimTerminatorAtEnd(element, &scale, &state, parts[end]->at, base + end);
        parts[end]->scale = scale;
        parts[end]->state = state;
        SettleTerminator(byte, parts[end]);
    }
}

int32_t DimTerminatorAtEnd(uint64_t element, double* scale, int32_t* state, GeoPoint point, int32_t selector) {
    DimRefreshSearchBlock();
    // The search tolerance is divided by the drawing scale. The same value sizes the search box
    // and later decides which end of the neighbour lies at the point.
    const double f = DimSearchTolerance() / DimRefreshRebuildDrawingScale();
    *state = 0;
    const uint64_t group = HostGetOwnerGroup(element);
    uint8_t record[kHostEntityRecordBytes];
    // Without a group or a readable record the state is still 0, which the caller takes as
    // "nothing found"; the 0 answered here is not a terminator code.
    if (group == 0 || !Read(element, record)) return 0;
    // The radius family's 10 and 11 name the same ends. The host knows ends 0 and 1 only, so the
    // selector is reduced before the scale is asked, or a radius terminator would have none.
    if (selector >= 10) selector -= 10;
    *scale = HostGetEndSymbolDisplayScale(element, selector);
    // The element's own end byte is the fallback for every case below in which no neighbouring
    // part supplies the terminator.
    const int32_t own = record[selector == 0 ? kStartLineEnd : kEndLineEnd];
    *state = (own & 0x80) != 0 ? 2 : 1;
    if (g_ownSymbols) return own;

    GeoPoint start, end;
    Ends(record, &start, &end);
    // The direction is folded so that two lines drawn in opposite senses can still compare as
    // parallel.
    const double direction = DimFoldedDirection(start, end);
    const uint64_t list = HostCreateEntityList();
    if (DimCollectPartsAtPoint(group, {point.x - f, point.y + f}, {point.x + f, point.y - f}, element, point, list) ==
        0) {
        HostFreeEntityList(list);
        return own;
    }
    uint64_t candidate = 0;
    uint8_t chosen[kHostEntityRecordBytes];
    DimWalkEntityList(list, element, [&](uint64_t entity, const uint8_t* r) {
        const uint16_t type = Type(r), kind = Kind(r);
        // Only lines and arcs of the same group that are dimension parts can carry the terminator
        // for this end; kinds 118 and 158 are left out.
        if (HostGetOwnerGroup(entity) != group || (type != kLine && type != kArc) ||
            DimIsDimensionPartKind(kind) != 1 || kind == 118 || kind == 158) {
            return false;
        }
        // A line must run parallel to the element, which keeps out extension lines that meet it at
        // an angle. Arcs skip this test, as they have no single direction.
        if (type == kLine &&
            DimDirectionsParallel(DimFoldedDirection(Point(r, kLineStart), Point(r, kLineEnd)), direction) != 1) {
            return false;
        }
        candidate = entity;
        // The record is copied because it is needed after the walk has ended.
        std::memcpy(chosen, r, sizeof chosen);
        return false;  // the last one listed is taken
    });
    if (candidate == 0) return own;
    // A neighbour of these kinds is another piece of the dimension line, whose end bytes belong to
    // its own ends, so the element's byte stands.
    if (Type(chosen) == kLine && IsOneOf(Kind(chosen), {112, 113, 152, 153})) return own;

    // Scale and state come from the neighbour's first end that has a code, start before end. The
    // byte to answer is chosen separately below, by which end lies within `f` of the point.
    const int32_t s0 = chosen[kStartLineEnd] & ~0xC0, s1 = chosen[kEndLineEnd] & ~0xC0;
    if (s0 != 0) {
        *scale = HostGetEndSymbolDisplayScale(candidate, 0);
        *state = 2;
    } else if (s1 != 0) {
        *scale = HostGetEndSymbolDisplayScale(candidate, 1);
        *state = 2;
    }
    GeoPoint cStart, cEnd;
    Ends(chosen, &cStart, &cEnd);
    // The start is tested first, so it wins when the neighbour is so short that both its ends lie
    // within the tolerance.
    if (f >= GeoDistance(point, cStart)) return chosen[kStartLineEnd];
    if (f >= GeoDistance(point, cEnd)) return chosen[kEndLineEnd];
    return own;
}

DimExtensionBlock DimExtensionBlockOfLine(uint64_t line) {
    DimExtensionBlock block{};
    if (line == 0) return block;
    double gap = 0;
    // The gap is measured first because the block is built from the line together with it.
    DimGetExtensionGap(line, &gap);
    DimExtensionLineBlock(&block, line, gap);
    return block;
}

void DimReadTerminatorAnchor(uint64_t group, const char* name, uint16_t code, DimTerminatorPart* part,
                             int32_t withPoint) {
    GeoPoint base{}, at = part->at;
    // The variables are filled from the part before the read, which changes them only on a match.
    // Without a matching anchor the same values are written back and the part is unchanged.
    int32_t terminator = part->code, state = part->state;
    double scale = part->scale;
    DimReadAnchorRecord(group, &base, &at, &terminator, &state, &scale, name, code);
    // Callers that pass anything but 1 take code, state and scale from the anchor but keep the
    // position found in the drawing.
    if (withPoint == 1) part->at = at;
    part->code = terminator;
    part->state = state;
    part->scale = scale;
}

int32_t DimReadAnchorPoint(uint64_t group, const char* name, uint16_t code, GeoPoint* point) {
    GeoPoint base{};
    int32_t first = 0, second = 0;
    double value = 0;
    // An answer of 1 means only that the group carries records; when none has this name and code,
    // `point` keeps the caller's value.
    return DimReadAnchorRecord(group, &base, point, &first, &second, &value, name, code);
}

int32_t DimExtensionBlockInOrder(const DimExtensionBlock& block) {
    GeoPoint u, v, w;
    GeoUnitDirection(&u, block.origin, block.firstEnd);
    GeoUnitDirection(&v, block.origin, block.secondEnd);
    // This third direction reveals the order of the ends. With origin (0, 0), first end (0, 2) and
    // second end (0, 10), all three directions point up; with the ends swapped, this one points
    // down while the other two still point up.
    GeoUnitDirection(&w, block.firstEnd, block.secondEnd);
    return GeoDirectionInSweep(u, v, w);
}
