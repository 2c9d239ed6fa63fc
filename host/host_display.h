// Redrawing entities, the erase-draw, hidden and marked header flags, highlighting, and texts
// shown to the user on the host's message line.
#pragma once

#include <cstdint>

// The entity of a {handle, sub-index} reference: 2037 {0, handle, sub} when the sub-index is
// nonzero or the handle -1, else the handle itself.
uint64_t HostResolveDisplayEntity(uint64_t handle, int32_t sub);

uint64_t HostRedrawEntity(uint64_t handle, int32_t sub);  // 2074; the entity when answered nonzero
// Mode 0 sets the bits (2264), 1 clears (2265), 2 tests (2266); the entity when answered nonzero.
uint64_t HostChangeEntityFlags(uint64_t handle, int32_t sub, uint32_t bits, int32_t mode);
uint64_t HostEraseEntityDisplay(uint64_t handle, int32_t sub);
uint32_t HostIsEntityHidden(const void* record);
uint64_t HostSetEntityHighlight(uint64_t handle, int32_t sub, int32_t form);  // 2204
uint64_t HostHighlightEntity(uint64_t handle, int32_t sub);
uint64_t HostUnhighlightEntity(uint64_t handle, int32_t sub);

int64_t HostShowPrompt(const char* text);        // 1554, 0
int64_t HostShowCommandTitle(const char* text);  // 1554, 2
int64_t HostShowMessage(const char* text);       // 1985, else 1554 wparam 6
