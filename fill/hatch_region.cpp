// The hatch entry points, the family driver with its stepping, the group that collects a run's
// lines, and the record form.
#include "fill/hatch_region.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "fill/fill_boundary.h"
#include "fill/fill_composite.h"
#include "fill/hatch_lines.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_transform.h"
#include "host/host_current_attributes.h"
#include "host/host_display.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_layers.h"
#include "host/host_list.h"
#include "host/host_memory.h"

namespace {

using namespace host_record;

// In each direction of a family this many lines may miss the boundary's box and are still clipped;
// the next miss ends the direction.
constexpr int32_t kMaxMisses = 10;

using ClipOne = std::function<int32_t(const HostEntityRecord* line)>;

// Lines on both sides of the start line until each direction has missed the box 10 times;
// kHatchRefused as soon as a clip reports it.
int32_t StepFamily(const HostEntityRecord& start, double spacing, GeoPoint least, GeoPoint greatest,
                   const ClipOne& clip) {
    // The start line itself is not clipped here, since the caller has already done that. Each
    // direction begins one spacing away from it, so no line is made twice.
    for (const int32_t sense : {1, -1}) {
        g_hatchRun.misses = 0;
        HostEntityRecord line = start;
        // The loop ends only because every step moves the line on, so the spacing must be above 0;
        // the callers check this with CheckArguments first. Misses add up over the whole
        // direction, and a line that hits the box does not set them back: misses one to ten are
        // counted and clipped, the eleventh breaks off.
        for (;;) {
            HatchStepLine(&line, spacing, sense);
            if (!HatchLineCrossesBox(&line, least, greatest)) {
                if (g_hatchRun.misses == kMaxMisses) {
                    break;
                }
                ++g_hatchRun.misses;
            }
            // A refusal ends both directions at once. The lines made so far are left to the
            // caller, which knows whether they may be deleted.
            if (clip(&line) == kHatchClipRefused) {
                return kHatchRefused;
            }
        }
    }
    return kHatchDone;
}

// The start line of a family through the point, completed as a host line record.
void BuildStartLine(const GeoPoint* point, double angle, HostEntityRecord& line) {
    HatchLineThrough(point, angle, &line);
    HostBuildLineRecord(Point(&line, kLineStart), Point(&line, kLineEnd), &line);
}

// Frees the run's list; with `deleteLines` every line on it is deleted first.
void ForgetRunList(bool deleteLines) {
    const uint64_t list = g_hatchRun.list;
    if (list == 0) {
        return;
    }
    if (deleteLines) {
        // The handles are gathered first and the iteration is closed before the first deletion, so
        // no entity disappears while the host is still walking the list.
        std::vector<uint64_t> lines;
        HostRewindEntityList(list);
        for (int64_t e = HostNextListEntity(list); e > 0; e = HostNextListEntity(list)) {
            lines.push_back(uint64_t(e));
        }
        HostEndListIteration(list);
        for (const uint64_t line : lines) {
            HostDeleteEntity(line, 0);
        }
    }
    HostFreeEntityList(list);
    // The handle is cleared with the list, so a second call returns at the top and does not free
    // the same list again.
    g_hatchRun.list = 0;
}

// A null pointer and a pointer to handle 0 both mean that the caller names no group, and the run
// then collects its lines on its own list.
bool HasTarget(const uint64_t* target) { return target != nullptr && *target != 0; }

// Packs one family's attributes byte by byte: colour in bytes 2 and 3, line type in byte 4, line
// width in byte 5, the rest 0. On a little-endian machine colour 5, type 2 and width 3 give
// 0x0000030200050000. The index k must be below 4.
uint64_t PatternAttributes(const HatchPattern& pattern, int k) {
    uint8_t word[8] = {};
    std::memcpy(word + 2, &pattern.colour[k], 2);
    word[4] = pattern.lineType[k];
    word[5] = pattern.lineWidth[k];
    uint64_t attributes = 0;
    std::memcpy(&attributes, word, sizeof attributes);
    return attributes;
}

// A count of 0 passes here, so both callers test for it themselves beforehand.
int32_t CheckArguments(int32_t count, double spacing) {
    if (count > kHatchMaxElements) {
        return kHatchTooManyElements;
    }
    if (count < 0) {
        return kHatchNoElements;
    }
    // Written as "greater than 0" so that a NaN spacing is turned down as well.
    return spacing > 0 ? kHatchDone : kHatchBadSpacing;
}

}  // namespace

int32_t HostSetHatchRedraw(int32_t value) {
    // Only the value 1 asks for the redraw of a target group; a newly made composite is redrawn
    // whatever is set here.
    g_hatchRun.redraw = value;
    return value;
}

int32_t HatchRegion(int32_t count, const HostEntityRecord* boundary, int32_t familyCount, const uint64_t attributes[4],
                    const double spacings[4], const GeoPoint directions[4], const GeoPoint origins[4], uint64_t* target,
                    uint16_t commandId, uint16_t layer, int32_t reserved) {
    int32_t code = kHatchDone;
    for (int32_t k = 0; k < kHatchMaxFamilies; ++k) {
        // The family may move its origin, so it gets a copy and the caller's array stays as it
        // was.
        GeoPoint origin = origins[k];
        code = HatchRegionFamily(count, boundary, attributes[k], spacings[k], &directions[k], &origin, target,
                                 commandId, layer, reserved);
        // A family that makes no line returns kHatchNothing, which also stops the ones after it.
        // The groups of earlier families stay. A family count of 0 never equals k + 1, so the loop
        // then runs to its end.
        if (code != kHatchDone || familyCount == k + 1) {
            return code;
        }
    }
    return code;
}

int32_t HatchRegionFromPattern(int32_t count, const HostEntityRecord* boundary, const HatchPattern* pattern,
                               uint16_t commandId, uint16_t layer, int32_t reserved, uint64_t* target) {
    uint64_t attributes[4] = {};
    double spacings[4] = {};
    GeoPoint directions[4] = {}, origins[4] = {};
    // The limit protects the four-element arrays. With a family count of 0 nothing is copied,
    // every spacing stays 0, and a valid boundary ends in kHatchBadSpacing.
    const int32_t families = std::min<int32_t>(pattern->familyCount, kHatchMaxFamilies);
    for (int32_t k = 0; k < families; ++k) {
        attributes[k] = PatternAttributes(*pattern, k);
        spacings[k] = pattern->spacing[k];
        // The record is packed: its points are copied as bytes.
        std::memcpy(&directions[k],
                    reinterpret_cast<const uint8_t*>(pattern) + offsetof(HatchPattern, direction) +
                        sizeof(GeoPoint) * size_t(k),
                    sizeof(GeoPoint));
        std::memcpy(
            &origins[k],
            reinterpret_cast<const uint8_t*>(pattern) + offsetof(HatchPattern, origin) + sizeof(GeoPoint) * size_t(k),
            sizeof(GeoPoint));
    }
    return HatchRegion(count, boundary, pattern->familyCount, attributes, spacings, directions, origins, target,
                       commandId, layer, reserved);
}

int32_t HatchRegionTwoOrigins(int32_t count, const HostEntityRecord* boundary, uint64_t attributes, double spacing1,
                              const GeoPoint* direction1, double spacing2, const GeoPoint* direction2,
                              const GeoPoint* origin, uint64_t* target, uint16_t commandId, uint16_t layer,
                              int32_t reserved) {
    // Each family gets its own copy of the origin. If the first one moves its copy, the second
    // still starts from the caller's point.
    GeoPoint first = *origin;
    const int32_t code = HatchRegionFamily(count, boundary, attributes, spacing1, direction1, &first, target, commandId,
                                           layer, reserved);
    if (code != kHatchDone) {
        return code;
    }
    GeoPoint second = *origin;
    return HatchRegionFamily(count, boundary, attributes, spacing2, direction2, &second, target, commandId, layer,
                             reserved);
}

int32_t HatchRegionFamily(int32_t count, const HostEntityRecord* boundary, uint64_t attributes, double spacing,
                          const GeoPoint* direction, GeoPoint* origin, uint64_t* target, uint16_t commandId,
                          uint16_t layer, int32_t reserved) {
    // Reset before any early return, so the count belongs to this family; it decides further down
    // whether there is anything to group.
    g_hatchRun.linesMade = 0;
    if (count == 0) {
        return kHatchNoElements;
    }
    const double angle = GeoVectorAngleDegrees(*direction);
    if (const int32_t code = CheckArguments(count, spacing); code != kHatchDone) {
        return code;
    }
    GeoPoint least{}, greatest{};
    HatchBoundaryBox(count, boundary, 0, 0, &least, &greatest);
    HostEntityRecord start{};
    BuildStartLine(origin, angle, start);
    // Fixed before the first clip, because it also decides whether a refusal may delete the lines:
    // those in a caller's group stay.
    const bool ownGroup = !HasTarget(target);
    if (ownGroup) {
        g_hatchRun.list = HostCreateEntityList();
    }
    const ClipOne clip = [&](const HostEntityRecord* line) {
        return HatchClipLine(count, boundary, line, attributes, target, commandId, layer, reserved);
    };
    int32_t code = clip(&start);
    // The given origin may lie far from the boundary. The line then jumps by whole spacings
    // towards the middle of the box, which keeps the pattern's phase, and the stepping starts from
    // there. Only in this case is the caller's origin changed.
    if (code == kHatchClipNoCrossing) {
        // Cut in double: a box centre beyond the 32-bit range stays where it is.
        const GeoPoint centre{std::trunc((least.x + greatest.x) / 2), std::trunc((least.y + greatest.y) / 2)};
        HatchNearestLinePosition(origin, &start, spacing, centre);
        BuildStartLine(origin, angle, start);
        code = clip(&start);
    }
    // If the clip of the start line was already refused, the stepping is not run at all.
    if (code == kHatchClipRefused || StepFamily(start, spacing, least, greatest, clip) == kHatchRefused) {
        ForgetRunList(ownGroup);
        return kHatchRefused;
    }
    // Without lines there is nothing to delete, so only the empty list is freed and no composite
    // is made.
    if (g_hatchRun.linesMade == 0) {
        ForgetRunList(false);
        return kHatchNothing;
    }
    return HatchFinishGroup(commandId, layer, target) ? kHatchDone : kHatchRefused;
}

int32_t HatchFinishGroup(uint16_t commandId, uint16_t, uint64_t* target) {
    if (HasTarget(target)) {
        if (g_hatchRun.redraw == 1) {
            HostRedrawEntity(*target, 0);
        }
        return 1;
    }
    const uint64_t group = FillMakeComposite(commandId, uint16_t(HostGetCurrentLayer()), g_hatchRun.list);
    if (group == 0) {
        ForgetRunList(true);
        return 0;
    }
    // With a null target pointer the handle is not handed back, so each family of a run makes a
    // composite of its own.
    if (target != nullptr) {
        *target = group;
    }
    HostRedrawEntity(group, 0);
    // The lines now belong to the composite, so the list is emptied and freed without deleting
    // them.
    HostClearEntityList(g_hatchRun.list);
    ForgetRunList(false);
    return 1;
}

int32_t HatchRegionToRecords(int32_t count, const HostEntityRecord* boundary, uint64_t attributes, double spacing,
                             const GeoPoint* direction, const GeoPoint* origin, uint16_t layer, int32_t reserved,
                             HostEntityRecord* out, int32_t* recordCount) {
    g_hatchRun.recordsWritten = 0;
    *recordCount = 0;
    if (count == 0) {
        return kHatchNoElements;
    }
    if (const int32_t code = CheckArguments(count, spacing); code != kHatchDone) {
        return code;
    }
    // The work is done on a copy because the spline conversion below rewrites the elements.
    // CheckArguments has ruled out a negative count, which would become a huge size in this
    // unsigned product.
    auto* copy = static_cast<HostEntityRecord*>(HostAllocMemory(uint64_t(count) * kFillSlotBytes));
    if (copy == nullptr) {
        return kHatchNoMemory;
    }
    // The slots of splines are overwritten by the conversion, so their records are kept here to
    // free the arrays they point to.
    std::vector<HostEntityRecord> splines;  // the copied arrays belong to the run
    for (int32_t i = 0; i < count; ++i) {
        HostEntityRecord* slot = FillElement(copy, i);
        std::memset(slot, 0, kFillSlotBytes);
        TileFillCopyElement(slot, FillElement(boundary, i));
        if (Type(slot) == kSpline) {
            splines.push_back(*slot);
        }
    }
    // Captures by reference, so it frees the buffer that `copy` points to at that moment, even if
    // the conversion has replaced it.
    const auto release = [&] {
        for (HostEntityRecord& spline : splines) {
            GeoFreeSplineArrays(&spline);
        }
        HostFreeMemory(copy);
    };
    const double angle = GeoVectorAngleDegrees(*direction);
    // From the conversion on, n and not count is the number of elements in the copy.
    int32_t n = count;
    if (const int32_t code = HatchSplinesToArcs(&n, &copy); code != 0) {
        release();
        return code;
    }
    GeoPoint least{}, greatest{};
    HatchBoundaryBox(n, copy, 0, 0, &least, &greatest);
    const ClipOne clip = [&](const HostEntityRecord* line) {
        return HatchClipLineToRecords(n, copy, line, attributes, layer, reserved, out);
    };
    HostEntityRecord start{};
    BuildStartLine(origin, angle, start);
    // Unlike the entity form, the family is moved to the first point of the first element. That
    // changes its phase, and the caller's origin is not written.
    if (clip(&start) == kHatchClipNoCrossing && n > 0) {
        HatchLineThroughElement(FillElement(copy, 0), angle, &start);
        HostBuildLineRecord(Point(&start, kLineStart), Point(&start, kLineEnd), &start);
        clip(&start);
    }
    StepFamily(start, spacing, least, greatest, clip);
    release();
    // The stepping result is not used: records written before a refusal still count. The count
    // handed back is capped at the buffer's capacity, so a counter of 130 would be reported as
    // 100.
    if (g_hatchRun.recordsWritten == 0) {
        return kHatchNothing;
    }
    *recordCount = std::min(g_hatchRun.recordsWritten, kHatchRecordCapacity);
    return kHatchDone;
}
