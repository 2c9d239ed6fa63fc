// Edits of dimension parts by their neighbours. Each edit reads what it needs afresh and writes the
// changed element back off the screen and draws it again; a wrong type or a failed read ends it
// without a change.
#include "dimension/search/dim_part_edits.h"

#include <algorithm>
#include <cmath>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/parts/dim_element_helpers.h"
#include "dimension/parts/dim_element_ops.h"
#include "dimension/search/dim_line_search.h"
#include "dimension/search/dim_search_conditions.h"
#include "dimension/search/dim_search_state.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_display.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_search.h"

namespace {

using namespace host_record;

constexpr double kTwoPi = 2 * 3.141592653589793;
// Two switches in the attributes' flag word: this one turns on the overlap search for texts, the
// next one the matching of terminators. With its bit clear, the edit returns without searching.
constexpr uint16_t kTextOverlapBit = 0x10;
constexpr uint16_t kTerminatorMatchBit = 0x20;
constexpr size_t kGroupFlagWord = 52;
constexpr uint16_t kGroupFlagBit = 2;
constexpr int16_t kFilterSet = 6;
constexpr int16_t kSearchSet = 4;
constexpr int32_t kOneList = 2;
constexpr int32_t kTwoLists = 11;

uint16_t Kind(const uint8_t* record) { return Get<uint16_t>(record, kKind); }
bool IsToleranceText(uint16_t kind) { return kind >= 101 && kind <= 105; }

bool Read(uint64_t element, uint8_t* record) { return element != 0 && HostReadEntity(element, 0, record) != nullptr; }
// On a type mismatch the record has still been filled; the false answer alone tells the caller not
// to use it.
bool ReadOfType(uint64_t element, uint16_t type, uint8_t* record) {
    return Read(element, record) && Type(record) == type;
}

// The attributes are read again on each call, so a changed switch takes effect with the next edit.
bool FlagBitSet(uint16_t bit) {
    return (dim_set::Get<uint16_t>(DimReadHostAttributes().block228, dim_set::kFlagWord) & bit) != 0;
}

// Takes the element off the screen, replaces it and draws it again.
void WriteBack(uint64_t element, uint8_t* record) {
    HostEraseEntityDisplay(element, 0);
    DimReplaceElement(element, 0, record);
    HostRedrawEntity(element, 0);
}

// Differs from WriteBack in replacing the record directly through the host. ResetPieceTerminators
// validates the terminators itself before it calls this.
void WriteBackToHost(uint64_t element, uint8_t* record) {
    HostEraseEntityDisplay(element, 0);
    HostReplaceEntity(element, 0, record);
    HostRedrawEntity(element, 0);
}

// Searches the text's area, a box from c1 to c3 when it runs straight up, else the frame of
// `first` and `second` along the direction; false when the search fails.
bool SearchTextArea(GeoPoint direction, GeoPoint c1, GeoPoint c3, GeoPoint first, GeoPoint second, uint64_t* lists) {
    // The comparison is exact, so a direction that is off by rounding goes to the frame search
    // instead.
    if (direction.x == 0 && direction.y == 1) return HostSearchEntitiesInBox(c1, c3, &lists[0], &lists[1]) != 0;
    HostSearchFrame frame{first, second, direction};
    return HostSearchEntitiesInFrame(&frame, &lists[0], &lists[1]) != 0;
}

// Leaves the conditions saved. The caller must restore them on every way out, also when the search
// itself fails.
void BeginTextSearch() {
    DimSaveSearchConditions();
    HostSetConditionItem3(kFilterSet, 0xA200010);
    HostSetConditionItem16(kTwoLists);
    HostSetConditionItem11(kSearchSet, 1);
}

// Counts the texts that the acceptance takes in the given lists, in their order.
int32_t CountTexts(std::initializer_list<uint64_t> lists, uint64_t subject, const DimSearchAcceptance& accept) {
    int32_t count = 0;
    for (uint64_t list : lists) {
        DimWalkEntityList(list, subject, [&](uint64_t e, const uint8_t* r) {
            // Tolerance texts, kinds 101 to 105, are dropped before the caller's acceptance is
            // asked. The walk is never ended early, so each list is counted to its end, and the
            // walk frees it.
            if (Type(r) == kText && !IsToleranceText(Kind(r)) && accept(e, r)) ++count;
            return false;
        });
    }
    return count;
}

// The text's new base point: gap from the middle of the dimension line, or height + 2 gap when
// it already stands exactly gap from it.
bool MoveAwayFromMiddle(uint64_t dimLine, uint8_t* text, double gap) {
    // Without a readable dimension line the text record stays as it was, and the false answer
    // keeps the caller from writing it back.
    uint8_t line[kHostEntityRecordBytes];
    if (!Read(dimLine, line)) return false;
    GeoPoint middle;
    GeoMidpoint(&middle, Point(line, kLineStart), Point(line, kLineEnd));
    const GeoPoint base = Point(text, kOrigin);
    const double h = GeoDistance(base, middle);
    const double theta = GeoSafeAtan2(base.y - middle.y, base.x - middle.x);
    // With gap 3 and height 2.5, a text at distance 5 comes to 3, while one already at exactly 3
    // goes to 2.5 + 6 = 8.5. The direction from the middle is kept, so the text stays on its side.
    const double s = gap != h ? gap : Double(text, kHeight) + 2 * gap;
    SetPoint(text, kOrigin, {middle.x + s * std::cos(theta), middle.y + s * std::sin(theta)});
    return true;
}

// The end point stays fixed and the start moves along the line's own direction. From (0,0) to
// (10,0) with length 4, the start becomes (6,0). The text is not used for the length; it must
// merely be readable and of text type.
void SetLength(uint64_t line, uint64_t text, double length, bool extraOnly) {
    uint8_t t[kHostEntityRecordBytes], record[kHostEntityRecordBytes];
    if (!ReadOfType(text, kText, t) || !ReadOfType(line, kLine, record)) return;
    // Restricts the edit to kinds 190 to 199; any other line keeps its length.
    if (extraOnly && (Kind(record) < 190 || Kind(record) > 199)) return;
    const GeoPoint s = Point(record, kLineStart), e = Point(record, kLineEnd);
    const double theta = GeoSafeAtan2(s.y - e.y, s.x - e.x);
    SetPoint(record, kLineStart, {e.x + length * std::cos(theta), e.y + length * std::sin(theta)});
    WriteBack(line, record);
}

// ---- terminators ----

// Counts the texts of kind 112 or more among the group's members after the first.
int32_t CountGroupValueTexts(uint64_t group) {
    int32_t count = 0;
    uint8_t record[kHostEntityRecordBytes];
    const uint64_t first = HostFirstGroupMember(group);
    // The first member is stepped over, and the walk ends at the first member that cannot be read,
    // so members behind it are not counted.
    for (uint64_t m = first != 0 ? HostNextGroupMember(first) : 0; m != 0 && Read(m, record);
         m = HostNextGroupMember(m)) {
        if (Type(record) == kText && Kind(record) >= 112) ++count;
    }
    return count;
}

// The pieces of the group after its first member get their terminators set again.
void ResetPieceTerminators(uint64_t group) {
    uint8_t record[kHostEntityRecordBytes];
    const uint64_t first = HostFirstGroupMember(group);
    for (uint64_t m = first != 0 ? HostNextGroupMember(first) : 0; m != 0 && Read(m, record);
         m = HostNextGroupMember(m)) {
        if (Type(record) != kLine) continue;
        const uint16_t kind = Kind(record);
        uint8_t& start = record[kStartLineEnd];
        uint8_t& end = record[kEndLineEnd];
        bool changed = false;
        // A piece of kind 114 or 116 without any terminator gets one at its end, and one of kind
        // 118 with 1 at both ends loses both. Mixed bytes are left alone, and so are all other
        // kinds, which are compared unfolded.
        if ((kind == 114 || kind == 116) && start == 0 && end == 0) {
            end = 1;
            changed = true;
        } else if (kind == 118 && start == 1 && end == 1) {
            start = end = 0;
            changed = true;
        }
        if (!changed) continue;
        // Runs on the changed record before it is stored, since the direct host replace follows at
        // once.
        DimValidateTerminators(record);
        WriteBackToHost(m, record);
    }
}

// A square test with the edges included, matching the shape of the search box instead of a round
// distance.
bool InBox(GeoPoint p, GeoPoint centre, double t) {
    return std::fabs(p.x - centre.x) <= t && std::fabs(p.y - centre.y) <= t;
}

// The rules that give the element's new terminator byte from the reference byte r and the near
// and far bytes of a piece met at that end; -1 when nothing changes.
int32_t MatchedTerminator(bool startPass, int32_t r, int32_t near, int32_t far) {
    // Neither side has a terminator: the element takes over the piece's far one, or gets 2 if that
    // is missing too.
    if (near == 0 && r == 0) return far != 0 ? far : 2;
    if (near == r) return -1;
    if ((near == 2) != (r == 2)) {
        // One of near and r is 2 here. With r 2, near 0 and far 1 the piece has no 2 at all, so
        // the result is 0.
        if (near != 2 && far != 2) return 0;
        // The two passes judge by different ends. With r 0, near 2 and far 1, the start pass looks
        // at far and returns 1, while the end pass looks at near and returns 0.
        const int32_t judged = startPass ? far : near;
        return judged == 2 && r != 2 ? 0 : far;
    }
    return -1;
}

// One pass of the terminator matching around the element's start (startPass) or end.
void MatchTerminatorsAt(uint64_t element, bool startPass, GeoPoint at, int32_t r, double t) {
    // No owner group is tested, so pieces of neighbouring dimensions count too. The walk goes on
    // after a change, but r stays the value handed in, so a later piece is judged by the original
    // byte and may overwrite the earlier result.
    DimWalkBoxAround(at, t, element, [&](uint64_t, const uint8_t* g) {
        const uint16_t folded = DimFoldLinearKind(Kind(g));
        if (Type(g) != kLine || folded < 112 || folded > 119) return false;
        // When both ends of a short piece lie in the box, the start pass takes its start as the
        // near end and the end pass takes its end.
        const bool nearIsStart = startPass ? InBox(Point(g, kLineStart), at, t) : !InBox(Point(g, kLineEnd), at, t);
        const int32_t near = g[nearIsStart ? kStartLineEnd : kEndLineEnd];
        const int32_t far = g[nearIsStart ? kEndLineEnd : kStartLineEnd];
        const int32_t value = MatchedTerminator(startPass, r, near, far);
        if (value < 0) return false;
        // Read again for each piece, because an earlier one in this walk or the previous pass may
        // have changed the element.
        uint8_t own[kHostEntityRecordBytes];
        if (!Read(element, own)) return false;
        const bool outer = folded >= 114 && folded <= 117;
        // The byte follows from how the piece lies, not from the pass. A piece of kind 112 that
        // touches with its end sets the element's start byte, and one that touches with its start
        // sets the end byte; for 114 to 117 it is the other way round.
        own[(outer == nearIsStart) ? kStartLineEnd : kEndLineEnd] = static_cast<uint8_t>(value);
        WriteBack(element, own);
        return false;
    });
}

}  // namespace

// The result is the number of overlapping texts, whether or not the text was moved. A nonzero keep
// turns the call into a pure count.
int32_t DimSeparateOverlappingText(const uint64_t* skip, int32_t skipCount, uint64_t dimLine, uint64_t text, double gap,
                                   int32_t keep) {
    uint8_t record[kHostEntityRecordBytes];
    if (!FlagBitSet(kTextOverlapBit) || !ReadOfType(text, kText, record)) return 0;
    GeoPoint c1, c2, c3, c4;
    GeoTextEntityCorners(record, &c1, &c2, &c3, &c4);
    GeoPoint u{Double(record, kBaseCos), Double(record, kBaseSin)};
    // Rounding leaves a vertical text with a cosine near 6e-17. Set to 0, it can pass the exact
    // test for straight up in SearchTextArea.
    if (std::fabs(u.x) < 1e-8) u.x = 0;
    if (std::fabs(u.y) < 1e-8) u.y = 0;
    BeginTextSearch();
    HostSetConditionItem14(2, 12);
    uint64_t lists[2] = {};
    if (!SearchTextArea(u, c1, c3, c2, c4, lists)) {
        DimRestoreSearchConditions();
        return 0;
    }
    // A negative count is treated as 0, which makes the skip range empty.
    const uint64_t* skipEnd = skip + std::max(skipCount, 0);
    const int32_t count = CountTexts({lists[1], lists[0]}, text, [&](uint64_t e, const uint8_t* r) {
        const char* characters = host_record::Text(r);
        // Texts named in the skip list and texts without characters do not count as overlapping.
        return std::find(skip, skipEnd, e) == skipEnd && characters != nullptr && characters[0] != '\0';
    });
    DimRestoreSearchConditions();
    // The conditions are already restored, so the edit runs under the caller's own. A dimension
    // line that cannot be read leaves the text in place, although the count is still returned.
    if (count != 0 && keep == 0 && MoveAwayFromMiddle(dimLine, record, gap)) WriteBack(text, record);
    return count;
}

// Works on a record instead of a handle, so the text need not be in the drawing yet. With no
// subject to skip, a stored text is counted as well if the search returns it, and empty texts
// count too.
int32_t DimCountOverlappingTexts(const uint8_t* text) {
    if (!FlagBitSet(kTextOverlapBit)) return 0;
    GeoPoint c1, c2, c3, c4, u;
    GeoTextEntityCorners(text, &c1, &c2, &c3, &c4);
    GeoUnitDirection(&u, c1, c4);
    BeginTextSearch();
    uint64_t lists[2] = {};
    if (!SearchTextArea(u, c1, c3, c1, c3, lists)) {
        DimRestoreSearchConditions();
        return 0;
    }
    const int32_t count = CountTexts({lists[1], lists[0]}, 0, [](uint64_t, const uint8_t*) { return true; });
    DimRestoreSearchConditions();
    return count;
}

void DimSetExtraLineLength(uint64_t line, uint64_t text, double length) { SetLength(line, text, length, true); }

void DimSetLineLength(uint64_t line, uint64_t text, double length) { SetLength(line, text, length, false); }

// Keeps the text's distance and side while it slides along the line. For a line from (0,0) to
// (10,0), a text at (3,2) and distance 4, the base goes to (6,0), the foot is (3,0), and the
// offset of 2 upwards gives (6,2). The unnamed argument has no effect.
void DimMoveTextAlongLine(uint64_t line, uint64_t text, double, double distance) {
    uint8_t record[kHostEntityRecordBytes], own[kHostEntityRecordBytes];
    if (!ReadOfType(text, kText, record) || !ReadOfType(line, kLine, own)) return;
    const GeoPoint t = Point(record, kOrigin);
    const GeoPoint s = Point(own, kLineStart), e = Point(own, kLineEnd);
    double theta = GeoPointAngle(s, e);
    if (theta < 0) theta += kTwoPi;
    // Measured from the line's end back towards its start, so distance 0 puts the text level with
    // the end.
    GeoPoint base{e.x - distance * std::cos(theta), e.y - distance * std::sin(theta)};
    const GeoPoint foot = DimPerpendicularFoot({}, {}, t, line);
    const double d = GeoDistance(t, foot);
    const double phi = GeoPointAngle(foot, t);
    base.x += d * std::cos(phi);
    base.y += d * std::sin(phi);
    SetPoint(record, kOrigin, base);
    WriteBack(text, record);
}

// Answers 1 when the flag was set and has been cleared, so a second call on the same group returns
// 0 and leaves the pieces alone.
int32_t DimClearGroupFlagTerminators(uint64_t element, uint16_t mode) {
    const uint64_t group = HostGetOwnerGroup(element);
    uint8_t record[kHostEntityRecordBytes];
    if (group == 0 || !Read(group, record)) return 0;
    const uint16_t word = Get<uint16_t>(record, kGroupFlagWord);
    if ((word & kGroupFlagBit) == 0) return 0;
    // Changes the local copy alone: a word of 6 becomes 4. Nothing is stored until the test on the
    // texts has passed.
    Set<uint16_t>(record, kGroupFlagWord, static_cast<uint16_t>(word & ~kGroupFlagBit));
    // In modes 2 and 4 a group with at most one value text keeps its flag and its terminators;
    // other modes go on whatever the count.
    if (CountGroupValueTexts(group) <= 1 && (mode == 4 || mode == 2)) return 0;
    HostReplaceEntity(group, 0, record);
    ResetPieceTerminators(group);
    return 1;
}

void DimMatchTerminatorsAtEnds(uint64_t element) {
    if (element == 0 || !FlagBitSet(kTerminatorMatchBit)) return;
    DimRefreshSearchBlock();
    const double t = DimSearchTolerance();
    uint8_t own[kHostEntityRecordBytes];
    if (!Read(element, own)) return;
    // Both bytes are taken before the first pass, so a change made at the start does not influence
    // how the end is judged.
    const int32_t a0 = own[kStartLineEnd], a1 = own[kEndLineEnd];
    DimSaveSearchConditions();
    HostSetConditionItem3(kFilterSet, 0xA200001);
    HostSetConditionItem16(kOneList);
    MatchTerminatorsAt(element, true, Point(own, kLineStart), a0, t);
    MatchTerminatorsAt(element, false, Point(own, kLineEnd), a1, t);
    DimRestoreSearchConditions();
}
