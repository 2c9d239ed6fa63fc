// Stacked dimensions along a shared extension line: frames around the line are searched and the
// distinct feet of the crossing pieces counted and ordered; and the lines and arcs of a group that
// touch a point.
#include "dimension/search/dim_stacked_search.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/search/dim_line_search.h"
#include "dimension/search/dim_search_conditions.h"
#include "dimension/search/dim_search_state.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_intersect_dispatch.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_search.h"

namespace {

using namespace host_record;

// Finding stacked dimensions takes two stages. The given elements are first sorted into extension
// lines and dimension-line pieces, and a host search along each extension line chooses the one to
// measure on. The crossings of the given pieces with that line are then ordered by distance to
// give the positions and the ordinal, and a last search decides the return code. Collecting the
// parts at a point works without a host search: it walks the group's members and tests their ends
// and crossings directly.
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTouch = 0.001;
constexpr uint16_t kPieceCodes[] = {112, 113, 118, 119, 152, 158, 159, 153, 312, 313, 317, 319};

// The filter of the extension-line frames: dimension-line pieces crossing the frame.
void SetPieceFilter() {
    // These settings last only until the next DimRestoreSearchConditions, which clears the code
    // list, so they are made again after each save.
    HostSetConditionItem3(6, 0xA200001);
    HostSetConditionItem16(2);
    HostSetConditionItem11(4, 1);
    HostSetConditionCodeList(6, static_cast<int32_t>(std::size(kPieceCodes)), kPieceCodes);
}

double WrapAngle(double angle) {
    // The callers pass an angle in [0, 2 pi) plus or minus a quarter turn, so one correction is
    // enough: -pi/2 becomes 3 pi/2.
    if (angle < 0) return angle + kTwoPi;
    if (angle >= kTwoPi) return angle - kTwoPi;
    return angle;
}

// What one frame search found: the number of counted positions, and whether the reference element
// was among the hits.
struct FrameCount {
    int32_t count = 0;
    bool metReference = false;
};

// Counts the distinct feet (further apart than the search tolerance at each comparison) of the
// pieces crossing a frame around the line; reading a foot sets that tolerance to 1e-5.
FrameCount CountAlongLine(uint64_t line, uint64_t reference) {
    FrameCount result;
    uint8_t record[kHostEntityRecordBytes];
    if (HostReadEntity(line, 0, record) == nullptr) return result;
    const GeoPoint s = Point(record, kLineStart), e = Point(record, kLineEnd);
    GeoPoint u{};
    GeoUnitDirection(&u, s, e);
    double theta = GeoVectorAngle(u);
    if (theta < 0) theta += kTwoPi;
    // The start is shifted to the right and the end to the left, which gives diagonal corners of a
    // frame 2t wide that does not reach past the line's ends. For a line from (0,0) to (10,0) and
    // t = 0.5 they are (0, -0.5) and (10, 0.5).
    const double right = WrapAngle(theta - kHalfPi), left = WrapAngle(theta + kHalfPi);
    // The width follows the tolerance in force: the drawing's value after a refresh, 1e-5 once a
    // foot has been taken, also by an earlier call.
    const double t = DimSearchTolerance();
    HostSearchFrame frame{{s.x + t * std::cos(right), s.y + t * std::sin(right)},
                          {e.x + t * std::cos(left), e.y + t * std::sin(left)},
                          u};
    uint64_t found = 0;
    if (HostSearchEntitiesInFrame(&frame, &found, nullptr) == 0 || found == 0) return result;
    // Each distance is compared with the last counted one, beginning at 0. A foot at the line's
    // start is therefore not counted at first, and distances 5, 5, 8 give 2.
    double last = 0;
    HostRewindEntityList(found);
    // Both 0 and -1 end the list, so both are tested before the value is used as an element.
    for (int64_t entity = HostNextListEntity(found); entity != 0 && entity != -1; entity = HostNextListEntity(found)) {
        // An entity that cannot be read has no start point to measure.
        if (HostReadEntity(static_cast<uint64_t>(entity), 0, record) == nullptr) continue;
        // The piece's start point is projected onto the line, so for a piece at right angles to it
        // the foot is where the two meet.
        const GeoPoint foot = DimPerpendicularFoot({}, {}, Point(record, kLineStart), line);
        const double d = GeoDistance(foot, s);
        if (std::fabs(d - last) > DimSearchTolerance()) {
            ++result.count;
            last = d;
        }
        // The reference is noted even when its foot adds no new position.
        if (static_cast<uint64_t>(entity) == reference) result.metReference = true;
    }
    HostEndListIteration(found);
    HostFreeEntityList(found);
    return result;
}

// The common result when there is no stack. Both callers return 1 with it, so only a reference
// other than 0 tells a found stack from none.
void NothingStacked(uint64_t* reference, int32_t* ordinal, int32_t* positionCount) {
    *reference = 0;
    *ordinal = 0;
    *positionCount = 0;
}

}  // namespace

int32_t DimFindStackedDimensions(const uint64_t* elements, int32_t count, uint64_t* reference, int32_t* ordinal,
                                 int32_t* positionCount, double* positions) {
    DimRefreshSearchBlock();
    // The parameter carries the element to look for on entry and the chosen extension line on
    // return, so the incoming value is kept before it is cleared.
    const uint64_t incoming = *reference;
    *reference = 0;
    std::vector<uint64_t> extensions, pieces;
    uint8_t record[kHostEntityRecordBytes];
    for (int32_t i = 0; i < count; ++i) {
        // An element that cannot be read ends the sorting, so those after it are not considered.
        if (HostReadEntity(elements[i], 0, record) == nullptr) break;
        const uint16_t kind = Get<uint16_t>(record, kKind);
        if (Type(record) != kLine || kind == 399) continue;
        const uint16_t folded = DimFoldLinearKind(kind);
        std::vector<uint64_t>* list = nullptr;
        // Folded kinds 110 and 111 are the lines to measure along; the kinds below are the pieces
        // that may cross them. Folded kinds 114 to 117 count only when the original kind is 310 to
        // 319.
        if (folded == 110 || folded == 111) {
            list = &extensions;
        } else if (folded == 112 || folded == 113 || folded == 118 || folded == 119 ||
                   (kind >= 310 && kind <= 319 && folded >= 114 && folded <= 117)) {
            list = &pieces;
        }
        if (list != nullptr && list->size() < kDimStackedLimit) list->push_back(elements[i]);
    }

    DimSaveSearchConditions();
    SetPieceFilter();
    uint64_t taken = 0;
    for (uint64_t line : extensions) {
        const FrameCount along = CountAlongLine(line, incoming);
        // A line that meets the incoming element and has at least two positions wins at once;
        // otherwise the first line with two positions is remembered while the search goes on.
        if (along.metReference && along.count >= 2) {
            taken = line;
            break;
        }
        if (along.count >= 2 && taken == 0) taken = line;
    }
    DimRestoreSearchConditions();
    // When no frame held two positions, the first extension line is still tried, since the
    // crossings below are computed from the elements and do not depend on the frame search.
    if (taken == 0 && !extensions.empty()) taken = extensions.front();
    if (taken == 0 || HostReadEntity(taken, 0, record) == nullptr) {
        NothingStacked(reference, ordinal, positionCount);
        return 1;
    }

    // The crossings of the pieces with the taken line, by their distance from its start; a piece
    // that does not meet the line (nor its extension) has no position.
    uint8_t line[kHostEntityRecordBytes], piece[kHostEntityRecordBytes];
    std::memcpy(line, record, sizeof line);
    const GeoPoint s = Point(line, kLineStart);
    std::vector<std::pair<double, uint64_t>> crossings;
    for (uint64_t x : pieces) {
        if (HostReadEntity(x, 0, piece) == nullptr) continue;
        GeoPoint p1{}, p2{};
        uint16_t f1 = 0, f2 = 0;
        GeoIntersectEntities(line, piece, &p1, &f1, &p2, &f2);
        if (f1 == 0) continue;
        // The distance has no sign, so a crossing on the extension before the start is measured
        // like one after it.
        crossings.emplace_back(GeoDistance(p1, s), x);
    }
    // The ascending order is needed by the loop below, which compares neighbours only.
    for (size_t i = 0; i < crossings.size(); ++i) {
        for (size_t j = i + 1; j < crossings.size(); ++j) {
            if (crossings[j].first < crossings[i].first) std::swap(crossings[i], crossings[j]);
        }
    }

    const double t = DimSearchTolerance();
    double last = 0;
    int32_t n = 0;
    *ordinal = 0;
    for (const auto& [r, x] : crossings) {
        if (std::fabs(last - r) > t) {
            // The caller's array needs room for one value per crossing, at most kDimStackedLimit.
            positions[n++] = r;
            last = r;
        }
        // The ordinal counts from 1 and is taken after the position is added, so pieces at one
        // position share it. Crossings at 10, 10 and 17 give positions 10 and 17, and an incoming
        // piece at 17 gets ordinal 2. It stays 0 when the incoming element is not among the
        // crossings.
        if (x == incoming) *ordinal = n;
    }
    *positionCount = n;
    if (n <= 1) {
        NothingStacked(reference, ordinal, positionCount);
        return 1;
    }

    DimSaveSearchConditions();
    SetPieceFilter();
    // The chosen line is searched again because it may have come from the fallback or without
    // meeting the reference; the result is 1 only if this frame meets it and holds two positions.
    const FrameCount again = CountAlongLine(taken, incoming);
    DimRestoreSearchConditions();
    *reference = taken;
    return again.metReference && again.count >= 2 ? 1 : 2;
}

int32_t DimCollectPartsAtPoint(uint64_t group, GeoPoint corner1, GeoPoint corner2, uint64_t excluded, GeoPoint point,
                               uint64_t list) {
    uint8_t other[kHostEntityRecordBytes] = {};
    // If the excluded element cannot be read, only the crossing test is dropped; the element
    // itself is still skipped as a member.
    const bool haveExcluded = excluded != 0 && HostReadEntity(excluded, 0, other) != nullptr;
    const GeoBox box{corner1.x, corner1.y, corner2.x, corner2.y};
    const uint16_t mode = DimGetLineSearchMode();
    int32_t appended = 0;
    uint8_t record[kHostEntityRecordBytes];
    for (uint64_t m = HostFirstGroupMember(group); m != 0; m = HostNextGroupMember(m)) {
        // A member that cannot be read is passed over.
        if (m == excluded || HostReadEntity(m, 0, record) == nullptr) continue;
        const uint16_t type = Type(record);
        // Mode 4 leaves out lines and mode 1 leaves out arcs; in other modes both are tested.
        if (Get<uint16_t>(record, kKind) >= 399 || (type != kLine && type != kArc) || (mode == 4 && type == kLine) ||
            (mode == 1 && type == kArc)) {
            continue;
        }
        GeoPoint ends[2];
        if (type == kLine) {
            ends[0] = Point(record, kLineStart);
            ends[1] = Point(record, kLineEnd);
        } else {
            const GeoPoint c = Point(record, kCentre);
            const double radius = Double(record, kRadius);
            const GeoPoint a = Point(record, kArcStartCos), b = Point(record, kArcEndCos);
            // The record holds the arc's ends as unit vectors, which are scaled by the radius and
            // moved to the centre: centre (5,5), radius 2 and (0,1) give (5,7).
            ends[0] = {c.x + radius * a.x, c.y + radius * a.y};
            ends[1] = {c.x + radius * b.x, c.y + radius * b.y};
        }
        // The crossing with the excluded element, taken once for the member.
        bool crossingNear = false;
        if (haveExcluded) {
            GeoPoint at{HUGE_VAL, HUGE_VAL};  // stays far when no crossing is handed out
            uint16_t flags = 0;
            const uint16_t otherType = Type(other);
            // Two arcs have no case here, so flags stays 0 and such a member can qualify only by
            // its ends.
            if (type == kLine && otherType == kLine) {
                flags = DimIntersectElements(ends[0], ends[1], {}, {}, 0, excluded, &at);
            } else if (type == kLine && otherType == kArc) {
                flags = DimIntersectLineArc(ends[0], ends[1], 0, 0, 0, {}, excluded, 0, &at);
            } else if (type == kArc && otherType == kLine) {
                // The roles are exchanged: the excluded element supplies the line and the member m
                // the arc.
                flags = DimIntersectLineArc(Point(other, kLineStart), Point(other, kLineEnd), 0, 0, 0, {}, m, 0, &at);
            }
            crossingNear = flags != 0 && GeoDistance(at, point) <= kTouch;
        }
        bool touches = crossingNear;
        for (const GeoPoint& q : ends) {
            // An end qualifies by lying in the box or within 0.001 of the point, so the point need
            // not be inside the box.
            if (GeoBoxContainsPoint(box, q) != 0 || GeoDistance(q, point) <= kTouch) touches = true;
        }
        if (touches) {
            HostAppendToList(list, m);
            // A flag and not a count: it is 1 however many members were appended.
            appended = 1;
        }
    }
    return appended;
}
