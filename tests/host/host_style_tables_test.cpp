// Style tables through the substitute host: colours, line types and widths defined and found
// again, the index past the end of each table answered "not defined", the width search by value
// with its fallback 15, the defaults of new entities, and the request layouts byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_messages.h"
#include "host/host_style_tables.h"
#include "hostsim/sim_styles.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::TestHost;

// Drives the style calls against a substitute host and compares what they return with what the
// host holds. A test either writes through one call and reads back through another, or sets the
// host's tables, attributes or answers directly and looks at the result. The trace is the second
// witness: it shows how many messages a call sent, or that a refused call sent none, so it must be
// cleared before the calls that are to be counted. The record test needs no host and looks at
// request bytes alone.
class HostStyleTables : public ::testing::Test {
protected:
    // The trace is cleared last, so anything recorded while the drawing was created cannot upset
    // tests that expect an empty trace.
    void SetUp() override {
        drawing = host->Drawings().Create("a");
        host.Trace().Clear();
    }
    // Goes straight to the substitute's tables without sending a message. The result is
    // dereferenced unchecked, so the drawing must exist.
    hostsim::SimStyleTables& Tables() { return *host->StyleTables(drawing); }
    // The arrow reaches the substitute's state and prepared answers, the dot reaches the trace and
    // the expected diagnostics.
    TestHost host;
    uint64_t drawing = 0;
};

TEST(HostStyleRecords, RequestsCarryTheirFieldsAtPinnedOffsets) {
    HostLineTypeRequest lineType{};
    lineType.value = 0x1234;
    lineType.real = 1.0;
    // The last of the 257 name bytes. Finding it at 376 puts the start of the name at 376 - 256 =
    // 120, so this one check pins both ends of the field.
    lineType.name[256] = 'z';
    const auto* bytes = reinterpret_cast<const uint8_t*>(&lineType);
    EXPECT_EQ(bytes[10], 0x34);
    EXPECT_EQ(bytes[11], 0x12);
    EXPECT_EQ(bytes[23], 0x3F);  // high byte of 1.0, little-endian at 16
    EXPECT_EQ(bytes[376], 'z');

    HostLineWidthRequest width{};
    // As a 32-bit value -2 is FFFFFFFE, so its low byte FE comes first at 24 and the last FF at
    // 27, directly before the count at 28.
    width.value = -2;
    width.count = 0x0102;
    const auto* w = reinterpret_cast<const uint8_t*>(&width);
    EXPECT_EQ(w[24], 0xFE);
    EXPECT_EQ(w[27], 0xFF);
    EXPECT_EQ(w[28], 0x02);
    EXPECT_EQ(w[29], 0x01);
}

TEST_F(HostStyleTables, ColourAddedIsFoundAgainAndReadBack) {
    int16_t index = -1;
    EXPECT_EQ(HostFindColor(drawing, 0x123456, &index), 0);
    // Adding answers 0 both for a new colour and for one already there, so the index and the count
    // below have to show that no second entry was made.
    EXPECT_EQ(HostAddColor(drawing, 0x123456, &index), 0);
    EXPECT_EQ(index, 8);  // after the eight basic colours
    int16_t again = -1;
    EXPECT_NE(HostFindColor(drawing, 0x123456, &again), 0);
    EXPECT_EQ(again, 8);
    EXPECT_EQ(HostAddColor(drawing, 0x123456, &again), 0);
    EXPECT_EQ(again, 8);  // not added twice

    uint32_t colour = 0;
    uint8_t inUse = 0;
    ASSERT_EQ(HostGetColorEntry(drawing, 8, 1, &colour, &inUse), 1);
    EXPECT_EQ(colour, 0x123456u);
    EXPECT_EQ(inUse, 1);
    uint16_t count = 0;
    EXPECT_EQ(HostGetColorCount(drawing, &count), 9);
    EXPECT_EQ(count, 9);

    // The table call fills whole arrays, one element for each of the 256 entries, whatever the
    // count is.
    std::vector<uint32_t> colours(256);
    std::vector<uint8_t> flags(256);
    ASSERT_EQ(HostGetColorTable(drawing, colours.data(), flags.data()), 1);
    EXPECT_EQ(colours[8], 0x123456u);
    EXPECT_EQ(flags[8], 1);
    EXPECT_EQ(flags[9], 0);
}

TEST_F(HostStyleTables, IndexPastEachTableIsNotDefinedAndLeavesOutputs) {
    // The 77s are markers: a refused call must leave them standing. They are checked before the
    // call for index 255, which succeeds and overwrites them.
    uint32_t colour = 77;
    uint8_t flag = 77;
    EXPECT_EQ(HostGetColorEntry(drawing, 256, 1, &colour, &flag), 0);
    EXPECT_EQ(HostSetColorEntry(drawing, 256, 5), 0);
    EXPECT_EQ(colour, 77u);
    EXPECT_EQ(flag, 77);
    // 255 is the last valid index. An unused entry is still answered with 1, and its flag of 0
    // tells that it is free.
    ASSERT_EQ(HostGetColorEntry(drawing, 255, 1, &colour, &flag), 1);
    EXPECT_EQ(flag, 0);

    uint16_t value = 77;
    uint8_t pattern[96] = {};
    EXPECT_EQ(HostGetLineTypeEntry(drawing, 32, &flag, &value, pattern), 0);
    char name[257] = "kept";
    EXPECT_EQ(HostGetLineTypeName(drawing, 32, &flag, name), 0);
    EXPECT_STREQ(name, "kept");
    EXPECT_EQ(HostSetLineTypePattern(drawing, 32, 1, pattern), 0);

    double width = 7;
    int32_t second = 7;
    EXPECT_EQ(HostGetLineWidthEntry(drawing, 16, &flag, &width, &second), 0);
    EXPECT_EQ(HostSetLineWidthEntry(drawing, 16, 0.5, 1), 0);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(value, 77);
    // An index past the end is an ordinary answer, unlike an unknown drawing, which does leave a
    // diagnostic.
    EXPECT_TRUE(host.Trace().Diagnostics().empty());
}

TEST_F(HostStyleTables, LineTypesDefinedByNameAreReadBack) {
    constexpr int kFirstUser = 16;  // entries 0 to 15 are the host's own line types
    for (int n = 1; n <= 3; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "JwLineType%d", n);
        uint8_t pattern[96] = {};
        pattern[0] = static_cast<uint8_t>(n);
        uint8_t index = 0;
        // Number and first pattern byte both depend on n, so a mixed-up slot shows: n = 3 gives
        // number 103 and pattern byte 3 in entry 18.
        ASSERT_EQ(HostDefineLineType(drawing, static_cast<uint16_t>(100 + n), pattern, name, &index), 0);
        EXPECT_EQ(index, kFirstUser + n - 1);
    }
    uint8_t defined = 0;
    char name[257] = {};
    ASSERT_EQ(HostGetLineTypeName(drawing, kFirstUser + 1, &defined, name), 1);
    EXPECT_EQ(defined, 1);
    EXPECT_STREQ(name, "JwLineType2");
    uint16_t number = 0;
    uint8_t pattern[96] = {};
    ASSERT_EQ(HostGetLineTypeEntry(drawing, kFirstUser + 2, &defined, &number, pattern), 1);
    EXPECT_EQ(number, 103);
    EXPECT_EQ(pattern[0], 3);

    uint8_t again = 0;
    uint8_t changed[96] = {9};
    EXPECT_EQ(HostDefineLineType(drawing, 200, changed, "JwLineType2", &again), 0);
    EXPECT_EQ(again, kFirstUser + 1);  // the same name is defined again in its slot
    uint16_t count = 0;
    // Still 16 + 3 = 19 after four definitions, because the repeated name reused entry 17.
    EXPECT_EQ(HostGetLineTypeCount(drawing, &count), kFirstUser + 3);
    EXPECT_EQ(count, kFirstUser + 3);

    std::vector<uint8_t> flags(32);
    // Names lie end to end in steps of 257 bytes, 256 characters and a terminator, so entry 18
    // starts at 18 * 257 = 4626.
    std::vector<char> names(32 * 257);
    ASSERT_EQ(HostGetLineTypeNames(drawing, flags.data(), names.data()), 1);
    EXPECT_STREQ(&names[(kFirstUser + 2) * 257], "JwLineType3");
    EXPECT_EQ(flags[kFirstUser + 2], 1);
    EXPECT_EQ(flags[kFirstUser + 3], 0);
}

TEST_F(HostStyleTables, LineTypeNameLongerThan256IsRefusedWithoutSending) {
    const std::string fits(256, 'a');
    const std::string tooLong(257, 'a');
    uint8_t index = 0;
    // The two calls report the refusal differently: defining answers -1, since 0 is its success,
    // while setting a name answers 0.
    EXPECT_EQ(HostDefineLineType(drawing, 1, nullptr, tooLong.c_str(), &index), -1);
    EXPECT_EQ(HostSetLineTypeName(drawing, 0, tooLong.c_str()), 0);
    EXPECT_TRUE(host.Trace().Messages().empty());
    ASSERT_EQ(HostDefineLineType(drawing, 1, nullptr, fits.c_str(), &index), 0);
    char name[257] = {};
    ASSERT_EQ(HostGetLineTypeName(drawing, index, nullptr, name), 1);
    EXPECT_EQ(std::string(name), fits);
}

TEST_F(HostStyleTables, LineWidthsAddedAreFoundByWidthAndValue) {
    uint8_t index = 0;
    // Despite its name this call adds the width when it is missing. It answers 1 either way, and
    // the second call gets the same index 2.
    EXPECT_EQ(HostFindLineWidth(drawing, 0.35, 35, &index), 1);
    EXPECT_EQ(index, 2);  // after the drawing's own two
    EXPECT_EQ(HostFindLineWidth(drawing, 0.35, 35, &index), 1);
    EXPECT_EQ(index, 2);
    uint8_t looked = 0;
    EXPECT_EQ(HostLineWidthLookup2296(drawing, 0.35, &looked), 1);
    EXPECT_EQ(looked, 2);
    // The lookup does not add. For an unknown width it answers 0 and leaves the 9 in place.
    looked = 9;
    EXPECT_EQ(HostLineWidthLookup2296(drawing, 0.7, &looked), 0);
    EXPECT_EQ(looked, 9);
    uint16_t count = 0;
    EXPECT_EQ(HostGetLineWidthCount(drawing, &count), 3);
    EXPECT_EQ(count, 3);
    std::vector<uint8_t> flags(16);
    std::vector<double> widths(16);
    std::vector<int32_t> values(16);
    ASSERT_EQ(HostGetLineWidthTable(drawing, flags.data(), widths.data(), values.data()), 1);
    EXPECT_EQ(widths[2], 0.35);
    EXPECT_EQ(values[2], 35);
    EXPECT_EQ(flags[3], 0);
}

TEST_F(HostStyleTables, FindLineWidthByValueWalksTheSixteenEntries) {
    for (uint8_t i = 0; i < 16; ++i) {
        // Value 100 + i sits at index i, so a search for 103 must give 3.
        Tables().widths[i] = {true, 0.1 * i, 100 + i};
    }
    Tables().widths[4].inUse = false;
    EXPECT_EQ(HostFindLineWidthByValue(drawing, 103), 3);
    EXPECT_EQ(HostFindLineWidthByValue(drawing, 104), 15);  // entry not in use does not match
    host.Trace().Clear();
    EXPECT_EQ(HostFindLineWidthByValue(drawing, 999), 15);  // none matches: 15, not 16
    // One message per entry, 0 to 15. The count proves a full walk, which the answer 15 alone
    // cannot, as a match in the last entry gives 15 too.
    EXPECT_EQ(host.Trace().Of(kMsgGetLineWidthEntry).size(), 16u);
    EXPECT_EQ(HostFindLineWidthByValue(drawing, 115), 15);  // 15 as a real index
}

TEST_F(HostStyleTables, FindLineWidthByValueStopsAtTheFirstRefusedIndex) {
    // With every entry request answered 0 the walk ends after one message, and the result is 0
    // instead of the fallback 15.
    host->SetAnswer(kMsgGetLineWidthEntry, 0, sizeof(HostLineWidthRequest));
    EXPECT_EQ(HostFindLineWidthByValue(drawing, 0), 0);
    EXPECT_EQ(host.Trace().Of(kMsgGetLineWidthEntry).size(), 1u);
}

TEST_F(HostStyleTables, DefaultsComeFromTheCurrentAttributes) {
    // The colour takes bytes 2 and 3, low byte first, so 0x34 and 0x01 read as 0x134. Line type
    // and width are the single bytes 4 and 5.
    host->Attributes().entity[2] = 0x34;
    host->Attributes().entity[3] = 0x01;
    host->Attributes().entity[4] = 5;
    host->Attributes().entity[5] = 6;
    int16_t colour = 0;
    uint8_t type = 0, width = 0;
    EXPECT_EQ(HostGetDefaultColor(&colour), 1);
    EXPECT_EQ(HostGetDefaultLineType(&type), 1);
    EXPECT_EQ(HostGetDefaultLineWidth(&width), 1);
    EXPECT_EQ(colour, 0x134);
    EXPECT_EQ(type, 5);
    EXPECT_EQ(width, 6);
    host.Trace().Clear();
    EXPECT_EQ(HostGetDefaultColor(nullptr), 0);
    EXPECT_EQ(HostGetDefaultLineType(nullptr), 0);
    EXPECT_EQ(HostGetDefaultLineWidth(nullptr), 0);
    EXPECT_TRUE(host.Trace().Messages().empty());
}

TEST_F(HostStyleTables, UnknownDrawingIsReportedAsMisuse) {
    host.ExpectDiagnostic("2267: unknown drawing");
    uint32_t colour = 0;
    EXPECT_EQ(HostGetColorEntry(0x1234, 1, 1, &colour, nullptr), 0);
    // Must stop the test on failure, because the next line indexes the first diagnostic.
    ASSERT_EQ(host.Trace().Diagnostics().size(), 1u);
    EXPECT_NE(host.Trace().Diagnostics()[0].find("unknown drawing"), std::string::npos);
}

TEST_F(HostStyleTables, HandleMessagesSendTheirSlots) {
    // 24 is the request size, three slots of eight bytes. The 5 must come back unchanged as the
    // result of the call.
    host->SetAnswer(kMsgStyle2307, 5, 24);
    EXPECT_EQ(HostStyleMessage2307(0xAB, 0xFFFF, 0x1122334455667788ull), 5);
    const auto entries = host.Trace().Of(kMsgStyle2307);
    ASSERT_EQ(entries.size(), 1u);
    uint64_t slots[3];
    std::memcpy(slots, entries[0].request.data(), sizeof slots);
    EXPECT_EQ(slots[0], 0xABu);
    // The whole slot is compared, so 0xFFFF must be widened with zeros and not with its sign.
    EXPECT_EQ(slots[1], 0xFFFFu);
    EXPECT_EQ(slots[2], 0x1122334455667788ull);
}

}  // namespace
