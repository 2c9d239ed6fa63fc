// The condition messages go to the host window directly: 1593 answers the selected set, 1594
// selects a set, 1595 answers the address of the selected set's record and 1596 writes an item of
// the selected set.
#include "dimension/dim_search_conditions.h"

#include <cstring>

#include "host/host_memory.h"
#include "host/host_transport.h"

namespace {

constexpr size_t kConditionRecordBytes = 664;
constexpr size_t kItem3Offset = 64;

struct Saved {
    uint16_t set = 0;
    uint8_t record[kConditionRecordBytes] = {};
};
Saved g_saved;

void SelectSet(uint16_t set) { HostSendMessage(1594, 0, set); }

}  // namespace

void DimSaveSearchConditions() {
    g_saved.set = static_cast<uint16_t>(HostSendMessage(1593, 0, 0));
    SelectSet(4);
    const auto* record = reinterpret_cast<const uint8_t*>(HostSendMessage(1595, 0, 0));
    if (record != nullptr) {
        std::memcpy(g_saved.record, record, sizeof g_saved.record);
    }
}

void DimRestoreSearchConditions() {
    DimClearConditionCodeList(6);
    SelectSet(4);
    HostSendMessage(1596, 3, static_cast<LPARAM>(DimSavedConditionItem3()));
    HostSendMessage(1594, 1, g_saved.set);
}

uint16_t DimSavedConditionSet() { return g_saved.set; }

int32_t DimSavedConditionItem3() {
    int32_t value;
    std::memcpy(&value, g_saved.record + kItem3Offset, sizeof value);
    return value;
}

void DimWriteConditionItem(uint16_t set, int32_t item, int64_t value) {
    SelectSet(set);
    HostSendMessage(1596, static_cast<WPARAM>(item), static_cast<LPARAM>(value));
}

// An empty code list is one word, its count 0, in memory the host takes over.
void DimClearConditionCodeList(uint16_t set) {
    auto* list = static_cast<int16_t*>(HostAllocBlock(sizeof(int16_t)));
    if (list == nullptr) {
        return;
    }
    *list = 0;
    DimWriteConditionItem(set, 4, static_cast<int64_t>(reinterpret_cast<uintptr_t>(list)));
}
