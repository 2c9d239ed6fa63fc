// Fill-region wrappers over the argument block (2334 to 2367) and the rewrite of every loop of a
// region.
#include "host/host_region.h"

#include <cstring>
#include <initializer_list>

#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// The class goes in a slot of its own and tells the host which sort of region is meant. Names
// without a suffix do not all mean the same class: HostPrepareRegion and HostCommitRegion send 0,
// while HostPrepareRegionLoops, HostCommitRegionLoop, HostGetRegionLoop and HostAddRegionLoop send
// 1.
constexpr uint64_t kClass0 = 0, kClass1 = 1, kClass2 = 2;

uint64_t Address(const void* address) { return reinterpret_cast<uint64_t>(address); }

// Writes the listed slots in order (the rest 0) and sends the block.
int64_t SendSlots(UINT message, WPARAM mode, std::initializer_list<uint64_t> slots) {
    // Slots left out go as 0, so a wrapper may drop trailing zeros but must write a leading one.
    // The list must fit the block; the longest in use here has six values.
    HostArgumentBlock& block = HostFreshArgumentBlock();
    size_t index = 0;
    for (uint64_t value : slots) {
        block.slot[index++] = value;
    }
    return HostSendMessage(message, mode, HostAddressParam(&block));
}

uint64_t GetLoop(uint64_t region, uint16_t index, uint64_t regionClass) {
    return static_cast<uint64_t>(SendSlots(kMsgGetRegionLoop, 0, {region, index, regionClass}));
}

// The host takes the size by address, so it is put in a local cell that lives until the send
// returns. The other wrappers with `cells` follow the same pattern.
int64_t AddLoop(uint64_t region, const void* loop, uint64_t size, uint64_t regionClass) {
    const uint64_t cells[1] = {size};
    return SendSlots(kMsgAddRegionLoop, 0, {region, Address(loop), Address(cells), regionClass});
}

// The host answers the address of its own record, and the copy gives the caller one that does not
// depend on that memory. `out` must hold `bytes` bytes; when it is null the message is still sent,
// but the result is 0.
int32_t CopyInfo(UINT message, uint64_t entity, void* out, size_t bytes) {
    const auto info = static_cast<uint64_t>(HostSendMessage(message, 0, static_cast<LPARAM>(entity)));
    if (info == 0 || !out) {
        return 0;
    }
    std::memcpy(out, reinterpret_cast<const void*>(info), bytes);
    return 1;
}

}  // namespace

// Both the item count and the buffer size go by address. The count's cell stays 16 bits wide to
// match its parameter, while the size's cell has 64.
int64_t HostBuildRegionLoop(const GeoPoint* point, uint16_t count, const GeoPoint* starts,
                            const HostRegionLoopItem* const* items, void* buffer, uint64_t size) {
    const uint16_t countCell = count;
    const uint64_t cells[1] = {size};
    return SendSlots(
        kMsgBuildRegionLoop, 0,
        {Address(point), Address(&countCell), Address(starts), Address(items), Address(buffer), Address(cells)});
}

// Mode 1 of the same message takes its four arguments as plain slot values; a caller that means an
// address must convert it beforehand.
int64_t HostBuildRegionLoopB(uint64_t first, uint16_t value, uint64_t second, uint64_t third) {
    return SendSlots(kMsgBuildRegionLoop, 1, {first, value, second, third});
}

uint64_t HostGetRegionLoop(uint64_t region, uint16_t index) { return GetLoop(region, index, kClass1); }
uint64_t HostGetRegionLoopC0(uint64_t region, uint16_t index) { return GetLoop(region, index, kClass0); }
uint64_t HostGetRegionLoopC2(uint64_t region, uint16_t index) { return GetLoop(region, index, kClass2); }

// A loop handle is the address of its data, whose first two bytes are the count. A null loop gives
// 0, so a caller's loop over the items simply does not run.
uint16_t HostRegionLoopItemCount(uint64_t loop) {
    uint16_t count = 0;
    if (loop != 0) {
        std::memcpy(&count, reinterpret_cast<const void*>(loop), sizeof count);
    }
    return count;
}

int64_t HostReadRegionLoopItem(uint64_t loop, uint16_t index, GeoPoint* start, HostRegionLoopItem* item) {
    return SendSlots(kMsgReadRegionLoop, 0, {loop, index, Address(start), Address(item)});
}

// Mode 1 passes no item record: the entity comes back as the answer, and only the start point has
// an address to be written to.
uint64_t HostReadRegionLoopEntity(uint64_t loop, uint16_t index, GeoPoint* start) {
    return static_cast<uint64_t>(SendSlots(kMsgReadRegionLoop, 1, {loop, index, Address(start)}));
}

int64_t HostCreateFilledRegion(uint64_t owner, const void* description, const void* loop, uint64_t size) {
    const uint64_t cells[1] = {size};
    return SendSlots(kMsgCreateFilledRegion, 0, {owner, Address(description), Address(loop), Address(cells)});
}

int64_t HostRegionMessage2334(uint64_t first, uint64_t second, uint64_t third, uint64_t fourth) {
    const uint64_t cells[2] = {third, fourth};
    return SendSlots(kMsgRegion2334, 0, {first, second, Address(cells), fourth});
}

int64_t HostPrepareRegion(uint64_t entity) { return SendSlots(kMsgPrepareRegion, 0, {entity, kClass0}); }
int64_t HostPrepareRegionLoops(uint64_t region) { return SendSlots(kMsgPrepareRegion, 0, {region, kClass1}); }
int64_t HostPrepareRegionC2(uint64_t region) { return SendSlots(kMsgPrepareRegion, 0, {region, kClass2}); }

int64_t HostSetRegionOuterLoop(uint64_t region, const HostRegionInfo* info, const void* loop, uint64_t size) {
    const uint64_t cells[1] = {size};
    return SendSlots(kMsgSetRegionOuterLoop, 0, {region, Address(info), Address(loop), Address(cells)});
}

int64_t HostAddRegionLoop(uint64_t region, const void* loop, uint64_t size) {
    return AddLoop(region, loop, size, kClass1);
}
int64_t HostAddRegionLoopC0(uint64_t region, const void* loop, uint64_t size) {
    return AddLoop(region, loop, size, kClass0);
}
int64_t HostAddRegionLoopC2(uint64_t region, const void* loop, uint64_t size) {
    return AddLoop(region, loop, size, kClass2);
}

// Commit messages keep slot 0 at zero and put the entity in slot 1, whereas the prepare messages
// start with the entity. Moving the entity to the front would shift the class too.
int64_t HostCommitRegion(uint64_t entity) { return SendSlots(kMsgCommitRegion, 0, {0, entity, kClass0}); }
int64_t HostCommitRegionLoop(uint64_t region) { return SendSlots(kMsgCommitRegion, 0, {0, region, kClass1}); }
int64_t HostCommitRegionC2(uint64_t region) { return SendSlots(kMsgCommitRegion, 0, {0, region, kClass2}); }

// Going through uint32_t keeps a negative value from spreading its sign over the slot: -1 is sent
// as 0x00000000FFFFFFFF.
int64_t HostRegion2339C0(uint64_t entity, int32_t value) {
    return SendSlots(kMsgRegion2339, 0, {0, entity, static_cast<uint32_t>(value), kClass0});
}
int64_t HostRegion2339C1(uint64_t entity, int32_t value) {
    return SendSlots(kMsgRegion2339, 0, {0, entity, static_cast<uint32_t>(value), kClass1});
}
int64_t HostRegion2339C2(uint64_t entity, int32_t value) {
    return SendSlots(kMsgRegion2339, 0, {0, entity, static_cast<uint32_t>(value), kClass2});
}
// No class slot is written for 2348, 2351 and 2366; each class has its own message number instead.
int64_t HostRegion2348C0(uint64_t entity, uint64_t address) {
    return SendSlots(kMsgRegion2348, 0, {0, entity, address});
}
int64_t HostRegion2351C1(uint64_t entity, uint64_t address) {
    return SendSlots(kMsgRegion2351, 0, {0, entity, address});
}
int64_t HostRegion2366C2(uint64_t entity, uint64_t address) {
    return SendSlots(kMsgRegion2366, 0, {0, entity, address});
}

int64_t HostRegionMessage2364(uint64_t first, uint64_t second, uint64_t third, uint64_t fourth) {
    const uint64_t cells[1] = {fourth};
    return SendSlots(kMsgRegion2364, 0, {first, second, third, Address(cells)});
}

// The first argument lands in slot 2, after the leading 0 and `second`. It is widened with its
// sign, so -1 fills all 64 bits, unlike the value in the 2339 wrappers.
int64_t HostRegionMessage2367(int32_t first, uint64_t second, uint16_t third, uint64_t fourth, uint64_t fifth) {
    const uint64_t cells[1] = {fifth};
    return SendSlots(kMsgRegion2367, 0,
                     {0, second, static_cast<uint64_t>(int64_t{first}), third, fourth, Address(cells)});
}

// `sizeof *out` is settled at compile time without reading through the pointer, so a null `out`
// still reaches the check in CopyInfo. The size is 38 bytes.
int32_t HostGetRegionInfo(uint64_t entity, HostRegionInfo* out) {
    return CopyInfo(kMsgGetRegionInfo, entity, out, sizeof *out);
}
// The untyped pointer lets the compiler check nothing: the caller must supply at least 34 bytes
// here, and 104 for the C2 form.
int32_t HostGetRegionInfoC0(uint64_t entity, void* out) {
    return CopyInfo(kMsgMaskInfo, entity, out, kHostRegionInfoC0Bytes);
}
int32_t HostGetRegionInfoC2(uint64_t entity, void* out) {
    return CopyInfo(kMsgGetRegionInfoC2, entity, out, kHostRegionInfoC2Bytes);
}

int64_t HostSetMaskingMode(int64_t value) { return HostSendMessage(kMsgMasking, 1, static_cast<LPARAM>(value)); }
int64_t HostSendMasking2347W2(int64_t value) { return HostSendMessage(kMsgMasking, 2, static_cast<LPARAM>(value)); }

int64_t HostRefreshMasking() {
    // One send both switches masking off and yields the mode to put back, so no separate query is
    // needed.
    const int64_t previous = HostSetMaskingMode(0);
    // The refresh takes the address of an argument block of zeros, not a plain 0. Its answer is
    // kept before the restore, whose own answer is dropped.
    const int64_t answer = SendSlots(kMsgMasking, 0, {0});
    // A previous mode of 0 is already in force, so nothing is sent. Any other value is put back
    // exactly: with 2 before, the modes sent are 0 and then 2.
    if (previous != 0) {
        HostSetMaskingMode(previous);
    }
    return answer;
}
