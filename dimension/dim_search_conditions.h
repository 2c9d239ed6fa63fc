// Saving and restoring the host's element-search conditions around every search of the
// dimension library, and the condition items that rebuild mode writes into set 6. One save is
// kept; a second save overwrites the first.
#pragma once

#include <cstdint>

// Remembers the selected condition set, selects set 4 and keeps a copy of its 664-byte record.
void DimSaveSearchConditions();
// Clears the code list of set 6, writes the saved item 3 back into set 4 and selects the saved
// set again.
void DimRestoreSearchConditions();

// The saved set number and the saved item-3 value (byte 64 of set 4's record).
uint16_t DimSavedConditionSet();
int32_t DimSavedConditionItem3();

// Selects `set` and writes one item.
void DimWriteConditionItem(uint16_t set, int32_t item, int64_t value);
// Selects `set` and clears its code list (item 4).
void DimClearConditionCodeList(uint16_t set);
