// The carrier of a changed dimension text brought up to date: found (or taken from the state), its
// free end moved so that it reaches just past the text, its gap and the tolerance texts beside it,
// and in move mode the text placed beside the carrier at the move target. In preview mode nothing
// in the drawing changes and the changed parts are appended to the state's preview primitives.
#pragma once

#include <cstdint>

// Mode 1: the carrier searched afresh, the tolerance texts placed again afterwards; 2: the stored
// carrier (texts at alignment 3 or 9 outside category 8 only); 3: searched with the state's search
// settings; any other mode as 1 without the tolerance texts. Answers 0 rebuilt; 1 nothing to
// rebuild; 2 a carrier that cannot be used, or a change the host refused.
int32_t DimRebuildParts(uint64_t text, int32_t mode);
