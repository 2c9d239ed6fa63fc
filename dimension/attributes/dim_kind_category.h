// The dimension category of a host entity kind code. Every part that the dimension library
// creates carries in its kind code (the 16-bit word at byte 18 of the entity header) which part
// of which sort of dimension it is; the category names the sort.
#pragma once

#include <cstdint>

// 1 to 14 for the kind codes of categorised dimension parts, 0 for every other code (tolerance
// texts 101 to 105 and frame lines 399 included, negative codes included).
int32_t DimGetKindCategory(int32_t kind);

// A kind code folded onto the linear codes by a category (or a group's dimension type, which
// uses the same numbers): 5 less 40, 6 less 50, 13 less 200, any other unchanged.
int32_t DimFoldKindOntoLinear(int32_t kind, int32_t category);

// 1 for the kind codes of dimension parts (100 to 200 and 310 to 400, bounds included), else 0.
int32_t DimIsDimensionPartKind(int32_t kind);
// 1 when the kind has a category other than 0 and 14, else 0.
int32_t DimIsCategorizedKind(int32_t kind);
// 1 when the kind belongs to the set of linear parts that the selector (1 to 6) names, else 0.
int32_t DimKindInPartSet(int32_t selector, int32_t kind);
