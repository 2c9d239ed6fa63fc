// The composite that gathers the pieces a hatch or a tile fill made: its record carries the
// command, the layer and the current attributes and text attributes, as a composite the user
// draws would.
#pragma once

#include <cstdint>

// Makes the entities of `list` one composite on `layer` for the command `commandId`; the new
// composite, or 0 when the host refuses it. The list is left as it was.
uint64_t FillMakeComposite(uint16_t commandId, uint16_t layer, uint64_t list);
