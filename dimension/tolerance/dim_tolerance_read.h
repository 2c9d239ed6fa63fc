// Finding the tolerance texts of a standing value text again: from its value record when that
// lists them, else among the members of its group by kind, else geometrically in the strip just
// beyond the end of the text (or along its dimension line). Also the width an existing tolerance
// part occupies, for the set form and the list form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dimension/tolerance/dim_tolerance_texts.h"

// The list form of a tolerance part.
struct DimToleranceTextLists {
    int32_t kind;
    int32_t fitCount;
    uint64_t fit[10];
    int32_t upperCount;
    uint64_t upper[20];
    int32_t lowerCount;
    uint64_t lower[20];
};

// 2 when the element is no text. From the value record: 1 when it lists no tolerance text, 0 when
// it lists one. Without a record, a search: 1 when the host refuses it (finds nothing), else 0.
// The text becomes the current dimension text.
int32_t DimReadToleranceTexts(uint64_t text, DimToleranceTextSet* set);
// Files one text (its 228-byte record) into the first free slot of its kind; a kind-101 text
// beginning with the plus-minus sign makes the set symmetric.
void DimAssignToleranceText(const void* record, uint64_t element, DimToleranceTextSet* set);
// The tolerance texts of a text in a dimension group: from the value record of the text (or of the
// member after the given dimension line), else by the group's members or a search along the
// dimension line. 2 no text (or a line needed and none given), 1 a search refused, the line not
// readable or no member found, 0 otherwise.
int32_t DimCollectToleranceTexts(uint64_t text, uint64_t line, double unused, DimToleranceTextSet* set);
// The width the tolerance part occupies after the value text: the gaps, the fit-class text and
// the wider deviation (the upper one on a tie). Always 0.
int32_t DimToleranceSetWidth(uint64_t fitText, uint64_t upperText, uint64_t lowerText, double* width);
// The same for the list form; the strings of the fit-class texts and of the wider deviation list
// are appended to `text` (of `capacity` bytes, never overrun).
void DimToleranceTextWidth(const DimToleranceTextLists* lists, double* width, char* text, size_t capacity);
