// The strict host memory behind 2224 and 2225: double frees and foreign addresses are reported
// and answered 0, blocks left at command end are reported, and the Nth allocation can fail.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "host/host_messages.h"
#include "hostsim/sim_host.h"

namespace {

using hostsim::SimHost;

// Sends the allocate and free messages through the host's window and then reads the outcome from
// the memory's live count and the trace. The last parameter carries the byte count for an
// allocation and the block's address for a free. Each test builds its own host, so counts and
// diagnostics start empty.
LRESULT Send(SimHost& host, UINT message, LPARAM lparam) { return SendMessageA(host.Window(), message, 0, lparam); }

TEST(SimMemory, BlocksAreUsableAndFreedOnce) {
    SimHost host;
    const LRESULT block = Send(host, kMsgAllocateBlock, 32);
    ASSERT_NE(block, 0);
    std::memset(reinterpret_cast<void*>(block), 0x77, 32);
    EXPECT_EQ(host.Memory().SizeOf(static_cast<uint64_t>(block)), 32u);
    EXPECT_EQ(Send(host, kMsgFreeBlock, block), 1);
    EXPECT_EQ(host.Memory().LiveCount(), 0u);
    EXPECT_TRUE(host.Trace().Diagnostics().empty());
}

TEST(SimMemory, ADoubleFreeIsReportedAndAnswered0) {
    SimHost host;
    const LRESULT block = Send(host, kMsgAllocateBlock, 8);
    Send(host, kMsgFreeBlock, block);
    EXPECT_EQ(Send(host, kMsgFreeBlock, block), 0);
    ASSERT_EQ(host.Trace().Diagnostics().size(), 1u);
    // The text differs from the one for a foreign address, so a freed block must still be
    // recognised as one the host gave out.
    EXPECT_NE(host.Trace().Diagnostics()[0].find("2225: double free"), std::string::npos);
}

TEST(SimMemory, AForeignAddressIsReportedAndNotFreed) {
    SimHost host;
    int local = 0;
    EXPECT_EQ(Send(host, kMsgFreeBlock, reinterpret_cast<LPARAM>(&local)), 0);
    ASSERT_EQ(host.Trace().Diagnostics().size(), 1u);
    EXPECT_NE(host.Trace().Diagnostics()[0].find("2225: free of foreign address"), std::string::npos);
}

TEST(SimMemory, FreeingAddress0IsQuietSuccess) {
    SimHost host;
    EXPECT_EQ(Send(host, kMsgFreeBlock, 0), 1);
    EXPECT_TRUE(host.Trace().Diagnostics().empty());
}

TEST(SimMemory, TheNthAllocationFailsOnce) {
    SimHost host;
    // Counts requests from here: the third is answered 0 and the fourth succeeds again, which
    // leaves three live blocks out of four requests.
    host.Memory().FailAllocation(3);
    EXPECT_NE(Send(host, kMsgAllocateBlock, 8), 0);
    EXPECT_NE(Send(host, kMsgAllocateBlock, 8), 0);
    EXPECT_EQ(Send(host, kMsgAllocateBlock, 8), 0);
    EXPECT_NE(Send(host, kMsgAllocateBlock, 8), 0);
    EXPECT_EQ(host.Memory().LiveCount(), 3u);
}

TEST(SimMemory, AnOversizedRequestIsRefusedWithADiagnostic) {
    SimHost host;
    // Read as an unsigned size, -1 has every bit set and is the largest possible request.
    EXPECT_EQ(Send(host, kMsgAllocateBlock, -1), 0);
    ASSERT_EQ(host.Trace().Diagnostics().size(), 1u);
}

TEST(SimMemory, BlocksLeftAtCommandEndAreReported) {
    SimHost host;
    Send(host, kMsgAllocateBlock, 8);
    const LRESULT freed = Send(host, kMsgAllocateBlock, 8);
    Send(host, kMsgAllocateBlock, 24);
    Send(host, kMsgFreeBlock, freed);
    // Three blocks were made and the middle one freed, so the answer is the count left over, 2.
    // Each gets its own diagnostic, and the 24-byte block, made last, comes second.
    EXPECT_EQ(host.EndCommand(), 2u);
    const auto diagnostics = host.Trace().Diagnostics();
    ASSERT_EQ(diagnostics.size(), 2u);
    EXPECT_NE(diagnostics[1].find("of 24 bytes left over"), std::string::npos) << "in allocation order";
}

}  // namespace
