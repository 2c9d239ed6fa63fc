// Global memory: movable blocks give their address only while locked and count their locks,
// fixed blocks are their own handle, freeing twice or a foreign handle fails, and a test can make
// an allocation fail.
#include <gtest/gtest.h>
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

}  // namespace
