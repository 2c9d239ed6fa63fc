// Breaking standing dimensions into records and creating them again: which family a dimension
// belongs to and whether it can be broken, the breaks of diameter, radius, angular and arc-length
// dimensions (the linear break is in dim_break.h), and the rebuild of each family from its record
// through its creator, inside one rebuild-mode bracket.
#pragma once

#include <cstdint>

#include "dimension/rebuild/dim_segment_records.h"

// The family bits of the break-kind mask.
inline constexpr uint16_t kDimBreakLinear = 1, kDimBreakRadius = 2, kDimBreakDiameter = 4, kDimBreakArcLength = 16,
                          kDimBreakAngular = 32;

// The family bit of the dimension that the element is (a group) or belongs to, 0 when no break
// and rebuild of this library applies.
uint16_t DimGetBreakKind(uint64_t element);
// The bit of the dimension type when the break-kind mask holds it, else 0.
uint16_t DimBreakKindBit(int32_t dimensionType);
// 1 when the dimension group can be broken: no part of the kinds that forbid it, at least as
// many pieces as value texts for the linear kinds, and no value text with frame lines or with
// tolerance texts its value record lists. Else 0, also for an element that is no group.
int32_t DimIsBreakable(uint64_t group);

// Each break fills the caller's record and answers 1 when it found its dimension line (or arc),
// 0 otherwise; a group of another type leaves the record as it was.
uint16_t DimBreakDiameterDimension(uint64_t group, DimDiameterRecord* record);
uint16_t DimBreakRadiusDimension(uint64_t group, DimRadiusRecord* record);
uint16_t DimBreakAngularDimension(uint64_t group, DimArcSegmentRecord* record);
uint16_t DimBreakArcLengthDimension(uint64_t group, DimArcSegmentRecord* record);

// Each rebuild makes the record's attributes, text and terminators current, creates the dimension
// the record describes and answers the creator's result (the new group, 0 when none was made).
uint64_t DimRebuildLinearDimension(const DimSegmentRecord& record);
uint64_t DimRebuildDiameterDimension(const DimDiameterRecord& record);
uint64_t DimRebuildRadiusDimension(const DimRadiusRecord& record);
uint64_t DimRebuildAngularDimension(const DimArcSegmentRecord& record);
uint64_t DimRebuildArcLengthDimension(const DimArcSegmentRecord& record);

// The start and end angle (degrees, [0, 360)) of a dimension arc, continued through the arc pieces
// that meet its ends.
void DimArcAnglesOfDimension(uint64_t arc, double* start, double* end);
// The block's box size from the text element drawn with the block's characters.
void DimTextBlockExtent(uint64_t text, DimTextBlock* block);
