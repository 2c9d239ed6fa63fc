// The angular dimension commands: a preview and a commit of the angle between two line entities,
// a creator from two lines given as four points with a point that selects one of the four angles,
// and the core that they share (the vertex, the value text, the angular generator, the commit of
// its lines, arcs and texts and the angular group). Beside them a default point on the bisector,
// the ordering of a line's ends, the line points of batch mode and a grouping test.
#pragma once

#include <cstdint>

#include "dimension/generate/dim_primitive.h"
#include "geometry/geo_records.h"

// The records of the commands' arrays, the template included.
inline constexpr int32_t kDimAngularCommandRecords = 50;

// Layout types: 1 standard, 2 terminators outside, 3 carried forward.
void DimPreviewAngularDimension(uint64_t line1, uint64_t line2, int32_t type, GeoPoint point, int32_t option,
                                int32_t radiusFlag, double* radius);
// The group, 0 when an entity is no line or nothing could be made. A radius flag of 10 or more
// marks the text as given by the caller beside the value (extra text) and counts as the flag less
// 10; with a reduced flag of 0 the radius used is written back.
uint64_t DimCreateAngularDimension(uint64_t line1, uint64_t line2, int32_t type, GeoPoint point, int32_t option,
                                   int32_t radiusFlag, double* radius);
uint64_t DimCreateAngularDimensionFromPoints(GeoPoint a, GeoPoint b, GeoPoint c, GeoPoint d, GeoPoint anglePoint,
                                             int32_t type, GeoPoint point, int32_t option, int32_t radiusFlag,
                                             double* radius, int32_t boxFlag);
// Commit 0: the number of records generated into `primitives` (`capacity` records, the template
// included); commit 1: the group. 0 on failure.
uint64_t DimAngularDimensionOfLines(uint64_t line1, uint64_t line2, int32_t type, int32_t commit, int32_t option,
                                    double radius, GeoPoint point, DimPrimitive* primitives, int32_t boxFlag,
                                    int32_t capacity);
int32_t DimAngularPrimitivesOfLines(uint64_t line1, uint64_t line2, int32_t type, int32_t option, double radius,
                                    GeoPoint point, DimPrimitive* primitives, int32_t boxFlag, int32_t capacity);

// The angle in degrees between the directions from the vertex to the two points, in the sector
// of the stored angle point, formatted into the value text.
void DimAngularValueText(GeoPoint p1, GeoPoint p2);
const char* DimAngularCommandText();
// Chooses the sector of the angle point among the four angles of lines AB and CD through X:
// exchanges the lines or replaces a ray by its opposite; the type becomes 1 for sector 4.
// Always 0.
int32_t DimAngularChooseSector(GeoPoint x, GeoPoint* a, GeoPoint* b, GeoPoint* c, GeoPoint* d, GeoPoint anglePoint,
                               int32_t* type, int32_t* sector);
void DimDirectionAndOpposite(GeoPoint from, GeoPoint to, double* angle, double* opposite);
void DimSetAngularLinePoints(GeoPoint p1, GeoPoint p2);
void DimAngularDefaultPoint(GeoPoint* out, uint64_t line1, uint64_t line2, int32_t mode, GeoPoint point);
// Makes p1 the end nearer to `reference` (p2 on a tie) and writes the farther end to `out`.
GeoPoint* DimOrderLineEnds(GeoPoint* out, GeoPoint reference, GeoPoint* p1, GeoPoint* p2);
// 1 for a group or an entity that has an owner group or composite; 0 for a composite and an
// entity without owner.
int32_t DimAngularIsGroupedElement(uint64_t entity);
void DimAngularTextHook();
