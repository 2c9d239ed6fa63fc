// Regeneration: the group's dimension records removed and, by its kind, chained linear dimensions
// merged by following the dimension-line parts from each end, a circle dimension made again
// through the radius and diameter creators, or only the dimension kind dropped.
#include "dimension/rebuild/dim_regenerate.h"

#include <cmath>
#include <initializer_list>
#include <unordered_set>

#include "dimension/attributes/dim_kind_category.h"
#include "dimension/commands/dim_radius_commands.h"
#include "dimension/rebuild/dim_anchor_records.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/search/dim_circle_search.h"
#include "dimension/search/dim_line_search.h"
#include "dimension/search/dim_search_conditions.h"
#include "dimension/search/dim_search_state.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_vector.h"
#include "host/host_display.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_search.h"

namespace {

using namespace host_record;

constexpr size_t kDimensionType = 32, kLayoutCode = 40, kWord48 = 48;
constexpr uint16_t kCircleLayout = 99;
constexpr int32_t kCircleDimensionType = 2;
constexpr double kCircleMargin = 0.05;
constexpr double kSamePoint = 1e-5;
constexpr double kSameDirection = 1e-5;  // degrees

uint16_t Kind(const uint8_t* record) { return Get<uint16_t>(record, kKind); }
bool Read(uint64_t element, uint8_t* record) { return element != 0 && HostReadEntity(element, 0, record) != nullptr; }

bool IsDimensionLine(const uint8_t* record) {
    const uint16_t kind = Kind(record);
    return Type(record) == kLine && (kind == 112 || kind == 113 || kind == 118 || kind == 119);
}

// Writes the group record back with its dimension kind dropped.
void DropDimensionKind(uint64_t group, uint8_t* record) {
    Set<uint16_t>(record, kKind, 0);
    HostReplaceEntity(group, 0, record);
}

double DegreesOf(GeoPoint from, GeoPoint to) {
    double degrees = GeoRadiansToDegrees(GeoPointAngle(from, to));
    if (degrees < 0) degrees += 360;
    return degrees;
}

// A dimension line of another linear dimension group near the point: chained dimensions are
// separate groups whose dimension lines meet end to end.
uint64_t FindChainedLineOfOtherGroup(GeoPoint point, uint64_t part) {
    DimRefreshSearchBlock();
    const uint64_t own = HostGetOwnerGroup(part);
    DimSaveSearchConditions();
    HostSetConditionItem3(6, 0xA300001);
    HostSetConditionItem16(2);  // parts that cross the box too
    uint64_t found = 0;
    DimWalkBoxAround(point, DimSearchTolerance(), part, [&](uint64_t e, const uint8_t* r) {
        const uint64_t owner = HostGetOwnerGroup(e);
        uint8_t header[kHostEntityRecordBytes];
        if (!IsDimensionLine(r) || owner == 0 || owner == own || !Read(owner, header) ||
            Get<uint16_t>(header, kDimensionType) != 1) {
            return false;
        }
        found = e;
        return true;
    });
    DimRestoreSearchConditions();
    return found;
}

// The dimension-line part that continues the chain at the point: one of the part's own group,
// else one of a chained group.
uint64_t NextChainPart(GeoPoint point, uint64_t part) {
    const uint64_t next = DimFindGroupPartNearPoint(point, part);
    return next != 0 ? next : FindChainedLineOfOtherGroup(point, part);
}

// Moves every member of the other group into the group; extension lines that do not point at the
// chain point are deleted.
void MergeGroup(uint64_t group, uint64_t other, GeoPoint at) {
    const auto* target = reinterpret_cast<const void*>(group);  // the host's handle is its record
    for (uint64_t m = HostFirstGroupMember(other); m != 0; m = HostFirstGroupMember(other)) {
        if (HostRemoveFromGroup(other, m) == 0) break;  // a member the host keeps ends the merge
        uint8_t record[kHostEntityRecordBytes];
        if (!Read(m, record)) continue;
        const uint16_t kind = Kind(record);
        if (Type(record) == kLine && (kind == 110 || kind == 111)) {
            const GeoPoint start = Point(record, kLineStart);
            const double own = DegreesOf(start, Point(record, kLineEnd)), towards = DegreesOf(start, at);
            if (std::fabs(own - towards) > kSameDirection) {
                HostDeleteEntity(m, 0);
                continue;
            }
        }
        HostAddToGroup(target, m, 0);
    }
}

// Follows the chain of dimension-line parts from one end of the line; parts of other groups are
// merged into the group. A part met before ends the walk, so a closed chain ends.
void WalkChain(uint64_t group, uint64_t line, GeoPoint from, std::unordered_set<uint64_t>* visited) {
    GeoPoint point = from;
    uint64_t part = NextChainPart(point, line);
    while (part != 0 && visited->insert(part).second) {
        uint8_t record[kHostEntityRecordBytes];
        if (!Read(part, record)) break;
        const uint64_t owner = HostGetOwnerGroup(part);
        if (owner != 0 && owner != group) MergeGroup(group, owner, point);
        const GeoPoint start = Point(record, kLineStart), end = Point(record, kLineEnd);
        point = GeoDistance(point, end) <= kSamePoint ? start : end;
        part = NextChainPart(point, part);
    }
}

// The circle dimension made again from its dimension line, its text and the circle at the line.
int32_t RegenerateCircle(uint64_t* group) {
    DimSetNoCandidateChoice(1);
    GeoPoint text{}, l1{}, l2{}, centre{};
    double radius = 0;
    uint64_t circle = 0;
    bool haveText = false, haveCircle = false;
    int32_t members = 0;
    uint16_t lastKind = 0;
    HostMemberWalk walk(*group);
    uint8_t record[kHostEntityRecordBytes];
    for (uint64_t m = walk.Next(); m != 0; m = walk.Next()) {
        if (!Read(m, record)) continue;
        lastKind = Kind(record);
        if (Type(record) == kText) {
            text = Point(record, kOrigin);
            haveText = true;
            continue;
        }
        ++members;
        if (haveCircle) continue;
        int32_t type = 0;
        if (DimFindCircleAtLineEnds(m, &radius, &centre, &circle, &type, kCircleMargin) == 0) {
            haveCircle = true;
            l1 = Point(record, kLineStart);
            l2 = Point(record, kLineEnd);
        }
    }
    if (!haveCircle || !haveText) return 0;

    const GeoPoint foot = DimPerpendicularFoot(l1, l2, text, 0);
    double angle = DegreesOf(centre, foot);
    DimSetCircleDistance(GeoDistance(text, foot));
    uint64_t made = 0;
    if (lastKind == 120) {
        made = DimCreateDiameterDimension(centre, radius, 3, &text, foot, 1, &angle, 0);
    } else {
        uint8_t arc[kHostEntityRecordBytes];
        if (!Read(circle, arc)) return 0;
        const double start = GeoVectorAngleDegrees(Point(arc, kArcStartCos));
        const double end = GeoVectorAngleDegrees(Point(arc, kArcEndCos));
        made = DimCreateRadiusDimension(centre, radius, start, end, 0, members == 1 ? 1 : 3, &text, foot, 1, &angle, 0);
    }
    if (made == 0) return 0;
    HostEraseEntityDisplay(*group, 0);
    HostDeleteEntity(*group, 0);
    *group = made;
    HostRedrawEntity(made, 0);
    return 1;
}

}  // namespace

int32_t DimRegenerateCircleDimension(uint64_t* group) {
    uint8_t record[kHostEntityRecordBytes];
    if (!Read(*group, record)) return 0;
    Set<uint16_t>(record, kWord48, 0);
    HostReplaceEntity(*group, 0, record);
    DimDeleteAnchorRecords(*group);
    const uint16_t type = Get<uint16_t>(record, kDimensionType);
    if (type == 1) return DimMergeChainedLinearGroups(*group);
    if (Get<uint16_t>(record, kLayoutCode) == kCircleLayout && type == kCircleDimensionType) {
        return RegenerateCircle(group);
    }
    DropDimensionKind(*group, record);
    return 1;
}

int32_t DimMergeChainedLinearGroups(uint64_t group) {
    uint64_t line = 0;
    HostMemberWalk walk(group);
    uint8_t record[kHostEntityRecordBytes];
    for (uint64_t m = walk.Next(); m != 0; m = walk.Next()) {
        if (Read(m, record) && IsDimensionLine(record)) {
            line = m;
            break;
        }
    }
    if (line == 0) return 0;
    const GeoPoint start = Point(record, kLineStart), end = Point(record, kLineEnd);
    std::unordered_set<uint64_t> visited{line};
    WalkChain(group, line, start, &visited);
    WalkChain(group, line, end, &visited);
    uint8_t header[kHostEntityRecordBytes];
    if (Read(group, header)) DropDimensionKind(group, header);
    return 1;
}
