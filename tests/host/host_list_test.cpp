// Entity lists through the substitute host: the walk protocol and its refusals in the wrong
// iteration state, membership, counting, clearing and filling, the request layouts, and the
// wrappers' refusals of null handles before any message.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/host_list.h"
#include "host/host_messages.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_lists.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::RequestValue;
using hostsim::TestHost;

// Each test gets a current drawing with three complete entities and an empty trace. The helpers
// build lists and walk them through the wrappers, so they add messages of their own; tests that
// compare the whole trace clear it again after ListOf.
class HostList : public ::testing::Test {
protected:
    void SetUp() override {
        drawing = host->Drawings().Create("a");
        for (int i = 0; i < 3; ++i) {
            entities.push_back(NewEntity());
        }
        host.Trace().Clear();
    }
    // Puts the entity straight into the host's store. It is marked complete because filling a list
    // skips entities that are not.
    uint64_t NewEntity() {
        auto& store = host.Host().Entities();
        const uint64_t entity = store.Create(drawing, nullptr, 0);
        store.Find(entity)->complete = true;
        return entity;
    }
    // Appends in the given order. A repeated entity is also answered with 1, so duplicates may be
    // passed in.
    uint64_t ListOf(const std::vector<uint64_t>& members) {
        const uint64_t list = HostCreateEntityList();
        for (uint64_t entity : members) {
            EXPECT_EQ(HostAppendToList(list, entity), 1);
        }
        return list;
    }
    // Runs one whole walk: rewind, next until the answer is 0 or negative, then end. The end is
    // needed even after the last entity, because the list stays in the walking state until then
    // and would refuse another rewind.
    std::vector<int64_t> Walk(uint64_t list) {
        std::vector<int64_t> seen;
        EXPECT_EQ(HostRewindEntityList(list), 1);
        for (int64_t entity = HostNextListEntity(list); entity > 0; entity = HostNextListEntity(list)) {
            seen.push_back(entity);
        }
        EXPECT_EQ(HostEndListIteration(list), 1);
        return seen;
    }
    TestHost host;
    uint64_t drawing = 0;
    std::vector<uint64_t> entities;
};

// A list handle is the address of the list's head, and the state is read directly from memory at a
// fixed offset. That is how the wrappers can refuse a call without asking the host.
TEST(HostListLayout, RequestsAndStateWordLieAtTheirOffsets) {
    HostListEntityRequest request{0x1111, 0x2222};
    uint8_t bytes[16];
    std::memcpy(bytes, &request, sizeof bytes);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[8], 0x22);
    hostsim::SimListHead head;
    head.state = 1;
    EXPECT_EQ(HostListState(reinterpret_cast<uint64_t>(&head)), 1u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&head)[kHostListStateOffset], 1);
}

TEST_F(HostList, WalksInAppendOrderAndLeavesTheStateIdle) {
    const uint64_t list = ListOf({entities[2], entities[0], entities[1]});
    EXPECT_EQ(HostCountListEntities(list), 3);
    EXPECT_EQ(Walk(list), (std::vector<int64_t>{int64_t(entities[2]), int64_t(entities[0]), int64_t(entities[1])}));
    EXPECT_EQ(HostListState(list), kHostListIdle);
    EXPECT_EQ(Walk(list).size(), 3u);  // a second walk starts from the first entity again
    EXPECT_EQ(HostFreeEntityList(list), 1);
    // Freeing the list took it out of the host's store as well.
    EXPECT_EQ(host.Host().Lists().Count(), 0u);
    EXPECT_TRUE(host.Trace().Diagnostics().empty());
}

// Next and end need a walking list, rewind an idle one. Next tells the two failures apart: -1
// means that no walk is open, 0 that the walk has reached its end.
TEST_F(HostList, WalkInTheWrongStateIsRefusedWithoutAMessage) {
    const uint64_t list = ListOf({entities[0]});
    host.Trace().Clear();
    EXPECT_EQ(HostNextListEntity(list), -1);  // never rewound
    EXPECT_EQ(HostEndListIteration(list), 0);
    EXPECT_TRUE(host.Trace().Messages().empty());
    EXPECT_EQ(HostRewindEntityList(list), 1);
    EXPECT_EQ(HostListState(list), kHostListWalking);
    EXPECT_EQ(HostRewindEntityList(list), 0);  // second rewind without an end
    // Still one message, so the second rewind was refused by the wrapper and did not disturb the
    // open walk.
    EXPECT_EQ(host.Trace().Of(kMsgRewindEntityList).size(), 1u);
    EXPECT_EQ(HostNextListEntity(list), int64_t(entities[0]));
    EXPECT_EQ(HostNextListEntity(list), 0);
    EXPECT_EQ(HostNextListEntity(list), 0);  // stays at the end
    EXPECT_EQ(HostEndListIteration(list), 1);
    EXPECT_EQ(HostEndListIteration(list), 0);
    EXPECT_EQ(host.Trace().Of(kMsgEndListIteration).size(), 1u);
    // The low 32 bits are set and nothing above them, unlike a -1 widened to 64 bits.
    EXPECT_EQ(host.Trace().Of(kMsgRewindEntityList)[0].wparam, WPARAM(0xFFFFFFFF));
    EXPECT_TRUE(host.Trace().Diagnostics().empty());
}

// Where a call takes two handles, a null in either place is tried. Next answers 0 for a null list,
// not the -1 it gives for a list that is not being walked.
TEST_F(HostList, NullHandlesAreRefusedBeforeAnyMessage) {
    const uint64_t list = ListOf({});
    host.Trace().Clear();
    EXPECT_EQ(HostFreeEntityList(0), 0);
    EXPECT_EQ(HostRewindEntityList(0), 0);
    EXPECT_EQ(HostNextListEntity(0), 0);
    EXPECT_EQ(HostEndListIteration(0), 0);
    EXPECT_EQ(HostCountListEntities(0), 0);
    EXPECT_EQ(HostListContains(0, entities[0]), 0);
    EXPECT_EQ(HostListContains(list, 0), 0);
    EXPECT_EQ(HostAppendToList(list, 0), 0);
    EXPECT_EQ(HostRemoveFromList(0, entities[0]), 0);
    EXPECT_EQ(HostClearEntityList(0), 0);
    EXPECT_EQ(HostFillEntityList(0), 0);
    EXPECT_EQ(HostListMessage2061(0, 5), 0);
    EXPECT_EQ(HostListMessage2069(0), 0);
    EXPECT_EQ(HostListMessage2476W1(0), 0);
    EXPECT_EQ(HostListMessage2476W3(0), 0);
    EXPECT_TRUE(host.Trace().Messages().empty());
}

// A list is made for the current drawing, so without one creation stops after the query and
// returns the null handle.
TEST_F(HostList, CreateWithoutADrawingSendsOnlyTheDrawingQuery) {
    host->Drawings().Discard(drawing);
    host.Trace().Clear();
    EXPECT_EQ(HostCreateEntityList(), 0u);
    EXPECT_EQ(host.Trace().Messages(), (std::vector<UINT>{kMsgGetCurrentDrawing}));
}

// 0x103 has the low byte 3 and counts as contained, while 0x302 has the low byte 2 and does not,
// although a 3 stands in its second byte. Comparing the whole answer, or testing it for nonzero,
// would fail here.
TEST_F(HostList, ContainsComparesOnlyTheLowByteWithThree) {
    const uint64_t list = ListOf({});
    const struct {
        LRESULT answer;
        int32_t contained;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {0x103, 1}, {0x302, 0}};
    for (const auto& c : cases) {
        // The size lets the trace keep the request, so that both handles can be read back below.
        host->SetAnswer(kMsgListContains, c.answer, sizeof(HostListEntityRequest));
        EXPECT_EQ(HostListContains(list, entities[1]), c.contained) << c.answer;
    }
    const auto sent = host.Trace().Of(kMsgListContains).back();
    EXPECT_EQ(RequestValue<uint64_t>(sent, 0), list);
    EXPECT_EQ(RequestValue<uint64_t>(sent, 8), entities[1]);
}

// The first entity is appended twice but held once, so a single removal is enough to end its
// membership.
TEST_F(HostList, MembershipFollowsAppendRemoveAndClear) {
    const uint64_t list = ListOf({entities[0], entities[1], entities[0]});
    EXPECT_EQ(HostCountListEntities(list), 2);  // appending a member again changes nothing
    EXPECT_EQ(HostListContains(list, entities[0]), 1);
    EXPECT_EQ(HostListContains(list, entities[2]), 0);
    EXPECT_EQ(HostRemoveFromList(list, entities[0]), 1);
    EXPECT_EQ(HostListContains(list, entities[0]), 0);
    EXPECT_EQ(Walk(list), (std::vector<int64_t>{int64_t(entities[1])}));
    EXPECT_EQ(HostClearEntityList(list), 1);
    EXPECT_EQ(HostCountListEntities(list), 0);
    EXPECT_EQ(HostListContains(list, entities[1]), 0);
}

// The entity just returned may be removed while the walk is open: the walk goes on with the second
// entity and neither skips nor repeats one.
TEST_F(HostList, RemovingDuringAWalkKeepsTheNextEntity) {
    const uint64_t list = ListOf(entities);
    ASSERT_EQ(HostRewindEntityList(list), 1);
    EXPECT_EQ(HostNextListEntity(list), int64_t(entities[0]));
    EXPECT_EQ(HostRemoveFromList(list, entities[0]), 1);
    EXPECT_EQ(HostNextListEntity(list), int64_t(entities[1]));
    EXPECT_EQ(HostNextListEntity(list), int64_t(entities[2]));
    EXPECT_EQ(HostNextListEntity(list), 0);
    EXPECT_EQ(HostEndListIteration(list), 1);
}

// Sets up one entity for each reason to be left out: not completed, deleted, or belonging to
// another drawing. The first and third entities remain, in the order they were created.
TEST_F(HostList, FillTakesTheCompleteEntitiesOfTheListsDrawing) {
    auto& store = host.Host().Entities();
    store.Create(drawing, nullptr, 0);  // never completed
    store.Delete(entities[1]);
    const uint64_t other = host->Drawings().Create("b");
    store.Find(store.Create(other, nullptr, 0))->complete = true;
    // Creating the other drawing made it current. This has to be undone before ListOf, because the
    // new list belongs to whichever drawing is current at that moment.
    host->Drawings().SetCurrent(drawing);
    const uint64_t list = ListOf({});
    EXPECT_EQ(HostFillEntityList(list), 1);
    EXPECT_EQ(host.Trace().Of(kMsgClearOrFillEntityList).back().wparam, WPARAM(3));
    EXPECT_EQ(Walk(list), (std::vector<int64_t>{int64_t(entities[0]), int64_t(entities[2])}));
}

// Entities the destination already holds are not added again: {0} and {1, 0, 2} give {0, 1, 2},
// and the source keeps its three members.
TEST_F(HostList, AppendingOneListToAnother) {
    const uint64_t destination = ListOf({entities[0]});
    const uint64_t source = ListOf({entities[1], entities[0], entities[2]});
    EXPECT_EQ(HostAppendEntityList(destination, source), 1);
    EXPECT_EQ(Walk(destination),
              (std::vector<int64_t>{int64_t(entities[0]), int64_t(entities[1]), int64_t(entities[2])}));
    EXPECT_EQ(HostCountListEntities(source), 3);
    // For this message 0 means success. The wrappers turn it round, so a host answer of 7 becomes
    // 0 and an answer of 0 becomes 1.
    host->SetAnswer(kMsgListPair, 7, 16);
    EXPECT_EQ(HostAppendEntityList(destination, source), 0);
    EXPECT_EQ(HostListOperation1(destination, source), 0);
    // Set without a request size, since operation 5 sends the plain number 42 in lparam and not
    // the address of a request.
    host->SetAnswer(kMsgListPair, 0);
    EXPECT_EQ(HostListOperation5(42), 1);
    EXPECT_EQ(host.Trace().Of(kMsgListPair).back().lparam, LPARAM(42));
    EXPECT_EQ(host.Trace().Of(kMsgListPair).back().wparam, WPARAM(5));
}

// The append answers 1 even though the host refuses the entity, so its result does not prove
// membership. The count of 0 and the diagnostic show what really happened.
TEST_F(HostList, TheSubstituteDiagnosesEntitiesItDoesNotHold) {
    host.ExpectDiagnostic("2064: unknown entity");
    const uint64_t list = ListOf({});
    // A real zeroed block gives an address that can be read but is not in the host's store.
    uint8_t notAnEntity[228] = {};
    EXPECT_EQ(HostAppendToList(list, reinterpret_cast<uint64_t>(notAnEntity)), 1);
    EXPECT_EQ(HostCountListEntities(list), 0);
    ASSERT_EQ(host.Trace().Diagnostics().size(), 1u);
    EXPECT_NE(host.Trace().Diagnostics()[0].find("unknown entity"), std::string::npos);
}

// The first four messages carry the list in lparam and a value or subcode in wparam. Message 2502
// has no list and uses lparam for on and off. The forced 77 comes back unchanged from 2069, while
// the others answer 1.
TEST_F(HostList, SimpleMessagesCarryTheListAndTheirSubcodes) {
    const uint64_t list = ListOf({});
    host.Trace().Clear();
    host->SetAnswer(kMsgList2069, 77);
    EXPECT_EQ(HostListMessage2061(list, 9), 1);
    EXPECT_EQ(HostListMessage2069(list), 77);
    EXPECT_EQ(HostListMessage2476W1(list), 1);
    EXPECT_EQ(HostListMessage2476W3(list), 1);
    EXPECT_EQ(HostMessage2502On(), 1);
    EXPECT_EQ(HostMessage2502Off(), 1);
    const auto& sent = host.Trace().Entries();
    // The count must be right before the loop indexes six entries, and it also shows that each
    // wrapper sent a single message.
    ASSERT_EQ(sent.size(), 6u);
    const struct {
        UINT message;
        WPARAM wparam;
        LPARAM lparam;
    } expected[] = {{kMsgList2061, 9, LPARAM(list)},
                    {kMsgList2069, 0, LPARAM(list)},
                    {kMsgList2476, 1, LPARAM(list)},
                    {kMsgList2476, 3, LPARAM(list)},
                    {kMsg2502, 0, 1},
                    {kMsg2502, 0, 0}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(sent[i].message, expected[i].message) << i;
        EXPECT_EQ(sent[i].wparam, expected[i].wparam) << i;
        EXPECT_EQ(sent[i].lparam, expected[i].lparam) << i;
    }
}

}  // namespace
