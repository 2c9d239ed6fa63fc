// Edits of dimension parts by what lies next to them: a value text that overlaps other texts is
// pushed away from the middle of its dimension line, an auxiliary line gets a new length, a text
// follows its line, and the terminators of a dimension's lines are brought in line with those of
// the parts met at their ends. Each reads what it needs afresh and writes the changed element
// back; an element of the wrong type or a read that fails ends the edit without a change.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// The number of other texts (no tolerance texts, none of the skip handles, none empty) that
// overlap the text; 0 when the attribute set's text-overlap bit (0x10) is clear or text is no
// text. Unless keep is set, a text with overlaps moves from the middle M of the dimension line
// to the distance gap, or to character height + 2 gap when it already stands gap from M.
int32_t DimSeparateOverlappingText(const uint64_t* skip, int32_t skipCount, uint64_t dimLine, uint64_t text, double gap,
                                   int32_t keep);
// The number of texts in the drawing (no tolerance texts) that overlap a text record the caller
// holds; 0 when the text-overlap bit is clear.
int32_t DimCountOverlappingTexts(const uint8_t* text);
// Moves the start of a line of kind 190 to 199 along the line so that its length becomes length
// (the end stays); nothing unless text is a text.
void DimSetExtraLineLength(uint64_t line, uint64_t text, double length);
// The same for a line of any kind.
void DimSetLineLength(uint64_t line, uint64_t text, double length);
// Moves the text to distance before the line's end, keeping its side and distance from the line.
void DimMoveTextAlongLine(uint64_t line, uint64_t text, double ignored, double distance);
// 1 when the element's group had the group flag, which is cleared (unless mode is 2 or 4 and the
// group holds at most one value text), and the terminators of its pieces are set again.
int32_t DimClearGroupFlagTerminators(uint64_t element, uint16_t mode);
// Sets the element's terminators after those of the dimension-line pieces met at its ends, when
// the attribute set's terminator-matching bit (0x20) is set.
void DimMatchTerminatorsAtEnds(uint64_t element);
