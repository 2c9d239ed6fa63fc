// Global memory blocks. A fixed block's handle is its address; a movable block's handle is a
// registry key of its own, and its address is given out only while it is locked (a lock count
// per block). Freeing an unknown handle, or one freed before, fails and gives the handle back.
// The memory status is read from the system (sysinfo, /proc/meminfo, the control groups' limits,
// the address-space limit, /proc/self/statm, the allocator's free blocks), within the room a test
// may set.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>
#include <windows.h>

#include "win32/wingroups.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct Block {
    std::unique_ptr<uint8_t[]> bytes;
    SIZE_T size = 0;
    bool movable = false;
    UINT locks = 0;
};

struct Registry {
    std::mutex lock;
    std::map<uintptr_t, Block> blocks;  // by handle
    uintptr_t nextMovable = 0x10000010;
    int failAfter = -1;
};

Registry& Blocks() {
    static Registry registry;
    return registry;
}

Block* Find(Registry& r, HGLOBAL memory) {
    const auto found = r.blocks.find(reinterpret_cast<uintptr_t>(memory));
    return found == r.blocks.end() ? nullptr : &found->second;
}

}  // namespace

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.failAfter == 0) {
        r.failAfter = -1;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (r.failAfter > 0) --r.failAfter;
    Block block;
    block.size = bytes;
    block.movable = (flags & GMEM_MOVEABLE) != 0;
    block.bytes.reset(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]);
    if (!block.bytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & GMEM_ZEROINIT) std::memset(block.bytes.get(), 0, bytes);
    const uintptr_t handle = block.movable ? (r.nextMovable += 16) : reinterpret_cast<uintptr_t>(block.bytes.get());
    r.blocks.emplace(handle, std::move(block));
    return reinterpret_cast<HGLOBAL>(handle);
}

LPVOID WINAPI GlobalLock(HGLOBAL memory) {
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    Block* block = Find(r, memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (block->movable) ++block->locks;
    return block->bytes.get();
}

BOOL WINAPI GlobalUnlock(HGLOBAL memory) {
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    Block* block = Find(r, memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!block->movable || block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    --block->locks;
    if (block->locks == 0) SetLastError(NO_ERROR);
    return block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL memory) {
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.blocks.erase(reinterpret_cast<uintptr_t>(memory)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    return nullptr;
}

SIZE_T WINAPI GlobalSize(HGLOBAL memory) {
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    const Block* block = Find(r, memory);
    return block ? block->size : 0;
}

HGLOBAL WINAPI GlobalHandle(LPCVOID address) {
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const auto& [handle, block] : r.blocks) {
        if (block.bytes.get() == address) return reinterpret_cast<HGLOBAL>(handle);
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

size_t Win32LiveGlobalBlocks() {
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.blocks.size();
}

void Win32FailGlobalAllocAfter(int count) {
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    r.failAfter = count;
}

namespace {

// The user address space of a 64-bit process, where no limit is set.
constexpr DWORDLONG kUserAddressSpace = DWORDLONG{1} << 47;

// What the status gives as free at most (Win32SetMemoryRoom); 0: what the system says.
std::atomic<DWORDLONG> g_room{0};

// What the process has mapped (/proc/self/statm); false when it cannot be read.
bool ReadMappedBytes(DWORDLONG* bytes) {
    FILE* statm = std::fopen("/proc/self/statm", "re");
    if (statm == nullptr) return false;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    *bytes = DWORDLONG(pages) * DWORDLONG(sysconf(_SC_PAGESIZE));
    return read;
}

// The memory the machine has available for a new demand without swapping (/proc/meminfo's
// MemAvailable: free memory and the caches it can drop); false where the system does not tell it.
bool ReadAvailableBytes(DWORDLONG* bytes) {
    FILE* meminfo = std::fopen("/proc/meminfo", "re");
    if (meminfo == nullptr) return false;
    char line[128];
    unsigned long long kilobytes = 0;
    bool read = false;
    while (!read && std::fgets(line, sizeof line, meminfo) != nullptr) {
        read = std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1;
    }
    std::fclose(meminfo);
    *bytes = DWORDLONG(kilobytes) * 1024;
    return read;
}

}  // namespace

BOOL WINAPI GlobalMemoryStatusEx(LPMEMORYSTATUSEX status) {
    if (status == nullptr || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without what the system says, no figure is given rather than a guess.
    struct sysinfo machine {};
    DWORDLONG mapped = 0;
    if (sysinfo(&machine) != 0 || !ReadMappedBytes(&mapped)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // What is available of the physical memory: what the machine can give without swapping, as
    // Windows counts its standby pages; a system that does not tell it gives its free memory.
    const DWORDLONG unit = machine.mem_unit;
    DWORDLONG available = 0;
    if (!ReadAvailableBytes(&available)) available = DWORDLONG(machine.freeram + machine.bufferram) * unit;
    status->ullTotalPhys = DWORDLONG(machine.totalram) * unit;
    status->ullAvailPhys = std::min(available, status->ullTotalPhys);
    status->ullTotalPageFile = DWORDLONG(machine.totalram + machine.totalswap) * unit;
    status->ullAvailPageFile = status->ullAvailPhys + DWORDLONG(machine.freeswap) * unit;
    // In a control group (a container), the process may have less than the machine has free, as a
    // process in a job object with a memory limit is told on Windows.
    if (DWORDLONG groupRoom = 0; Win32ControlGroupRoom("", &groupRoom)) {
        status->ullAvailPhys = std::min(status->ullAvailPhys, groupRoom);
        status->ullAvailPageFile = std::min(status->ullAvailPageFile, groupRoom);
    }
    status->dwMemoryLoad =
        status->ullTotalPhys == 0 ? 0 : DWORD(100 - status->ullAvailPhys * 100 / status->ullTotalPhys);
    struct rlimit limit {};
    const bool limited = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    status->ullTotalVirtual = limited ? DWORDLONG(limit.rlim_cur) : kUserAddressSpace;
    // What the allocator holds free stays mapped (a heap whose top a block still holds is not cut
    // back), yet it is the process's to allocate again: after a large piece of work, all of it.
    const DWORDLONG heldFree = DWORDLONG(mallinfo2().fordblks);
    const DWORDLONG used = mapped > heldFree ? mapped - heldFree : 0;
    status->ullAvailVirtual = status->ullTotalVirtual > used ? status->ullTotalVirtual - used : 0;
    status->ullAvailExtendedVirtual = 0;
    if (const DWORDLONG room = g_room.load(); room != 0) {
        status->ullTotalVirtual = std::min(status->ullTotalVirtual, mapped + room);
        status->ullAvailVirtual = std::min(status->ullAvailVirtual, room);
        status->ullAvailPhys = std::min(status->ullAvailPhys, room);
        status->ullAvailPageFile = std::min(status->ullAvailPageFile, room);
    }
    return TRUE;
}

void Win32SetMemoryRoom(DWORDLONG bytes) { g_room = bytes; }
