#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "dimension/dim_test_support.h"
#include "dimension/search/dim_part_edits.h"
#include "host/host_text_record.h"
#include "hostsim/sim_search.h"

namespace {

namespace hr = host_record;

class DimPartEdits : public DimTest {
protected:
    DimPartEdits() {
        SetSearchTolerance(0.1);
        Drawing().settings.scale = 1;
    }
    void SetFlags(uint16_t flags) { std::memcpy(HostBlock228() + 226, &flags, sizeof flags); }
    // A horizontal text of height 2 based at `base`; the host gives it its frame.
    std::vector<uint8_t> TextRecord(GeoPoint base, const char* text, uint16_t kind = 0) {
        std::vector<uint8_t> record(kHostEntityRecordBytes);
        uint8_t* r = record.data();
        hr::Set<uint16_t>(r, hr::kType, hr::kText);
        hr::Set<uint16_t>(r, hr::kKind, kind);
        hr::Set<double>(r, hr::kHeight, 2);
        hr::Set<double>(r, hr::kWidthFactor, 1);
        hr::SetPoint(r, hr::kBaseCos, {1, 0});
        hr::SetPoint(r, hr::kOrigin, base);
        texts_.emplace_back(text);
        hr::Set<uint16_t>(r, hr::kCharCount, static_cast<uint16_t>(texts_.back().size()));
        hr::SetText(r, texts_.back().c_str());
        return record;
    }
    uint64_t Text(GeoPoint base, const char* text, uint16_t kind = 0) {
        return HostAddEntity(TextRecord(base, text, kind).data());
    }
    // A text without characters, which the host does not take: stored as it is, with a frame
    // 1 wide and 2 high about the base point.
    uint64_t EmptyText(GeoPoint base) {
        std::vector<uint8_t> record = TextRecord(base, "");
        hr::SetPoint(record.data(), hr::kFrame, {base.x - 0.5, base.y + 1});
        hr::SetPoint(record.data(), hr::kFrame + 16, {base.x + 0.5, base.y - 1});
        hr::SetPoint(record.data(), hr::kFrame + 32, {1, 0});
        return NewEntity(record.data());
    }
    GeoPoint PointOf(uint64_t entity, size_t offset) { return hr::Point(host->Entities().Record(entity), offset); }
    bool FilterLeftInForce() { return hostsim::SearchStateOf(host.Host()).filterInForce; }

private:
    std::deque<std::string> texts_;
};

// A value text 3 above the middle of its dimension line (its frame 9.5 to 11.5 by 2 to 4),
// overlapped by one text that counts and by texts that do not (a tolerance text, an empty text,
// one of the skip handles), all reaching from 1.5 to 3.5.
TEST_F(DimPartEdits, SeparateOverlappingText) {
    SetFlags(0x10);
    const uint64_t dimLine = NewLine({0, 0}, {20, 0}, 112);
    const uint64_t text = Text({10, 3}, "50", 112);
    Text({11, 2.5}, "x");
    Text({10.5, 2.5}, "+0.1", 101);
    EmptyText({10, 2.5});
    const uint64_t skipped = Text({10, 2.5}, "y");
    Text({30, 30}, "far");

    EXPECT_EQ(DimSeparateOverlappingText(nullptr, 0, dimLine, text, 1.5, 1), 2);
    EXPECT_EQ(DimSeparateOverlappingText(&skipped, 1, dimLine, text, 1.5, 1), 1);  // keep: counted only
    EXPECT_EQ(PointOf(text, hr::kOrigin).y, 3);
    EXPECT_EQ(DimSeparateOverlappingText(&skipped, 1, dimLine, text, 1.5, 0), 1);
    EXPECT_DOUBLE_EQ(PointOf(text, hr::kOrigin).x, 10);
    EXPECT_DOUBLE_EQ(PointOf(text, hr::kOrigin).y, 1.5);  // gap from the middle
    EXPECT_EQ(DimSeparateOverlappingText(&skipped, 1, dimLine, text, 1.5, 0), 1);
    EXPECT_DOUBLE_EQ(PointOf(text, hr::kOrigin).y, 2 + 2 * 1.5);  // it stood at gap: height + 2 gap
    EXPECT_FALSE(FilterLeftInForce());
    EXPECT_EQ(DimSeparateOverlappingText(nullptr, 0, dimLine, text, 1.5, 0), 0);  // clear of the others now

    Text({10, 5}, "z");
    EXPECT_EQ(DimSeparateOverlappingText(nullptr, 0, dimLine, dimLine, 1.5, 0), 0);  // no text
    SetFlags(0x20);
    EXPECT_EQ(DimSeparateOverlappingText(nullptr, 0, dimLine, text, 1.5, 0), 0);
    EXPECT_DOUBLE_EQ(PointOf(text, hr::kOrigin).y, 5);
    SetFlags(0x10);
    EXPECT_EQ(DimSeparateOverlappingText(nullptr, 0, dimLine, text, 1.5, 1), 1);
}

// A record that is not in the drawing: every overlapping text but the tolerance texts counts.
TEST_F(DimPartEdits, CountOverlappingTextsOfARecord) {
    Text({11, 2.5}, "x");
    Text({10.5, 2.5}, "+0.1", 101);
    EmptyText({10, 2.5});
    Text({30, 30}, "far");
    std::vector<uint8_t> record = TextRecord({10, 3}, "50");
    const GeoPoint origin{10, 3};
    HostComputeTextFrame("50", &origin, record.data() + hr::kTextAttributes, record.data() + hr::kFrame);
    EXPECT_EQ(DimCountOverlappingTexts(record.data()), 0);  // the bit is clear
    SetFlags(0x10);
    EXPECT_EQ(DimCountOverlappingTexts(record.data()), 2);
    EXPECT_FALSE(FilterLeftInForce());
}

TEST_F(DimPartEdits, NewLineLengths) {
    const uint64_t text = Text({0, 5}, "t");
    struct Case {
        const char* name;
        uint16_t kind;
        bool extraOnly, secondIsText;
        double startX;
    } cases[] = {
        {"extra line", 190, true, true, 6},
        {"extra length of another kind", 0, true, true, 0},
        {"any kind", 0, false, true, 6},
        {"no text", 190, false, false, 0},
    };
    for (const Case& c : cases) {
        const uint64_t line = NewLine({0, 0}, {10, 0}, c.kind);
        (c.extraOnly ? DimSetExtraLineLength : DimSetLineLength)(line, c.secondIsText ? text : line, 4);
        EXPECT_DOUBLE_EQ(PointOf(line, hr::kLineStart).x, c.startX) << c.name;
        EXPECT_DOUBLE_EQ(PointOf(line, hr::kLineEnd).x, 10) << c.name;
    }
}

TEST_F(DimPartEdits, TextFollowsItsLine) {
    const uint64_t line = NewLine({0, 0}, {10, 10});
    const uint64_t beside = Text({0, 2}, "a");  // sqrt 2 to the left of the line
    DimMoveTextAlongLine(line, beside, 0, std::sqrt(2.0) * 4);
    EXPECT_NEAR(PointOf(beside, hr::kOrigin).x, 5, 1e-9);
    EXPECT_NEAR(PointOf(beside, hr::kOrigin).y, 7, 1e-9);
    const uint64_t on = Text({3, 3}, "b");
    DimMoveTextAlongLine(line, on, 0, std::sqrt(2.0));
    EXPECT_NEAR(PointOf(on, hr::kOrigin).x, 9, 1e-9);
    EXPECT_NEAR(PointOf(on, hr::kOrigin).y, 9, 1e-9);
    DimMoveTextAlongLine(beside, on, 0, 1);  // the line is a text: nothing
    EXPECT_NEAR(PointOf(on, hr::kOrigin).x, 9, 1e-9);
}

TEST_F(DimPartEdits, GroupFlagAndTerminators) {
    const uint8_t dimensionTerminator = 5;
    std::memcpy(HostBlock228() + 98, &dimensionTerminator, 1);
    const uint64_t firstMember = NewLine({0, 0}, {1, 0}, 114);
    const uint64_t outer = NewLine({0, 1}, {1, 1}, 116);
    const uint64_t piece = NewLine({0, 2}, {1, 2}, 118, 1, 1);
    const uint64_t other = NewLine({0, 3}, {1, 3}, 118, 1, 2);
    const uint64_t value = Text({0, 4}, "10", 112);
    const uint64_t group = Group({firstMember, outer, piece, other, value}, 1);
    auto setFlag = [&] {
        uint8_t* record = host->Entities().Record(group);
        hr::Set<uint16_t>(record, 52, 2);
    };
    auto flag = [&] { return hr::Get<uint16_t>(host->Entities().Record(group), 52) & 2; };
    setFlag();

    // One value text: modes 2 and 4 leave the group as it is.
    EXPECT_EQ(DimClearGroupFlagTerminators(piece, 2), 0);
    EXPECT_EQ(flag(), 2);
    EXPECT_EQ(Ends(piece), (LineEnds{1, 1}));

    EXPECT_EQ(DimClearGroupFlagTerminators(piece, 0), 1);
    EXPECT_EQ(flag(), 0);
    EXPECT_EQ(Ends(firstMember), (LineEnds{0, 0}));  // the first member is not looked at
    EXPECT_EQ(Ends(outer), (LineEnds{0, 5}));        // 0 and 1, the 1 taken as a dimension terminator
    EXPECT_EQ(Ends(piece), (LineEnds{0, 0}));
    EXPECT_EQ(Ends(other), (LineEnds{1, 2}));
    EXPECT_EQ(DimClearGroupFlagTerminators(piece, 0), 0);                    // the flag is clear now
    EXPECT_EQ(DimClearGroupFlagTerminators(NewLine({5, 5}, {6, 5}), 0), 0);  // no group
}

// An element from (0, 0) to (10, 0) and one dimension-line piece at one of its ends, each case
// 10 higher than the last.
TEST_F(DimPartEdits, TerminatorsMatchedAtTheEnds) {
    SetFlags(0x20);
    struct Case {
        const char* name;
        uint8_t a0, a1;
        bool atStart;  // the piece lies at the element's start, else at its end
        uint16_t kind;
        GeoPoint from, to;  // the piece, relative to the element's start
        uint8_t startByte, endByte;
        LineEnds want;
    } cases[] = {
        {"none on either: the far byte or 2", 0, 0, true, 112, {-5, 0}, {0, 0}, 0, 0, {2, 0}},
        {"none at the near end: the far byte", 0, 0, true, 112, {-5, 0}, {0, 0}, 6, 0, {6, 0}},
        {"the same byte: no change", 5, 0, true, 113, {-5, 0}, {0, 0}, 0, 5, {5, 0}},
        {"2 against none", 2, 0, true, 112, {-5, 0}, {0, 0}, 0, 0, {0, 0}},
        {"2 at both piece ends against 5", 5, 0, true, 112, {-5, 0}, {0, 0}, 2, 2, {0, 0}},
        {"an outer piece writes the byte of its near end", 0, 0, true, 114, {0, 0}, {-3, 0}, 0, 3, {3, 0}},
        {"the end pass judges by the near byte", 6, 5, false, 114, {10, 0}, {13, 0}, 2, 3, {0, 5}},
        {"a folded kind counts", 0, 0, false, 158, {10, 0}, {15, 0}, 0, 6, {0, 6}},
        {"an ordinary line is no piece", 0, 0, false, 0, {10, 0}, {15, 0}, 0, 6, {0, 0}},
    };
    double y = 0;
    for (const Case& c : cases) {
        y += 10;
        const uint64_t element = NewLine({0, y}, {10, y}, 110, c.a0, c.a1);
        NewLine({c.from.x, c.from.y + y}, {c.to.x, c.to.y + y}, c.kind, c.startByte, c.endByte);
        DimMatchTerminatorsAtEnds(element);
        EXPECT_EQ(Ends(element), c.want) << c.name;
    }
    EXPECT_FALSE(FilterLeftInForce());
    SetFlags(0x10);
    const uint64_t element = NewLine({0, 500}, {10, 500}, 110);
    NewLine({-5, 500}, {0, 500}, 112);
    DimMatchTerminatorsAtEnds(element);
    EXPECT_EQ(Ends(element), (LineEnds{0, 0}));
}

}  // namespace
