// The strict allocator of the substitute host. Blocks come from the C heap so that the sanitizer
// sees every overrun; freed addresses are remembered until reused (while there is memory to
// remember them) so that a second free of the same block is told apart from a free of an address
// the host never gave out.
#include "hostsim/sim_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace hostsim {

namespace {
std::string Hex(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}
}  // namespace

SimMemory::~SimMemory() { ReleaseAll(); }

uint64_t SimMemory::Allocate(uint64_t bytes, std::string& diagnostic) {
    ++allocations_;
    if (failAt_ != 0 && allocations_ == failAt_) {
        failAt_ = 0;
        return 0;
    }
    if (bytes > kMaxBlock) {
        diagnostic = "2224: refused a block of " + std::to_string(bytes) + " bytes";
        return 0;
    }
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block) {
        return 0;
    }
    const auto address = reinterpret_cast<uint64_t>(block);
    live_[address] = {bytes, allocations_};
    freed_.erase(address);
    return address;
}

bool SimMemory::Free(uint64_t address, std::string& diagnostic) {
    if (address == 0) {
        return true;
    }
    auto found = live_.find(address);
    if (found == live_.end()) {
        diagnostic = freed_.count(address) ? "2225: double free of block " + Hex(address)
                                           : "2225: free of foreign address " + Hex(address);
        return false;
    }
    live_.erase(found);
    // Remembering the address takes memory, and a free must never fail for want of it (the
    // plug-in frees its blocks in destructors, also while a command that ran out of memory
    // unwinds): without memory the address is forgotten, and a second free of it is told as a
    // free of a foreign address.
    try {
        freed_.insert(address);
    } catch (const std::bad_alloc&) {
    }
    ++frees_;
    std::free(reinterpret_cast<void*>(address));
    return true;
}

uint64_t SimMemory::SizeOf(uint64_t address) const {
    auto found = live_.find(address);
    return found == live_.end() ? 0 : found->second.size;
}

std::vector<uint64_t> SimMemory::LiveBlocks() const {
    std::vector<std::pair<uint64_t, uint64_t>> bySerial;
    for (const auto& [address, block] : live_) {
        bySerial.emplace_back(block.serial, address);
    }
    std::sort(bySerial.begin(), bySerial.end());
    std::vector<uint64_t> blocks;
    for (const auto& item : bySerial) {
        blocks.push_back(item.second);
    }
    return blocks;
}

void SimMemory::ReleaseAll() {
    for (const auto& [address, block] : live_) {
        std::free(reinterpret_cast<void*>(address));
        freed_.insert(address);
    }
    live_.clear();
}

}  // namespace hostsim
