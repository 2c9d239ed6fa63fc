// Writing dimension parts back to the host and the unit code a dimension's value is written in.
#pragma once

#include <cstdint>

// The library's deletion and replacement of a dimension part (the host's answers). A hidden
// dimension text loses its mask before it is deleted; a replaced one is masked again.
int64_t DimDeleteElement(uint64_t element, int32_t sub);
uint64_t DimReplaceElement(uint64_t element, int32_t sub, void* record);

// Element 0: the length unit; element ~0: the angle unit; another element: the angle unit when
// its record's word at byte 32 is 3 (an angular dimension group), else the length unit. A
// negative unit from the attribute file gives the host's default unit.
int32_t DimGetUnitCode(uint64_t element);
