// Attribute validation against the substitute host: undefined line types, widths and colours are
// repaired with the host's defaults, texts skip the line style, kind 26 keeps its none values, and
// composites, groups, kind 28 and symbol references are left untouched without a message. The
// defaults are cached for the whole program: every test here gives the host the same default.
#include <gtest/gtest.h>

#include <vector>

#include "host/host_entity_record.h"
#include "host/host_entity_validation.h"
#include "host/host_messages.h"
#include "host/host_style_records.h"
#include "host/host_style_tables.h"
#include "hostsim/test_host.h"

namespace {

namespace hr = host_record;
using hostsim::RequestValue;
using hostsim::TestHost;

constexpr LRESULT kDefault = 6;

class HostEntityAttributes : public ::testing::Test {
protected:
    void SetUp() override {
        drawing = host->Drawings().Create("a");
        host->SetAnswer(kMsgDefaultStyle, kDefault);
        host.Trace().Clear();
    }
    // Every style query answers "no such entry".
    void Undefined() {
        host->SetAnswer(kMsgGetColorEntry, 0, sizeof(HostColorRequest));
        host->SetAnswer(kMsgGetLineTypeName, 0, sizeof(HostLineTypeRequest));
        host->SetAnswer(kMsgGetLineWidthEntry, 0, sizeof(HostLineWidthRequest));
    }
    void Fill(uint16_t type, int16_t colour, uint8_t lineType, uint8_t width) {
        hr::Set(record, hr::kType, type);
        hr::Set(record, hr::kColour, colour);
        hr::Set(record, hr::kLineType, lineType);
        hr::Set(record, hr::kLineWidth, width);
        hr::Set<uint16_t>(record, hr::kStartLineEnd, 0x0201);
    }
    TestHost host;
    uint64_t drawing = 0;
    uint8_t record[kHostEntityRecordBytes] = {};
};

TEST_F(HostEntityAttributes, UndefinedIndexesTakeTheDefaults) {
    Undefined();
    Fill(hr::kLine, 300, 40, 9);
    EXPECT_EQ(HostValidateAttributes(drawing, record), 1);
    EXPECT_EQ(hr::Get<int16_t>(record, hr::kColour), kDefault);
    EXPECT_EQ(record[hr::kLineType], kDefault);
    EXPECT_EQ(record[hr::kLineWidth], kDefault);
    EXPECT_EQ(hr::Get<uint16_t>(record, hr::kStartLineEnd), 0x0201);  // line ends untouched
    const auto lineType = host.Trace().Of(kMsgGetLineTypeName);
    ASSERT_EQ(lineType.size(), 1u);
    EXPECT_EQ(RequestValue<uint64_t>(lineType[0], 0), drawing);
    EXPECT_EQ(RequestValue<uint8_t>(lineType[0], 8), 40);
    EXPECT_EQ(RequestValue<uint8_t>(host.Trace().Of(kMsgGetLineWidthEntry)[0], 8), 9);
    const auto colour = host.Trace().Of(kMsgGetColorEntry);
    ASSERT_EQ(colour.size(), 1u);
    EXPECT_EQ(RequestValue<uint16_t>(colour[0], 8), 300);
    EXPECT_EQ(RequestValue<uint16_t>(colour[0], 10), 1);
}

TEST_F(HostEntityAttributes, DefinedEntriesOfTheDrawingsTablesAreKept) {
    // A new drawing has colours 0 to 7, the host's own line types 0 to 15 and widths 0 and 1.
    const struct {
        int16_t colour;
        uint8_t lineType;
        uint8_t width;
        int16_t colourAfter;
        uint8_t lineTypeAfter;
        uint8_t widthAfter;
    } cases[] = {
        {3, 1, 1, 3, 1, 1},
        {7, 0, 0, 7, 0, 0},
        {2, 4, 1, 2, 4, 1},                           // a dashed line type of the host
        {5, 15, 0, 5, 15, 0},                         // the auxiliary line type, last of the host's own
        {8, 16, 2, kDefault, kDefault, kDefault},     // one past each table's defined entries
        {256, 32, 16, kDefault, kDefault, kDefault},  // one past each table
        {-1, 255, 255, kDefault, kDefault, kDefault},
    };
    for (const auto& c : cases) {
        Fill(hr::kArc, c.colour, c.lineType, c.width);
        EXPECT_EQ(HostValidateAttributes(drawing, record), 1);
        EXPECT_EQ(hr::Get<int16_t>(record, hr::kColour), c.colourAfter) << c.colour;
        EXPECT_EQ(record[hr::kLineType], c.lineTypeAfter) << int(c.lineType);
        EXPECT_EQ(record[hr::kLineWidth], c.widthAfter) << int(c.width);
    }
    EXPECT_TRUE(host.Trace().Diagnostics().empty());
}

TEST_F(HostEntityAttributes, AClearedFlagCountsAsUndefined) {
    host->SetAnswer(kMsgGetColorEntry, 1, sizeof(HostColorRequest));
    host->SetAnswer(kMsgGetLineTypeName, 1, sizeof(HostLineTypeRequest));
    host->SetAnswer(kMsgGetLineWidthEntry, 1, sizeof(HostLineWidthRequest));
    Fill(hr::kCircle, 3, 2, 1);
    HostValidateAttributes(drawing, record);
    EXPECT_EQ(hr::Get<int16_t>(record, hr::kColour), kDefault);
    EXPECT_EQ(record[hr::kLineType], kDefault);
    EXPECT_EQ(record[hr::kLineWidth], kDefault);
}

TEST_F(HostEntityAttributes, TextChecksOnlyItsColour) {
    Undefined();
    Fill(hr::kText, 300, 40, 9);
    HostValidateAttributes(drawing, record);
    EXPECT_EQ(record[hr::kLineType], 40);  // the text's alignment byte
    EXPECT_EQ(hr::Get<int16_t>(record, hr::kColour), kDefault);
    EXPECT_TRUE(host.Trace().Of(kMsgGetLineTypeName).empty());
    EXPECT_TRUE(host.Trace().Of(kMsgGetLineWidthEntry).empty());
}

TEST_F(HostEntityAttributes, Kind26KeepsItsNoneValues) {
    Undefined();
    Fill(hr::kKind26, -1, 255, 255);
    EXPECT_EQ(HostValidateAttributes(drawing, record), 1);
    EXPECT_EQ(hr::Get<int16_t>(record, hr::kColour), -1);
    EXPECT_EQ(record[hr::kLineType], 255);
    EXPECT_EQ(record[hr::kLineWidth], 255);
    EXPECT_TRUE(host.Trace().Of(kMsgGetLineTypeName).empty());
    EXPECT_TRUE(host.Trace().Of(kMsgGetColorEntry).empty());
    Fill(hr::kKind26, 500, 255, 40);  // only the none values are kept
    HostValidateAttributes(drawing, record);
    EXPECT_EQ(record[hr::kLineType], 255);
    EXPECT_EQ(record[hr::kLineWidth], kDefault);
    EXPECT_EQ(hr::Get<int16_t>(record, hr::kColour), kDefault);
}

TEST_F(HostEntityAttributes, CompositesGroupsKind28AndReferencesAreUntouched) {
    Undefined();
    for (uint16_t type : {hr::kComposite, hr::kGroup, hr::kKind28, hr::kSymbolReference}) {
        Fill(type, 300, 40, 9);
        EXPECT_EQ(HostValidateAttributes(drawing, record), 1);
        EXPECT_EQ(hr::Get<int16_t>(record, hr::kColour), 300) << type;
        EXPECT_EQ(record[hr::kLineType], 40) << type;
    }
    EXPECT_TRUE(host.Trace().Messages().empty());
}

// Within an answer scope each style index of a drawing is asked about once; a message that may
// change the tables, or another drawing, asks again. Without a scope every record asks.
TEST_F(HostEntityAttributes, AScopeAsksOncePerStyleIndex) {
    const auto asked = [&] { return host.Trace().Of(kMsgGetLineTypeName).size(); };
    Fill(hr::kLine, 3, 1, 1);
    HostValidateAttributes(drawing, record);
    HostValidateAttributes(drawing, record);
    EXPECT_EQ(asked(), 2u);
    {
        const HostStyleAnswerScope scope;
        for (int i = 0; i < 3; ++i) HostValidateAttributes(drawing, record);
        EXPECT_EQ(asked(), 3u);
        EXPECT_EQ(host.Trace().Of(kMsgGetLineWidthEntry).size(), 3u);
        EXPECT_EQ(host.Trace().Of(kMsgGetColorEntry).size(), 3u);
        Fill(hr::kLine, 3, 40, 1);  // another line type: asked, and undefined as before
        HostValidateAttributes(drawing, record);
        EXPECT_EQ(asked(), 4u);
        EXPECT_EQ(record[hr::kLineType], kDefault);
        uint8_t index = 0;
        const uint8_t pattern[kHostLinePatternSize] = {1, 1};
        ASSERT_EQ(HostDefineLineType(drawing, 2, pattern, "dash", &index), 0);  // the tables change
        Fill(hr::kLine, 3, index, 1);
        HostValidateAttributes(drawing, record);
        EXPECT_EQ(asked(), 5u);
        EXPECT_EQ(record[hr::kLineType], index);  // the new line type counts as defined
        const uint64_t other = host->Drawings().Create("b");
        HostValidateAttributes(other, record);
        EXPECT_EQ(asked(), 6u);
    }
    HostValidateAttributes(drawing, record);
    EXPECT_EQ(asked(), 7u);
}

// Within a scope the kept answers repair as the host's own did, without a question: a known
// undefined index takes the default again, a known defined one stays, and a text keeps its
// line-style bytes.
TEST_F(HostEntityAttributes, KeptAnswersRepairWithoutAsking) {
    const HostStyleAnswerScope scope;
    Fill(hr::kLine, 8, 40, 9);  // colour 8, line type 40 and width 9 are undefined in a new drawing
    HostValidateAttributes(drawing, record);
    Fill(hr::kLine, 3, 1, 1);
    HostValidateAttributes(drawing, record);
    const size_t messages = host.Trace().Messages().size();
    const struct {
        uint16_t type;
        int16_t colour;
        uint8_t lineType, width;
        int16_t colourAfter;
        uint8_t lineTypeAfter, widthAfter;
    } cases[] = {
        {hr::kLine, 8, 40, 9, kDefault, kDefault, kDefault},
        {hr::kLine, 3, 1, 1, 3, 1, 1},
        {hr::kArc, 3, 40, 1, 3, kDefault, 1},
        {hr::kCircle, 3, 1, 9, 3, 1, kDefault},
        {hr::kArc, 8, 1, 1, kDefault, 1, 1},
        {hr::kText, 8, 40, 9, kDefault, 40, 9},
        {hr::kText, 3, 40, 9, 3, 40, 9},
    };
    for (const auto& c : cases) {
        Fill(c.type, c.colour, c.lineType, c.width);
        EXPECT_EQ(HostValidateAttributes(drawing, record), 1);
        EXPECT_EQ(hr::Get<int16_t>(record, hr::kColour), c.colourAfter) << c.type << " " << c.colour;
        EXPECT_EQ(record[hr::kLineType], c.lineTypeAfter) << c.type << " " << int(c.lineType);
        EXPECT_EQ(record[hr::kLineWidth], c.widthAfter) << c.type << " " << int(c.width);
    }
    EXPECT_EQ(host.Trace().Messages().size(), messages);
}

}  // namespace
