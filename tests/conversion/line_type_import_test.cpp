// The import's line-type table: JW dash patterns decoded into pitches, host line types created
// once as "JwLineType%d" (a user line type under the file's name for it) and reused, the
// auxiliary and SXF types mapped without creating.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "conversion/extr_cmd_dll.h"
#include "conversion/line_type_conversion_table.h"
#include "host/host_messages.h"
#include "host/host_style_tables.h"
#include "hostsim/sim_styles.h"
#include "hostsim/test_host.h"
#include "pen_test_host.h"
#include "jw/jw_header.h"
#include "jw/jw_test_support.h"

namespace {

class LineTypeImport : public PenTestHost {
protected:
    std::vector<double> Row(const LineTypeConversionTable& table, int type) {
        const double* p = table.GetRowPitches(type);
        return p ? std::vector<double>(p, p + table.GetRowCount(type)) : std::vector<double>();
    }
};

TEST_F(LineTypeImport, PatternsDecodeIntoPitchRows) {
    struct Case {
        DWORD pattern;
        std::vector<double> row;
    };
    const Case cases[] = {{0x99999999, {2, 2}},
                          {0xC3C3C3C3, {4, 4}},
                          {0xE7E7E7E7, {6, 2}},
                          {0xF99FF99F, {10, 2, 2, 2}},
                          {0xFFF99FFF, {26, 2, 2, 2}},
                          {0xF24FF24F, {8, 2, 1, 2, 1, 2}},
                          {0xFFF24FFF, {24, 2, 1, 2, 1, 2}},
                          {0x22222222, {1, 3}},
                          {0x0F0F0F0F, {4, 4, 4, 4, 4, 4}},
                          {0xFFFFFFFF, {}},
                          {0, {}}};
    for (const Case& c : cases) {
        header.SetLineTypePattern(2, c.pattern);
        header.SetLineTypePitch(2, 1);
        LineTypeConversionTable table;
        table.BuildRow(2, header);
        EXPECT_EQ(Row(table, 2), c.row) << std::hex << c.pattern;
    }
}

// The decoding walked bit by bit as the rows are defined, set against the table's rows over a
// sweep of patterns (every one of the normalised ones among them) and every pitch.
std::vector<double> WalkedRow(DWORD pattern, int bits, double u) {
    std::vector<double> out;
    double lead = 0, dash = 0, blank = 0;
    bool seenOne = false;
    for (int b = bits - 1; b >= 0; --b) {
        if ((pattern >> b) & 1u) {
            if (blank > 0) out.push_back(std::exchange(blank, 0));
            seenOne = true;
            dash += u;
            if (b == 0) out.push_back(dash);
        } else if (!seenOne) {
            lead += u;
            if (b == 0) out.push_back(0);
        } else {
            if (dash > 0) out.push_back(std::exchange(dash, 0));
            blank += u;
            if (b == 0) out.push_back(lead + blank);
        }
    }
    if (out.size() == 1 && out[0] == 0) return {};
    if (out.size() % 2 == 1) out.pop_back();
    return out;
}

TEST_F(LineTypeImport, RowsEqualTheBitWalkOverASweepOfPatterns) {
    std::vector<DWORD> patterns = {0x10101010, 0x22222222, 0x99999999, 0xCCCCCCCC, 0xC3C3C3C3, 0xE7E7E7E7,
                                   0xF00FF00F, 0xF24FF24F, 0xF8FF888F, 0xF99FF99F, 0xF9FF249F, 0xFC7FF11F,
                                   0xFE3FFE3F, 0xFF8421FF, 0xFFBBBBFF, 0xFFE083FF, 0xFFEEEFFF, 0xFFF24FFF,
                                   0xFFF6DFFF, 0xFFF99FFF, 0xFFFBBFFF, 0xFFFDBFFF, 0xFFFE7FFF, 0xFE10843F,
                                   0x55555555, 0xAAAAAAAA, 0x80000001, 0x7FFFFFFE, 0x00000001, 0x80000000};
    uint32_t state = 12345;
    for (int i = 0; i < 3000; ++i) patterns.push_back(state = state * 1664525u + 1013904223u);
    for (const DWORD pattern : patterns) {
        for (const DWORD pitch : {1u, 3u, 16u}) {
            header.SetLineTypePattern(5, pattern);
            header.SetLineTypePitch(5, pitch);
            LineTypeConversionTable table;
            table.BuildRow(5, header);
            DWORD normal = 0;
            const int bits = LineTypeConversionTable::NormalizePattern(pattern, &normal);
            ASSERT_EQ(Row(table, 5), WalkedRow(normal, bits, pitch)) << std::hex << pattern << " pitch " << pitch;
        }
    }
}

TEST_F(LineTypeImport, AHostLineTypeIsCreatedOnceAndReused) {
    header.SetLineTypePattern(2, 0x99999999);
    header.SetLineTypePitch(2, 1);
    LineTypeConversionTable table;
    table.BuildFromJw(header);
    const int h = table.GetHostLineType(2);
    ASSERT_GT(h, 1);
    hostsim::SimLineType& created = host.Host().StyleTables(drawing)->lineTypes[h];
    EXPECT_EQ(created.name, "JwLineType2");
    EXPECT_EQ(created.number, 2);
    double pitches[2];
    std::memcpy(pitches, created.pattern.data(), sizeof pitches);
    EXPECT_EQ(pitches[0], 2.0);
    EXPECT_EQ(pitches[1], 2.0);
    const size_t messages = host.Trace().MessageCount();
    EXPECT_EQ(table.GetHostLineType(2), h);
    EXPECT_EQ(host.Trace().MessageCount(), messages);

    LineTypeConversionTable again;  // a second file finds the equal host type
    again.BuildFromJw(header);
    EXPECT_EQ(again.GetHostLineType(2), h);
}

// A user line type is created under the name the file gives it, without the padding blanks, so
// that an export writes that name back; a blank name, or one a host line type already has (its
// pattern must not change under its entities), gives "JwLineType%d".
TEST_F(LineTypeImport, AUserLineTypeKeepsTheNameTheFileGivesIt) {
    const std::string held = Tables().lineTypes[1].name;
    ASSERT_FALSE(held.empty());
    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {{"\x94\x6a\x90\xfc A     ", "\x94\x6a\x90\xfc A"},  // "破線 A"
                          {held, "JwLineType47"},
                          {"          ", "JwLineType47"}};
    double pitch = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        header.SetSxfLineTypeName(17, c.name.c_str());  // type 47
        header.SetSxfLineTypeSegmentCount(17, 2);
        header.SetSxfLineTypePitch(17, 0, ++pitch);  // a new pattern: no host type has it yet
        header.SetSxfLineTypePitch(17, 1, 1);
        LineTypeConversionTable table;
        table.BuildFromJw(header);
        const int h = table.GetHostLineType(47);
        ASSERT_GT(h, 1);
        EXPECT_EQ(Tables().lineTypes[h].name, c.expected);
        EXPECT_EQ(Tables().lineTypes[1].name, held);
    }
}

// An SXF pitch that a drawing's line type does not hold (below 0, above 1e100), as a file may carry
// it past the header's own setter, replaces the type by the undefined one with 217: defined, it
// made a store korvan then refused to load.
TEST_F(LineTypeImport, AnSxfPitchBeyondWhatADrawingHoldsReplacesTheType) {
    for (const double pitch : {-1.0, 1e150}) {
        SCOPED_TRACE(pitch);
        header.SetSxfLineTypeSegmentCount(17, 2);  // type 47
        header.SetSxfLineTypePitch(17, 0, 999.125);
        header.SetSxfLineTypePitch(17, 1, 1);
        jwtest::Bytes bytes = jwtest::StoreBytes([&](CFile& f) { header.WriteJwwHeader(f); });
        const double marker = 999.125;
        const auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const BYTE*>(&marker),
                                    reinterpret_cast<const BYTE*>(&marker) + sizeof marker);
        ASSERT_NE(at, bytes.end());
        std::memcpy(&*at, &pitch, sizeof pitch);
        jwtest::MemoryArchive archive(bytes);
        CJwHeader read;
        ASSERT_EQ(read.ReadJww(archive.Archive()), 1);
        ASSERT_EQ(read.GetSxfLineTypePitch(47, 0), pitch);
        jwtest::ReportedErrors errors;
        LineTypeConversionTable table;
        table.BuildFromJw(read);
        EXPECT_EQ(table.GetHostLineType(47), app.GetImportRules().GetJwwUndefinedLineType());
        EXPECT_EQ(errors.Codes(), std::vector<UINT>{217});
    }
}

// A type that converts to solid asks the host once per file's table; a type whose creation the
// host refused asks again at the next element, as it may succeed then.
TEST_F(LineTypeImport, SolidTypesAskTheHostOnceAndRefusedTypesAgain) {
    header.SetLineTypePattern(2, 0x99999999);
    header.SetLineTypePitch(2, 1);
    host->SetAnswer(kMsgDefineLineType, 1);  // the host refuses every new line type
    LineTypeConversionTable table;
    table.BuildFromJw(header);
    struct Case {
        int type;
        bool asksAgain;
    };
    for (const Case c : {Case{1, false}, {0, false}, {12, false}, {25, false}, {2, true}}) {
        EXPECT_EQ(table.GetHostLineType(c.type), 0) << c.type;
        const size_t messages = host.Trace().MessageCount();
        EXPECT_EQ(table.GetHostLineType(c.type), 0) << c.type;
        EXPECT_EQ(host.Trace().MessageCount() > messages, c.asksAgain) << c.type;
    }
    LineTypeConversionTable next;  // the next file asks for itself
    next.BuildFromJw(header);
    const size_t messages = host.Trace().MessageCount();
    EXPECT_EQ(next.GetHostLineType(1), 0);
    EXPECT_GT(host.Trace().MessageCount(), messages);
}

TEST_F(LineTypeImport, AuxiliarySxfAndJwcTypesAreMappedWithoutCreating) {
    LineTypeConversionTable table;
    table.BuildFromJw(header);
    EXPECT_EQ(table.GetHostLineType(9), 15);
    EXPECT_EQ(table.GetHostLineType(30), 15);
    EXPECT_EQ(table.GetHostLineType(33), 2);
    EXPECT_EQ(table.GetHostLineType(45), 14);
    EXPECT_EQ(table.GetHostLineType(63), 0);
    EXPECT_EQ(app.GetErrorInfoCount(), 1);  // 201

    LineTypeConversionTable jwc;
    jwc.SetFormatFlag(0);
    jwc.BuildFromJw(header);
    const size_t messages = host.Trace().MessageCount();
    EXPECT_EQ(jwc.GetHostLineType(16), 6);
    EXPECT_EQ(jwc.GetHostLineType(18), 3);
    EXPECT_EQ(jwc.GetHostLineType(2), 4);  // the built-in JWC line type 2
    EXPECT_EQ(host.Trace().MessageCount(), messages);
}

}  // namespace
