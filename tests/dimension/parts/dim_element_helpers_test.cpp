// Helpers on dimension entities: terminator rules in and out of batch mode, text style bits,
// group codes, groups by kind, member reordering, tagged groups and the shared display list.
#include <cstring>
#include <vector>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/dim_test_support.h"
#include "dimension/parts/dim_element_helpers.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_settings.h"

namespace {

using namespace dim_set;

// Runs the dimension helpers on lines, groups and raw records built in the test host and reads the
// outcome back from records, member order or list handles. Many answers depend on the attribute
// block and on mode switches (batch, rebuild, proportion flags) that stay in force between calls,
// so the order of the steps inside a test is part of what it checks. The helpers that edit a
// record in place get a freshly filled one for each case.
class DimElementHelpers : public DimTest {
protected:
    // Writes the two attribute bytes that the terminator helpers consult, so it has to run before
    // the call under test.
    void Terminators(uint8_t start, uint8_t end) {
        HostBlock228()[kTerminatorType] = start;
        HostBlock228()[kEndTerminatorType] = end;
    }
    // Walks the group until the walk answers 0, so the result keeps the group's own member order;
    // the reordering test relies on that.
    std::vector<uint64_t> Members(uint64_t group) {
        std::vector<uint64_t> members;
        HostMemberWalk walk(group);
        for (uint64_t m = walk.Next(); m != 0; m = walk.Next()) members.push_back(m);
        return members;
    }
};

TEST_F(DimElementHelpers, TerminatorsInAndOutOfBatchMode) {
    EXPECT_EQ(DimIsDimensionTerminator(0x105), 1);
    EXPECT_EQ(DimIsDimensionTerminator(3), 0);
    Terminators(5, 6);
    // With attributes 5 and 6, ends of 3 and 7 both become 5 outside batch mode, but 5 and 6
    // inside it. Ends of 2 and 6 survive outside batch mode and are overwritten inside it.
    const struct {
        bool batch;
        uint8_t start, end;
        uint8_t wantStart, wantEnd;
    } cases[] = {
        {false, 3, 7, 5, 5}, {true, 3, 7, 5, 6},  {false, 2, 6, 2, 6},
        {true, 2, 6, 5, 6},  {false, 0, 0, 0, 0}, {true, 0, 0, 0, 0},  // no terminator stays none
    };
    for (const auto& c : cases) {
        if (c.batch) DimBeginBatchMode();
        uint8_t record[kHostEntityRecordBytes] = {};
        record[host_record::kStartLineEnd] = c.start;
        record[host_record::kEndLineEnd] = c.end;
        DimSetTerminatorsFromAttributes(record);
        EXPECT_EQ(record[host_record::kStartLineEnd], c.wantStart) << c.batch << int{c.start};
        EXPECT_EQ(record[host_record::kEndLineEnd], c.wantEnd) << c.batch << int{c.end};
        // Runs in each pass, even where no batch was begun, so that the mode cannot leak into the
        // next case.
        DimEndBatchMode();
    }
    uint8_t record[kHostEntityRecordBytes] = {};
    record[host_record::kStartLineEnd] = 3;
    record[host_record::kEndLineEnd] = 2;
    DimValidateTerminators(record);  // the terminator type for both ends
    EXPECT_EQ(record[host_record::kStartLineEnd], 5);
    EXPECT_EQ(record[host_record::kEndLineEnd], 2);

    // The answer depends on both the attribute type and the code passed in: type 8 gives 0 for
    // codes 0 and 0x100, whose low byte is zero, but 2 for code 3. With code 3, types 1 and 12
    // turn into 2 and 5, while 11 and 6 come back unchanged.
    const struct {
        uint8_t type;
        int32_t code;
        int32_t want;
    } types[] = {{8, 0, 0}, {8, 0x100, 0}, {8, 3, 2}, {1, 3, 2}, {12, 3, 5}, {11, 3, 11}, {6, 3, 6}};
    for (const auto& t : types) {
        Terminators(t.type, 0);
        EXPECT_EQ(DimGetDimensionTerminatorType(t.code), t.want) << int{t.type} << " " << t.code;
    }
}

TEST_F(DimElementHelpers, TerminatorSizesByKindInDrawingUnits) {
    // Every definition gets the same three sizes, so differences between the codes come from the
    // code alone: the expected 3 is half of sizeD, 8 equals sizeW and 4 equals sizeL.
    for (auto& definition : host->Styles().lineEnds) {
        definition.sizeL = 4;
        definition.sizeD = 6;
        definition.sizeW = 8;
    }
    const struct {
        int32_t code;
        double size;  // unscaled
    } cases[] = {{0x102, 3}, {5, 3}, {6, 3}, {10, 8}, {0x30B, 8}, {1, 4}, {9, 4}};
    for (const auto& c : cases) {
        // The scaled size is the unscaled one divided by the drawing scale: 3 becomes 1.5 at scale
        // 2.
        Drawing().settings.scale = 2;
        EXPECT_EQ(DimGetTerminatorSizeUnscaled(c.code), c.size) << c.code;
        EXPECT_EQ(DimGetTerminatorSize(c.code), c.size / 2) << c.code;
        Drawing().settings.scale = 0;  // no division by a scale the drawing does not have
        EXPECT_EQ(DimGetTerminatorSize(c.code), c.size) << c.code;
    }
}

TEST_F(DimElementHelpers, TextStyleBitsComeFromTheStyleOnlyWhenTheFileSaysSo) {
    HostTextStyleEntry style{};
    style.flags = 0x001E;  // every style bit
    // Entry 0 is only a filler, so that style index 1 selects the entry with the flags.
    Settings().textStyles = {HostTextStyleEntry{}, style};
    uint8_t attributes[128] = {};
    // The block is refilled before each call because the helper changes it in place. Whatever the
    // flags, the values 2.5 and -1 at offsets 6 and 14 must come back as 0.
    const auto prepare = [&] {
        std::memset(attributes, 0, sizeof attributes);
        host_record::Set<uint16_t>(attributes, 0, 1);  // style 1
        host_record::Set<double>(attributes, 6, 2.5);
        host_record::Set<double>(attributes, 14, -1);
        host_record::Set<uint16_t>(attributes, 110, 0x0024);  // bit 2 and bit 5
        DimApplyTextStyle(attributes);
        EXPECT_EQ(host_record::Get<double>(attributes, 6), 0);
        EXPECT_EQ(host_record::Get<double>(attributes, 14), 0);
        return host_record::Get<uint16_t>(attributes, 110);
    };
    DimSetProportionFlags(0, 0, 0, 0, 0);
    // Bit 0 is what the helper adds here: 0x0024 becomes 0x0025.
    EXPECT_EQ(prepare(), 0x0025);  // style bits untouched, paper sizes
    DimSetProportionFlags(1, 0, 0, 0, 0);
    // Bits 1 to 4 come from the style and bit 0 is added again: 0x001E becomes 0x001F.
    EXPECT_EQ(prepare(), 0x001F);  // the style's bits, bit 5 cleared
    DimSetRebuildMode(1);
    EXPECT_EQ(prepare(), 0x001E);  // sizes as stored while rebuilding
}

TEST_F(DimElementHelpers, GroupCodesByRebuildAndBatchMode) {
    EXPECT_EQ(DimGetGroupCode(), 0);
    const struct {
        int32_t mode;
        int32_t code;
    } cases[] = {{1, 302}, {2, 303}, {7, 304}};
    // Each begin replaces the mode before it. Mode 7 is left on after the loop, which lets the
    // next check show that rebuilding takes precedence.
    for (const auto& c : cases) {
        DimBeginBatchModeN(c.mode);
        EXPECT_EQ(DimGetGroupCode(), c.code);
    }
    DimSetRebuildMode(1);
    EXPECT_EQ(DimGetGroupCode(), 301);  // even in batch mode

    const uint64_t line = NewLine({0, 0}, {1, 0}, 110);
    const uint64_t group = Group({line}, 1);
    EXPECT_EQ(DimIsRebuiltDimensionGroup(line), 0);
    // The record is a local copy: a changed kind reaches the group only through the replace call,
    // and later changes are seen only after reading again.
    uint8_t record[kHostEntityRecordBytes];
    HostReadEntity(group, 0, record);
    host_record::Set<uint16_t>(record, host_record::kKind, 301);
    HostReplaceEntity(group, 0, record);
    EXPECT_EQ(DimIsRebuiltDimensionGroup(line), 1);
    EXPECT_EQ(DimIsRebuiltDimensionGroup(group), 0);  // a group has no owner

    // Given a member, the flag lands on its owner group, as the value 2 at offset 52; given the
    // group itself, it is set or cleared there directly.
    DimSetGroupFlag(line, 1);
    HostReadEntity(group, 0, record);
    EXPECT_EQ(host_record::Get<uint16_t>(record, 52), 2);
    DimSetGroupFlag(group, 0);
    HostReadEntity(group, 0, record);
    EXPECT_EQ(host_record::Get<uint16_t>(record, 52), 0);
}

TEST_F(DimElementHelpers, OwnerGroupByKind) {
    // Neighbouring kinds pin the edges: 533 is refused and 534 accepted, 641 is accepted between
    // 639 and 642, and 799 and 9999 are accepted beside 800 and 9998.
    const uint16_t none[] = {533, 630, 639, 642, 800, 970, 9998};
    const uint16_t owned[] = {410, 534, 641, 799, 901, 5000, 9999, 15900};
    std::vector<uint64_t> noneLines, ownedLines;
    for (uint16_t kind : none) noneLines.push_back(NewLine({0, 0}, {1, kind * 1.0}, kind));
    for (uint16_t kind : owned) ownedLines.push_back(NewLine({0, 0}, {1, kind * 1.0}, kind));
    std::vector<uint64_t> all = noneLines;
    all.insert(all.end(), ownedLines.begin(), ownedLines.end());
    // All lines share one group, so a 0 can only come from the kind and not from a missing owner.
    const uint64_t group = Group(all, 1);
    for (size_t i = 0; i < noneLines.size(); ++i) EXPECT_EQ(DimGetOwnerGroupByKind(noneLines[i]), 0u) << none[i];
    for (size_t i = 0; i < ownedLines.size(); ++i) EXPECT_EQ(DimGetOwnerGroupByKind(ownedLines[i]), group) << owned[i];
    EXPECT_EQ(DimGetOwnerGroupByKind(NewLine({0, 0}, {1, 1}, 410)), 0u);  // without an owner
}

TEST_F(DimElementHelpers, MemberPlacedBeforeAnother) {
    const uint64_t a = NewLine({0, 0}, {1, 0}), b = NewLine({0, 0}, {2, 0}), c = NewLine({0, 0}, {3, 0}),
                   d = NewLine({0, 0}, {4, 0});
    const uint64_t group = Group({a, b, c, d}, 1);
    // The second argument is the anchor and the third the member to place. Moving an existing
    // member answers 2, adding a new one answers 1, and an unknown anchor answers 0 and leaves the
    // order alone.
    EXPECT_EQ(DimPlaceGroupMemberBefore(group, b, d), 2);
    EXPECT_EQ(Members(group), (std::vector<uint64_t>{a, d, b, c}));

    const uint64_t e = NewLine({0, 0}, {5, 0});  // a new member joins ahead of c
    EXPECT_EQ(DimPlaceGroupMemberBefore(group, c, e), 1);
    EXPECT_EQ(Members(group), (std::vector<uint64_t>{a, d, b, e, c}));

    EXPECT_EQ(DimPlaceGroupMemberBefore(group, NewLine({0, 0}, {6, 0}), a), 0);  // before is no member
    EXPECT_EQ(Members(group), (std::vector<uint64_t>{a, d, b, e, c}));
}

TEST_F(DimElementHelpers, TaggedGroupsAndKindFilters) {
    const uint64_t line = NewLine({0, 0}, {1, 0}, 110);
    const uint64_t group = Group({line}, 1);
    EXPECT_EQ(DimGetTaggedOwnerGroup(line), 0u);
    EXPECT_EQ(DimGetTaggedGroup(line), 0u);
    // Counted before the tagged lookups so that a list left behind by either of them would show.
    const size_t lists = host->Lists().Count();
    HostExtAttrRecord tag = HostMakeExtAttrRecord(10070, "a");
    const char data[] = "x";
    // The record stores the address of the data as an integer, so the buffer must outlive the
    // calls that use it.
    tag.length = 1;
    tag.data = reinterpret_cast<uintptr_t>(data);
    HostSetExtAttr(kHostOwnerEntity, line, &tag);
    // Reusing the record under a second name gives the line two attributes, and the lookup must
    // still answer its one group.
    std::strcpy(tag.name, "b");
    HostSetExtAttr(kHostOwnerEntity, line, &tag);
    EXPECT_EQ(DimGetTaggedOwnerGroup(line), group);
    HostExtAttrRecord groupTag = HostMakeExtAttrRecord(1, "g");
    groupTag.length = 1;
    groupTag.data = reinterpret_cast<uintptr_t>(data);
    HostSetExtAttr(kHostOwnerGroup, group, &groupTag);
    EXPECT_EQ(DimGetTaggedGroup(line), group);
    EXPECT_EQ(host->Lists().Count(), lists);  // the answered lists are freed

    // The two answers are independent: 151 and 110 share role 1, yet only 151 counts as an other
    // part.
    const struct {
        uint16_t kind;
        int32_t role;
        int32_t other;
    } kinds[] = {{0, 0, 0}, {120, 0, 0}, {151, 1, 1}, {110, 1, 0}, {112, 2, 1}, {174, 2, 0}};
    for (const auto& k : kinds) {
        EXPECT_EQ(DimGetLinearPartRole(k.kind), k.role) << k.kind;
        EXPECT_EQ(DimIsLinearOtherPart(k.kind), k.other) << k.kind;
    }
    // One record of kind 19 beside one of kind 0 makes a pair; two of kind 0 do not, and a null
    // record answers 0.
    uint8_t first[kHostEntityRecordBytes] = {}, second[kHostEntityRecordBytes] = {};
    host_record::Set<uint16_t>(second, host_record::kKind, 19);
    EXPECT_EQ(DimIsKind19Pair(first, second), 1);
    EXPECT_EQ(DimIsKind19Pair(first, first), 0);
    EXPECT_EQ(DimIsKind19Pair(nullptr, second), 0);
}

TEST_F(DimElementHelpers, CollectorsShareOneListUntilReleased) {
    const uint64_t line = NewLine({0, 0}, {1, 0});
    // Held by reference, so it shows what later calls draw.
    auto& drawn = host->EntityOps().drawnTemporarily;
    DimCollectForShowing(0, 1, 1, 1);  // nothing at all
    EXPECT_EQ(DimDisplayList(), 0u);
    DimCollectForTemporaryDrawing(line, 1, 1, 0);  // collected, not drawn
    ASSERT_NE(DimDisplayList(), 0u);
    EXPECT_TRUE(drawn.empty());
    // The handle is saved because the next call releases the list, after which the helper answers
    // 0.
    const uint64_t list = DimDisplayList();
    // No entity is passed: this call draws what was collected earlier and then frees the list. The
    // handle stays in the drawn set although the list no longer exists.
    DimCollectForTemporaryDrawing(0, 0, 1, 1);
    EXPECT_EQ(drawn.count(list), 1u);
    EXPECT_EQ(DimDisplayList(), 0u);
    EXPECT_EQ(host->Lists().Find(list), nullptr);
}

}  // namespace
