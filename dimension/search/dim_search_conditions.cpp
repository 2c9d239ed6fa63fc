// One saved copy: the number of the host's current condition set and the conditions of set 4.
// Restoring clears set 6's filter list, writes the saved item 3 into set 4 and selects the saved
// set again.
#include "dimension/search/dim_search_conditions.h"

#include <cstring>

#include "dimension/search/dim_search_state.h"
#include "host/host_search.h"

namespace {

constexpr int16_t kSavedSet = 4;
constexpr int16_t kFilterSet = 6;
constexpr size_t kItem3Offset = 64;

DimSearchModuleState::Saved& g_saved = DimSearchModule().saved;

}  // namespace

void DimSaveSearchConditions() {
    g_saved.set = static_cast<uint16_t>(HostGetCurrentConditionSet());
    HostCopyConditionSet(kSavedSet, g_saved.record);
}

void DimRestoreSearchConditions() {
    HostSetConditionCodeList(kFilterSet, 0, nullptr);
    HostSetConditionItem3(kSavedSet, static_cast<uint32_t>(DimSavedConditionItem3()));
    HostSelectConditionSet(static_cast<int16_t>(g_saved.set));
}

uint16_t DimSavedConditionSet() { return g_saved.set; }

int32_t DimSavedConditionItem3() {
    int32_t value;
    std::memcpy(&value, g_saved.record + kItem3Offset, sizeof value);
    return value;
}
