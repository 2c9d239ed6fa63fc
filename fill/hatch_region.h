// Hatching of closed boundaries: families of parallel lines clipped to a boundary of host entity
// records (one piece of the area fill; fill_boundary.h holds the boundary helpers, hatch_lines.h the
// lines of one family). The entity form makes line entities of kind code 14 in the current
// drawing and gathers them into one new composite (type 21) or into a group the caller names; the
// record form writes line records into a caller's buffer and creates nothing. The boundary's
// elements need not be ordered, joined or oriented: inside and outside are decided line by line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

// Result codes of the fill.
enum HatchCode : int32_t {
    kHatchDone = 0,
    kHatchTooManyElements = 1,  // more than 2048 boundary elements
    kHatchNoElements = 2,       // count 0 or negative
    kHatchBadSpacing = 3,       // spacing not greater than 0
    kHatchRefused = 5,          // the host refused a line entity or the composite
    kHatchNoMemory = 7,         // no working copy (record form)
    kHatchNothing = 10,         // no line made (record form: or a spline needing too many arcs)
};

inline constexpr int32_t kHatchMaxElements = 2048;
inline constexpr int32_t kHatchMaxFamilies = 4;

#pragma pack(push, 1)
// Up to four line families as a packed record.
struct HatchPattern {
    uint16_t familyCount;
    uint16_t colour[4];
    uint8_t lineType[4];
    uint8_t lineWidth[4];
    double spacing[4];
    GeoPoint direction[4];
    GeoPoint origin[4];
};
#pragma pack(pop)
static_assert(sizeof(HatchPattern) == 178);
static_assert(offsetof(HatchPattern, colour) == 2 && offsetof(HatchPattern, lineType) == 10);
static_assert(offsetof(HatchPattern, lineWidth) == 14 && offsetof(HatchPattern, spacing) == 18);
static_assert(offsetof(HatchPattern, direction) == 50 && offsetof(HatchPattern, origin) == 114);

// Families 1 to 4 in order; the code of the first family that fails, else of the last one run
// (a family count of 0 or above 4 runs all four). With a null *target the first family that
// makes lines makes the group and stores its handle; the later ones add to it.
int32_t HatchRegion(int32_t count, const HostEntityRecord* boundary, int32_t familyCount, const uint64_t attributes[4],
                    const double spacings[4], const GeoPoint directions[4], const GeoPoint origins[4], uint64_t* target,
                    uint16_t commandId, uint16_t layer, int32_t reserved);
// At most four families are read from the pattern, whatever its count says.
int32_t HatchRegionFromPattern(int32_t count, const HostEntityRecord* boundary, const HatchPattern* pattern,
                               uint16_t commandId, uint16_t layer, int32_t reserved, uint64_t* target);
int32_t HatchRegionTwoOrigins(int32_t count, const HostEntityRecord* boundary, uint64_t attributes, double spacing1,
                              const GeoPoint* direction1, double spacing2, const GeoPoint* direction2,
                              const GeoPoint* origin, uint64_t* target, uint16_t commandId, uint16_t layer,
                              int32_t reserved);
// One family; writes a moved origin back. On a failure with no target group given, every line of
// the run is deleted again.
int32_t HatchRegionFamily(int32_t count, const HostEntityRecord* boundary, uint64_t attributes, double spacing,
                          const GeoPoint* direction, GeoPoint* origin, uint64_t* target, uint16_t commandId,
                          uint16_t layer, int32_t reserved);
// Makes the run's list a composite (null *target) or redraws the target group; 1, or 0 when the
// host refused the composite (the run's lines are then deleted).
int32_t HatchFinishGroup(uint16_t commandId, uint16_t layer, uint64_t* target);
// Record form into `out` (kHatchRecordCapacity slots of 228 bytes); *recordCount receives the
// number written.
int32_t HatchRegionToRecords(int32_t count, const HostEntityRecord* boundary, uint64_t attributes, double spacing,
                             const GeoPoint* direction, const GeoPoint* origin, uint16_t layer, int32_t reserved,
                             HostEntityRecord* out, int32_t* recordCount);
int32_t HostSetHatchRedraw(int32_t value);

// Boundary clean-up in place: overlapping collinear lines lose their common part, identical
// circles and ellipses cancel, duplicate arcs and elliptic arcs and arcs on a circle go; lines
// shorter than the distance tolerance and curves of radius or ratio 0 are removed.
void HatchMergeBoundary(int32_t* count, HostEntityRecord* elements);
void HatchMergeCollinearLines(HostEntityRecord* a, HostEntityRecord* b);
void HatchDropDuplicateCircles(HostEntityRecord* a, HostEntityRecord* b);
void HatchDropDuplicateArc(HostEntityRecord* a, HostEntityRecord* b);
void HatchDropArcOnCircle(HostEntityRecord* arc, const HostEntityRecord* circle);
void HatchDropDuplicateEllipses(HostEntityRecord* a, HostEntityRecord* b);
void HatchDropDuplicateEllipticArc(HostEntityRecord* a, HostEntityRecord* b);
int32_t HatchIsBoundaryEndPoint(int32_t count, const HostEntityRecord* boundary, GeoPoint point);
int32_t HatchIsBoundaryLine(const HostEntityRecord* line, int32_t count, const HostEntityRecord* boundary);
void HatchBoundaryYRange(int32_t count, const HostEntityRecord* boundary, double* least, double* greatest);
// Whether the midpoint of the line lies inside the boundary (TileFillPointInside over the
// boundary's y range): 1 inside, 0 outside, -1 when its vertical meets no element.
int32_t HatchLineMidpointInside(const HostEntityRecord* line, int32_t count, const HostEntityRecord* boundary);
