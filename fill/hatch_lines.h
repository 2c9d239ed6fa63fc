// Hatch lines of one family and their crossings with a boundary. A family is a lattice of
// parallel lines at whole multiples of the spacing from a line through its origin; each line is a
// line record whose two points lie 10 units before and after the point it was built through, and
// only the infinite line through them counts. A clip intersects the line with every boundary
// element, sorts the crossings along the line, resolves joints where the line passes exactly
// through the meeting point of two elements or runs along one, and turns every second stretch
// into a hatch line: host line entities of kind code 14 (`HatchClipLine`) or line records in a
// caller's buffer (`HatchClipLineToRecords`).
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

// The module-wide state of one hatch run (one run at a time; not reentrant).
struct HatchRunState {
    uint64_t list = 0;           // the entity list of the current run, 0 when there is none
    int32_t linesMade = 0;       // lines made by the current family
    int32_t misses = 0;          // lines of the current stepping direction that missed the box
    int32_t recordsWritten = 0;  // records of the record form
    int32_t redraw = 1;          // 1: a target group that the caller gave is redrawn
};
extern HatchRunState g_hatchRun;

// The record form writes at most this many records into a caller's buffer.
inline constexpr int32_t kHatchRecordCapacity = 100;
inline constexpr uint16_t kHatchLineKind = 14;

// Clip results.
inline constexpr int32_t kHatchClipDone = 0, kHatchClipNoCrossing = -1, kHatchClipRefused = 5;

// Only the start and end point of the line record are written; the record is returned.
HostEntityRecord* HatchLineThrough(const GeoPoint* point, double angleDegrees, HostEntityRecord* line);
// The same through the first point of the element (line start, centre of a circle or ellipse,
// start of an arc, elliptic arc or spline; (0, 0) for other types).
HostEntityRecord* HatchLineThroughElement(const HostEntityRecord* element, double angleDegrees, HostEntityRecord* line);
// Moves the line by the spacing, to the left of its direction for sense +1, to the right for -1.
HostEntityRecord* HatchStepLine(HostEntityRecord* line, double spacing, int32_t sense);
int32_t HatchLineCrossesBox(const HostEntityRecord* line, GeoPoint least, GeoPoint greatest);
// The point of the family's lattice nearest the target on the target's side, never beyond it.
GeoPoint* HatchNearestLinePosition(GeoPoint* out, const HostEntityRecord* line, double spacing, GeoPoint target);

// Entity form: kHatchClipDone, kHatchClipNoCrossing (nothing made) or kHatchClipRefused (lines
// made before stay). A line goes into the target group when *target is set, else onto the run's
// list.
int32_t HatchClipLine(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* line,
                      uint64_t attributes, const uint64_t* target, uint16_t commandId, uint16_t layer,
                      int32_t reserved);
// Record form: the lines are written into the next free slots of `out`, which holds
// kHatchRecordCapacity records; the run's record count tells how many are written.
int32_t HatchClipLineToRecords(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* line,
                               uint64_t attributes, uint16_t layer, int32_t reserved, HostEntityRecord* out);

int32_t HatchPointOnLine(const HostEntityRecord* line, GeoPoint point);
// 1 when the line's start has the larger sort key, else 0.
int32_t HatchSortCrossings(int32_t n, GeoPoint* points, const HostEntityRecord* line);
void HatchSortCrossingsIndexed(int32_t n, GeoPoint* points, int32_t* elements, const HostEntityRecord* line);
void HatchSwapPoints(GeoPoint* a, GeoPoint* b);
// On which side of the hatch line the element leaves the joint point: -1, 0 or 1 (-1 too when the
// point is no end of the element).
int32_t HatchCrossingSide(const HostEntityRecord* element, GeoPoint point, GeoPoint direction);
void HatchElementEndPoints(const HostEntityRecord* element, GeoPoint* start, GeoPoint* end);
int32_t HatchToleranceSign(double value);
// The joint scan of a clip over n crossings sorted along a line of the given direction, each with
// the index of its boundary element: a cluster where the boundary stays on one side goes, one
// where it passes through keeps one crossing. The new count.
int32_t HatchResolveJoints(const HostEntityRecord* boundary, int32_t n, GeoPoint* points, int32_t* elements,
                           GeoPoint direction);
// Removes one of each coincident pair where exactly two elements pass through the joint to
// opposite sides; the new count.
int32_t HatchMergeJointCrossings(int32_t count, const HostEntityRecord* boundary, int32_t n, GeoPoint* points);
