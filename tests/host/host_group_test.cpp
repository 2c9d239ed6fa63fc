// Composites and groups through the substitute host: a named group of three lines walked in
// order, a member removed, owners, counts and names; the refusals of member types and null
// handles before any message; the record copied over the new owner with its type set; a delete
// that takes a member out of its owner and an owner it leaves empty with it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_messages.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::TestHost;

// The fixture puts a drawing and three line entities straight into the substitute host's store,
// and the tests then work on them through the plug-in's list and group functions. Members go into
// a list, the list becomes a group or composite, and Walk reads the membership back in order. A
// test that counts messages clears the trace after its own setup, because making lists and groups
// also talks to the host.
class HostGroup : public ::testing::Test {
protected:
    void SetUp() override {
        drawing = host->Drawings().Create("a");
        for (int i = 0; i < 3; ++i) {
            lines.push_back(NewEntity(host_record::kLine));
        }
    }
    // Creates the entity in the store itself instead of adding it through the plug-in. The record
    // has nothing but its type, which is enough for grouping.
    uint64_t NewEntity(uint16_t type) {
        uint8_t record[228] = {};
        host_record::Set<uint16_t>(record, host_record::kType, type);
        auto& store = host.Host().Entities();
        const uint64_t entity = store.Create(drawing, record, sizeof record);
        // The store is told by hand that the entity is complete, since no adding call does it
        // here.
        store.Find(entity)->complete = true;
        return entity;
    }
    // The order of the vector becomes the order of the list, and so that of the group. EXPECT is
    // used because ASSERT cannot stand in a function that returns a value.
    uint64_t ListOf(const std::vector<uint64_t>& members) {
        const uint64_t list = HostCreateEntityList();
        for (uint64_t entity : members) {
            EXPECT_EQ(HostAppendToList(list, entity), 1);
        }
        return list;
    }
    // The next member is found from the current one alone, without the group, and 0 ends the walk.
    // An empty owner gives 0 at once and so an empty vector.
    std::vector<uint64_t> Walk(uint64_t group) {
        std::vector<uint64_t> seen;
        for (uint64_t member = HostFirstGroupMember(group); member != 0; member = HostNextGroupMember(member)) {
            seen.push_back(member);
        }
        return seen;
    }
    // Makes a group from a zeroed caller's record; a returned 0 means that the host refused.
    uint64_t MakeGroup(const std::vector<uint64_t>& members) {
        uint8_t record[kHostGroupRecordBytes] = {};
        return HostMakeGroup(record, ListOf(members));
    }
    TestHost host;
    uint64_t drawing = 0;
    std::vector<uint64_t> lines;
};

TEST_F(HostGroup, NamedGroupOfThreeLinesIsWalkedInOrderAndLosesARemovedMember) {
    // Announces the one diagnostic this test provokes, when a line is removed a second time.
    host.ExpectDiagnostic("2179: not a member of that group");
    const uint64_t group = MakeGroup(lines);
    ASSERT_NE(group, 0u);
    // A group's handle is also the address of its record, so the type can be read through it.
    EXPECT_EQ(host_record::Type(reinterpret_cast<const void*>(group)), kHostGroupType);
    EXPECT_EQ(Walk(group), lines);
    for (uint64_t line : lines) {
        EXPECT_EQ(HostGetOwnerGroup(line), group);
    }
    EXPECT_EQ(HostCountGroupMembers(group, 1), 3);

    EXPECT_EQ(HostSetGroupName(group, "BLOCK-A"), 1);
    char name[kHostGroupNameBytes] = {};
    EXPECT_EQ(HostGetGroupName(group, name, sizeof name), 1);
    EXPECT_STREQ(name, "BLOCK-A");
    char shortName[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(HostGetGroupName(group, shortName, sizeof shortName), 1);
    // Four bytes take three characters and the terminator, and the shortened name still counts as
    // success.
    EXPECT_STREQ(shortName, "BLO");

    EXPECT_EQ(HostRemoveFromGroup(group, lines[1]), 1);
    EXPECT_EQ(Walk(group), (std::vector<uint64_t>{lines[0], lines[2]}));
    EXPECT_EQ(HostGetOwnerGroup(lines[1]), 0u);
    EXPECT_EQ(HostCountGroupMembers(group, 0), 2);
    EXPECT_EQ(HostRemoveFromGroup(group, lines[1]), 0);  // no longer a member

    // A line that was removed can be added again, but it joins at the end and does not return to
    // its old middle place.
    EXPECT_EQ(HostAddToGroup(reinterpret_cast<const void*>(group), lines[1], 0), 1);
    EXPECT_EQ(Walk(group), (std::vector<uint64_t>{lines[0], lines[2], lines[1]}));
    EXPECT_TRUE(host.Trace().Diagnostics().size() == 1);  // the refused second removal only
}

TEST_F(HostGroup, TheCallersRecordLiesOverTheNewOwnerWithItsTypeSet) {
    uint8_t record[kHostCompositeRecordBytes];
    // A pattern in place of zeroes shows which bytes of the new owner come from the caller. The
    // first 16 stay zero, bytes 18 and 159 have the pattern, and the type between them is set for
    // the owner, as the caller's own would read 0x5A5A.
    std::memset(record, 0x5A, sizeof record);
    const uint64_t composite = HostMakeComposite(record, ListOf(lines));
    ASSERT_NE(composite, 0u);
    const auto* made = reinterpret_cast<const uint8_t*>(composite);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(made[i], 0) << i;
    }
    EXPECT_EQ(host_record::Type(made), kHostCompositeType);
    EXPECT_EQ(made[18], 0x5A);
    EXPECT_EQ(made[159], 0x5A);
    EXPECT_EQ(Walk(composite), lines);
}

TEST_F(HostGroup, CompositeTakesAGroupButAGroupTakesNoOwner) {
    const uint64_t inner = MakeGroup({lines[0]});
    uint8_t compositeRecord[kHostCompositeRecordBytes] = {};
    const uint64_t composite = HostMakeComposite(compositeRecord, ListOf({lines[1]}));
    const uint64_t outer = MakeGroup({lines[2]});
    // The three owners were made with messages, so the trace is emptied before the refusals are
    // checked.
    host.Trace().Clear();

    EXPECT_EQ(HostAddToGroup(reinterpret_cast<const void*>(outer), inner, 0), 0);
    EXPECT_EQ(HostAddToGroup(reinterpret_cast<const void*>(outer), composite, 0), 0);
    // This has to come before the next call, which succeeds and does send messages.
    EXPECT_TRUE(host.Trace().Entries().empty());
    EXPECT_EQ(HostAddToGroup(reinterpret_cast<const void*>(composite), inner, 0), 1);
    EXPECT_EQ(HostGetOwnerGroup(inner), composite);
}

TEST_F(HostGroup, RefusedArgumentsSendNothing) {
    const uint64_t group = MakeGroup(lines);
    // Entities of types 27 and 31 exist in the store, so their refusal below is due to the type
    // and not to an unknown handle.
    const uint64_t refusedA = NewEntity(27), refusedB = NewEntity(31);
    uint8_t lineRecord[228] = {};
    host_record::Set<uint16_t>(lineRecord, host_record::kType, host_record::kLine);
    host.Trace().Clear();

    const auto* groupRecord = reinterpret_cast<const void*>(group);
    // The record given as owner decides first: this one has the type of a line, so the valid
    // member does not help.
    EXPECT_EQ(HostAddToGroup(lineRecord, lines[0], 0), 0);  // no group type
    EXPECT_EQ(HostAddToGroup(nullptr, lines[0], 0), 0);
    EXPECT_EQ(HostAddToGroup(groupRecord, 0, 0), 0);
    EXPECT_EQ(HostAddToGroup(groupRecord, refusedA, 0), 0);
    EXPECT_EQ(HostAddToGroup(groupRecord, refusedB, 0), 0);
    EXPECT_EQ(HostRemoveFromGroup(0, lines[0]), 0);
    EXPECT_EQ(HostRemoveFromGroup(group, 0), 0);
    EXPECT_EQ(HostMessage2011W1(0), 0);
    EXPECT_TRUE(host.Trace().Entries().empty());
}

TEST_F(HostGroup, BadHandlesAreRefusedByTheHost) {
    // The five texts stand in the order in which the calls below provoke them.
    host.ExpectDiagnostic("2176: unknown group");
    host.ExpectDiagnostic("2177: not a member of a group");
    host.ExpectDiagnostic("2181: unknown group");
    host.ExpectDiagnostic("2175: unknown group");
    host.ExpectDiagnostic("2179: not a member of that group");
    const uint64_t group = MakeGroup(lines);
    host.Trace().Clear();
    EXPECT_EQ(HostFirstGroupMember(lines[0]), 0u);  // a line is no group
    EXPECT_EQ(HostNextGroupMember(12345), 0u);
    // A group without an owner is an ordinary answer of 0, not an error, so six calls leave five
    // diagnostics.
    EXPECT_EQ(HostGetOwnerGroup(group), 0u);
    EXPECT_EQ(HostCountGroupMembers(lines[0], 1), 0);
    EXPECT_EQ(HostDissolveGroup(lines[0]), 0);
    EXPECT_EQ(HostRemoveFromGroup(lines[0], lines[1]), 0);
    EXPECT_EQ(host.Trace().Diagnostics().size(), 5u);
}

TEST_F(HostGroup, DissolvingReleasesEveryMemberAndEmptyGroupWalksNothing) {
    host.ExpectDiagnostic("2174: unknown list");
    const uint64_t group = MakeGroup(lines);
    EXPECT_EQ(HostDissolveGroup(group), 1);
    for (uint64_t line : lines) {
        EXPECT_EQ(HostGetOwnerGroup(line), 0u);
    }
    // A list without members is valid and makes a group with nothing in it, whereas the list
    // handle 0 below is refused with the diagnostic announced above.
    const uint64_t empty = MakeGroup({});
    ASSERT_NE(empty, 0u);
    EXPECT_EQ(HostFirstGroupMember(empty), 0u);
    EXPECT_EQ(HostMakeGroup(nullptr, 0), 0u);  // no list
}

// The host's delete takes a member out of its owner, whose walk and count leave it out; the owner
// goes with its last member, and a deleted owner releases the members it still holds.
TEST_F(HostGroup, ADeleteTakesTheMemberOutOfItsOwnerWhichGoesWithItsLastMember) {
    const uint64_t group = MakeGroup(lines);
    ASSERT_EQ(HostDeleteEntity(lines[1], 0), 1);
    EXPECT_EQ(Walk(group), (std::vector<uint64_t>{lines[0], lines[2]}));
    EXPECT_EQ(HostCountGroupMembers(group, 1), 2);
    ASSERT_EQ(HostDeleteEntity(lines[0], 0), 1);
    // One line is still in the group at this point, so the group must live on; the next delete
    // takes that line and the group with it.
    EXPECT_FALSE(host->Entities().IsDeleted(group));
    ASSERT_EQ(HostDeleteEntity(lines[2], 0), 1);
    EXPECT_TRUE(host->Entities().IsDeleted(group));

    const uint64_t a = NewEntity(host_record::kLine), b = NewEntity(host_record::kLine);
    const uint64_t held = MakeGroup({a, b});
    // Here the owner is deleted while it still holds both lines. They survive without an owner,
    // and the new group made from them shows that they are free to be grouped again.
    ASSERT_EQ(HostDeleteEntity(held, 0), 1);
    for (const uint64_t member : {a, b}) {
        EXPECT_FALSE(host->Entities().IsDeleted(member));
        EXPECT_EQ(HostGetOwnerGroup(member), 0u);
    }
    EXPECT_NE(MakeGroup({a, b}), 0u);
    EXPECT_EQ(HostGetOwnerGroup(a), HostGetOwnerGroup(b));
}

// A composite that holds a composite of one entity, with or without a line beside it: the delete
// of the entity takes the inner composite, and the outer one when nothing else is left in it. A
// removal leaves an emptied owner to its caller, whose delete of it then empties the outer one.
TEST_F(HostGroup, AnOwnerADeleteEmptiesGoesAndLeavesItsOwnerInTurn) {
    // In "alone" the delete of the entity empties the inner composite, which goes and empties the
    // outer one. In "beside a line" the chain stops at the outer one, because the line is still in
    // it.
    const struct {
        const char* name;
        bool lineBeside;
        bool removedFirst;
    } cases[] = {{"alone", false, false}, {"beside a line", true, false}, {"removed, then deleted", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t record[kHostCompositeRecordBytes] = {};
        const uint64_t entity = NewEntity(host_record::kLine), line = NewEntity(host_record::kLine);
        const uint64_t inner = HostMakeComposite(record, ListOf({entity}));
        const uint64_t outer =
            HostMakeComposite(record, ListOf(c.lineBeside ? std::vector{inner, line} : std::vector{inner}));
        ASSERT_NE(outer, 0u);
        // A removal does not start the chain: the inner composite stays, with no members, until it
        // is deleted by its own handle.
        if (c.removedFirst) {
            ASSERT_EQ(HostRemoveFromGroup(inner, entity), 1);
            ASSERT_EQ(HostDeleteEntity(entity, 0), 1);
            EXPECT_FALSE(host->Entities().IsDeleted(inner));
            EXPECT_EQ(HostFirstGroupMember(inner), 0u);
            ASSERT_EQ(HostDeleteEntity(inner, 0), 1);
        } else {
            ASSERT_EQ(HostDeleteEntity(entity, 0), 1);
        }
        EXPECT_TRUE(host->Entities().IsDeleted(inner));
        // The outer composite is gone in exactly the two cases without a line beside the inner
        // one.
        EXPECT_EQ(host->Entities().IsDeleted(outer), !c.lineBeside);
        if (c.lineBeside) {
            EXPECT_EQ(Walk(outer), (std::vector<uint64_t>{line}));
            EXPECT_EQ(HostCountGroupMembers(outer, 1), 1);
        }
    }
}

TEST_F(HostGroup, ReplacingAddsTheNewMemberThenRemovesTheOld) {
    const uint64_t group = MakeGroup({lines[0], lines[1]});
    EXPECT_EQ(HostReplaceGroupMember(reinterpret_cast<const void*>(group), lines[2], 0, lines[0]), 1);
    EXPECT_EQ(Walk(group), (std::vector<uint64_t>{lines[1], lines[2]}));
    // A refused new member leaves the old one.
    EXPECT_EQ(HostReplaceGroupMember(reinterpret_cast<const void*>(group), 0, 0, lines[1]), 0);
    EXPECT_EQ(HostGetOwnerGroup(lines[1]), group);
}

TEST_F(HostGroup, MakingAGroupSetsAttribute15AndRefreshesEveryMemberOnlyWhenTheHostGivesAValue) {
    // This group is made before the switch is given a value, and nothing is set or refreshed.
    MakeGroup({NewEntity(host_record::kLine)});
    EXPECT_TRUE(host.Trace().Of(kMsgSetNumberedAttribute).empty());
    EXPECT_TRUE(host.Trace().Of(kMsgRefreshEntityParts).empty());

    host->Command().switches[4] = 9;
    // Leaves just the messages of the next group in the trace, so the counts of 1 and 4 are its
    // own.
    host.Trace().Clear();
    const uint64_t group = MakeGroup(lines);
    ASSERT_EQ(host.Trace().Of(kMsgSetNumberedAttribute).size(), 1u);
    const auto refreshes = host.Trace().Of(kMsgRefreshEntityParts);
    ASSERT_EQ(refreshes.size(), 4u);  // the group itself, then its three members in order
    for (size_t i = 0; i < 4; ++i) {
        uint64_t entity = 0, value = 0;
        // In a refresh request the entity is at byte 8 and the value at byte 16. They are copied
        // out, since the request is a run of bytes with no promised alignment.
        std::memcpy(&entity, refreshes[i].request.data() + 8, 8);
        std::memcpy(&value, refreshes[i].request.data() + 16, 8);
        // Entry 0 is the group, and entry i is line i - 1.
        EXPECT_EQ(entity, i == 0 ? group : lines[i - 1]) << i;
        EXPECT_EQ(value, 9u) << i;
    }
}

}  // namespace
