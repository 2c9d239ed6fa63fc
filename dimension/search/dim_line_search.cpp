// The searches around dimension and extension lines. Each saves the search conditions, searches a
// small box around a point under a filter of set 6, walks the result lists picking parts by type,
// kind, group and direction, and restores the conditions. The angle a search accepts is kept.
#include "dimension/search/dim_line_search.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "dimension/attributes/dim_kind_category.h"
#include "dimension/parts/dim_element_ops.h"
#include "dimension/search/dim_search_conditions.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/search/dim_stacked_search.h"
#include "geometry/geo_vector.h"
#include "host/host_display.h"
#include "host/host_drawing_blocks.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_search.h"

namespace {

using namespace host_record;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;
// In radians, about 0.03 degrees. It is compared with the plain difference of two directions, so
// both must be folded by the same rule first.
constexpr double kParallel = 5e-4;
constexpr int16_t kFilterSet = 6;
constexpr int16_t kSearchSet = 4;
constexpr int32_t kSearchCrossing = 2;

// A reference into the shared search module state. The two setters write it and
// DimFindParallelLineAtPoint reads it, so an angle or mode set once holds for later searches until
// it is set again.
DimSearchModuleState::LineAngle& g_angle = DimSearchModule().lineAngle;

// Expects a code already folded by DimFoldLinearKind; a raw 152 or 312 fails here, although both
// fold to 112.
bool IsPieceKind(uint16_t folded) { return folded == 112 || folded == 113 || folded == 118 || folded == 119; }

bool OneOf(uint16_t kind, std::initializer_list<uint16_t> kinds) {
    for (uint16_t k : kinds) {
        if (k == kind) return true;
    }
    return false;
}

uint16_t Kind(const uint8_t* record) { return Get<uint16_t>(record, kKind); }

// The filter word of set 6 and the crossing search mode.
void SetFilter(uint32_t item3) {
    HostSetConditionItem3(kFilterSet, item3);
    HostSetConditionItem16(kSearchCrossing);
}

// The corners go in as upper left, then lower right. The walk frees the list, so callers of this
// function never hold one; a search that returns 0 calls the acceptance for nothing.
void WalkBox(GeoPoint first, GeoPoint second, uint64_t subject, const DimSearchAcceptance& accept) {
    uint64_t list = 0;
    if (HostSearchEntitiesInBox(first, second, &list, nullptr) != 0) DimWalkEntityList(list, subject, accept);
}

// Sets the terminator bytes of a line and writes it back; nothing when it cannot be read.
void SetTerminators(uint64_t line, int startByte, int endByte) {
    uint8_t record[kHostEntityRecordBytes];
    if (HostReadEntity(line, 0, record) == nullptr) return;
    // A negative argument leaves that end's byte as it is, so a caller can change one end without
    // knowing the other.
    if (startByte >= 0) record[kStartLineEnd] = static_cast<uint8_t>(startByte);
    if (endByte >= 0) record[kEndLineEnd] = static_cast<uint8_t>(endByte);
    // The erase comes before the replace, while the stored line is still the one on the screen;
    // the redraw then shows the new terminators.
    HostEraseEntityDisplay(line, 0);
    DimReplaceElement(line, 0, record);
    HostRedrawEntity(line, 0);
}

// Tells the other lines of a dimension from its extension lines. The codes 110 and 111 are
// excluded after folding, so their counterparts in other categories drop out too, while 161 and
// 162 are compared unfolded.
bool IsSameDimensionPart(const uint8_t* record) {
    const uint16_t kind = Kind(record);
    const int32_t folded = DimFoldKindOntoLinear(kind, DimGetKindCategory(kind));
    return Type(record) == kLine && DimIsDimensionPartKind(kind) == 1 && folded != 110 && folded != 111 &&
           kind != 161 && kind != 162;
}

GeoPoint Start(const uint8_t* record) { return Point(record, kLineStart); }
GeoPoint End(const uint8_t* record) { return Point(record, kLineEnd); }

}  // namespace

// Takes over the list: it is freed here even when the acceptance ends the walk early, so a caller
// must not free it again. The record buffer is reused for the next entity, so an acceptance has to
// copy what it wants to keep.
void DimWalkEntityList(uint64_t list, uint64_t subject, const DimSearchAcceptance& accept) {
    if (list == 0) return;
    const int64_t count = HostCountListEntities(list);
    HostRewindEntityList(list);
    uint8_t record[kHostEntityRecordBytes];
    for (int64_t i = 0; i < count; ++i) {
        const int64_t next = HostNextListEntity(list);
        // A handle of 0 or less ends the walk even if the count promised more entries.
        if (next <= 0) break;
        const uint64_t entity = static_cast<uint64_t>(next);
        // A subject of 0 excludes nothing, because the handles that reach this test are above 0.
        if (entity == subject || HostReadEntity(entity, 0, record) == nullptr) continue;
        if (accept(entity, record)) break;
    }
    HostEndListIteration(list);
    HostFreeEntityList(list);
}

// The half-width h reaches to both sides of the point, so a tolerance of 0.5 searches a box 1 wide
// and 1 high.
void DimWalkBoxAround(GeoPoint p, double h, uint64_t subject, const DimSearchAcceptance& accept) {
    WalkBox({p.x - h, p.y + h}, {p.x + h, p.y - h}, subject, accept);
}

// At most one step applies, since the first leaves a code between 110 and 119. So 152 becomes 112
// and 312 also becomes 112, while 118 stays as it is.
uint16_t DimFoldLinearKind(uint16_t kind) {
    if (kind >= 150 && kind <= 159) kind -= 40;
    if (kind >= 310 && kind <= 399) kind -= 200;
    return kind;
}

// Makes a line and its reverse compare equal. From (0,0) to (-1,1) the angle is 135 degrees, which
// turns to 315; the reverse gives -45, which also becomes 315. Vertical lines end at 90 degrees
// whichever way they run.
double DimFoldedDirection(GeoPoint a, GeoPoint b) {
    double angle = GeoSafeAtan2(b.y - a.y, b.x - a.x);
    if (angle < 0) angle += kTwoPi;
    if (angle > kPi / 2 && angle <= kPi) {
        angle += kPi;
    } else if (angle > kPi && angle <= 3 * kPi / 2) {
        angle -= kPi;
    }
    if (angle >= kTwoPi) angle -= kTwoPi;  // pi turned a half-turn on
    return angle;
}

int32_t DimDirectionsParallel(double a, double b) { return std::fabs(a - b) <= kParallel ? 1 : 0; }

// Both ends are searched under one saved set of conditions, and the meaning of the result depends
// on the mode. Mode 1 uses it as a scratch value and returns 0, mode 2 returns it without changing
// a line, and mode 0 returns it after clearing the terminators of the single piece it found.
int32_t DimFindLinePiecesAtEnds(uint64_t line, double limit, int32_t mode) {
    DimRefreshSearchBlock();
    const double t = DimSearchTolerance();
    uint8_t own[kHostEntityRecordBytes];
    // The failed read returns before the conditions are saved, so there is nothing to restore on
    // this path.
    if (HostReadEntity(line, 0, own) == nullptr) return 0;
    const GeoPoint s = Start(own), e = End(own);
    const double length = GeoDistance(s, e);
    const uint64_t group = HostGetOwnerGroup(line);
    DimSaveSearchConditions();
    SetFilter(0xA200001);
    HostSetConditionItem14(0, 12);
    int32_t result = 0;
    uint64_t found = 0;
    // The group test keeps out pieces of neighbouring dimensions that happen to touch the same
    // point.
    auto isPiece = [group](uint64_t g, const uint8_t* record) {
        return Type(record) == kLine && HostGetOwnerGroup(g) == group && IsPieceKind(DimFoldLinearKind(Kind(record)));
    };
    // Mode 1 at one end: the line gets terminator 2 where the piece's near end has none.
    auto markEnd = [&](const uint8_t* record, GeoPoint end, bool atStart) {
        // The piece may run either way, so the end closer to the point is taken as the touching
        // one. With equal distances its end counts, not its start.
        const bool nearIsStart = GeoDistance(End(record), end) > GeoDistance(Start(record), end);
        result = record[nearIsStart ? kStartLineEnd : kEndLineEnd] == 0 ? 1 : 0;
        // A limit equal to the length still lets the line be marked. With limit 5, a line of
        // length 5 gets the terminator and one of length 6 does not.
        if (result == 1 && limit >= length) SetTerminators(line, atStart ? 2 : -1, atStart ? -1 : 2);
    };
    DimWalkBoxAround(s, t, line, [&](uint64_t g, const uint8_t* record) {
        if (!isPiece(g, record)) return false;
        if (mode == 1) {
            markEnd(record, s, true);
        } else {
            result = 1;
            // The handle is kept for mode 0, because that is the mode that edits the piece
            // afterwards. The walk goes on, so the last piece at the start is the one kept.
            if (mode == 0) found = g;
        }
        return false;
    });
    DimWalkBoxAround(e, t, line, [&](uint64_t g, const uint8_t* record) {
        if (!isPiece(g, record)) return false;
        if (mode == 1) {
            // The second pass marks the line's other byte. SetTerminators reads the line afresh,
            // so a mark set at the start is carried along.
            markEnd(record, e, false);
        } else if (result == 1) {
            // A piece was already met at the start, so the line has neighbours on both sides.
            // Dropping the handle makes mode 0 leave both of them unchanged and return 0.
            result = 3;
            found = 0;
        } else {
            result = 2;
            found = g;
        }
        return false;
    });
    DimRestoreSearchConditions();
    // Mode 2 is a pure query and leaves before anything is written.
    if (mode == 2) return result;
    if (mode == 1 || found == 0) return 0;
    uint8_t piece[kHostEntityRecordBytes];
    if (HostReadEntity(found, 0, piece) == nullptr) return 0;
    // Both bytes of the piece are cleared, not just the one at the touching end.
    SetTerminators(found, 0, 0);
    return result;
}

// An ordinary line is one whose kind is no dimension part. The result is built up as bits: a hit
// at p1 alone gives 1, at p2 alone 2, and at both 1 and then 3.
int32_t DimFindCrossingLinesAtPoints(GeoPoint p1, GeoPoint p2, uint64_t line, int32_t which) {
    DimRefreshSearchBlock();
    const double t = DimSearchTolerance();
    // Stays 0 when no line is given or it cannot be read; lines are then judged against the
    // horizontal, and a horizontal one does not count as crossing.
    double reference = 0;
    uint8_t record[kHostEntityRecordBytes];
    if (line != 0 && HostReadEntity(line, 0, record) != nullptr) {
        reference = DimFoldedDirection(Start(record), End(record));
    }
    DimSaveSearchConditions();
    HostSetConditionItem3(kFilterSet, 0xA100001);
    HostSetConditionItem11(kSearchSet, 1);
    HostSetConditionItem16(kSearchCrossing);
    int32_t result = 0;
    auto crossing = [reference](const uint8_t* r) {
        return Type(r) == kLine && DimIsDimensionPartKind(Kind(r)) == 0 &&
               DimDirectionsParallel(DimFoldedDirection(Start(r), End(r)), reference) == 0;
    };
    if (which == 0 || which == 1) {
        DimWalkBoxAround(p1, t, line, [&](uint64_t, const uint8_t* r) {
            if (!crossing(r)) return false;
            result = 1;
            // One crossing line settles the point, so the walk ends here and the result is set at
            // most once per point.
            return true;
        });
    }
    if (which == 0 || which == 2) {
        DimWalkBoxAround(p2, t, line, [&](uint64_t, const uint8_t* r) {
            if (!crossing(r)) return false;
            result = result == 1 ? 3 : 2;
            return true;
        });
    }
    DimRestoreSearchConditions();
    return result;
}

// Works from the group's own members with a fixed half-width of 0.5 instead of the search
// tolerance, and sets no search conditions. The first fitting part in the list is returned, or 0.
uint64_t DimFindGroupPartNearPoint(GeoPoint point, uint64_t element) {
    constexpr double kHalf = 0.5;
    const uint64_t list = HostCreateEntityList();
    if (list == 0) return 0;
    uint64_t found = 0;
    if (DimCollectPartsAtPoint(HostGetOwnerGroup(element), {point.x - kHalf, point.y + kHalf},
                               {point.x + kHalf, point.y - kHalf}, element, point, list) == 1) {
        DimWalkEntityList(list, element, [&found](uint64_t e, const uint8_t* record) {
            if (!IsSameDimensionPart(record)) return false;
            found = e;
            return true;
        });
    } else {
        // The other branch hands the list to the walk, which frees it. Without a walk it has to be
        // freed here.
        HostFreeEntityList(list);
    }
    return found;
}

// The search looks at the whole drawing, so membership is tested for each line found. It returns
// the first match in list order, which need not be the nearest, or 0.
uint64_t DimFindGroupLineAtPoint(GeoPoint point, uint64_t element) {
    DimRefreshSearchBlock();
    const uint64_t group = HostGetOwnerGroup(element);
    DimSaveSearchConditions();
    SetFilter(0xA300001);
    uint64_t found = 0;
    DimWalkBoxAround(point, DimSearchTolerance(), element, [&](uint64_t e, const uint8_t* record) {
        if (!IsSameDimensionPart(record) || HostGetOwnerGroup(e) != group) return false;
        found = e;
        return true;
    });
    DimRestoreSearchConditions();
    return found;
}

// No owner group is compared, so the arc may belong to another dimension than the element, which
// serves only as the entity to skip.
uint64_t DimFindDimensionArcAtPoint(GeoPoint point, uint64_t element) {
    DimRefreshSearchBlock();
    DimSaveSearchConditions();
    SetFilter(0xA300008);
    uint64_t found = 0;
    DimWalkBoxAround(point, DimSearchTolerance(), element, [&](uint64_t e, const uint8_t* record) {
        if (Type(record) != kArc || DimIsDimensionPartKind(Kind(record)) != 1) return false;
        found = e;
        return true;
    });
    DimRestoreSearchConditions();
    return found;
}

// The angle must already be folded as DimFoldedDirection does it, because it is compared directly
// with folded directions. A line at 135 degrees, for example, is met by 315 degrees and not by
// 135.
void DimSetLineSearchAngle(double angle) { g_angle.angle = angle; }
// With mode 1 and no readable reference, a line must run along the stored angle. With another mode
// and no reference, the direction is not tested at all.
void DimSetLineSearchAngleMode(int32_t mode) { g_angle.mode = mode; }

// With a readable reference it looks for ordinary lines parallel to it; without one it takes lines
// of a kind above 100 and consults the stored mode. The reference itself is skipped in either
// case.
int32_t DimFindParallelLineAtPoint(GeoPoint point, uint64_t reference, uint64_t* found) {
    *found = 0;
    DimRefreshSearchBlock();
    HostDrawingSettings settings{};
    HostReadDrawingSettings(&settings);
    // The half-width is divided by the drawing scale, so it shrinks as the scale grows: scale 2
    // gives 0.0005. The search tolerance is not used here.
    const double half = 0.001 / settings.scale;
    uint8_t record[kHostEntityRecordBytes];
    const bool withReference = reference != 0 && HostReadEntity(reference, 0, record) != nullptr;
    const double direction = withReference       ? DimFoldedDirection(Start(record), End(record))
                             : g_angle.mode != 0 ? g_angle.angle
                                                 : 0;
    DimSaveSearchConditions();
    SetFilter(withReference ? 0xA100001 : 0xA300001);
    int32_t result = 0;
    DimWalkBoxAround(point, half, reference, [&](uint64_t e, const uint8_t* r) {
        // A line that is infinite at either end is passed over before its kind or direction is
        // looked at.
        if (Type(r) != kLine || r[kStartLineEnd] == kInfiniteEnd || r[kEndLineEnd] == kInfiniteEnd) return false;
        if (withReference ? DimIsDimensionPartKind(Kind(r)) != 0 : Kind(r) <= 100) return false;
        if (!withReference && g_angle.mode != 1) {
            result = 1;
            *found = e;
        } else if (DimDirectionsParallel(DimFoldedDirection(Start(r), End(r)), direction) == 1) {
            *found = e;
            GeoPoint at{};
            if (DimIntersectElements({}, {}, {}, {}, e, withReference ? reference : 0, &at) != 0) result = 1;
        }
        // The walk runs on after a hit, so with several fitting lines the handle of the last one
        // is left in found.
        return false;
    });
    DimRestoreSearchConditions();
    return result;
}

// The first row that holds the dimension kind decides alone. So 118 with 111 gives 1, 118 with 150
// gives 0 and 158 with 150 gives 1; a dimension kind in no row matches nothing.
int32_t DimDimensionLineKindsMatch(int32_t dimKind, int32_t extKind) {
    struct Row {
        std::initializer_list<int32_t> dims, exts;
    };
    static const Row kRows[] = {
        {{112, 118, 119}, {110, 111}}, {{312, 313, 317}, {310}}, {{152, 158, 159}, {150}}, {{131, 134}, {130}},
        {{182, 183}, {180, 181}},      {{163, 164}, {161, 162}}, {{107, 108, 109}, {106}},
    };
    auto in = [](int32_t k, std::initializer_list<int32_t> kinds) {
        for (int32_t x : kinds) {
            if (x == k) return true;
        }
        return false;
    };
    for (const Row& row : kRows) {
        if (in(dimKind, row.dims)) return in(extKind, row.exts) ? 1 : 0;
    }
    return 0;
}

// Extension lines are chosen by the pairing of kinds and not by owner group, the others by a
// direction square to the dimension line. The result counts the extension lines alone, so a caller
// has to clear the slots beforehand to see how many perpendicular lines were added.
int32_t DimFindLinesAtDimensionLine(uint64_t dimLine, DimFoundLinesRecord* record) {
    DimRefreshSearchBlock();
    const double t = DimSearchTolerance();
    uint8_t x[kHostEntityRecordBytes];
    if (HostReadEntity(dimLine, 0, x) == nullptr) {
        record->count = 0;
        return 0;
    }
    const uint16_t k = Kind(x);
    double angle = GeoSafeAtan2(End(x).y - Start(x).y, End(x).x - Start(x).x);
    if (angle < 0) angle += kTwoPi;
    // The perpendicular has to be folded like the directions it is compared with. A dimension line
    // at 30 degrees gives 120, which folds to 300; going through a unit vector lets
    // DimFoldedDirection do this.
    const double across = DimFoldedDirection({0, 0}, {std::cos(angle + kPi / 2), std::sin(angle + kPi / 2)});
    DimSaveSearchConditions();
    SetFilter(0xA200001);
    int32_t n = 0, m = kDimFoundExtensionSlots;
    auto take = [&](uint64_t e, const uint8_t* r) {
        if (Type(r) != kLine) return false;
        const uint16_t kind = Kind(r);
        if (OneOf(kind, {110, 111, 130, 150, 180, 181, 106, 310, 161, 162})) {
            // Extension lines beyond the fifth are left out: the slots after them hold the
            // perpendicular lines.
            if (n < kDimFoundExtensionSlots && DimDimensionLineKindsMatch(k, kind) == 1) record->slots[++n] = e;
        } else if (DimIsDimensionPartKind(kind) == 0 &&
                   DimDirectionsParallel(DimFoldedDirection(Start(r), End(r)), across) == 1 &&
                   m + 1 < kDimFoundLineSlots) {
            record->slots[++m] = e;
        }
        return false;
    };
    // The same acceptance serves both ends and its counters run on. A line that reaches into both
    // boxes therefore takes a slot at each end.
    DimWalkBoxAround(Start(x), t, dimLine, take);
    DimWalkBoxAround(End(x), t, dimLine, take);
    DimRestoreSearchConditions();
    record->count = n;
    return n;
}

// Slots are filled in end order, start first. With nothing at the start and one line at the end,
// slot 1 is 0, slot 2 holds the line and the count is 2.
int32_t DimFindExtensionLinesAtDimensionEnds(uint64_t dimLine, DimFoundLinesRecord* record) {
    DimRefreshSearchBlock();
    const double t = DimSearchTolerance();
    // Cleared before the read, so a dimension line that cannot be read leaves empty slots and a
    // count of 0.
    std::memset(record->slots, 0, sizeof record->slots);
    uint8_t x[kHostEntityRecordBytes];
    if (HostReadEntity(dimLine, 0, x) == nullptr) {
        record->count = 0;
        return 0;
    }
    const uint64_t group = HostGetOwnerGroup(dimLine);
    DimSaveSearchConditions();
    HostSetConditionItem3(kFilterSet, 0x8A300001);
    HostSetConditionItem31(kFilterSet, 128);
    HostSetConditionItem12(kFilterSet, 1);
    HostSetConditionItem12b(kFilterSet, 2);
    HostSetConditionItem16(kSearchCrossing);
    int32_t j = 0;
    for (GeoPoint end : {Start(x), End(x)}) {
        const int32_t before = j;
        DimWalkBoxAround(end, t, dimLine, [&](uint64_t e, const uint8_t* r) {
            if (Type(r) != kLine || HostGetOwnerGroup(e) != group ||
                !OneOf(Kind(r), {110, 111, 130, 150, 180, 181, 106, 310, 160, 161, 162})) {
                return false;
            }
            // Slot 9 is the last one. When it is taken the walk ends, and further lines are left
            // out.
            if (j + 1 >= kDimFoundLineSlots) return true;
            record->slots[++j] = e;
            return false;
        });
        // An unchanged counter means that this end added nothing. The 0 keeps its place, so the
        // lines of the other end are not mistaken for lines of this one.
        if (j == before && j + 1 < kDimFoundLineSlots) record->slots[++j] = 0;
    }
    DimRestoreSearchConditions();
    record->count = j;
    return j;
}

// Kinds of other categories count as well, since the code is folded first: 154 and 314 are both
// taken as 114.
void DimFindOuterPieceAtPoint(GeoPoint point, uint64_t element, uint64_t* found) {
    *found = 0;
    DimRefreshSearchBlock();
    const uint64_t group = HostGetOwnerGroup(element);
    DimSaveSearchConditions();
    SetFilter(0xA200001);
    DimWalkBoxAround(point, DimSearchTolerance(), element, [&](uint64_t e, const uint8_t* r) {
        const uint16_t folded = DimFoldLinearKind(Kind(r));
        if (Type(r) != kLine || HostGetOwnerGroup(e) != group || folded < 114 || folded > 117) return false;
        *found = e;
        return true;
    });
    DimRestoreSearchConditions();
}

// The record must come in with a valid count, because new handles go after the ones it holds. An
// element that cannot be read leaves it untouched, and nothing checks whether a part is already in
// the record.
void DimCollectPartsAtEnds(uint64_t element, DimPartsAtEndsRecord* record) {
    DimRefreshSearchBlock();
    const double t = DimSearchTolerance();
    uint8_t a[kHostEntityRecordBytes];
    if (HostReadEntity(element, 0, a) == nullptr) return;
    const GeoPoint s = Start(a), e = End(a);
    const uint16_t k = Kind(a);
    const uint64_t group = HostGetOwnerGroup(element);
    // Narrower than DimFoldLinearKind, which folds up to 399. A kind of 363 stays 363 here and is
    // collected, while the wider rule would turn it into 163 and exclude it.
    auto fold = [](uint16_t kind) -> uint16_t {
        if (kind >= 150 && kind <= 159) return kind - 40;
        if (kind >= 310 && kind <= 319) return kind - 200;
        return kind;
    };
    // Appends while the record has room; a full record ends the walk.
    auto append = [record](uint64_t entity) {
        if (record->count < 0 || record->count >= kDimPartsAtEndsSlots) return false;
        record->slots[record->count++] = entity;
        return true;
    };
    DimSaveSearchConditions();
    HostSetConditionItem3(kFilterSet, 0x300001);
    HostSetConditionItem12(kFilterSet, 1);
    HostSetConditionItem12b(kFilterSet, 2);
    HostSetConditionItem11(kFilterSet, 3);
    HostSetConditionItem16(kSearchCrossing);
    for (bool atEnd : {false, true}) {
        DimWalkBoxAround(atEnd ? e : s, t, element, [&](uint64_t entity, const uint8_t* r) {
            const uint16_t kind = Kind(r);
            // The dimension-line kinds are left out, so what remains is the other parts of the
            // group. Kind 0 is refused at the start but taken at the end.
            if (HostGetOwnerGroup(entity) != group || (kind == 0 && !atEnd) ||
                OneOf(fold(kind), {112, 113, 118, 119, 163, 164})) {
                return false;
            }
            return !append(entity);
        });
    }
    // For this kind the group's parts of kind 190 and 191 are gathered too, first along the line
    // and then around the start of the last entry.
    if (k == 119) {
        auto auxiliary = [&](uint64_t entity, const uint8_t* r) {
            if (HostGetOwnerGroup(entity) != group || (Kind(r) != 190 && Kind(r) != 191)) return false;
            return !append(entity);
        };
        WalkBox({s.x - t, s.y + t}, {e.x + t, e.y - t}, element, auxiliary);
        uint8_t last[kHostEntityRecordBytes];
        // The count is tested first, as an empty record has no last slot to read. The last entry
        // may be one the caller put in, if the searches added nothing.
        if (record->count >= 1 && HostReadEntity(record->slots[record->count - 1], 0, last) != nullptr) {
            const uint64_t lastEntry = record->slots[record->count - 1];
            // The subject to skip is now the last entry, so it is not appended again. The element
            // is no longer skipped by handle, but its kind 119 fails the test for 190 and 191.
            DimWalkBoxAround(Start(last), t, lastEntry, auxiliary);
        }
    }
    DimRestoreSearchConditions();
}
