// The substitute host's strict allocator behind messages 2224 and 2225: every block it hands out
// is tracked; a double free, a free of a foreign address and blocks left at command end are
// reported; a test can make the Nth allocation fail.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace hostsim {

class SimMemory {
public:
    SimMemory() = default;
    SimMemory(const SimMemory&) = delete;
    SimMemory& operator=(const SimMemory&) = delete;
    ~SimMemory();

    // A new block's address, or 0 (with a diagnostic when the request itself is wrong).
    uint64_t Allocate(uint64_t bytes, std::string& diagnostic);
    // True when the block was freed or the address is 0; false with a diagnostic otherwise.
    bool Free(uint64_t address, std::string& diagnostic);

    // The nth allocation from now fails (1 = the next one); 0 cancels.
    void FailAllocation(uint64_t nth) { failAt_ = nth ? allocations_ + nth : 0; }

    bool IsLive(uint64_t address) const { return live_.count(address) != 0; }
    uint64_t SizeOf(uint64_t address) const;
    std::vector<uint64_t> LiveBlocks() const;  // in allocation order
    size_t LiveCount() const { return live_.size(); }
    uint64_t AllocationCount() const { return allocations_; }
    uint64_t FreeCount() const { return frees_; }
    // Frees every live block (the end of a run).
    void ReleaseAll();

    // Larger requests are refused as a host would refuse them.
    static constexpr uint64_t kMaxBlock = uint64_t(1) << 30;

private:
    struct Block {
        uint64_t size;
        uint64_t serial;
    };
    std::unordered_map<uint64_t, Block> live_;
    std::unordered_set<uint64_t> freed_;
    uint64_t allocations_ = 0;
    uint64_t frees_ = 0;
    uint64_t failAt_ = 0;
};

}  // namespace hostsim
