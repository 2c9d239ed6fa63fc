// Every line, arc and text that the dimension library adds to the host drawing passes through
// DimOutputElement, which applies the output transform, the line width and the text colour. Beside
// it the small settings that feed it: a one-shot line width, the angular option, a list of
// dimension type ids, a search filter by one layer, a layer state bit and two conditional
// redraws.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// Creates the part (the record keeps the changes made to it); the new entity or 0.
uint64_t DimOutputElement(void* record);
GeoMatrix* DimSetOutputTransform(int32_t flag, const GeoMatrix& matrix);
int32_t DimGetOutputTransform(GeoMatrix* matrix);
int32_t DimSetOneShotLineWidth(int32_t width);
void DimSetAngularOption(int32_t flag);
int32_t DimGetAngularOption();

// Keeps the first min(count, 20) ids (copied through a host block); answers the block's free.
int64_t DimSetIdList(int32_t count, const int32_t* ids);
// 1 when the id is in the list before its first 0, else 0.
int32_t DimIdListContains(int32_t id);

// Makes condition set 6 see only the layer of the code (group x 16 + layer).
void DimRestrictSearchToLayer(uint16_t code);
// Sets the layer's bit in the layer table's first layer-state array; the write's answer.
int32_t DimSetLayerStateBit(uint16_t code);
void DimRedrawOnFlagChange(uint64_t element, int32_t before, int32_t third, int32_t after);
void DimRedrawOnRequest(uint64_t element, int32_t flag, int32_t force, int32_t fourth);
