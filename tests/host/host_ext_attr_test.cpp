// Named extended attributes, numbered attributes and the extension blocks of an entity through
// the substitute host: records byte for byte, written and read back with their counts, the word
// array's limits on both sides, and the zeroed tail of a written block.
#include <gtest/gtest.h>

#include <cstring>

#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_messages.h"
#include "host/host_transport.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::RequestValue;
using hostsim::TestHost;

// Every test of this fixture starts with one line entity in a current drawing and an empty message
// trace. Calls go through the plug-in's functions to the substitute host, and the tests check both
// what comes back and what was sent, reading request fields at their byte offsets. SetUp's order
// matters: the default style is answered before the entity is added, and the trace is cleared
// last.
class HostExtAttr : public ::testing::Test {
protected:
    void SetUp() override {
        // The defaults of new entities are cached for the plug-in's life by the first addition;
        // answer them as the attribute tests of this program expect, whichever runs first.
        host->SetAnswer(kMsgDefaultStyle, 6);
        // HostAddEntity takes no drawing argument, so the drawing is made current before the add.
        host->Drawings().SetCurrent(host->Drawings().Create("a"));
        HostEntityRecord record{};
        HostBuildLineRecord({0, 0}, {1, 1}, &record);
        entity = HostAddEntity(&record);
        // Drops the messages of the setup, so that counts and the first entry of a trace belong to
        // the test itself.
        host.Trace().Clear();
    }
    // A block of kind 37 written straight to the host, whatever its first word says.
    void PutWordBlock(int16_t count) {
        // HostWriteExtBlock refuses counts such as 0, -3 or 129, so a block with such a first word
        // can only be planted by sending the message directly. The words after the first three are
        // zero.
        int16_t words[128] = {count, 7, 8};
        // The request is the entity, the block kind, the size in bytes (256) and the address of
        // the words; the size is thus the field at offset 16 that other tests read back.
        const uint64_t request[4] = {entity, 37, sizeof words, reinterpret_cast<uintptr_t>(words)};
        HostSendMessage(kMsgWriteBlock, 0, HostAddressParam(request));
    }
    TestHost host;
    uint64_t entity = 0;
};

// The name passed in has 40 characters, so seven are dropped and the terminator still fits. The id
// is stored low byte first.
TEST(HostExtAttrLayout, RecordsAreBuiltWithTheNameCutAt33Characters) {
    const HostExtAttrRecord record = HostMakeExtAttrRecord(10202, "0123456789012345678901234567890123456789");
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 10202);
    EXPECT_EQ(std::strlen(record.name), 33u);
    EXPECT_EQ(bytes[37], 0);
    // The braces make a copy, so EXPECT_EQ, which takes its arguments by reference, is not bound
    // to the field inside the record.
    EXPECT_EQ(int32_t{record.length}, 0);
    EXPECT_EQ(uint64_t{record.data}, 0u);
    EXPECT_EQ(HostGeneralExtAttrId(kHostOwnerEntity), 10202u);
    EXPECT_EQ(HostGeneralExtAttrId(kHostOwnerGroup), 10201u);
    EXPECT_EQ(HostGeneralExtAttrId(kHostOwnerDrawing), 10200u);
    EXPECT_EQ(HostGeneralExtAttrId(2), 0u);
}

TEST_F(HostExtAttr, AttributesAreWrittenReadBackWithTheirCountAndDeleted) {
    const char data[] = "payload bytes";
    HostExtAttrRecord record = HostMakeExtAttrRecord(10202, "MyData");
    // sizeof counts the terminator, so 14 bytes are stored and the buffer read back can be
    // compared as a string.
    record.length = sizeof data;
    record.data = reinterpret_cast<uintptr_t>(data);
    EXPECT_NE(HostSetExtAttr(kHostOwnerEntity, entity, &record), 0u);
    const auto sent = host.Trace().Of(kMsgSetExtAttr).back();
    EXPECT_EQ(RequestValue<uint16_t>(sent, 0), kHostOwnerEntity);
    EXPECT_EQ(RequestValue<uint64_t>(sent, 8), entity);
    EXPECT_EQ(RequestValue<uint64_t>(sent, 24), reinterpret_cast<uintptr_t>(&record));

    // The query carries no length or data: id and name are enough to find the attribute, and to
    // delete it below.
    const HostExtAttrRecord query = HostMakeExtAttrRecord(10202, "MyData");
    const HostExtAttrResult result = HostGetExtAttr(kHostOwnerEntity, entity, &query);
    EXPECT_EQ(result.count, 1);
    char buffer[32] = {};
    EXPECT_EQ(HostReadExtAttr(kHostOwnerEntity, entity, 10202, "MyData", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, data);
    // Four bytes cannot take the 14 stored, and the read gives 0. The next two reads change just
    // the owner kind or just the id and find nothing, so both belong to the attribute's key.
    EXPECT_EQ(HostReadExtAttr(kHostOwnerEntity, entity, 10202, "MyData", buffer, 4), 0);  // too small
    EXPECT_EQ(HostReadExtAttr(kHostOwnerGroup, entity, 10202, "MyData", buffer, sizeof buffer), 0);
    EXPECT_EQ(HostReadExtAttr(kHostOwnerEntity, entity, 10201, "MyData", buffer, sizeof buffer), 0);

    EXPECT_NE(HostDeleteExtAttr(kHostOwnerEntity, entity, &query), 0u);
    EXPECT_EQ(HostGetExtAttr(kHostOwnerEntity, entity, &query).count, 0);
}

TEST_F(HostExtAttr, AReplacementDeletesTheDwgDxfAttribute) {
    const int32_t value = 5;
    HostExtAttrRecord record = HostMakeExtAttrRecord(10038, "DwgDxf");
    record.length = sizeof value;
    record.data = reinterpret_cast<uintptr_t>(&value);
    HostSetExtAttr(kHostOwnerEntity, entity, &record);
    HostEntityRecord line{};
    HostBuildLineRecord({0, 0}, {2, 2}, &line);
    // The replacement keeps the handle, so the query that follows asks about the same entity and a
    // count of 0 means that the attribute went.
    ASSERT_EQ(HostReplaceEntity(entity, 0, &line), entity);
    EXPECT_EQ(HostGetExtAttr(kHostOwnerEntity, entity, &record).count, 0);
}

// A delete takes the entity's attributes under every owner kind, the first and the last among them,
// and nothing else: not another entity's, and not a drawing's that its handle's value names.
TEST_F(HostExtAttr, ADeleteTakesTheEntitysAttributesOfEveryKindAndNoOthers) {
    HostEntityRecord line{};
    HostBuildLineRecord({0, 0}, {2, 2}, &line);
    const uint64_t other = HostAddEntity(&line);
    const int32_t value = 5;
    // The kinds 0 and 0xFFFF are the ends of the 16-bit range. The row with kHostOwnerDrawing uses
    // the entity's handle value as a drawing's handle, so a delete that compared the value alone
    // would wrongly take it.
    const struct {
        uint16_t kind;
        uint64_t owner;
        uint32_t id;
        bool kept;
    } attributes[] = {
        {kHostOwnerEntity, entity, 10202, false},
        {kHostOwnerEntity, entity, 10540, false},
        {kHostOwnerGroup, entity, 10201, false},
        {5, entity, 7, false},
        {kHostOwnerEntity, other, 10202, true},
        {kHostOwnerGroup, other, 10201, true},
        {kHostOwnerDrawing, entity, 10200, true},
        {9, entity, 7, false},
        {9, other, 7, true},
        {0, entity, 7, false},
        {0, other, 7, true},
        {0xFFFF, entity, 7, false},
    };
    for (const auto& a : attributes) {
        HostExtAttrRecord record = HostMakeExtAttrRecord(a.id, "Kept");
        record.length = sizeof value;
        record.data = reinterpret_cast<uintptr_t>(&value);
        // Without this assertion an attribute that was never stored would pass as deleted in the
        // second loop.
        ASSERT_NE(HostSetExtAttr(a.kind, a.owner, &record), 0u);
    }
    ASSERT_EQ(HostDeleteEntity(entity, 0), 1);
    for (const auto& a : attributes) {
        const HostExtAttrRecord query = HostMakeExtAttrRecord(a.id, "Kept");
        EXPECT_EQ(HostGetExtAttr(a.kind, a.owner, &query).count, a.kept ? 1 : 0) << a.kind << " " << a.id;
    }
}

// A set returns the value it replaces, so the chain can be followed: unset, then 42, then 43.
// Attribute 1 starts unset although attribute 3 already holds 43, so the numbers have separate
// values. Setting kHostAttributeUnset returns 43 and leaves the attribute as if it had never been
// set.
TEST_F(HostExtAttr, NumberedAttributesAreSetUnsetAndReadWithTheirPreviousValues) {
    EXPECT_EQ(HostGetNumberedAttribute(entity, 0, 3), kHostAttributeUnset);
    EXPECT_EQ(HostSetNumberedAttribute(entity, 0, 3, 42), kHostAttributeUnset);
    EXPECT_EQ(HostSetNumberedAttribute(entity, 0, 3, 43), 42);
    EXPECT_EQ(HostGetNumberedAttribute(entity, 0, 3), 43);
    EXPECT_EQ(HostSetAttribute1(entity, 0, 9), kHostAttributeUnset);
    EXPECT_EQ(HostGetAttribute1(entity, 0), 9);
    EXPECT_EQ(HostSetNumberedAttribute(entity, 0, 3, kHostAttributeUnset), 43);
    EXPECT_EQ(HostGetNumberedAttribute(entity, 0, 3), kHostAttributeUnset);
    // The first set request is the one that stored 42: number at offset 0, value at 8, entity at
    // 16.
    const auto set = host.Trace().Of(kMsgSetNumberedAttribute).front();
    EXPECT_EQ(RequestValue<int64_t>(set, 0), 3);
    EXPECT_EQ(RequestValue<int64_t>(set, 8), 42);
    EXPECT_EQ(RequestValue<uint64_t>(set, 16), entity);
    EXPECT_TRUE(host.Trace().Of(kMsgResolveEntity).empty());  // sub-index 0 uses the handle unchanged
}

TEST_F(HostExtAttr, WordArraysAreWrittenZeroPaddedAndReadBackWithTheirCount) {
    struct Case {
        int16_t count;
        int32_t status;
        bool sent;
    };
    // A count runs from 1 to 128 and includes the count word itself, so count 1 is an array of
    // nothing but its count. A count above the range gives status 3 and one below it status 2, and
    // in both cases no message is sent.
    const Case cases[] = {{129, 3, false}, {0, 2, false}, {-1, 2, false}, {1, 0, true}, {128, 0, true}};
    for (const Case& c : cases) {
        // Two words longer than the largest block, so that the refused count of 129 still
        // describes words inside the array.
        int16_t words[130];
        // A non-zero fill in the source makes the padding test mean something: words copied from
        // beyond the count would arrive as 0x5A5A and not as 0.
        std::memset(words, 0x5A, sizeof words);
        words[0] = c.count;
        int32_t status = -1;
        host.Trace().Clear();
        HostWriteExtBlock(entity, words, &status);
        EXPECT_EQ(status, c.status) << c.count;
        ASSERT_EQ(host.Trace().Of(kMsgWriteBlock).size(), c.sent ? 1u : 0u) << c.count;
        if (!c.sent) {
            continue;
        }
        // The size sent is 256 bytes, that is 128 words, for a count of 1 as well as for 128.
        EXPECT_EQ(RequestValue<uint64_t>(host.Trace().Of(kMsgWriteBlock)[0], 16), 256u);
        // The message returns the address of the host's block, whose words begin 8 bytes in.
        // Looking at the host's copy shows the padding, which the read function is not asked
        // about.
        const auto* block =
            reinterpret_cast<const int16_t*>(HostSendMessage(kMsgReadBlock, 37, static_cast<LPARAM>(entity)) + 8);
        // For count 1 this checks words 1 to 127; for count 128 there is no tail and the loop does
        // not run.
        for (int i = c.count; i < 128; ++i) {
            ASSERT_EQ(block[i], 0) << "word " << i << " of count " << c.count;
        }
        int16_t back[128] = {};
        HostReadWordArrayBlock(entity, back, sizeof back, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(std::memcmp(back, words, static_cast<size_t>(c.count) * 2), 0);
    }
    int32_t status = -1;
    // A null array gives the same status as a count below 1.
    HostWriteExtBlock(0x10, nullptr, &status);
    EXPECT_EQ(status, 2);
}

TEST_F(HostExtAttr, AWordArrayIsReadOnlyWhenItsCountFitsTheBuffer) {
    struct Case {
        int16_t count;
        size_t capacity;
        int32_t status;
    };
    // The capacity is in bytes: 20 words need 40, so 38 is refused and 40 is enough. The count 129
    // would fit into 300 bytes, yet it is refused because a block holds at most 128 words.
    const Case cases[] = {{0, 256, 5}, {129, 300, 5}, {-3, 256, 5}, {20, 38, 5}, {20, 40, 0}, {128, 256, 0}};
    for (const Case& c : cases) {
        PutWordBlock(c.count);
        int16_t buffer[160];
        std::memset(buffer, 0x11, sizeof buffer);
        int32_t status = -1;
        HostReadWordArrayBlock(entity, buffer, c.capacity, &status);
        EXPECT_EQ(status, c.status) << c.count << " into " << c.capacity;
        // After a refusal the first word still has the fill pattern, so nothing was copied.
        EXPECT_EQ(buffer[0], c.status == 0 ? c.count : 0x1111) << c.count;
        // Half the capacity is the index of the first word behind it, at most 150 here, which is
        // why the buffer has 160 words.
        EXPECT_EQ(buffer[c.capacity / 2], 0x1111) << "nothing beyond the capacity";
    }
    int32_t status = -1;
    HostDeleteWordArrayBlock(entity, &status);
    EXPECT_EQ(status, 0);
    // With the block gone the status is 4, even for a null buffer of no size, and a second delete
    // reports the same.
    HostReadWordArrayBlock(entity, nullptr, 0, &status);
    EXPECT_EQ(status, 4);
    HostDeleteWordArrayBlock(entity, &status);
    EXPECT_EQ(status, 4);
}

TEST_F(HostExtAttr, NameBlocksAreWrittenReadAndDeleted) {
    EXPECT_EQ(HostReadNameBlock(entity, 0), nullptr);
    EXPECT_EQ(HostWriteNameBlock(entity, 0, "Part name"), 1);
    // Nine characters and the terminator are sent.
    EXPECT_EQ(RequestValue<uint64_t>(host.Trace().Of(kMsgWriteBlock).back(), 16), 10u);
    ASSERT_NE(HostReadNameBlock(entity, 0), nullptr);
    EXPECT_STREQ(HostReadNameBlock(entity, 0), "Part name");
    // Writing a null name succeeds and removes the block, so the next read gives null.
    EXPECT_EQ(HostWriteNameBlock(entity, 0, nullptr), 1);
    EXPECT_EQ(HostReadNameBlock(entity, 0), nullptr);
    EXPECT_EQ(HostWriteNameBlock(0x10, 0, "x"), 0);  // no such entity
}

}  // namespace
