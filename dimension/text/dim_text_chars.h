// Byte counts of Shift-JIS texts that never split a double-byte character.
#pragma once

#include <cstddef>

// 2 for a lead byte with a byte after it, else 1 (0 at the terminator).
size_t DimCharBytes(const char* position);
// The length of the longest start of `text` of at most `limit` bytes that ends on a whole
// character.
size_t DimCutLength(const char* text, size_t limit);
// Copies that start into `out` (limit + 1 bytes) and terminates it; null copies an empty text.
void DimCopyCut(char* out, const char* text, size_t limit);
// As DimCutLength, and a "\U+" escape (seven bytes) is never cut either.
size_t DimCutLengthKeepingEscapes(const char* text, size_t limit);
