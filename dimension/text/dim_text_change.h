// Single changes to a standing dimension value text: new attributes, a new string, a string the
// user typed, a new height, a new position and the preview of one. Each changes the text and lets
// the rest of the dimension follow: its tolerance texts, the carrier under it, its frame lines and
// its mask. They work on the text change state (dim_carrier.h).
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// Each answers 1 when the change was made, 0 when nothing was changed: the element is no text, the
// argument is refused, or the host refused the replaced text.

// A new 128-byte text attribute block (record bytes 24 to 151). A tolerance text takes it only at
// its present height; at another height it is left as it is (1).
int32_t DimChangeTextFromRecord(uint64_t text, const void* attributes);
// A new string: refused when empty; a string longer than 255 bytes is cut on a whole character
// (never inside a double-byte character or a "\U+" escape).
int32_t DimChangeTextString(uint64_t text, const char* string);
// A string the user typed, marked as a manual value (its record's third flag; the manual text
// colour when the host asks for it); as DimChangeTextString.
int32_t DimSetManualText(uint64_t text, const char* string);
// A new character height (positive).
int32_t DimChangeTextHeight(uint64_t text, double height);
// Moves the text toward the target with its carrier; without a usable carrier the text alone goes
// to the target.
int32_t DimMoveText(uint64_t text, GeoPoint target);
// Shows what DimMoveText would do as temporary lines and arcs; the drawing stays unchanged.
int32_t DimPreviewTextMove(uint64_t text, GeoPoint target);
