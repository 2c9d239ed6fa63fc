// The terminator slots, the part makers and the group record of rebuilt dimensions.
#include <cmath>
#include <cstring>

#include "dimension/generate/dim_creator_state.h"
#include "dimension/generate/dim_creator_test_support.h"
#include "dimension/rebuild/dim_anchor_records.h"
#include "dimension/text/dim_value_group_records.h"
#include "host/host_end_symbol.h"

namespace {

using namespace host_record;

// Checks the state that the creators of rebuilt dimensions share, and the host records made from
// it. The terminator slots keep a staged and a current copy, so a value as stored can differ from
// the one in use. The part makers read the part kind, arc data and text block left by earlier
// setter calls, so the setters have to run before a maker. Parts go into a host list; a line
// without a list stays pending. The group header is built in a plain buffer.
TEST(DimCreatorSlots, StoringStagesAndMarksTheMissingSecondEnd) {
    DimStoreTerminatorPart(2, DimCreatorTest::Term(4, 1, {9, 9}));
    DimStoreTerminatorPart(1, DimCreatorTest::Term(5, 0, {1, 2}, 2));
    // A reference to the slot itself: later stores show through it without another lookup.
    const DimTerminatorSlot& one = DimGetTerminatorSlot(1);
    EXPECT_EQ(one.staged.code, 5);
    EXPECT_EQ(one.current.code, 0);  // no terminator: no code
    EXPECT_EQ(one.current.at.x, 1);
    EXPECT_EQ(DimGetTerminatorSlot(2).current.state, 1);

    DimStoreTerminatorPart(0, DimCreatorTest::Term(3, 2, {4, 4}));
    EXPECT_EQ(one.staged.code, 3);
    EXPECT_EQ(one.current.code, 3);
    // Index 0 writes slot 1 as the sole end: slot 2 is marked absent with state -1 in its current
    // copy only, and its staged state stays 1.
    EXPECT_EQ(DimGetTerminatorSlot(2).current.state, -1);
    EXPECT_EQ(DimGetTerminatorSlot(2).staged.state, 1);

    DimStoreTerminatorPart(3, DimCreatorTest::Term(7, 1, {0, 0}));  // nothing
    DimStoreTerminatorPart(-1, DimCreatorTest::Term(7, 1, {0, 0}));
    EXPECT_EQ(one.staged.code, 3);
    EXPECT_EQ(DimGetTerminatorSlot(2).staged.code, 4);
}

TEST(DimCreatorSlots, TerminatorBytesBecomeHostCodesWithTheirFlags) {
    struct Case {
        uint8_t in, out;
    };
    // Bits 0x40 and 0x80 pass through and only the code below them is mapped: 0xC9 is 0xC0 with
    // code 9, which becomes 1, hence 0xC1. Code 12 comes back unchanged.
    for (const Case c : {Case{0, 0}, Case{3, 5}, Case{0x43, 0x45}, Case{0x83, 0x85}, Case{0xC9, 0xC1}, Case{12, 12}}) {
        uint8_t byte = c.in;
        DimTerminatorByteToHost(0, &byte);
        EXPECT_EQ(byte, c.out) << int(c.in);
    }
}

TEST_F(DimCreatorTest, LinePartsTakeTheRecordAndTheirEntries) {
    struct Case {
        uint8_t entry;
        double scale;
        // The part gets the host's code and the entry keeps the neutral one, both flagged 0x40:
        // entry 3 ends as 0x45 on the part and 0x43 in the caller's entry, which is changed in
        // place.
        uint8_t partByte, entryAfter;
        double scaleAfter;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},             // no terminator, no scale
        {3, 2.5, 0x45, 0x43, 2.5},   // neutral 3 is the host's 5, flagged 0x40
        {0x83, 0, 0xC5, 0xC3, 1.0},  // top bit kept; a zero scale becomes 1.0
    };
    const uint64_t list = HostCreateEntityList();
    for (const Case& c : cases) {
        DimSetCurrentPartKind(117);
        DimPartTerminator start{c.entry, c.scale}, end{0, 0};
        const uint64_t line = DimMakeLinePart({1, 2}, {3, 4}, &start, &end, list);
        ASSERT_NE(line, 0u);
        const uint8_t* r = host->Entities().Record(line);
        EXPECT_EQ(Type(r), kLine);
        EXPECT_EQ(Get<uint16_t>(r, kKind), 117);
        EXPECT_EQ(Get<int16_t>(r, kColour), 4);
        EXPECT_EQ(r[kLineType], 0);  // the current attributes hold 1 and 1
        EXPECT_EQ(r[kLineWidth], 0);
        EXPECT_EQ(Point(r, kLineEnd).y, 4);
        EXPECT_EQ(r[kStartLineEnd], c.partByte);
        EXPECT_EQ(r[kEndLineEnd], 0);
        EXPECT_EQ(start.byte, c.entryAfter);
        EXPECT_EQ(start.scale, c.scaleAfter);
        EXPECT_EQ(end.scale, 0);
        // Without a terminator the entry's scale stays 0, yet the host answers 1.0 for the part.
        EXPECT_EQ(HostGetEndSymbolDisplayScale(line, 0), c.entry != 0 ? c.scaleAfter : 1.0);
        EXPECT_EQ(HostListContains(list, line), 1);
    }
    HostFreeEntityList(list);

    // Without a list nothing is made: the record waits as a pending part.
    const int32_t pending = DimGetPendingPartCount();
    DimPartTerminator none{0, 1}, other{0, 1};
    const size_t before = host->Entities().Count();
    EXPECT_EQ(DimMakeLinePart({0, 0}, {1, 0}, &none, &other, 0), 0u);
    EXPECT_EQ(DimGetPendingPartCount(), pending + 1);
    EXPECT_EQ(host->Entities().Count(), before);
}

TEST_F(DimCreatorTest, EqualArcAnglesMakeAFullCircleWithItsDimensionArc) {
    const DimArcLineRecord data{{5, 5}, 10, 30, 30, 0};
    DimSetArcLineData(data);
    DimSetCurrentPartKind(131);
    const uint64_t list = HostCreateEntityList();
    DimPartTerminator start{3, 1}, end{0, 1};
    // Pi / 6 is the 30 degrees of the arc data. The first arc ends 5e-6 radians further on, close
    // enough to count as the same angle; the second, from 30 to 60 degrees, is the ordinary case.
    const double angle = kGeoPi / 6;
    const uint64_t full = DimMakeArcPart({5, 5}, 10, angle, angle + 5e-6, &start, &end, list);
    const uint64_t part = DimMakeArcPart({5, 5}, 10, angle, 2 * angle, &start, &end, list);
    HostFreeEntityList(list);
    ASSERT_NE(full, 0u);
    const uint8_t* r = host->Entities().Record(full);
    EXPECT_EQ(Type(r), kArc);
    EXPECT_EQ(Get<double>(r, kRadius), 10);
    // A full circle is stored as an arc whose end is drawn back by 0.001 radians, here from about
    // 0.5236 to 0.5226, so its two ends stay apart.
    EXPECT_NEAR(std::atan2(Get<double>(r, kArcEndSin), Get<double>(r, kArcEndCos)), angle + 5e-6 - 0.001, 1e-12);
    EXPECT_EQ(r[kStartLineEnd], 0x45);
    DimArcLineRecord back{};
    EXPECT_EQ(DimReadArcLineRecord(full, &back), 1);
    EXPECT_EQ(std::memcmp(&back, &data, sizeof back), 0);
    // The ordinary arc gets no arc-line record, although the same data was still set when it was
    // made.
    EXPECT_EQ(DimReadArcLineRecord(part, &back), 0);
    EXPECT_NEAR(std::atan2(Get<double>(host->Entities().Record(part), kArcEndSin),
                           Get<double>(host->Entities().Record(part), kArcEndCos)),
                2 * angle, 1e-12);
}

TEST_F(DimCreatorTest, TextPartTakesTheCurrentTextBlock) {
    struct Case {
        const char* font;
        int32_t direction;
        int64_t mode;
        uint16_t vertical;
    };
    // Font and direction change together: the vertical case expects the @ gone from the stored
    // name, flag 0x20 and end symbol mode 1.
    for (const Case& c : {Case{"@Mincho", 2, 1, 0x20}, Case{"Mincho", 1, 0, 0}}) {
        DimTextBlock block{};
        block.present = 1;
        std::strcpy(block.fontName, c.font);
        block.characters.Assign("12.50");
        block.placement = {7, 8};
        block.height = 2.5;
        block.angle = 90;
        // Only the low byte reaches the record: 0x105 is stored as 5.
        block.alignment = 0x105;
        block.direction = c.direction;
        block.slant = 15;
        DimSetCurrentTextBlock(block);
        DimSetCurrentPartKind(112);
        const uint64_t list = HostCreateEntityList();
        const uint64_t text = DimMakeTextPart(list);
        HostFreeEntityList(list);
        ASSERT_NE(text, 0u);
        const uint8_t* r = host->Entities().Record(text);
        EXPECT_EQ(Get<uint16_t>(r, kKind), 112);
        EXPECT_STREQ(reinterpret_cast<const char*>(r + kFontName), "Mincho");
        EXPECT_STREQ(Text(r), "12.50");
        EXPECT_EQ(r[kAlignment], 5);
        EXPECT_EQ(Point(r, kOrigin).y, 8);
        EXPECT_NEAR(Get<double>(r, kBaseSin), 1, 1e-12);
        // The mask looks at three bits: 0x4 is set in both cases, 0x20 only for the vertical one,
        // 0x1 in neither.
        EXPECT_EQ(Get<uint16_t>(r, kTextFlags) & 0x25, 0x4 | c.vertical);
        EXPECT_EQ(Get<int16_t>(r, kColour), 4);
        EXPECT_EQ(HostGetEndSymbolMode(text), c.mode);
        double value = 0, second = 0;
        EXPECT_EQ(DimGetValueAndSecond(text, &value, &second), 1);
        EXPECT_EQ(value, 12.5);
    }
    // A default block is not marked present, so no text is made even with a list to put it in.
    DimSetCurrentTextBlock(DimTextBlock{});
    const size_t before = host->Entities().Count();
    EXPECT_EQ(DimMakeTextPart(HostCreateEntityList()), 0u);
    EXPECT_EQ(host->Entities().Count(), before);
}

TEST_F(DimCreatorTest, GroupHeaderByType) {
    struct Case {
        int32_t type;
        uint16_t dimensionType, arcLength;
    };
    // Types 2 and 3 share dimension type 2, type 5 alone sets the arc-length flag, and type 6
    // gives dimension type 0.
    for (const Case& c : {Case{1, 1, 0}, Case{2, 2, 0}, Case{3, 2, 0}, Case{4, 3, 0}, Case{5, 8, 1}, Case{6, 0, 0}}) {
        uint8_t record[kHostEntityRecordBytes];
        // Filled with a non-zero byte first, so the zeros sampled below, up to byte 227, show that
        // the builder clears the buffer itself.
        std::memset(record, 0xAB, sizeof record);
        DimBuildGroupHeader(c.type, 7, 99, record);
        EXPECT_EQ(Get<uint16_t>(record, kType), kGroup);
        EXPECT_EQ(Get<uint16_t>(record, kKind), 301);
        EXPECT_EQ(Get<uint16_t>(record, 32), c.dimensionType) << c.type;
        EXPECT_EQ(Get<uint16_t>(record, 34), 7);
        EXPECT_EQ(Get<uint16_t>(record, 36), c.arcLength);
        EXPECT_EQ(Get<uint16_t>(record, 40), 99);
        for (size_t i : {0, 20, 24, 38, 42, 53, 227}) EXPECT_EQ(record[i], 0) << i;
    }
}

}  // namespace
