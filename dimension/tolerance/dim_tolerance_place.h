// Tolerance texts that follow their value text: laid out again beside its end after a move or a
// change (optionally refitted from the fit-tolerance table first), along an arc for arc-length
// dimensions, with the value text placed at the end of a leader line, and deleted.
#pragma once

#include <cstdint>

#include "dimension/tolerance/dim_tolerance_read.h"
#include "dimension/tolerance/dim_tolerance_texts.h"
#include "geometry/geo_records.h"

// Lays the set's texts out again beside the value text, by the rules of creation; refits them
// from the table first while the refit switch is 1.
void DimPlaceToleranceTexts(uint64_t text, DimToleranceTextSet* set);
// Rewrites the deviation texts of the set from table 1 for the value text's value and fit class,
// when the host says that tolerance texts follow the table (message 2019/3). A table file named by
// the value record is used for this only when it is a bare file name.
void DimFillToleranceFromFitTable(uint64_t text, DimToleranceTextSet* set);
// Places the listed texts along the circle of the arc after the value text.
void DimPlaceToleranceTextsOnArc(uint64_t text, uint64_t arc, const DimToleranceTextLists* lists);
// Moves the leader's first end to the gap before the point, places the value text at the point on
// the side the reference coordinate selects and moves its tolerance texts along.
void DimPlaceTextAtLeaderEnd(double reference, uint64_t leader, uint64_t text, GeoPoint point, int32_t unused,
                             double gap, double halfTolerance, const DimToleranceTextSet* set);
// Deletes the set's texts, masks the current dimension text again and clears the tolerance kind of
// its value record: 0 without a record, 1 when the kind was 0 already, else the result of the write.
int32_t DimDeleteToleranceTexts(DimToleranceTextSet* set);
// The same for the list form and the given value text, without the mask.
int32_t DimDeleteToleranceTextLists(uint64_t text, DimToleranceTextLists* lists);
