// Host memory: blocks allocated and freed by the host (messages 2224 and 2225), and the
// HostBlockTable that records every block of the recording form so that whatever a command
// forgets is given back when the command ends.
#pragma once

#include <cstdint>

// The record of blocks allocated with HostAllocMemory. The slot array is itself host memory;
// it grows in steps of 256 slots, never shrinks, and is released as a whole when its last
// recorded block is freed and at the end of every command.
struct HostBlockTable {
    uint64_t* slots;    // null when there is no table
    int32_t slotCount;  // 0 when there is no table
};

extern HostBlockTable g_hostBlockTable;

// Slots grow by this many at a time.
constexpr int32_t kHostBlockTableStep = 256;

// A new host block of `bytes` bytes, recorded in the table; null when the host refuses or the
// table cannot grow.
void* HostAllocMemory(uint64_t bytes);
// 1 when the block was recorded and has been freed; 1 for null (nothing sent); 0 when the block
// is not recorded (it is not freed).
int32_t HostFreeMemory(void* block);
// Frees every recorded block and the table; the host's answer to the release of the table.
int64_t HostFreeAllMemory();

// A new host block that is not recorded; null when the host refuses.
void* HostAllocBlock(uint64_t bytes);
// Frees a block without the recording form; a block that is recorded loses its slot too, so
// that HostFreeAllMemory does not free it a second time. The host's answer.
int64_t HostFreeBlock(void* block);
