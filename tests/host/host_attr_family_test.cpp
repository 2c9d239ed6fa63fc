// The fixed attribute families through the substitute host: group names at and around the room
// they need, numbered extra information by its formatted name, readers that never copy past the
// caller's buffer, hatch-pattern data, polyline headers, graphic paths and stamp frames.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/host_attr_family.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_memory.h"
#include "host/host_messages.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_lists.h"
#include "hostsim/test_host.h"
#include "stored_attribute.h"

namespace {

using hostsim::RequestValue;
using hostsim::TestHost;
namespace hr = host_record;

// Attributes are written to entities and composites of a simulated host, read back through the
// matching family function, and checked for exact length, return code and untouched buffer bytes.
// Helpers build the owners, and StoreRaw writes data of any length under a family's name to test
// readers against sizes their own setters would not be given. Return codes differ between
// families, so success is 0 for group names but 1 for many others. Buffers are filled with a
// marker byte before a read to show where copying stopped.
class HostAttrFamily : public ::testing::Test {
protected:
    void SetUp() override { drawing = host->Drawings().Create("a"); }
    // The record goes straight into the simulated store instead of through the plug-in's own add
    // function. All fields but type and kind stay zero.
    uint64_t NewEntity(uint16_t type, uint16_t kind = 0) {
        uint8_t record[228] = {};
        hr::Set<uint16_t>(record, hr::kType, type);
        hr::Set<uint16_t>(record, hr::kKind, kind);
        auto& store = host->Entities();
        const uint64_t entity = store.Create(drawing, record, sizeof record);
        store.Find(entity)->complete = true;
        return entity;
    }
    // The list only carries the members to HostMakeComposite and is freed right after, so the
    // check for leftover lists in the stamp frame test is not disturbed by this helper.
    uint64_t NewComposite(const std::vector<uint64_t>& members, uint16_t kind = 0) {
        const uint64_t list = HostCreateEntityList();
        for (uint64_t member : members) HostAppendToList(list, member);
        uint8_t record[kHostCompositeRecordBytes] = {};
        hr::Set<uint16_t>(record, hr::kKind, kind);
        const uint64_t composite = HostMakeComposite(record, list);
        HostFreeEntityList(list);
        return composite;
    }
    // Stores `length` bytes of 0x11 under a name, whatever the family's length.
    void StoreRaw(uint16_t kind, uint64_t owner, uint32_t id, const char* name, int32_t length) {
        // The record passes only the address of these bytes, so the vector has to live until the
        // set call has returned.
        std::vector<uint8_t> data(static_cast<size_t>(length), 0x11);
        HostExtAttrRecord record = HostMakeExtAttrRecord(id, name);
        record.length = length;
        record.data = reinterpret_cast<uintptr_t>(data.data());
        // A fatal assertion works only in a function returning void, and it leaves this helper,
        // not the calling test.
        ASSERT_NE(HostSetExtAttr(kind, owner, &record), 0u);
    }
    TestHost host;
    uint64_t drawing = 0;
};

TEST_F(HostAttrFamily, GroupNamesAreReadOnlyIntoRoomForTheNameAndItsTerminator) {
    const uint64_t composite = NewComposite({NewEntity(hr::kLine)});
    const uint64_t definition = NewEntity(hr::kSymbolDefinition);
    const std::string longName(300, 'g');
    // Pairs the setter and getter of one family with the place where its name is stored, so both
    // families run through the same steps.
    struct Owner {
        uint64_t entity;
        int32_t (*set)(uint64_t, const char*);
        int32_t (*get)(uint64_t, int32_t, char*);
        uint16_t kind;
        uint32_t id;
    };
    const Owner owners[] = {{composite, HostSetCompositeGroupName, HostGetCompositeGroupName, kHostOwnerGroup, 10201},
                            {definition, HostSetFasGroupName, HostGetFasGroupName, kHostOwnerEntity, 10203}};
    for (const Owner& owner : owners) {
        char buffer[400];
        // -1 means that the owner is of the right type but has no name; the wrong type gives -2 at
        // the end of the test.
        EXPECT_EQ(owner.get(owner.entity, sizeof buffer, buffer), -1);  // no name yet
        // One short name and one of 300 characters, longer than a one-byte length could hold; the
        // buffer of 400 leaves room for the largest size tried.
        for (const std::string& name : {std::string("abcde"), longName}) {
            host.Trace().Clear();
            ASSERT_EQ(owner.set(owner.entity, name.c_str()), 1);
            const auto length = static_cast<int32_t>(name.size());
            EXPECT_EQ(
                StoredAttributeLength(owner.kind, owner.entity, owner.id, owner.id == 10201 ? "Group" : "FasGroup"),
                length);  // kept without its terminator
            // For the five-letter name, sizes 0, 4 and 5 return the needed length 5 and copy
            // nothing. Sizes 6 and 7 hold the terminator too, so they return 0 with the name
            // copied.
            for (const int32_t size : {0, length - 1, length, length + 1, length + 2}) {
                SCOPED_TRACE(std::to_string(size));
                std::memset(buffer, '#', sizeof buffer);
                const int32_t answer = owner.get(owner.entity, size, buffer);
                if (size <= length) {
                    EXPECT_EQ(answer, length);
                    // The marker in the first byte shows that a short buffer is left alone, not
                    // filled with a cut name.
                    EXPECT_EQ(buffer[0], '#');  // nothing copied
                } else {
                    EXPECT_EQ(answer, 0);
                    EXPECT_EQ(std::string(buffer), name);
                }
            }
        }
    }
    char buffer[8];
    EXPECT_EQ(HostGetCompositeGroupName(definition, sizeof buffer, buffer), -2);
    EXPECT_EQ(HostGetFasGroupName(composite, sizeof buffer, buffer), -2);
}

TEST_F(HostAttrFamily, ExtraInformationIsKeptUnderItsNumberedName) {
    const uint64_t entity = NewEntity(hr::kCircle);
    char name[kHostExtraInfoNameSize];
    HostFormatExtraInfoName(7, name);
    EXPECT_STREQ(name, "ExtraInfo_0007");
    // The number is padded to four digits but not cut, so five digits make a longer name that the
    // buffer must still hold.
    HostFormatExtraInfoName(12345, name);
    EXPECT_STREQ(name, "ExtraInfo_12345");

    const char data[] = "seven!";
    // A zero length, null data and a zero entity each return 2, and the empty trace shows that
    // they are refused before anything is sent to the host.
    EXPECT_EQ(HostSetExtraInfo(entity, 7, data, 0), 2);
    EXPECT_EQ(HostSetExtraInfo(entity, 7, nullptr, 6), 2);
    EXPECT_EQ(HostSetExtraInfo(0, 7, data, 6), 2);
    EXPECT_TRUE(host.Trace().Of(kMsgSetExtAttr).empty());
    // Replacing needs an existing entry and answers 16 without one, whereas setting creates it.
    EXPECT_EQ(HostReplaceExtraInfo(entity, 7, data, 6), 16);  // none yet
    ASSERT_EQ(HostSetExtraInfo(entity, 7, data, 6), 1);
    EXPECT_EQ(StoredAttributeLength(kHostOwnerEntity, entity, 10054, "ExtraInfo_0007"), 6);

    char buffer[16] = {};
    EXPECT_EQ(HostGetExtraInfo(entity, 7, buffer, sizeof buffer), 6);
    // The length passed was 6, so no terminator was stored and the string is built from an
    // explicit length.
    EXPECT_EQ(std::string(buffer, 6), "seven!");
    std::memset(buffer, '#', sizeof buffer);
    // A buffer one byte short gives the needed size as a negative number and stays unchanged. Size
    // 0 gives 0, the same answer as for information that does not exist.
    EXPECT_EQ(HostGetExtraInfo(entity, 7, buffer, 5), -6);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(HostGetExtraInfo(entity, 7, buffer, 0), 0);
    EXPECT_EQ(HostGetExtraInfo(entity, 8, buffer, sizeof buffer), 0);
    ASSERT_EQ(HostReplaceExtraInfo(entity, 7, "xy", 2), 1);
    // The shorter data replaces the old six bytes completely, leaving a length of 2.
    EXPECT_EQ(HostGetExtraInfo(entity, 7, buffer, sizeof buffer), 2);
    EXPECT_EQ(std::string(buffer, 2), "xy");
}

TEST_F(HostAttrFamily, ReadersCopyNoMoreThanTheirFamilysSize) {
    const uint64_t point = NewEntity(hr::kPoint);
    const uint64_t composite = NewComposite({NewEntity(hr::kLine)});
    // The stored data is deliberately longer than the readers' room, 64 bytes against 20 and 6,
    // and 400 against 106, 50 and 30, so a reader trusting the stored length would write too far.
    StoreRaw(kHostOwnerEntity, point, 10202, "PointMarker", 64);
    StoreRaw(kHostOwnerGroup, composite, 10201, "Polyline", 64);
    StoreRaw(kHostOwnerGroup, composite, 10055, "HATCHPATTERNATR", 400);
    StoreRaw(kHostOwnerGroup, composite, 10055, "HATCHPATTERNDATA", 400);
    StoreRaw(kHostOwnerGroup, composite, 10055, "PHATCHPATTERNNAME", 400);
    struct Case {
        const char* name;
        std::function<int32_t(uint8_t*)> read;
        // Number of bytes the reader may fill, and so also the index of the first byte that has to
        // keep its marker.
        size_t room;
    };
    const Case cases[] = {
        {"marker", [&](uint8_t* b) { return HostGetPointMarker(point, b); }, 20},
        {"polyline", [&](uint8_t* b) { return HostGetPolylineInfo(composite, b); }, 6},
        {"attr", [&](uint8_t* b) { return HostGetHatchPatternAttr(composite, b); }, 106},
        {"data",
         [&](uint8_t* b) {
             // The reported length is the stored 400, although only 50 bytes are copied, so a
             // caller can tell that the data was cut.
             int32_t length = 0;
             return HostGetHatchPatternData(composite, b, 50, &length) == 1 && length == 400 ? 1 : 0;
         },
         50},
        {"name", [&](uint8_t* b) { return HostGetHatchPatternName(composite, reinterpret_cast<char*>(b), 30); }, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 512 bytes exceed the largest stored block, so even a reader that copied everything would
        // stay inside the vector and fail the check cleanly.
        std::vector<uint8_t> buffer(512, 0xEE);
        EXPECT_EQ(c.read(buffer.data()), 1);
        EXPECT_EQ(buffer[0], 0x11);
        EXPECT_EQ(buffer[c.room], 0xEE);  // the byte past the caller's room is untouched
    }
    // The owner has the wrong type, so 0 comes back before the null buffer matters.
    EXPECT_EQ(HostGetPointMarker(composite, nullptr), 0);  // type checks first
    EXPECT_EQ(HostGetPolylineInfo(point, nullptr), 0);
}

TEST_F(HostAttrFamily, HatchPatternDataIsCopiedIntoANewBlockOnlyWhenThereIsAPlaceForIt) {
    const uint64_t group = NewComposite({NewEntity(hr::kLine)});
    const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_NE(HostSetHatchPatternDataEx(group, data, sizeof data), 0u);
    int32_t length = 0;
    host.Trace().Clear();
    // Asking for the length alone returns 1. The call below, which delivers a block, returns 0, so
    // the two results must not be tested alike.
    EXPECT_EQ(HostGetHatchPatternDataEx(group, nullptr, &length), 1);
    EXPECT_EQ(length, 10);
    EXPECT_TRUE(host.Trace().Of(kMsgAllocateBlock).empty());  // nothing allocated
    void* block = nullptr;
    EXPECT_EQ(HostGetHatchPatternDataEx(group, &block, nullptr), 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, data, sizeof data), 0);
    // The block belongs to the caller, who gives it back with HostFreeBlock.
    EXPECT_EQ(HostFreeBlock(block), 1);

    // Both setters write the same attribute: the ten bytes are replaced by four, as the size
    // shows.
    ASSERT_NE(HostSetHatchPatternData(group, data, 4), 0u);
    EXPECT_EQ(HostGetHatchPatternDataSize(group, &length), 1);
    EXPECT_EQ(length, 4);
    const uint8_t angle[16] = {9};
    EXPECT_EQ(HostGetPatternAngle(group, nullptr), 0);
    ASSERT_NE(HostSetPatternAngle(group, angle), 0u);
    uint8_t back[16] = {};
    EXPECT_EQ(HostGetPatternAngle(group, back), 1);
    EXPECT_EQ(back[0], 9);
    // The angle reader demands the exact length, unlike the readers that accept longer data and
    // cut it.
    StoreRaw(kHostOwnerGroup, group, 10055, "PATTERN_ANGLE", 15);
    EXPECT_EQ(HostGetPatternAngle(group, back), 0);  // not exactly 16 bytes
    // Eight bytes hold the six characters and the terminator.
    char name[8];
    ASSERT_NE(HostSetHatchPatternNameEx(group, "ANSI31"), 0u);
    EXPECT_EQ(HostGetHatchPatternNameEx(group, name, sizeof name), 1);
    EXPECT_STREQ(name, "ANSI31");
}

TEST_F(HostAttrFamily, APolylineCompositeGivesItsLinesAndAHeader) {
    const uint64_t first = NewEntity(hr::kLine);
    const uint64_t composite = NewComposite({first, NewEntity(hr::kLine), NewEntity(hr::kLine)});
    // A composite of lines is no polyline by its members alone; the stored information makes it
    // one, and deleting it takes that away again.
    EXPECT_EQ(HostIsPolylineComposite(composite), 0);
    EXPECT_EQ(HostGetLinePolyline(first), 0u);
    // The first two bytes are the low and high half of the layer, so 0x12, 0x01 is 0x0112.
    const uint8_t info[6] = {0x12, 0x01, 0xFF, 0xFF, 3, 4};  // layer 0x112, colour -1, type 3, width 4
    ASSERT_EQ(HostSetPolylineInfo(composite, info), 1);
    EXPECT_EQ(HostIsPolylineComposite(composite), 1);
    // The polyline is found from a member line through its owner; asking with the composite itself
    // gives 0.
    EXPECT_EQ(HostGetLinePolyline(first), composite);
    EXPECT_EQ(HostGetLinePolyline(composite), 0u);
    uint8_t header[48];
    std::memset(header, 0xEE, sizeof header);
    ASSERT_EQ(HostMakePolylineHeader(composite, header), 1);
    // The header is 42 bytes long and all bytes not set here must be zero. The buffer is larger
    // and filled with 0xEE, so byte 42 reveals a write past the end.
    uint8_t expected[42] = {};
    expected[16] = 9;
    expected[22] = 0x12;
    expected[23] = 0x01;
    expected[26] = expected[27] = 0xFF;
    expected[28] = 3;
    expected[29] = 4;
    // A chain of three lines has four vertices, hence members plus one.
    expected[32] = 4;  // three members + 1
    EXPECT_EQ(std::memcmp(header, expected, sizeof expected), 0);
    EXPECT_EQ(header[42], 0xEE);
    EXPECT_EQ(HostDeletePolylineInfo(composite), 1);
    EXPECT_EQ(HostMakePolylineHeader(composite, header), 0);
    EXPECT_EQ(HostDeletePolylineInfo(first), 0);
}

TEST_F(HostAttrFamily, AGraphicPathMarksTheCompositeAndIsFoundThroughAMember) {
    const uint64_t member = NewEntity(hr::kLine);
    const uint64_t composite = NewComposite({member});
    const GeoMatrix matrix{2, 0, 0, 2, 5, 6, 0};
    EXPECT_EQ(HostSetCompositeGraphicPath(member, "path", &matrix), 0);  // not a composite
    ASSERT_EQ(HostSetCompositeGraphicPath(composite, "M 0 0 L 1 1", &matrix), 1);
    // Setting the path also changes the composite's kind to 20, in the entity itself.
    EXPECT_EQ(hr::Get<uint16_t>(reinterpret_cast<const void*>(composite), hr::kKind), 20);
    EXPECT_EQ(HostHasOwnerGraphicPath(member), 1);
    EXPECT_EQ(HostHasOwnerGraphicPath(composite), 0);  // no owner
    char path[8];
    GeoMatrix back{};
    EXPECT_EQ(HostGetGraphicPathAndMatrix(composite, path, sizeof path, &back), 1);
    // Eight bytes take seven characters and a terminator. Cutting counts as success here, unlike
    // the group names, which refuse a short buffer.
    EXPECT_STREQ(path, "M 0 0 L");  // cut at the caller's room
    // Only kHostMatrixBytes are compared, the part of the matrix that is stored.
    EXPECT_EQ(std::memcmp(&back, &matrix, kHostMatrixBytes), 0);
    const uint64_t plain = NewComposite({NewEntity(hr::kLine)});
    ASSERT_EQ(HostSetCompositeGraphicPath(plain, "p", nullptr), 1);
    EXPECT_EQ(HostGetGraphicPath(plain, path, sizeof path), 1);
    // The path exists and can be read alone, but the combined reader needs both parts and returns
    // 0.
    EXPECT_EQ(HostGetGraphicPathAndMatrix(plain, path, sizeof path, &back), 0);  // no matrix
}

TEST_F(HostAttrFamily, TheStampFrameIsTheFirstCompositeOfItsKind) {
    uint8_t frameData[kHostStampFrameBytes];
    // A value no search would leave by chance, so the 0 below shows that the output is cleared
    // when nothing is found.
    uint64_t frame = 99;
    EXPECT_EQ(HostFindStampFrame(frameData, &frame), 0);
    EXPECT_EQ(frame, 0u);
    // Made before the stamp and later given the same data, so a search that went by data instead
    // of kind would stop at this one.
    const uint64_t other = NewComposite({NewEntity(hr::kLine)});
    const uint64_t stamp = NewComposite({NewEntity(hr::kLine)}, kHostStampFrameKind);
    for (size_t i = 0; i < sizeof frameData; ++i) frameData[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(HostSetStampFrameInfo(nullptr, stamp), 0);
    ASSERT_EQ(HostSetStampFrameInfo(frameData, stamp), 1);
    ASSERT_EQ(HostSetStampFrameInfo(frameData, other), 1);  // the data of a composite of another kind
    uint8_t found[kHostStampFrameBytes] = {};
    EXPECT_EQ(HostFindStampFrame(found, &frame), 1);
    EXPECT_EQ(frame, stamp);
    EXPECT_EQ(std::memcmp(found, frameData, sizeof found), 0);
    // Covers the lists of the helper as well as the one used by the search; a list left behind by
    // either would be counted.
    EXPECT_EQ(host->Lists().Count(), 0u);  // the walk's list is freed
}

TEST_F(HostAttrFamily, APointMarkerWrittenWhileTheHostRecordsIsRecordedAsAnAddition) {
    const uint64_t point = NewEntity(hr::kPoint);
    uint8_t marker[20] = {2};
    ASSERT_EQ(HostSetPointMarker(point, marker), 1);
    // The first write happens with recording off and must leave no trace, so the entry expected
    // later can come only from the second write.
    EXPECT_TRUE(host->Entities().Recording().additions.empty());
    host->Entities().Recording().on = true;
    ASSERT_EQ(HostSetPointMarker(point, marker), 1);
    // The list holds the point exactly once, even though the marker replaced an existing one.
    EXPECT_EQ(host->Entities().Recording().additions, std::vector<uint64_t>{point});
    uint8_t back[20] = {};
    EXPECT_EQ(HostGetPointMarker(point, back), 1);
    EXPECT_EQ(back[0], 2);
    EXPECT_EQ(HostDeletePointMarker(point), 1);
    EXPECT_EQ(HostGetPointMarker(point, back), 0);
    EXPECT_EQ(HostDeletePointMarker(0), 0);
}

TEST_F(HostAttrFamily, Message2374RefusesNullAddresses) {
    int a = 0, b = 0;
    EXPECT_EQ(HostMessage2374(nullptr, &b, 3), 0);
    // The null address is refused before sending, so the host never sees the message.
    EXPECT_TRUE(host.Trace().Of(kMsg2374).empty());
    EXPECT_EQ(HostMessage2374(&a, &b, -3), 1);
    const auto sent = host.Trace().Of(kMsg2374).at(0);
    // The third argument is read from byte 16 as a signed 64-bit value, so -3 must keep its sign
    // when widened.
    EXPECT_EQ(RequestValue<int64_t>(sent, 16), -3);
}

}  // namespace
