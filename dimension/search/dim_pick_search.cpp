// Picking the geometry to dimension: box searches around the pick point under the library's
// search conditions, walked for lines through the point, lines along one another or the element
// the user chooses among candidates.
#include "dimension/search/dim_pick_search.h"

#include <cmath>
#include <vector>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_kind_category.h"
#include "dimension/search/dim_line_search.h"
#include "dimension/search/dim_search_conditions.h"
#include "dimension/search/dim_search_state.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_vector.h"
#include "host/host_command_state.h"
#include "host/host_display.h"
#include "host/host_drawing_blocks.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_search.h"

namespace {

using namespace host_record;

// The searches here run in one order: refresh the search block, turn the pick size into a
// half-size, save and set the host's conditions, walk the hits, restore. Only one saved copy
// exists, so searches must not nest, and a path that has begun a search must reach the restore
// before it returns. The walk hands each hit to a lambda, which filters it by type, kind or
// geometry and keeps its result in captured locals or the caller's pointer. A lambda that returns
// true ends the walk.
constexpr int16_t kFilterSet = 6;
constexpr int16_t kSearchSet = 4;
constexpr int32_t kOneList = 2;
constexpr int32_t kTwoLists = 11;

uint16_t Kind(const uint8_t* record) { return Get<uint16_t>(record, kKind); }
bool IsAngularKind(uint16_t kind) { return kind >= 130 && kind <= 139; }

// Saves the conditions and sets the mask, the search mode and set 4's item 11.
void BeginSearch(uint32_t mask, int32_t mode) {
    // The save has to come first, since the lines below change the conditions that the restore is
    // to bring back.
    DimSaveSearchConditions();
    HostSetConditionItem3(kFilterSet, mask);
    HostSetConditionItem16(mode);
    HostSetConditionItem11(kSearchSet, 1);
}

double PickHalfSize(double pickSize) {
    HostDrawingSettings settings{};
    HostReadDrawingSettings(&settings);
    // A paper length becomes a drawing length: a pick size of 5 at scale 0.5 gives a half-size of
    // 10.
    return pickSize / settings.scale;
}

// The direction from a to b in degrees, in [0, 360).
double Degrees(GeoPoint a, GeoPoint b) {
    const double degrees = GeoRadiansToDegrees(GeoNormalizeAngle(GeoPointAngle(a, b)));
    // A negative angle is moved up one turn, so -90 becomes 270; Along relies on both its angles
    // being in this range.
    return degrees < 0 ? degrees + 360 : degrees;
}

// Along one another: the same direction within 0.01 degrees, or opposite.
bool Along(double a, double b) {
    // Both angles lie in [0, 360), so d stays below 360. Directions 10 and 190 give 180 and count
    // as opposite; 0 and 359.99995 are neighbours across the zero direction and pass by the last
    // range.
    const double d = std::fabs(a - b);
    return d <= 0.01 || (d >= 179.9999 && d <= 180.0001) || (d >= 359.9999 && d <= 360.0001);
}

// Searches the box around p and walks the result.
bool SearchAndWalk(GeoPoint p, double h, uint64_t subject, const DimSearchAcceptance& accept) {
    uint64_t list = 0, second = 0;
    // The corners are the upper left and the lower right. A failed search walks nothing, so the
    // callers keep the results they set beforehand and can ignore the return value.
    if (HostSearchEntitiesInBox({p.x - h, p.y + h}, {p.x + h, p.y - h}, &list, &second) == 0) return false;
    // Only the first list is used in this mode; the second is released here, before the walk.
    HostFreeEntityList(second);
    DimWalkEntityList(list, subject, accept);
    return true;
}

}  // namespace

// The box search only gathers candidates; the distance to the foot of the perpendicular then
// decides. An element that cannot be read is treated like one that is no arc, so no radial test
// applies.
int32_t DimFindLinesThroughPoint(uint64_t element, GeoPoint point, uint64_t* found, double pickSize) {
    DimRefreshSearchBlock();
    const double h = PickHalfSize(pickSize);
    const uint64_t group = HostGetOwnerGroup(element);
    uint8_t record[kHostEntityRecordBytes];
    const bool arc = HostReadEntity(element, 0, record) != nullptr && Type(record) == kArc;
    // The direction from the centre to the point, against which the candidate lines are compared.
    const double radial = arc ? Degrees(Point(record, kCentre), point) : 0;
    *found = 0;
    BeginSearch(0x2300001, kOneList);
    int32_t count = 0;
    SearchAndWalk(point, h, 0, [&](uint64_t g, const uint8_t* r) {
        if (Type(r) != kLine) return false;
        // The foot sets the tolerance to 1e-5: a line passes through the point only within it.
        const GeoPoint foot = DimPerpendicularFoot({}, {}, point, g);
        // The foot is taken from g itself, so the two empty points are ignored. The tolerance has
        // to be read after that call, because the call replaces it.
        if (GeoDistance(foot, point) > DimSearchTolerance()) return false;
        // A line drawn towards the centre passes as well as one drawn away from it, since Along
        // accepts opposite directions.
        if (arc && !Along(Degrees(Point(r, kLineStart), Point(r, kLineEnd)), radial)) return false;
        if (IsAngularKind(Kind(r)) && HostGetOwnerGroup(g) == group) return false;
        *found = g;
        // Returning false keeps the walk going, so the count is complete and a later hit replaces
        // found: hits A and then B give 2 with B.
        ++count;
        return false;
    });
    DimRestoreSearchConditions();
    return count;
}

int32_t DimCountAngularLinesAtPoint(uint64_t element, GeoPoint point, double pickSize) {
    DimRefreshSearchBlock();
    const double h = PickHalfSize(pickSize);
    const uint64_t group = HostGetOwnerGroup(element);
    BeginSearch(0xA300001, kOneList);
    int32_t count = 0;
    SearchAndWalk(point, h, 0, [&](uint64_t g, const uint8_t* r) {
        // There is no distance test here: a line that the box search returns counts even if it
        // misses the exact point. The group test leaves out the lines of other dimensions.
        if (Type(r) == kLine && Kind(r) == 130 && HostGetOwnerGroup(g) == group) ++count;
        return false;
    });
    DimRestoreSearchConditions();
    return count;
}

int32_t DimFindAlignedLineAtEnds(uint64_t line, uint64_t* found, double halfSize, GeoPoint point) {
    DimRefreshSearchBlock();
    uint8_t own[kHostEntityRecordBytes];
    *found = 0;
    if (HostReadEntity(line, 0, own) == nullptr || Type(own) != kLine) return 0;
    // The reference direction runs from the line's start to the given point, not to the line's own
    // end.
    const double along = Degrees(Point(own, kLineStart), point);
    // Saved once for both ends: a save inside the loop would overwrite the only copy with
    // conditions already changed here.
    DimSaveSearchConditions();
    HostSetConditionItem3(kFilterSet, 0x2300001);
    int32_t result = 0;
    for (GeoPoint end : {Point(own, kLineStart), Point(own, kLineEnd)}) {
        HostSetConditionItem16(kTwoLists);
        HostSetConditionItem11(kSearchSet, 1);
        uint64_t first = 0, second = 0;
        const double h = halfSize;
        if (HostSearchEntitiesInBox({end.x - h, end.y + h}, {end.x + h, end.y - h}, &first, &second) != 0) {
            // In this mode the second list is the one walked, so the first is released unused.
            HostFreeEntityList(first);
            DimWalkEntityList(second, line, [&](uint64_t m, const uint8_t* r) {
                if (Type(r) != kLine || IsAngularKind(Kind(r))) return false;
                const GeoPoint s = Point(r, kLineStart), e = Point(r, kLineEnd);
                // The end farther from the point shows which way the candidate runs on; at equal
                // distances it is e.
                const GeoPoint far = GeoDistance(e, point) < GeoDistance(s, point) ? s : e;
                // Both tests are needed. With the start at (0,0) and the point at (10,0), a line
                // from (10,0) to (20,0) passes; one from (10,5) to (20,5) is parallel, but its far
                // end lies at about 26.6 degrees, so it fails.
                if (Along(Degrees(point, far), along) && Along(Degrees(s, e), along)) {
                    *found = m;
                    result = 1;
                }
                return false;
            });
        }
        // The end point is searched only when the start gave nothing; within one end the last
        // match wins.
        if (result == 1) break;
    }
    DimRestoreSearchConditions();
    return result;
}

int32_t DimPickElementNearPoint(GeoPoint point, uint64_t* picked, uint64_t excluded, double pickSize) {
    DimRefreshSearchBlock();
    const double h = PickHalfSize(pickSize);
    BeginSearch(0xA30000D, kOneList);
    std::vector<uint64_t> candidates;
    SearchAndWalk(point, h, excluded, [&](uint64_t e, const uint8_t* r) {
        const uint16_t type = Type(r);
        // Among lines only kind 13 qualifies, and the next test drops shapes that are themselves
        // parts of a dimension.
        const bool shape = type == kCircle || type == kArc || (type == kLine && Kind(r) == 13);
        if (shape && DimIsDimensionPartKind(Kind(r)) == 0) candidates.push_back(e);
        return candidates.size() >= kDimPickCandidates;
    });
    uint64_t chosen = 0;
    // A single candidate needs no question, and batch mode takes the first without asking.
    if (candidates.size() == 1 || (!candidates.empty() && DimGetBatchMode() != 0)) {
        chosen = candidates.front();
    } else {
        // An empty list also comes this way; the loop in DimAskAmongCandidates then does not run
        // and 0 comes back.
        chosen = DimAskAmongCandidates(candidates.data(), candidates.size());
    }
    DimRestoreSearchConditions();
    // Without a choice picked keeps the caller's value, so the return value has to be checked
    // first.
    if (chosen == 0) return 0;
    *picked = chosen;
    return 1;
}

uint64_t DimAskAmongCandidates(const uint64_t* candidates, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        HostHighlightEntity(candidates[i], 0);
        const int32_t accepted = HostConfirmCandidate();
        // The highlight is removed before the answer is looked at, so an accepted candidate does
        // not stay highlighted.
        HostUnhighlightEntity(candidates[i], 0);
        if (accepted != 0) return candidates[i];
    }
    return 0;
}

int32_t DimFindDimensionLinesAtPoint(GeoPoint point, uint64_t* first, uint64_t excluded, double pickSize) {
    DimRefreshSearchBlock();
    const double h = PickHalfSize(pickSize);
    BeginSearch(0xA200001, kOneList);
    int32_t count = 0;
    *first = 0;
    SearchAndWalk(point, h, excluded, [&](uint64_t e, const uint8_t* r) {
        const uint16_t kind = Kind(r);
        if (Type(r) != kLine || (kind != 112 && kind != 118 && kind != 119)) return false;
        if (count == 0) *first = e;
        // The walk ends at the limit, so a result of 200 means at least that many.
        return ++count >= kDimPickCandidates;
    });
    DimRestoreSearchConditions();
    return count;
}

int32_t DimFindCrossingLineAtPoint(GeoPoint point, uint64_t* found, uint64_t line, double pickSize) {
    *found = 0;
    DimRefreshSearchBlock();
    const double h = PickHalfSize(pickSize);
    uint8_t own[kHostEntityRecordBytes];
    // A line that cannot be read counts as having direction 0, so hits parallel to that direction
    // are passed over.
    const double direction =
        HostReadEntity(line, 0, own) != nullptr ? DimFoldedDirection(Point(own, kLineStart), Point(own, kLineEnd)) : 0;
    BeginSearch(0xA100001, kOneList);
    SearchAndWalk(point, h, line, [&](uint64_t e, const uint8_t* r) {
        if (Type(r) != kLine || DimIsDimensionPartKind(Kind(r)) != 0) return false;
        if (DimDirectionsParallel(DimFoldedDirection(Point(r, kLineStart), Point(r, kLineEnd)), direction) == 0) {
            *found = e;
        }
        return false;
    });
    DimRestoreSearchConditions();
    return 0;
}

uint64_t DimFindDimensionLineAtText(uint64_t text, double pickSize) {
    uint8_t record[kHostEntityRecordBytes];
    // These early returns come before the conditions are saved, so they need no restore.
    if (HostReadEntity(text, 0, record) == nullptr || Type(record) != kText) return 0;
    const uint8_t alignment = record[kAlignment];
    if (alignment >= 4 && alignment <= 6) return 0;
    DimRefreshSearchBlock();
    const double h = PickHalfSize(pickSize);
    BeginSearch(0xA200001, kOneList);
    uint64_t found = 0;
    SearchAndWalk(Point(record, kOrigin), h, text, [&found](uint64_t e, const uint8_t* r) {
        if (Type(r) != kLine || DimIsDimensionPartKind(Kind(r)) != 1) return false;
        found = e;
        return true;
    });
    DimRestoreSearchConditions();
    return found;
}
