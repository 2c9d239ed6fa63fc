// Global memory: movable blocks give their address only while locked and count their locks,
// fixed blocks are their own handle, freeing twice or a foreign handle fails, and a test can make
// an allocation fail. The memory status: the machine's memory, and the address space the limit
// leaves the process.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <windows.h>

#include <cstring>

namespace {

TEST(GlobalMemory, MovableBlocksCountTheirLocks) {
    const size_t live = Win32LiveGlobalBlocks();
    HGLOBAL block = GlobalAlloc(GHND, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 64u);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_NE(static_cast<void*>(bytes), static_cast<void*>(block)) << "a movable handle is no address";
    for (int i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << "zero-initialised";
    EXPECT_EQ(GlobalLock(block), bytes) << "locked again: the same address";
    EXPECT_EQ(GlobalHandle(bytes), block);
    EXPECT_TRUE(GlobalUnlock(block)) << "still locked once";
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), DWORD(NO_ERROR)) << "the last lock went";
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_LOCKED));
    EXPECT_EQ(Win32LiveGlobalBlocks(), live + 1);
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalFree(block), block) << "a second free fails and gives the handle back";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(Win32LiveGlobalBlocks(), live);
}

TEST(GlobalMemory, FixedBlocksAreTheirOwnAddress) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalLock(block), static_cast<void*>(block));
    std::memset(block, 0xAB, 8);
    EXPECT_EQ(GlobalFree(block), nullptr);
    int local = 0;
    EXPECT_EQ(GlobalFree(&local), static_cast<HGLOBAL>(&local)) << "a foreign address";
}

TEST(GlobalMemory, ATestCanMakeTheNthAllocationFail) {
    Win32FailGlobalAllocAfter(1);
    HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 4), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    HGLOBAL third = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_NE(third, nullptr) << "only the one allocation fails";
    GlobalFree(first);
    GlobalFree(third);
}

MEMORYSTATUSEX MemoryStatus() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    EXPECT_TRUE(GlobalMemoryStatusEx(&status));
    return status;
}

TEST(GlobalMemory, TheStatusIsTheMachinesMemory) {
    const MEMORYSTATUSEX status = MemoryStatus();
    const DWORDLONG physical = DWORDLONG(sysconf(_SC_PHYS_PAGES)) * DWORDLONG(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(status.ullTotalPhys, physical);
    EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
    EXPECT_GE(status.ullTotalPageFile, status.ullTotalPhys) << "physical memory and swap";
    EXPECT_LE(status.ullAvailPageFile, status.ullTotalPageFile);
    EXPECT_LE(status.dwMemoryLoad, 100u);

    MEMORYSTATUSEX unsized{};
    unsized.dwLength = sizeof unsized - 1;
    SetLastError(NO_ERROR);
    EXPECT_FALSE(GlobalMemoryStatusEx(&unsized));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(unsized.ullTotalPhys, 0u) << "nothing is given";
}

// Under an address-space limit the virtual size is the limit, and what is free of it is what
// the process has not mapped: a mapping made takes its size off, given back puts it back.
TEST(GlobalMemory, TheVirtualSizeIsTheAddressSpaceLimit) {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    if (before.rlim_max == RLIM_INFINITY) {
        EXPECT_EQ(MemoryStatus().ullTotalVirtual, DWORDLONG{1} << 47) << "no limit: the 64-bit user space";
    }
    const DWORDLONG room = DWORDLONG{1} << 30;
    const MEMORYSTATUSEX open = MemoryStatus();
    const DWORDLONG mapped = open.ullTotalVirtual - open.ullAvailVirtual;
    rlimit limit = before;
    limit.rlim_cur = rlim_t(mapped + room);
    if (before.rlim_max != RLIM_INFINITY && limit.rlim_cur > before.rlim_max) GTEST_SKIP() << "the hard limit";
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    const MEMORYSTATUSEX limited = MemoryStatus();
    constexpr size_t kMapping = size_t{256} << 20;
    void* mapping = mmap(nullptr, kMapping, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const MEMORYSTATUSEX holding = MemoryStatus();
    if (mapping != MAP_FAILED) munmap(mapping, kMapping);
    const MEMORYSTATUSEX given = MemoryStatus();
    setrlimit(RLIMIT_AS, &before);

    ASSERT_NE(mapping, MAP_FAILED);
    EXPECT_EQ(limited.ullTotalVirtual, mapped + room);
    constexpr DWORDLONG kSlack = DWORDLONG{16} << 20;  // what the allocator maps meanwhile
    EXPECT_LE(limited.ullAvailVirtual, room);
    EXPECT_GE(limited.ullAvailVirtual, room - kSlack);
    EXPECT_LE(holding.ullAvailVirtual, limited.ullAvailVirtual - kMapping);
    EXPECT_GE(holding.ullAvailVirtual + kSlack, limited.ullAvailVirtual - kMapping);
    EXPECT_GE(given.ullAvailVirtual + kSlack, limited.ullAvailVirtual);
}

// A room given to the process: nothing free is given above it, as under a limit that far above
// what the process has mapped on a machine with that much free; the totals of the machine stay.
// Without it the system's figures come back.
TEST(GlobalMemory, ARoomGivenKeepsWhatIsFreeWithinIt) {
    const MEMORYSTATUSEX system = MemoryStatus();
    const DWORDLONG mapped = system.ullTotalVirtual - system.ullAvailVirtual;
    constexpr DWORDLONG kRoom = DWORDLONG{1} << 20;  // below what any machine has free
    Win32SetMemoryRoom(kRoom);
    const MEMORYSTATUSEX room = MemoryStatus();
    Win32SetMemoryRoom(0);
    const MEMORYSTATUSEX back = MemoryStatus();

    EXPECT_EQ(room.ullAvailVirtual, kRoom);
    constexpr DWORDLONG kSlack = DWORDLONG{16} << 20;  // what the allocator maps or gives back meanwhile
    EXPECT_LE(room.ullTotalVirtual - room.ullAvailVirtual, mapped + kSlack) << "the limit lies the room above";
    EXPECT_GE(room.ullTotalVirtual - room.ullAvailVirtual + kSlack, mapped);
    EXPECT_EQ(room.ullAvailPhys, kRoom);
    EXPECT_EQ(room.ullAvailPageFile, kRoom);
    EXPECT_EQ(room.ullTotalPhys, system.ullTotalPhys);
    EXPECT_EQ(room.ullTotalPageFile, system.ullTotalPageFile);
    EXPECT_EQ(back.ullTotalVirtual, system.ullTotalVirtual);
    EXPECT_GT(back.ullAvailVirtual, kRoom);
}

}  // namespace
