// The searches' shared state and geometry: the flag slots, the text-box factor and element, the
// host's search block and tolerance, feet of perpendiculars and intersections. An element that
// cannot be read is taken as a cleared record, so a walk passes over it.
#include "dimension/search/dim_search_state.h"

#include <cmath>
#include <cstring>

#include "geometry/geo_angle.h"
#include "geometry/geo_intersect_dispatch.h"
#include "geometry/geo_vector.h"
#include "host/host_current_attributes.h"
#include "host/host_drawing_blocks.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"

namespace {

using namespace host_record;

// The searches share one module object, and the tolerance inside its block copy is the part that
// changes under way. A refresh loads the drawing's value, and taking a perpendicular foot replaces
// it with 1e-5 until the next successful refresh. Code that reads the tolerance therefore depends
// on which of the two ran last. The intersection functions bring both operands into entity
// records, read from the host or built from points, and pass them to one intersector.
constexpr size_t kToleranceOffset = 12;
constexpr double kFootTolerance = 1e-5;

DimSearchModuleState g_module;
DimSearchModuleState& g_state = g_module;

// The element's record, or a cleared one when it cannot be read.
void ReadOrClear(uint64_t element, uint8_t* record) {
    // The buffer is cleared as a whole, so after a failed read the type and the points are 0 and
    // not left-over bytes.
    if (HostReadEntity(element, 0, record) == nullptr) std::memset(record, 0, kHostEntityRecordBytes);
}

// A line record from a to b with the host's current attributes; every other byte 0.
void BuildLine(GeoPoint a, GeoPoint b, uint8_t* record) {
    // The buffers passed in are uninitialised locals, so they are cleared before the few fields
    // below are filled.
    std::memset(record, 0, kHostEntityRecordBytes);
    HostGetCurrentAttributes(record + kAttributes);
    Set<uint16_t>(record, kType, kLine);
    SetPoint(record, kLineStart, a);
    SetPoint(record, kLineEnd, b);
}

}  // namespace

DimSearchModuleState& DimSearchModule() { return g_module; }
// The reset assigns into the same object, so references to its members, such as the one held for
// the saved conditions, stay valid.
void DimResetSearchModule() { g_module = DimSearchModuleState{}; }

void DimSetTextBoxSearchFactor(double factor) { g_state.textBoxFactor = factor; }
double DimGetTextBoxSearchFactor() { return g_state.textBoxFactor; }
void DimSetTextBoxElement(uint64_t text) { g_state.textBoxElement = text; }
uint64_t DimGetTextBoxElement() { return g_state.textBoxElement; }
void DimSetNoCandidateChoice(int32_t flag) { g_state.noCandidateChoice = flag; }
int32_t DimGetNoCandidateChoice() { return g_state.noCandidateChoice; }

// Only the slots are cleared; the stored value stays until the next DimSetFlagSlot.
void DimClearFlagSlots() { std::memset(g_state.slots, 0, sizeof g_state.slots); }

void DimSetFlagSlot(int32_t value, int32_t slot) {
    if (slot < 0 || slot >= kDimFlagSlots) return;
    // One value serves all the slots, so a later call replaces the value stored with an earlier
    // slot.
    g_state.slotValue = value;
    g_state.slots[slot] = 1;
    // Setting slot 3 gives slots[3] = 1 and slots[29] = 3. Being written last, this replaces the 1
    // when slot 29 itself is set, which then holds 29.
    g_state.slots[kDimFlagSlots - 1] = slot;
}

void DimGetFlagSlots(int32_t* value, int32_t slots[kDimFlagSlots]) {
    *value = g_state.slotValue;
    std::memcpy(slots, g_state.slots, sizeof g_state.slots);
}

void DimRefreshSearchBlock() {
    uint8_t block[kDimSearchBlockBytes];
    // The read goes into a local buffer first, so a failed one cannot damage the block in use; it
    // also leaves a 1e-5 tolerance set earlier in force.
    if (HostReadDrawingBlock2111(block) != 0) std::memcpy(g_state.block, block, sizeof block);
}

const uint8_t* DimSearchBlock() { return g_state.block; }
double DimSearchTolerance() { return Get<double>(g_state.block, kToleranceOffset); }

GeoPoint DimPerpendicularFoot(GeoPoint lineStart, GeoPoint lineEnd, GeoPoint point, uint64_t element) {
    // The refresh has to come before the tolerance is set, since it overwrites the whole block.
    DimRefreshSearchBlock();
    // From here until the next refresh every search compares positions within 1e-5.
    Set<double>(g_state.block, kToleranceOffset, kFootTolerance);
    GeoPoint a = lineStart, b = lineEnd;
    if (element != 0) {
        uint8_t record[kHostEntityRecordBytes];
        ReadOrClear(element, record);
        a = Point(record, kLineStart);
        b = Point(record, kLineEnd);
    }
    // Nearly vertical and nearly horizontal lines are answered directly; the first case also keeps
    // the slope below from dividing by zero. An element that cannot be read has both ends at (0,0)
    // and gives (0, point.y).
    if (std::fabs(a.x - b.x) < kFootTolerance) return GeoPoint{b.x, point.y};
    if (std::fabs(a.y - b.y) < kFootTolerance) return GeoPoint{point.x, b.y};
    const double m = (a.y - b.y) / (a.x - b.x);
    const double m2 = m * m;
    // The perpendicular through the point is intersected with the unbounded line, so the foot may
    // lie beyond the segment. For a line from (0,0) to (2,2) and the point (2,0), m is 1 and the
    // foot is (1,1).
    return GeoPoint{(m2 * b.x + point.x + m * (point.y - b.y)) / (1 + m2),
                    (m2 * point.y + b.y + m * (point.x - b.x)) / (1 + m2)};
}

int32_t DimIsAwayFromMiddle(GeoPoint segStart, GeoPoint segEnd, GeoPoint point, GeoPoint* middle, double limit,
                            uint64_t element) {
    DimRefreshSearchBlock();
    if (element != 0) {
        uint8_t record[kHostEntityRecordBytes];
        ReadOrClear(element, record);
        segStart = Point(record, kLineStart);
        segEnd = Point(record, kLineEnd);
    }
    GeoMidpoint(middle, segStart, segEnd);
    const double h = GeoDistance(segStart, *middle);
    const double d = GeoDistance(point, *middle);
    // h is half the segment's length. With h = 5 and limit 6 a point up to 5 from the middle is
    // near; with limit 3 only one up to 5 / 5 = 1 is.
    return ((h <= limit && d <= h) || d <= h / 5) ? 0 : 1;
}

uint16_t DimIntersectElements(GeoPoint aStart, GeoPoint aEnd, GeoPoint bStart, GeoPoint bEnd, uint64_t elementA,
                              uint64_t elementB, GeoPoint* point) {
    uint8_t a[kHostEntityRecordBytes], b[kHostEntityRecordBytes];
    // An element takes precedence over the two points given for it, which count only when the
    // element is 0.
    if (elementA != 0) {
        if (HostReadEntity(elementA, 0, a) == nullptr) return 0;
    } else {
        BuildLine(aStart, aEnd, a);
    }
    if (elementB != 0) {
        if (HostReadEntity(elementB, 0, b) == nullptr) return 0;
    } else {
        BuildLine(bStart, bEnd, b);
    }
    GeoPoint p1{}, p2{};
    uint16_t f1 = 0, f2 = 0;
    GeoIntersectEntities(a, b, &p1, &f1, &p2, &f2);
    // Only the first intersection is handed out; the second is computed but dropped.
    if (f1 == 0) return 0;
    *point = p1;
    return f1;
}

uint16_t DimIntersectLineArc(GeoPoint a, GeoPoint b, double radius, double startAngle, double endAngle, GeoPoint centre,
                             uint64_t arc, uint16_t directionFlag, GeoPoint* point) {
    uint8_t line[kHostEntityRecordBytes], curve[kHostEntityRecordBytes];
    BuildLine(a, b, line);
    if (arc == 0) {
        std::memset(curve, 0, sizeof curve);
        HostGetCurrentAttributes(curve + kAttributes);
        Set<uint16_t>(curve, kType, kArc);
        SetPoint(curve, kCentre, centre);
        Set<double>(curve, kRadius, radius);
        // The record holds the arc's ends as the cosine and sine of their angles, so the radians
        // are converted here.
        SetPoint(curve, kArcStartCos, GeoPoint{std::cos(startAngle), std::sin(startAngle)});
        SetPoint(curve, kArcEndCos, GeoPoint{std::cos(endAngle), std::sin(endAngle)});
        Set<uint16_t>(curve, kArcDirection, directionFlag);
    } else if (HostReadEntity(arc, 0, curve) == nullptr) {
        return 0;
    }
    GeoPoint p1{}, p2{};
    uint16_t f1 = 0, f2 = 0;
    GeoIntersectEntities(line, curve, &p1, &f1, &p2, &f2);
    if (f1 == 0) return 0;
    // The first point is taken when its flag word is 5 or 9, then the second when its word is 5, 6
    // or 9, then the first with word 10. In other cases point keeps the caller's value, so callers
    // should preset it. The result is the first word even when the second point is taken: words 6
    // and 5 give p2 and return 6.
    if (f1 == 5 || f1 == 9) {
        *point = p1;
    } else if (f2 == 5 || f2 == 6 || f2 == 9) {
        *point = p2;
    } else if (f1 == 10) {
        *point = p1;
    }
    return f1;
}

HostSearchFrame DimThinFrame(GeoPoint a, GeoPoint b, double d) {
    constexpr double kPi = 3.14159265358979323846, kTwoPi = 2 * kPi;
    GeoPoint u;
    GeoUnitDirection(&u, a, b);
    // One turn of correction is enough, because the angles passed in leave [0, 2 pi) by less than
    // a turn.
    auto turn = [](double angle) { return angle < 0 ? angle + kTwoPi : angle >= kTwoPi ? angle - kTwoPi : angle; };
    const double theta = turn(GeoVectorAngle(u));
    const double back = turn(theta + 3 * kPi / 4), ahead = turn(theta - kPi / 4);
    // The corners are diagonal ones, each d away at 45 degrees to the segment. For a = (0,0), b =
    // (10,0) and d = 2 they are about (-1.41, 1.41) and (11.41, -1.41).
    return {{a.x + d * std::cos(back), a.y + d * std::sin(back)},
            {b.x + d * std::cos(ahead), b.y + d * std::sin(ahead)},
            u};
}
