// The dimension category of a host entity kind code. Every part that the dimension library
// creates carries in its kind code (the 16-bit word at byte 18 of the entity header) which part
// of which sort of dimension it is; the category names the sort.
#pragma once

#include <cstdint>

// 1 to 14 for the kind codes of categorised dimension parts, 0 for every other code (tolerance
// texts 101 to 105 and frame lines 399 included, negative codes included).
int32_t DimGetKindCategory(int32_t kind);
