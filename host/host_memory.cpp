// Host memory blocks and the HostBlockTable. The slot array is the record the host sees; beside
// it the plug-in keeps an index from block address to slot, the count of used slots and the
// lowest slot that may be free, so that allocating and freeing stay constant time per block
// while the slots keep the order that a scan from slot 0 would give.
#include "host/host_memory.h"

#include <cstring>
#include <unordered_map>

#include "host/host_messages.h"
#include "host/host_transport.h"

HostBlockTable g_hostBlockTable = {nullptr, 0};

namespace {

struct BlockTableIndex {
    std::unordered_map<uint64_t, int32_t> slotOf;
    int32_t usedSlots = 0;
    int32_t firstMaybeFree = 0;
};

BlockTableIndex& Index() {
    static BlockTableIndex index;
    return index;
}

uint64_t AskHostForBlock(uint64_t bytes) {
    return static_cast<uint64_t>(HostSendMessage(kMsgAllocateBlock, 0, static_cast<LPARAM>(bytes)));
}

LRESULT GiveBlockBack(uint64_t address) { return HostSendMessage(kMsgFreeBlock, 0, static_cast<LPARAM>(address)); }

// The first slot from slot 0 upwards that holds 0, or -1 when every slot is in use.
int32_t FindFreeSlot() {
    BlockTableIndex& index = Index();
    for (int32_t i = index.firstMaybeFree; i < g_hostBlockTable.slotCount; ++i) {
        if (g_hostBlockTable.slots[i] == 0) {
            index.firstMaybeFree = i;
            return i;
        }
    }
    index.firstMaybeFree = g_hostBlockTable.slotCount;
    return -1;
}

// Grows the table by one step; false (and the table untouched) when the host refuses.
bool GrowTable() {
    const int32_t oldCount = g_hostBlockTable.slotCount;
    const int32_t newCount = oldCount + kHostBlockTableStep;
    const uint64_t address = AskHostForBlock(static_cast<uint64_t>(newCount) * 8);
    if (address == 0) {
        return false;
    }
    // The old slots are copied over the front of the new array; the rest starts free.
    auto* slots = reinterpret_cast<uint64_t*>(address);
    if (g_hostBlockTable.slots) {
        std::memcpy(slots, g_hostBlockTable.slots, static_cast<size_t>(oldCount) * 8);
        GiveBlockBack(reinterpret_cast<uint64_t>(g_hostBlockTable.slots));
    }
    std::memset(slots + oldCount, 0, static_cast<size_t>(kHostBlockTableStep) * 8);
    g_hostBlockTable.slots = slots;
    g_hostBlockTable.slotCount = newCount;
    return true;
}

void RecordBlock(int32_t slot, uint64_t address) {
    g_hostBlockTable.slots[slot] = address;
    Index().slotOf[address] = slot;
    ++Index().usedSlots;
}

// Clears the slot of a recorded block; false when the block is not recorded.
bool ForgetBlock(uint64_t address) {
    BlockTableIndex& index = Index();
    auto found = index.slotOf.find(address);
    if (found == index.slotOf.end()) {
        return false;
    }
    g_hostBlockTable.slots[found->second] = 0;
    if (found->second < index.firstMaybeFree) {
        index.firstMaybeFree = found->second;
    }
    index.slotOf.erase(found);
    --index.usedSlots;
    return true;
}

// Sends the release of the table (address 0 when there is none) and forgets it.
LRESULT ReleaseTable() {
    const LRESULT answer = GiveBlockBack(reinterpret_cast<uint64_t>(g_hostBlockTable.slots));
    g_hostBlockTable.slots = nullptr;
    g_hostBlockTable.slotCount = 0;
    Index() = BlockTableIndex{};
    return answer;
}

}  // namespace

void* HostAllocMemory(uint64_t bytes) {
    const uint64_t address = AskHostForBlock(bytes);
    if (address == 0) {
        return nullptr;
    }
    int32_t slot = g_hostBlockTable.slots ? FindFreeSlot() : -1;
    if (slot < 0) {
        const int32_t firstNew = g_hostBlockTable.slotCount;
        if (!GrowTable()) {
            GiveBlockBack(address);
            return nullptr;
        }
        slot = firstNew;
    }
    RecordBlock(slot, address);
    return reinterpret_cast<void*>(address);
}

int32_t HostFreeMemory(void* block) {
    if (!block) {
        return 1;
    }
    const uint64_t address = reinterpret_cast<uint64_t>(block);
    const bool found = ForgetBlock(address);
    if (found) {
        GiveBlockBack(address);
    }
    if (Index().usedSlots == 0) {
        ReleaseTable();
    }
    return found ? 1 : 0;
}

int64_t HostFreeAllMemory() {
    for (int32_t i = 0; i < g_hostBlockTable.slotCount; ++i) {
        if (g_hostBlockTable.slots[i] != 0) {
            GiveBlockBack(g_hostBlockTable.slots[i]);
        }
    }
    return ReleaseTable();
}

void* HostAllocBlock(uint64_t bytes) { return reinterpret_cast<void*>(AskHostForBlock(bytes)); }

int64_t HostFreeBlock(void* block) {
    const uint64_t address = reinterpret_cast<uint64_t>(block);
    if (address != 0) {
        ForgetBlock(address);
    }
    return GiveBlockBack(address);
}
