// Saving and restoring the host's element-search conditions around every search of the
// dimension library. One save is kept; a second save overwrites the first.
#pragma once

#include <cstdint>

// Remembers the selected condition set and keeps a copy of set 4's 664-byte record (set 4 is
// left selected).
void DimSaveSearchConditions();
// Clears the code list of set 6, writes the saved item 3 back into set 4 and selects the saved
// set again.
void DimRestoreSearchConditions();

// The saved set number and the saved item-3 value (byte 64 of set 4's record).
uint16_t DimSavedConditionSet();
int32_t DimSavedConditionItem3();
