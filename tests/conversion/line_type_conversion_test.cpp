// The export's line-type table: standard dash patterns recognised, host line types written
// once as SXF user line types into the already written header in place, names cut on a
// Shift-JIS character boundary, and host line types with more pitches than a JW user line type has.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "conversion/extr_cmd_dll.h"
#include "conversion/line_type_conversion_table.h"
#include "host/host_style_tables.h"
#include "hostsim/sim_styles.h"
#include "hostsim/test_host.h"
#include "pen_test_host.h"
#include "jw/jw_header.h"

namespace {

std::string Contents(CMemFile& file) {
    const ULONGLONG length = file.GetLength();
    std::string bytes(static_cast<size_t>(length), '\0');
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(length));
    file.SeekToEnd();
    return bytes;
}

class LineTypeTable : public PenTestHost {
protected:
    void SetUp() override {
        PenTestHost::SetUp();
        app.GetExportRules().Reset(1, 0, nullptr, 0, 0);
        for (int i = 2; i < 16; ++i) {  // the host's own types; the drawing's own start at 16
            Tables().lineTypes[i].defined = true;
        }
        for (int entry = 17; entry <= 32; ++entry) {
            CString name;
            name.Format("LType_%d", entry);
            while (name.GetLength() < 110) name += ' ';
            header.SetSxfLineTypeName(entry, name);
        }
    }
    // A host line type with the given pitches and name; its index.
    int Define(std::initializer_list<double> pitches, const char* name) {
        uint8_t record[96] = {};
        int i = 0;
        for (double p : pitches) std::memcpy(record + 8 * i++, &p, 8);
        uint8_t index = 0;
        HostDefineLineType(drawing, static_cast<uint16_t>(pitches.size()), record, name, &index);
        return index;
    }
};

TEST(ShiftJisCut, NeverSplitsACharacter) {
    struct Case {
        const char* text;
        int limit;
        int expected;
    };
    const Case cases[] = {{"abc", 110, 3},     {"abcdef", 4, 4},           {"a\x82\xA0", 2, 1},
                          {"a\x82\xA0", 3, 3}, {"\x82\xA0\x82\xA0", 3, 2}, {"\xB1\xB2", 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ConvShiftJisCut(c.text, static_cast<int>(std::strlen(c.text)), c.limit), c.expected) << c.text;
    }
}

TEST_F(LineTypeTable, StandardPatternsAreRecognised) {
    struct Case {
        std::initializer_list<double> pitches;
        int jw;
    };
    const Case cases[] = {{{2, 2}, 2},
                          {{4, 4}, 3},
                          {{6, 2}, 4},
                          {{10, 2, 2, 2}, 5},
                          {{26, 2, 2, 2}, 6},
                          {{8, 2, 1, 2, 1, 2}, 7},
                          {{24, 2, 1, 2, 1, 2}, 8}};
    LineTypeConversionTable table;
    CMemFile file;
    for (const Case& c : cases) {
        const int h = Define(c.pitches, std::to_string(c.jw).c_str());
        int jw = 0;
        EXPECT_EQ(table.MatchStandardPattern(h, &jw), 1) << c.jw;
        EXPECT_EQ(jw, c.jw);
        EXPECT_EQ(table.GetJwLineType(file, header, h), c.jw);
    }
    EXPECT_EQ(table.GetUserCount(), 0);
    EXPECT_EQ(file.GetLength(), 0u);
}

// A line type of one pitch of 0 has no dashes: korvan's "Solid" (1) and a user type defined so go
// out as the JW solid line, with nothing written into the header, where a user line type of that
// pattern would come back as the undefined line type with error 217.
TEST_F(LineTypeTable, ATypeWithoutDashesIsWrittenSolid) {
    CMemFile file;
    header.WriteJwwHeader(file);
    const ULONGLONG length = file.GetLength();
    LineTypeConversionTable table;
    ASSERT_TRUE(Tables().lineTypes[1].defined);
    EXPECT_EQ(table.GetJwLineType(file, header, 1), 1);
    EXPECT_EQ(table.GetJwLineType(file, header, Define({0}, "NoDashes")), 1);
    EXPECT_EQ(table.GetUserCount(), 0);
    EXPECT_EQ(file.GetLength(), length);
    EXPECT_EQ(table.GetJwLineType(file, header, Define({3}, "OneDash")), 47);  // a dash of 3 stays a user type
}

TEST_F(LineTypeTable, AUserLineTypeIsWrittenOnceInPlaceInTheWrittenHeader) {
    CMemFile file;
    file.Write("lead", 4);
    header.WriteJwwHeader(file);
    file.Write("elements", 8);
    const int h = Define({3, 1}, "Dash");
    LineTypeConversionTable table;
    EXPECT_EQ(table.GetJwLineType(file, header, h), 47);
    EXPECT_EQ(file.GetPosition(), file.GetLength());
    EXPECT_EQ(table.GetJwLineType(file, header, h), 47);
    EXPECT_EQ(table.GetUserCount(), 1);

    // The same header written with the user line type from the start.
    header.SetLineTypePattern(47, 0xE7E7E7E7);
    header.SetLineTypeDotCount(47, 8);
    header.SetLineTypePitch(47, 1);
    header.SetLineTypePrintPitch(47, 10);
    CString name = "Dash";
    while (name.GetLength() < 110) name += ' ';
    header.SetSxfLineTypeName(17, name);
    header.SetSxfLineTypeSegmentCount(17, 2);
    header.SetSxfLineTypePitch(17, 0, 3);
    header.SetSxfLineTypePitch(17, 1, 1);
    CMemFile expected;
    expected.Write("lead", 4);
    header.WriteJwwHeader(expected);
    expected.Write("elements", 8);
    EXPECT_EQ(Contents(file), Contents(expected));
}

TEST_F(LineTypeTable, LongNamesAreCutOnACharacterAndLongPatternsRefused) {
    CMemFile file;
    header.WriteJwwHeader(file);
    std::string longName(109, 'n');
    longName += "\x82\xA0tail";  // a two-byte character across byte 110
    const int h = Define({1, 1, 1, 1}, longName.c_str());
    LineTypeConversionTable table;
    ASSERT_EQ(table.GetJwLineType(file, header, h), 47);
    const std::string bytes = Contents(file);
    const std::string field = std::string(109, 'n') + " ";
    EXPECT_NE(bytes.find(std::string("\x6E") + field), std::string::npos);
    EXPECT_EQ(bytes.find("\x82\xA0"), std::string::npos);

    // A JW user line type has at most 8 pitches: 9 and 10, which the file record has room for
    // but which a reader takes back as undefined, are refused like 11 and 12.
    const std::string before = Contents(file);
    for (const int count : {9, 10, 11, 12}) {
        uint8_t record[96] = {};
        for (int i = 0; i < count; ++i) {
            const double pitch = 1.0 + i;
            std::memcpy(record + 8 * i, &pitch, 8);
        }
        uint8_t h = 0;
        ASSERT_EQ(HostDefineLineType(drawing, static_cast<uint16_t>(count), record, std::to_string(count).c_str(), &h),
                  0);
        EXPECT_EQ(table.GetJwLineType(file, header, h), 1) << count;  // NOTDEFINEDLINETYPE
    }
    EXPECT_EQ(Contents(file), before);
    EXPECT_EQ(table.GetUserCount(), 1);
    EXPECT_EQ(app.GetErrorInfoCount(), 1);  // 217, listed once
    EXPECT_EQ(table.GetJwLineType(file, header, Define({1, 2, 3, 4, 5, 6, 7, 8}, "eight")), 48);
}

// The import takes a drawing's user line types with the pitches they have: pitches that are no
// lengths (below 0, not finite, or two that nearly cancel, whose shares of the bits no int holds)
// make no pattern, and the type goes out as the undefined line type with 217.
TEST_F(LineTypeTable, PitchesThatAreNoLengthsAreReplacedWith217) {
    CMemFile file;
    header.WriteJwwHeader(file);
    const std::string before = Contents(file);
    LineTypeConversionTable table;
    const double nan = std::nan("");
    const int types[] = {Define({1e9, -1e9 + 0.001}, "cancel"), Define({nan, 1}, "nan"), Define({-3, 5}, "negative")};
    for (int h : types) {
        EXPECT_EQ(table.GetJwLineType(file, header, h), 1) << h;  // NOTDEFINEDLINETYPE
    }
    EXPECT_EQ(Contents(file), before);
    EXPECT_EQ(table.GetUserCount(), 0);
    EXPECT_EQ(app.GetErrorInfoCount(), 1);  // 217, listed once
}

TEST_F(LineTypeTable, TheSeventeenthUserLineTypeIsRefusedWith216) {
    CMemFile file;
    header.WriteJwwHeader(file);
    LineTypeConversionTable table;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(table.GetJwLineType(file, header, Define({3.0 + i, 1}, std::to_string(i).c_str())), 47 + i);
    }
    // The host's own type 2 with a pattern of its own, met after 16 user line types.
    hostsim::SimLineType& own = host.Host().StyleTables(drawing)->lineTypes[2];
    own.number = 2;
    const double one = 1.0;
    std::memcpy(own.pattern.data(), &one, 8);
    std::memcpy(own.pattern.data() + 8, &one, 8);
    EXPECT_EQ(table.GetJwLineType(file, header, 2), 1);
    EXPECT_EQ(app.GetErrorInfoCount(), 1);
}

TEST_F(LineTypeTable, TheHeaderGetsTheDefinitionsAndTheUserLineTypePlaces) {
    CJwHeader fresh;
    LineTypeConversionTable table;
    table.BuildFromHost(fresh);
    EXPECT_EQ(fresh.GetLineTypePattern(2), 0x99999999u);
    EXPECT_EQ(fresh.GetLineTypeDotCount(2), 4u);
    EXPECT_EQ(fresh.GetLineTypePattern(32), 0xFE3FFE3Fu);
    EXPECT_EQ(fresh.GetLineTypePrintPitch(45), 20u);
    EXPECT_EQ(std::string(fresh.GetSxfColorName(1)), "black");
    EXPECT_EQ(std::string(fresh.GetSxfColorName(16)), "darkgray");
    EXPECT_EQ(std::string(fresh.GetSxfLineTypeName(32)), "dashed");
    EXPECT_EQ(fresh.GetSxfLineTypeSegmentCount(39), 6u);
    EXPECT_DOUBLE_EQ(fresh.GetSxfLineTypePitch(39, 2), 3.5);
    EXPECT_EQ(fresh.GetSxfLineTypeSegmentCount(45), 0u);  // ten pitches: the header keeps 0
    EXPECT_DOUBLE_EQ(fresh.GetSxfLineTypePitch(45, 9), 1.5);
    const std::string user(fresh.GetSxfLineTypeName(47));
    EXPECT_EQ(user.size(), 110u);
    EXPECT_EQ(user.substr(0, 9), "LType_17 ");
    EXPECT_EQ(fresh.GetLineTypeDotCount(62), 8u);
    EXPECT_EQ(fresh.GetLineTypePrintPitch(62), 18u);

    // A user line type written into this header's file lands in place as well.
    CMemFile file;
    fresh.WriteJwwHeader(file);
    const ULONGLONG length = file.GetLength();
    EXPECT_EQ(table.GetJwLineType(file, fresh, Define({10, 2, 2, 3}, "user")), 47);
    EXPECT_EQ(file.GetLength(), length);
}

TEST(LineTypeEncoding, SharesOfThreeAndOneRotateToE7) {
    // Checked through a table whose current row holds the pitches.
    hostsim::TestHost host;  // the distance tolerance
    LineTypeConversionTable table;
    table.AllocRow(0, 2);
    table.SetPitch(0, 0, 3);
    table.SetPitch(0, 1, 1);
    DWORD pattern = 0, bits = 0, pitch = 0, printPitch = 0;
    ASSERT_EQ(table.EncodePattern(16, &pattern, &bits, &pitch, &printPitch), 1);
    EXPECT_EQ(pattern, 0xE7E7E7E7u);
    EXPECT_EQ(bits, 8u);
    EXPECT_EQ(pitch, 1u);
    EXPECT_EQ(printPitch, 10u);
}

}  // namespace
