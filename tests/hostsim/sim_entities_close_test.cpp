// The entity store across closed drawings: a closed drawing's room comes back, its memory goes
// back to the system, its handles find nothing and are never handed out again, while the
// drawings still open keep every entity; a store holds at most its room and one drawing may use
// all of it.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "host/host_messages.h"
#include "hostsim/host_state.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_host.h"

namespace {

using hostsim::SimEntities;
constexpr size_t kChunk = SimEntities::kChunkSlots;

std::vector<uint64_t> Make(SimEntities& store, uint64_t drawing, size_t count) {
    std::vector<uint64_t> made;
    for (size_t i = 0; i < count; ++i) {
        uint8_t line[17] = {};
        line[16] = 1;  // written, so that its page is held
        made.push_back(store.Create(drawing, line, sizeof line));
        if (made.back() == 0) break;
        store.Find(made.back())->complete = true;
    }
    return made;
}

// Pages of [address, address + bytes) that the process holds in memory; none where nothing is
// mapped any more.
size_t ResidentPages(uint64_t address, size_t bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident(bytes / page);
    if (mincore(reinterpret_cast<void*>(address), bytes, resident.data()) != 0) {
        EXPECT_EQ(errno, ENOMEM) << "a range not mapped";
        return 0;
    }
    size_t held = 0;
    for (unsigned char r : resident) held += r & 1;
    return held;
}

TEST(SimEntitiesClose, DrawingsOpenedAndClosedInTurnNeverFillTheStore) {
    SimEntities store(3 * kChunk);
    uint64_t last = 0;
    for (uint64_t drawing = 1; drawing <= 40; ++drawing) {
        const std::vector<uint64_t> made = Make(store, drawing, kChunk + kChunk / 2);
        ASSERT_EQ(made.size(), kChunk + kChunk / 2) << "drawing " << drawing;
        ASSERT_NE(made.back(), 0u) << "drawing " << drawing;
        EXPECT_GT(made.front(), last) << "handles grow across drawings";
        last = made.back();
        EXPECT_EQ(store.Handles(drawing), made);
        store.CloseDrawing(drawing);
        EXPECT_LE(store.Held(), 3 * kChunk);
        EXPECT_EQ(store.Find(made.front()), nullptr);
        EXPECT_EQ(store.Find(made.back()), nullptr);
        EXPECT_FALSE(store.IsDeleted(made.back())) << "gone with its drawing, not deleted";
        EXPECT_TRUE(store.Handles(drawing).empty());
    }
    EXPECT_EQ(store.Count(), 40 * (kChunk + kChunk / 2));
}

// A closed drawing's entities leave the room at once, also while the chunk they share with later
// drawings is still being filled: drawings of 3,000 entities opened and closed in turn in a room
// of 5,000 are made whole.
TEST(SimEntitiesClose, AClosedDrawingGivesItsRoomBackAtOnce) {
    SimEntities store(5000);
    for (uint64_t drawing = 1; drawing <= 6; ++drawing) {
        const std::vector<uint64_t> made = Make(store, drawing, 3000);
        ASSERT_EQ(made.size(), 3000u) << "drawing " << drawing;
        EXPECT_NE(made.back(), 0u) << "drawing " << drawing;
        EXPECT_EQ(store.Live(), 3000u);
        store.CloseDrawing(drawing);
        EXPECT_EQ(store.Live(), 0u);
    }
    EXPECT_EQ(store.Refused(), 0u);
    EXPECT_LT(store.Held(), 18000u) << "the first chunk, full, went back";
}

TEST(SimEntitiesClose, AFullStoreRefusesUntilADrawingIsClosed) {
    SimEntities store(2 * kChunk);
    const std::vector<uint64_t> first = Make(store, 1, kChunk);
    const std::vector<uint64_t> second = Make(store, 2, 2 * kChunk);
    EXPECT_EQ(second.size(), kChunk + 1) << "the last of the room, then a refusal";
    EXPECT_EQ(second.back(), 0u);
    EXPECT_EQ(store.Create(2, nullptr, 0), 0u);
    store.CloseDrawing(1);
    const std::vector<uint64_t> more = Make(store, 2, kChunk);
    EXPECT_EQ(more.size(), kChunk);
    EXPECT_NE(more.back(), 0u);
    EXPECT_EQ(store.Handles(2).size(), 2 * kChunk);
    EXPECT_EQ(store.Find(first[0]), nullptr);
}

// Two drawings filled side by side share chunks: closing one keeps the other's entities, and the
// shared chunks go back only with the second.
TEST(SimEntitiesClose, ClosingOneOfTwoDrawingsThatShareChunksKeepsTheOther) {
    SimEntities store;
    std::vector<uint64_t> a, b;
    for (size_t i = 0; i < 2 * kChunk; ++i) {
        a.push_back(Make(store, 1, 1)[0]);
        b.push_back(Make(store, 2, 1)[0]);
    }
    Make(store, 3, kChunk);  // a chunk of its own after them
    const size_t held = store.Held();
    store.CloseDrawing(1);
    EXPECT_EQ(store.Held(), held) << "every chunk of the first drawing holds entities of the second";
    EXPECT_EQ(store.Handles(2), b);
    EXPECT_NE(store.Find(b.back()), nullptr);
    EXPECT_EQ(store.Find(a.back()), nullptr);
    EXPECT_GT(ResidentPages(a.front(), kChunk * SimEntities::kSlotBytes), 0u);
    store.CloseDrawing(2);
    EXPECT_EQ(store.Held(), held - 4 * kChunk);
    EXPECT_EQ(ResidentPages(a.front(), 4 * kChunk * SimEntities::kSlotBytes), 0u) << "the memory went back";
    EXPECT_EQ(store.Handles(3).size(), kChunk);
}

// One drawing may take the whole room, far more than the 524,288 entities of a fixed store.
TEST(SimEntitiesClose, OneDrawingMayHoldMoreThanHalfAMillionEntities) {
    SimEntities store;
    constexpr size_t kMany = 600000;
    for (size_t i = 0; i < kMany; ++i) {
        ASSERT_NE(store.Create(1, nullptr, 0), 0u) << i;
    }
    EXPECT_EQ(store.Made(1).size(), kMany);
    store.CloseDrawing(1);
    EXPECT_LE(store.Held(), kChunk);
}

// Closing a drawing (2027) takes what the host keeps beside its entities with them.
TEST(SimEntitiesClose, ClosingADrawingForgetsWhatItsEntitiesHeld) {
    hostsim::SimHost host;
    const uint64_t drawing = host.Drawings().Create("a");
    const uint64_t other = host.Drawings().Create("b");
    const uint64_t owner = host.Entities().Create(drawing, nullptr, 0);
    const uint64_t member = host.Entities().Create(drawing, nullptr, 0);
    const uint64_t kept = host.Entities().Create(other, nullptr, 0);
    host.EntityOps().data[member].numbered[1] = 7;
    host.EntityOps().data[kept].numbered[1] = 8;
    host.Groups().Open(owner, 22);
    ASSERT_TRUE(host.Groups().Add(owner, member));
    host.Regions().CreateMask(member);
    ASSERT_EQ(host.Dispatch(kMsgCloseDrawing, 0, static_cast<LPARAM>(drawing)), 1);
    EXPECT_EQ(host.EntityOps().data.count(member), 0u);
    EXPECT_EQ(host.EntityOps().data.at(kept).numbered.at(1), 8);
    EXPECT_EQ(host.Groups().Find(owner), nullptr);
    EXPECT_EQ(host.Groups().OwnerOf(member), 0u);
    EXPECT_EQ(host.Regions().FindMask(member), nullptr);
    EXPECT_EQ(host.Entities().Find(member), nullptr);
    EXPECT_NE(host.Entities().Find(kept), nullptr);
    EXPECT_TRUE(host.Trace().Diagnostics().empty());
}

}  // namespace
