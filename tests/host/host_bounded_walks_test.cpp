// Loops that wait on the host's answers end even when the host keeps answering: draining input
// events stops after the waiting count and a bounded number of late ones, and a walk of group
// members ends at a member it has met before.
#include <gtest/gtest.h>

#include "host/host_display_services.h"
#include "host/host_drawings.h"
#include "host/host_entity_record.h"
#include "host/host_find_entity.h"
#include "host/host_group.h"
#include "host/host_messages.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::TestHost;

TEST(HostBoundedWalks, DrainingStopsWhenTheHostAlwaysAnswersMoreEvents) {
    TestHost host;
    host->SetAnswer(kMsgInputEvents, 3);  // three waiting, and ever three more
    EXPECT_EQ(HostDrainInputEvents(), 2);
    const size_t sent = host.Trace().Of(kMsgInputEvents).size();
    EXPECT_EQ(sent, 1u + 3u + 256u);
}

TEST(HostBoundedWalks, AMemberWalkEndsWhereTheHostsLinksRunInACircle) {
    TestHost host;
    const uint64_t drawing = host->Drawings().Create("a");
    auto& store = host.Host().Entities();
    const uint64_t first = store.Create(drawing, nullptr, 0);
    const uint64_t second = store.Create(drawing, nullptr, 0);
    host->SetAnswer(kMsgFirstGroupMember, static_cast<LRESULT>(first));
    host->SetAnswer(kMsgNextGroupMember, static_cast<LRESULT>(second));  // second's next is second again
    HostMemberWalk walk(77);
    EXPECT_EQ(walk.Next(), first);
    EXPECT_EQ(walk.Next(), second);
    EXPECT_EQ(walk.Next(), 0u);
    EXPECT_EQ(walk.Next(), 0u);
    EXPECT_EQ(host.Trace().Of(kMsgNextGroupMember).size(), 2u);

    HostMarkMembers(77, 1);
    EXPECT_NE(host_record::Get<uint32_t>(store.Record(first), host_record::kFlags) & host_record::kFlagMarked, 0u);
    EXPECT_NE(host_record::Get<uint32_t>(store.Record(second), host_record::kFlags) & host_record::kFlagMarked, 0u);
}

TEST(HostBoundedWalks, TheChainSearchEndsAtTheAcceptedEntityOrWhereTheChainComesBack) {
    struct Case {
        LRESULT next;     // 2030's answer (the same for every step)
        LRESULT accepts;  // 2511's answer
        uint64_t result;
        size_t steps;  // 2030 messages sent
    };
    const Case cases[] = {
        {0, 1, 0, 1},  // the chain ends at once
        {9, 1, 9, 1},  // the first entity is accepted
        {9, 0, 0, 2},  // 9 leads to 9 again: the search ends
    };
    for (const Case& c : cases) {
        TestHost host;
        host->SetAnswer(kMsgOwnerOf, c.next);
        host->SetAnswer(kMsgFindEntity2511, c.accepts);
        EXPECT_EQ(HostFindEntity2511(5), c.result);
        EXPECT_EQ(host.Trace().Of(kMsgOwnerOf).size(), c.steps);
        EXPECT_EQ(host.Trace().Of(kMsgOwnerOf)[0].lparam, 5);
    }
}

}  // namespace
