// Searches over a selection or a group of dimension parts: the series (stacked) dimensions that
// share an extension line, and the lines and arcs of a group that touch a point.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

constexpr int32_t kDimStackedLimit = 1000;

// Finds the extension line of the selection that its dimension-line pieces cross at two or more
// positions, preferring the one that the incoming reference crosses. reference becomes that line
// (0 when there is none), positions the distinct distances of the crossings from its start in
// ascending order (at most kDimStackedLimit), ordinal the place of the incoming reference among
// them. 1 when the reference crosses the line or nothing was found, 2 when it does not.
int32_t DimFindStackedDimensions(const uint64_t* elements, int32_t count, uint64_t* reference, int32_t* ordinal,
                                 int32_t* positionCount, double* positions);

// Appends to list the lines and arcs of the group (as the line-search mode admits) with an end in
// the box (left, top, right, bottom from the two corners), within 0.001 of the point, or whose
// crossing with the excluded element lies within 0.001 of it; 1 when any was appended.
int32_t DimCollectPartsAtPoint(uint64_t group, GeoPoint corner1, GeoPoint corner2, uint64_t excluded, GeoPoint point,
                               uint64_t list);
