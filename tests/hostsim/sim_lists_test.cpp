// The substitute host's lists: the head's state word at byte 20, membership kept without
// duplicates, removal during a walk, cursors found by address, and misuse of the walk messages.
#include <gtest/gtest.h>

#include <cstring>

#include "host/host_messages.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_lists.h"

namespace {

using hostsim::SimList;
using hostsim::SimLists;

// Exercises the entity lists in two ways: directly on the store and on a single list, then through
// the messages a command would send. A list is named by the address of its head and a walk by the
// address of its separate cursor, and the two do not stand in for each other. A walk has to be
// rewound before the next entity is asked for or the walk is ended, and a step out of that order
// is answered 0 and recorded as a diagnostic.
TEST(SimLists, HandleIsTheHeadWithTheStateWordAtByte20) {
    SimLists lists;
    const uint64_t handle = lists.Create(5);
    SimList* list = lists.Find(handle);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(handle, reinterpret_cast<uint64_t>(&list->head));
    list->head.state = 1;
    uint32_t state = 0;
    std::memcpy(&state, reinterpret_cast<const uint8_t*>(handle) + 20, sizeof state);
    EXPECT_EQ(state, 1u);
    EXPECT_EQ(lists.FindByCursor(reinterpret_cast<uint64_t>(&list->cursor)), list);
    EXPECT_EQ(lists.FindByCursor(handle), nullptr);
    EXPECT_TRUE(lists.Free(handle));
    EXPECT_EQ(lists.Find(handle), nullptr);
    EXPECT_FALSE(lists.Free(handle));
}

TEST(SimLists, MembershipHasNoDuplicatesAndRemovalKeepsTheWalk) {
    SimList list;
    for (uint64_t entity : {10, 20, 10, 30, 40}) {
        list.Append(entity);
    }
    EXPECT_EQ(list.entities, (std::vector<uint64_t>{10, 20, 30, 40}));
    list.cursor.position = 2;  // 30 comes next
    // Taking out index 0 shifts 30 from index 2 to index 1, so the position must drop to 1 as
    // well; left at 2 it would pass over 30 and name 40.
    EXPECT_TRUE(list.Remove(10));
    EXPECT_EQ(list.entities[list.cursor.position], 30u);
    // 40 now sits at index 2, behind the position, so this removal must leave the position at 1.
    EXPECT_TRUE(list.Remove(40));
    EXPECT_EQ(list.entities[list.cursor.position], 30u);
    EXPECT_FALSE(list.Remove(99));
    EXPECT_FALSE(list.Contains(10));
    EXPECT_TRUE(list.Contains(30));
    list.Clear();
    EXPECT_TRUE(list.entities.empty());
    EXPECT_FALSE(list.Contains(30));
}

TEST(SimListHandlers, WalkMessagesOutOfStateAreDiagnosed) {
    hostsim::SimHost host;
    const uint64_t drawing = host.Drawings().Create("a");
    const auto list = static_cast<uint64_t>(host.Dispatch(kMsgCreateEntityList, 1, static_cast<LPARAM>(drawing)));
    ASSERT_NE(list, 0u);
    const LRESULT cursor = host.Dispatch(kMsgListCursor, 1, static_cast<LPARAM>(list));
    EXPECT_EQ(host.Dispatch(kMsgNextListEntity, 0, cursor), 0);  // not rewound
    EXPECT_EQ(host.Dispatch(kMsgEndListIteration, 0, cursor), 0);
    EXPECT_EQ(host.Dispatch(kMsgRewindEntityList, 0xFFFFFFFF, static_cast<LPARAM>(list)), 1);
    EXPECT_EQ(host.Dispatch(kMsgRewindEntityList, 0xFFFFFFFF, static_cast<LPARAM>(list)), 0);
    EXPECT_EQ(host.Dispatch(kMsgNextListEntity, 0, static_cast<LPARAM>(list)), 0);         // the list is no cursor
    EXPECT_EQ(host.Dispatch(kMsgCreateEntityList, 1, 0x999), 0);                           // unknown drawing
    EXPECT_EQ(host.Dispatch(kMsgClearOrFillEntityList, 2, static_cast<LPARAM>(list)), 0);  // unknown subcode
    // One diagnostic for each of the six calls answered 0 above; the first rewind succeeds and
    // adds none.
    EXPECT_EQ(host.Trace().Diagnostics().size(), 6u);
    EXPECT_EQ(host.Dispatch(kMsgFreeEntityList, 0, static_cast<LPARAM>(list)), 1);
    EXPECT_EQ(host.Dispatch(kMsgFreeEntityList, 0, static_cast<LPARAM>(list)), 0);
}

}  // namespace
