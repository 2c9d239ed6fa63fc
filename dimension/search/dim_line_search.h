// Searches around dimension lines and extension lines: the parts of a standing dimension found
// again in a small box (half the search tolerance wide) around a point, selected by type, kind
// code, owner group and direction.
#pragma once

#include <cstdint>
#include <functional>

#include "geometry/geo_records.h"

// What the extension-line searches fill: a count at byte 32 and handles in slots from byte 40.
// Slots 1 to 5 take extension lines, slots 6 on the lines perpendicular to a dimension line.
constexpr int32_t kDimFoundLineSlots = 10;
constexpr int32_t kDimFoundExtensionSlots = 5;
struct DimFoundLinesRecord {
    uint8_t callerBytes[32];
    int32_t count;
    uint8_t reserved[4];
    uint64_t slots[kDimFoundLineSlots];
};
static_assert(sizeof(DimFoundLinesRecord) == 40 + 8 * kDimFoundLineSlots);

// What `DimCollectPartsAtEnds` appends to: a count at byte 16 and handles in slots from byte 24.
constexpr int32_t kDimPartsAtEndsSlots = 64;
struct DimPartsAtEndsRecord {
    uint8_t callerBytes[16];
    int32_t count;
    uint8_t reserved[4];
    uint64_t slots[kDimPartsAtEndsSlots];
};
static_assert(sizeof(DimPartsAtEndsRecord) == 24 + 8 * kDimPartsAtEndsSlots);

// The walk of a search's result list: each entity in turn, null handles, the subject and
// entities that cannot be read skipped; the acceptance answers true to end the walk. The list is
// freed afterwards (0 walks nothing).
using DimSearchAcceptance = std::function<bool(uint64_t entity, const uint8_t* record)>;
void DimWalkEntityList(uint64_t list, uint64_t subject, const DimSearchAcceptance& accept);
// Searches the box with the corners (p.x - h, p.y + h) and (p.x + h, p.y - h) and walks it.
void DimWalkBoxAround(GeoPoint p, double h, uint64_t subject, const DimSearchAcceptance& accept);

// A kind code folded onto the linear codes: 150 to 159 less 40, then 310 to 399 less 200.
uint16_t DimFoldLinearKind(uint16_t kind);

// The direction of the line from a to b folded to one half-turn: [0, pi/2] or (3pi/2, 2pi).
double DimFoldedDirection(GeoPoint a, GeoPoint b);
// 1 when two folded directions differ by at most 5e-4, else 0.
int32_t DimDirectionsParallel(double a, double b);

// The dimension-line pieces of the line's group at its two ends. Mode 0: a piece at one end only
// loses its terminators (1 start, 2 end); mode 1: each end of a line no longer than limit gets
// terminator 2 where the piece there has none (0); mode 2: 0 to 3 for where pieces are.
int32_t DimFindLinePiecesAtEnds(uint64_t line, double limit, int32_t mode);
// Bit 1 when an ordinary line not parallel to line lies at p1, bit 2 at p2; which 0 both, 1 p1
// only, 2 p2 only.
int32_t DimFindCrossingLinesAtPoints(GeoPoint p1, GeoPoint p2, uint64_t line, int32_t which);
// A line of the element's own dimension near the point that is a dimension part but no extension
// line: among the group's members at the point, or by a box search.
uint64_t DimFindGroupPartNearPoint(GeoPoint point, uint64_t element);
uint64_t DimFindGroupLineAtPoint(GeoPoint point, uint64_t element);
// The first arc that is a dimension part in the box around the point.
uint64_t DimFindDimensionArcAtPoint(GeoPoint point, uint64_t element);

void DimSetLineSearchAngle(double angle);
void DimSetLineSearchAngleMode(int32_t mode);
// 1 with found when a line at the point runs parallel to the reference (or the stored angle) and
// meets it; found may name a parallel line while the result is 0.
int32_t DimFindParallelLineAtPoint(GeoPoint point, uint64_t reference, uint64_t* found);

// The extension lines that belong to the dimension line (slots 1 to 5, their number is the
// result) and the lines perpendicular to it (slots 6 on); the record's slots are not cleared.
int32_t DimFindLinesAtDimensionLine(uint64_t dimLine, DimFoundLinesRecord* record);
int32_t DimDimensionLineKindsMatch(int32_t dimKind, int32_t extKind);
// The extension lines of the dimension line's group at its start and its end, a 0 slot for an end
// without one; the number of slots used (at least 2).
int32_t DimFindExtensionLinesAtDimensionEnds(uint64_t dimLine, DimFoundLinesRecord* record);
// The first line of the element's group in the box whose folded kind is 114 to 117, or 0.
void DimFindOuterPieceAtPoint(GeoPoint point, uint64_t element, uint64_t* found);
// Appends the parts of the element's group found at its ends, after those the record holds.
void DimCollectPartsAtEnds(uint64_t element, DimPartsAtEndsRecord* record);
