// Host memory and the HostBlockTable: growth in steps of 256 slots, release of the table with
// its last block and at command end, refusals, and the strict host's view of every free.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/host_memory.h"
#include "host/host_messages.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::TestHost;

// Exercises the functions that take blocks from the host and record them in the global
// g_hostBlockTable. The tests allocate and free through a TestHost, then compare the table's slots
// and slot count with the messages in the host's trace. Addresses of freed blocks are collected in
// the order sent, so a test can check both which blocks went back and in what order. The fixture
// fails any test that leaves a diagnostic in the trace.
std::vector<LPARAM> FreedAddresses(hostsim::MessageTrace& trace) {
    std::vector<LPARAM> freed;
    for (const auto& entry : trace.Of(kMsgFreeBlock)) {
        freed.push_back(entry.lparam);
    }
    return freed;
}

class HostMemory : public ::testing::Test {
protected:
    // The host member is still alive here, so its trace can be read. The streamed text is
    // evaluated only when the expectation fails, so front() is not called on an empty list.
    void TearDown() override {
        EXPECT_TRUE(host.Trace().Diagnostics().empty()) << "first diagnostic: " << host.Trace().Diagnostics().front();
    }
    TestHost host;
};

TEST_F(HostMemory, FirstAllocationCreatesA256SlotTable) {
    void* block = HostAllocMemory(40);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(g_hostBlockTable.slots, nullptr);
    EXPECT_EQ(g_hostBlockTable.slotCount, 256);
    EXPECT_EQ(g_hostBlockTable.slots[0], reinterpret_cast<uint64_t>(block));
    const auto asked = host.Trace().Of(kMsgAllocateBlock);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].lparam, 40);
    // The block is asked for before the table: first 40 bytes, then 256 slots of 8 bytes, 2048 in
    // all.
    EXPECT_EQ(asked[1].lparam, 256 * 8);
    EXPECT_TRUE(host->Memory().IsLive(reinterpret_cast<uint64_t>(block)));
}

TEST_F(HostMemory, The257thBlockGrowsTheTableTo512AndFreesTheOldArrayOnce) {
    std::vector<void*> blocks;
    for (int i = 0; i < 257; ++i) {
        blocks.push_back(HostAllocMemory(8));
    }
    // Request 0 was for the first block, so request 1 was for the first table, and its answer is
    // that table's address.
    const auto firstTable = host.Trace().Of(kMsgAllocateBlock)[1].answer;
    EXPECT_EQ(g_hostBlockTable.slotCount, 512);
    for (int i = 0; i < 257; ++i) {
        EXPECT_EQ(g_hostBlockTable.slots[i], reinterpret_cast<uint64_t>(blocks[i])) << "slot " << i;
    }
    // A slot holding 0 is free, so the added half of the larger table must start zeroed.
    for (int i = 257; i < 512; ++i) {
        ASSERT_EQ(g_hostBlockTable.slots[i], 0u) << "slot " << i;
    }
    EXPECT_EQ(FreedAddresses(host.Trace()), std::vector<LPARAM>{firstTable});
    EXPECT_EQ(host.Trace().Of(kMsgAllocateBlock).back().lparam, 512 * 8);
}

TEST_F(HostMemory, FreeingTheOnlyBlockReleasesTheTableAndTheNextAllocationMakesANewOne) {
    void* block = HostAllocMemory(16);
    // Taken before the free, because the release sets slots to null.
    const auto table = reinterpret_cast<LPARAM>(g_hostBlockTable.slots);
    EXPECT_EQ(HostFreeMemory(block), 1);
    EXPECT_EQ(g_hostBlockTable.slots, nullptr);
    EXPECT_EQ(g_hostBlockTable.slotCount, 0);
    // The block goes back before the table that recorded it.
    EXPECT_EQ(FreedAddresses(host.Trace()), (std::vector<LPARAM>{reinterpret_cast<LPARAM>(block), table}));
    EXPECT_EQ(host->Memory().LiveCount(), 0u);
    ASSERT_NE(HostAllocMemory(16), nullptr);
    EXPECT_EQ(g_hostBlockTable.slotCount, 256);
    EXPECT_EQ(host.Trace().Of(kMsgAllocateBlock).back().lparam, 256 * 8);
}

// The second block keeps the table alive when the first is freed, so slot 0 is empty and the third
// block lands there instead of in slot 2.
TEST_F(HostMemory, AFreedSlotIsTheFirstReused) {
    void* first = HostAllocMemory(8);
    void* second = HostAllocMemory(8);
    ASSERT_EQ(HostFreeMemory(first), 1);
    void* third = HostAllocMemory(8);
    EXPECT_EQ(g_hostBlockTable.slots[0], reinterpret_cast<uint64_t>(third));
    EXPECT_EQ(g_hostBlockTable.slots[1], reinterpret_cast<uint64_t>(second));
    EXPECT_EQ(g_hostBlockTable.slotCount, 256);
}

TEST_F(HostMemory, FreeingAnUnrecordedBlockAnswers0AndDoesNotFreeIt) {
    void* recorded = HostAllocMemory(8);
    void* loose = HostAllocBlock(8);
    host.Trace().Clear();
    EXPECT_EQ(HostFreeMemory(loose), 0);
    EXPECT_TRUE(host.Trace().Of(kMsgFreeBlock).empty()) << "a recorded block is left, so the table stays";
    EXPECT_TRUE(host->Memory().IsLive(reinterpret_cast<uint64_t>(loose)));
    // HostFreeMemory turned the block down, so it has to go back through HostFreeBlock.
    EXPECT_EQ(HostFreeBlock(loose), 1);
    EXPECT_EQ(HostFreeMemory(recorded), 1);
}

// With no recorded block left, the table is released even though the block was not found. Its
// address is null, so the host receives a free of address 0 and raises no diagnostic.
TEST_F(HostMemory, FreeingAnUnrecordedBlockWithNoTableSendsTheReleaseOfAddress0) {
    void* loose = HostAllocBlock(8);
    host.Trace().Clear();
    EXPECT_EQ(HostFreeMemory(loose), 0);
    EXPECT_EQ(FreedAddresses(host.Trace()), std::vector<LPARAM>{0});
    EXPECT_EQ(HostFreeBlock(loose), 1);
}

TEST_F(HostMemory, FreeingNullAnswers1AndSendsNothing) {
    EXPECT_EQ(HostFreeMemory(nullptr), 1);
    EXPECT_TRUE(host.Trace().Entries().empty());
}

TEST_F(HostMemory, FreeAllWithoutATableSendsOneReleaseOfAddress0) {
    HostFreeAllMemory();
    EXPECT_EQ(FreedAddresses(host.Trace()), std::vector<LPARAM>{0});
    EXPECT_EQ(g_hostBlockTable.slots, nullptr);
}

TEST_F(HostMemory, FreeAllGivesBackEveryRecordedBlockThenTheTable) {
    std::vector<LPARAM> expected;
    for (int i = 0; i < 300; ++i) {
        expected.push_back(reinterpret_cast<LPARAM>(HostAllocMemory(24)));
    }
    // Leaves a hole at slot 5, which the release of everything must skip: 299 block addresses
    // remain, in slot order.
    HostFreeMemory(reinterpret_cast<void*>(expected[5]));
    expected.erase(expected.begin() + 5);
    // Read after the 300 allocations, since the 257th replaced the 256-slot array with one of 512.
    expected.push_back(reinterpret_cast<LPARAM>(g_hostBlockTable.slots));
    host.Trace().Clear();
    EXPECT_EQ(HostFreeAllMemory(), 1) << "the host's answer to the release of the table";
    EXPECT_EQ(FreedAddresses(host.Trace()), expected);
    EXPECT_EQ(host->Memory().LiveCount(), 0u);
    EXPECT_EQ(g_hostBlockTable.slotCount, 0);
}

TEST_F(HostMemory, ARefusedAllocationRecordsNothing) {
    // Refuses the next request, which is the one for the block, so no table is asked for.
    host->Memory().FailAllocation(1);
    EXPECT_EQ(HostAllocMemory(8), nullptr);
    EXPECT_EQ(g_hostBlockTable.slots, nullptr);
    EXPECT_EQ(host.Trace().Of(kMsgAllocateBlock).size(), 1u);
    EXPECT_TRUE(host.Trace().Of(kMsgFreeBlock).empty());
}

TEST_F(HostMemory, ATableThatCannotGrowGivesTheNewBlockBackAndStaysAsItWas) {
    std::vector<void*> blocks;
    for (int i = 0; i < 256; ++i) {
        blocks.push_back(HostAllocMemory(8));
    }
    uint64_t* table = g_hostBlockTable.slots;
    host->Memory().FailAllocation(2);  // the block succeeds, the larger table does not
    host.Trace().Clear();
    EXPECT_EQ(HostAllocMemory(8), nullptr);
    // The trace was cleared, so request 0 is the 8-byte block and request 1 the refused table.
    const LPARAM refusedGrowthBlock = host.Trace().Of(kMsgAllocateBlock)[0].answer;
    EXPECT_EQ(FreedAddresses(host.Trace()), std::vector<LPARAM>{refusedGrowthBlock});
    EXPECT_EQ(g_hostBlockTable.slots, table);
    EXPECT_EQ(g_hostBlockTable.slotCount, 256);
    EXPECT_EQ(table[255], reinterpret_cast<uint64_t>(blocks[255]));
    // The 256 recorded blocks and the table itself.
    EXPECT_EQ(host->Memory().LiveCount(), 257u);
}

TEST_F(HostMemory, AnUnrecordedBlockGoesBackThroughHostFreeBlock) {
    void* loose = HostAllocBlock(100);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(g_hostBlockTable.slots, nullptr) << "HostAllocBlock records nothing";
    EXPECT_EQ(HostFreeBlock(loose), 1);
    EXPECT_EQ(host->Memory().LiveCount(), 0u);
}

// HostFreeBlock on a recorded block must clear its slot: otherwise HostFreeAllMemory at command
// end frees it a second time (the strict host reports that as a double free).
TEST_F(HostMemory, HostFreeBlockOnARecordedBlockClearsItsSlot) {
    void* kept = HostAllocMemory(8);
    void* block = HostAllocMemory(8);
    EXPECT_EQ(HostFreeBlock(block), 1);
    // The kept block took slot 0, so this one was in slot 1.
    EXPECT_EQ(g_hostBlockTable.slots[1], 0u);
    HostFreeAllMemory();
    const auto freed = FreedAddresses(host.Trace());
    EXPECT_EQ(std::count(freed.begin(), freed.end(), reinterpret_cast<LPARAM>(block)), 1);
    EXPECT_EQ(std::count(freed.begin(), freed.end(), reinterpret_cast<LPARAM>(kept)), 1);
}

}  // namespace
