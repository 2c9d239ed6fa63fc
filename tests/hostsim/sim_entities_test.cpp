// The substitute host's entity store: handles are record addresses that grow with creation order
// and stay put as the store grows; unknown, misaligned and deleted handles find nothing; the
// record family's handlers answer misuse with a diagnostic.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "host/host_entity_size.h"
#include "host/host_messages.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_host.h"

namespace {

using hostsim::SimEntities;

TEST(SimEntities, HandlesGrowAndRecordsStayPutAsTheStoreGrows) {
    SimEntities store;
    uint8_t line[68] = {};
    line[16] = 1;
    line[67] = 0x5A;
    const uint64_t first = store.Create(7, line, sizeof line);
    ASSERT_NE(first, 0u);
    std::vector<uint64_t> handles{first};
    for (int i = 0; i < 5000; ++i) {
        handles.push_back(store.Create(7, nullptr, 0));
        ASSERT_GT(handles.back(), handles[handles.size() - 2]);
    }
    EXPECT_EQ(reinterpret_cast<uint8_t*>(first)[67], 0x5A);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(first)[68], 0);  // zeros up to 228
    EXPECT_EQ(store.Record(first), reinterpret_cast<uint8_t*>(first));
    EXPECT_EQ(first % 8, 0u);
    EXPECT_EQ(store.Count(), 5001u);
}

// A store gives its region to the next store when it goes: records that an earlier store wrote
// there start again as the record given and zeros, like records in memory no store used.
TEST(SimEntities, ANewStoreOnAUsedRegionStartsWithClearRecords) {
    constexpr int kUsed = 300;
    {
        // More stores than are kept, so that every kept region has been written.
        std::vector<std::unique_ptr<SimEntities>> earlier;
        for (int i = 0; i < 6; ++i) {
            earlier.push_back(std::make_unique<SimEntities>());
            for (int j = 0; j < kUsed; ++j) {
                const uint64_t handle = earlier.back()->Create(1, nullptr, 0);
                ASSERT_NE(handle, 0u);
                std::memset(reinterpret_cast<void*>(handle), 0xA5, SimEntities::kRecordBytes);
            }
        }
    }
    SimEntities store;
    const uint8_t head[20] = {1, 2, 3};
    for (int j = 0; j < kUsed + 10; ++j) {  // over the used slots and past them
        const bool withHead = j % 2 == 0;
        const auto* record = reinterpret_cast<const uint8_t*>(store.Create(1, withHead ? head : nullptr, sizeof head));
        ASSERT_NE(record, nullptr);
        for (size_t k = 0; k < SimEntities::kRecordBytes; ++k) {
            ASSERT_EQ(record[k], withHead && k < sizeof head ? head[k] : 0) << "slot " << j << " byte " << k;
        }
    }
}

// The address space the process maps, from /proc/self/status.
long VirtualBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7)) * 1024;
    }
    return -1;
}

// The store reserves address space as it grows, not the whole of its life's when it starts: a
// process under an address-space limit of a few GB holds it, and a store of three chunks maps
// little more than their memory.
TEST(SimEntities, AddressSpaceIsReservedAsTheStoreGrows) {
    const long before = VirtualBytes();
    ASSERT_GT(before, 0);
    SimEntities store;
    uint64_t last = 0;
    for (size_t i = 0; i < 3 * SimEntities::kChunkSlots + 1; ++i) {
        const uint64_t handle = store.Create(1, nullptr, 0);
        ASSERT_GT(handle, last) << i;
        last = handle;
    }
    EXPECT_LT(VirtualBytes() - before, long{64} << 20);
}

// When the system gives no memory for a new chunk (here: an address-space limit reached), the
// store refuses the entity as out of memory (std::bad_alloc, never an answer of 0, which a caller
// takes for an entity refused), not for want of room, and takes it once there is memory again.
// Run in a process of its own, where no earlier store left memory behind.
void ExitWithWhatALimitedStoreDid() {
    SimEntities store;
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    const rlimit before = limit;
    limit.rlim_cur = rlim_t(VirtualBytes()) + (rlim_t{1} << 20);  // what is mapped, and a little
    setrlimit(RLIMIT_AS, &limit);
    bool threw = false;
    try {
        store.Create(1, nullptr, 0);
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    const bool unavailable = store.Unavailable() == 1 && store.Refused() == 0;
    setrlimit(RLIMIT_AS, &before);
    const uint64_t taken = store.Create(1, nullptr, 0);
    std::_Exit(threw && unavailable && taken != 0 ? 0 : 1);
}

TEST(SimEntitiesDeathTest, WithoutMemoryANewEntityIsRefusedAsOutOfMemory) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithWhatALimitedStoreDid(), ::testing::ExitedWithCode(0), "");
}

TEST(SimEntities, FindsOnlyLiveEntitiesAtTheirOwnAddresses) {
    SimEntities store;
    const uint64_t a = store.Create(1, nullptr, 0);
    const uint64_t b = store.Create(2, nullptr, 0);
    EXPECT_EQ(store.Find(a)->drawing, 1u);
    EXPECT_EQ(store.Find(b)->drawing, 2u);
    EXPECT_EQ(store.Find(a + 8), nullptr);
    EXPECT_EQ(store.Find(b + SimEntities::kSlotBytes), nullptr);
    EXPECT_EQ(store.Find(a - SimEntities::kSlotBytes), nullptr);
    EXPECT_EQ(store.Find(0), nullptr);
    EXPECT_TRUE(store.Delete(a));
    EXPECT_FALSE(store.Delete(a));
    EXPECT_EQ(store.Find(a), nullptr);
    EXPECT_EQ(store.Create(1, nullptr, 229), 0u);
}

TEST(SimEntities, HandlesOfADrawingAreItsCompleteLiveEntitiesInOrder) {
    SimEntities store;
    std::vector<uint64_t> made;
    for (int i = 0; i < 4; ++i) {
        made.push_back(store.Create(i % 2 == 0 ? 1 : 2, nullptr, 0));
        store.Find(made.back())->complete = true;
    }
    store.Create(1, nullptr, 0);  // not complete
    store.Delete(made[2]);
    EXPECT_EQ(store.Handles(1), (std::vector<uint64_t>{made[0]}));
    EXPECT_EQ(store.Handles(2), (std::vector<uint64_t>{made[1], made[3]}));
}

TEST(SimEntityHandlers, MisuseIsAnsweredWithDiagnostics) {
    hostsim::SimHost host;
    EXPECT_EQ(host.Dispatch(kMsgTakeIntoDrawing, 0, 0), 0);
    EXPECT_EQ(host.Dispatch(kMsgRecordChange, 0, 0x1000), 0);  // not recording
    EXPECT_EQ(host.Dispatch(kMsgCloseRecordingStep, 0, 0), 0);
    uint64_t request[3] = {0x8001, 0x1234, 0};  // unknown drawing
    EXPECT_EQ(host.Dispatch(kMsgReplacementConversion, 0, reinterpret_cast<LPARAM>(request)), 0);
    uint64_t frame[4] = {};
    EXPECT_EQ(host.Dispatch(kMsgComputeTextFrame, 0, reinterpret_cast<LPARAM>(frame)), 0);
    EXPECT_EQ(host.Trace().Diagnostics().size(), 5u);
    host.Entities().Recording().on = true;
    EXPECT_EQ(host.Dispatch(kMsgRecordChange, 0, 0x1000), 1);
    EXPECT_EQ(host.Entities().Recording().additions, (std::vector<uint64_t>{0x1000}));
}

// A deleted entity's record carries an impossible type, and every message that reads it
// afterwards is answered with its failure answer and a diagnostic.
TEST(SimEntityHandlers, AReadAfterDeleteIsCaught) {
    hostsim::SimHost host;
    const uint64_t drawing = host.Drawings().Create("a");
    uint64_t create[2] = {drawing, 68};
    const auto entity = static_cast<uint64_t>(host.Dispatch(kMsgAddEntity, 0, reinterpret_cast<LPARAM>(create)));
    ASSERT_NE(entity, 0u);
    reinterpret_cast<uint8_t*>(entity)[16] = 1;  // a line
    EXPECT_EQ(host.Dispatch(kMsgTakeIntoDrawing, 0, static_cast<LPARAM>(entity)), 1);
    uint64_t remove[2] = {drawing, entity};
    ASSERT_EQ(host.Dispatch(kMsgDeleteEntity, 0, reinterpret_cast<LPARAM>(remove)), 1);
    uint16_t type = 0;
    std::memcpy(&type, reinterpret_cast<const void*>(entity + 16), sizeof type);
    EXPECT_EQ(type, SimEntities::kDeletedType);
    EXPECT_EQ(HostEntityRecordSize(type), 0) << "no entity has the type of a deleted one";

    uint64_t resolve[3] = {drawing, entity, 0};
    uint64_t flags[2] = {1, entity};
    const struct {
        UINT message;
        WPARAM wparam;
        LPARAM lparam;
    } reads[] = {
        {kMsgOwnerDrawing, 0, static_cast<LPARAM>(entity)},
        {kMsgResolveEntity, 0, reinterpret_cast<LPARAM>(resolve)},
        {kMsgGetNumberedAttribute, 1, static_cast<LPARAM>(entity)},
        {kMsgLiveEntity, 0, static_cast<LPARAM>(entity)},
        {kMsgEntityFlags2266, 0, reinterpret_cast<LPARAM>(flags)},
        {kMsgConvertRecord, 0, static_cast<LPARAM>(entity)},
        {kMsgTakeIntoDrawing, 0, static_cast<LPARAM>(entity)},
        {kMsgDeleteEntity, 0, reinterpret_cast<LPARAM>(remove)},
    };
    for (const auto& read : reads) {
        host.Trace().Clear();
        const LRESULT answer = host.Dispatch(read.message, read.wparam, read.lparam);
        EXPECT_EQ(answer, read.message == kMsgGetNumberedAttribute ? -2147483648LL : 0) << read.message;
        const std::vector<std::string> diagnostics = host.Trace().Diagnostics();
        ASSERT_EQ(diagnostics.size(), 1u) << read.message;
        EXPECT_NE(diagnostics[0].find("deleted entity"), std::string::npos) << diagnostics[0];
    }
}

TEST(SimEntityHandlers, StoresBelongToTheirHost) {
    auto first = std::make_unique<hostsim::SimHost>();
    first->Entities().Create(1, nullptr, 0);
    EXPECT_EQ(first->Entities().Count(), 1u);
    hostsim::SimHost second;
    EXPECT_EQ(second.Entities().Count(), 0u);
    first.reset();
    auto third = std::make_unique<hostsim::SimHost>();  // may reuse the first one's address
    EXPECT_EQ(third->Entities().Count(), 0u);
}

}  // namespace
