// Breaking standing dimensions into records: the breaks of diameter, radius, angular and
// arc-length dimensions (the linear break is in dim_break.h).
#pragma once

#include <cstdint>

#include "dimension/dim_segment_records.h"

// Each break fills the caller's record and answers 1 when it found its dimension line (or arc),
// 0 otherwise; a group of another type leaves the record as it was.
uint16_t DimBreakDiameterDimension(uint64_t group, DimDiameterRecord* record);
uint16_t DimBreakRadiusDimension(uint64_t group, DimRadiusRecord* record);
uint16_t DimBreakAngularDimension(uint64_t group, DimArcSegmentRecord* record);
uint16_t DimBreakArcLengthDimension(uint64_t group, DimArcSegmentRecord* record);

// The start and end angle (degrees, [0, 360)) of a dimension arc, continued through the arc pieces
// that meet its ends.
void DimArcAnglesOfDimension(uint64_t arc, double* start, double* end);
// The block's box size from the text element drawn with the block's characters.
void DimTextBlockExtent(uint64_t text, DimTextBlock* block);
