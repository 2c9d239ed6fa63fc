// The colour part of the pen tables: the colour distance, pen colours registered in a host
// drawing (exact, registered once when missing, nearest when the host table is full), host
// colours given JW pen colours on export, and the lookups with numbers outside the table.
#include <gtest/gtest.h>

#include <fstream>

#include "conversion/color_conversion_table.h"
#include "conversion/extr_cmd_dll.h"
#include "hostsim/sim_styles.h"
#include "hostsim/test_host.h"
#include "pen_test_host.h"
#include "jw/jw_header.h"
#include "temp_folder.h"

namespace {

TEST(ColorDistance, UsesAbsoluteWeightedDifferences) {
    struct Case {
        uint32_t a, b;
        int expected;
    };
    const Case cases[] = {
        {0x000000, 0x000001, 8},  {0x000001, 0x000000, 8},    // red weighs 8, either way
        {0x101010, 0x202020, 27}, {0x202020, 0x101010, 27},   // equal differences unweighted
        {0x000000, 0x200000, 64}, {0x000000, 0x000020, 256},  // no wrap: black is far from red
        {0x000000, 0x000100, 4},  {0x123456, 0x123456, 0},   {0x0000FF, 0x000000, 2040},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorConversionTable::ColorDistance(c.a, c.b), c.expected) << std::hex << c.a << " " << c.b;
    }
}

class ColorTable : public PenTestHost {
protected:
    void SetUp() override {
        PenTestHost::SetUp();
        app.GetImportRules().SetIniPath(folder.Windows("Xandrel.ini"));
        app.GetExportRules().SetIniPath(folder.Windows("Xandrel.ini"));
    }
    void FillHostTable() {
        for (int k = 8; k < 256; ++k) {
            Tables().colours[k] = {true, 0x010101u * static_cast<uint32_t>(k)};
        }
    }

    TempFolder folder;
};

TEST_F(ColorTable, ImportFindsRegistersOnceAndWritesTheThreshold) {
    header.SetPenColor(1, 0x0000FF);  // the host's red
    header.SetPenColor(2, 0x123456);
    header.SetPenColor(3, 0x123456);
    ColorConversionTable table;
    table.BuildFromJw(header);
    table.RegisterInHost(drawing);
    EXPECT_EQ(table.GetHostColor(1), 1);
    const int added = table.GetHostColor(2);
    EXPECT_GE(added, 8);
    EXPECT_EQ(table.GetHostColor(3), added);
    EXPECT_EQ(Tables().colours[added].colour, 0x123456u);
    EXPECT_FALSE(Tables().colours[added + 1].inUse && Tables().colours[added + 1].colour == 0x123456u);
    EXPECT_EQ(table.GetHostColor(0), 4);
    EXPECT_EQ(table.GetHostColor(50), 4);
    EXPECT_EQ(table.GetHostColor(1005), 5);
    EXPECT_EQ(table.GetHostColor(400), 4);
    EXPECT_EQ(app.GetErrorInfoCount(), 1);  // 202 for colour 400 only
    EXPECT_NE(folder.Read("Xandrel.ini").find("RESEMBLECOLORTHRESHOLD=60"), std::string::npos);
}

TEST_F(ColorTable, ImportIntoAFullHostTableTakesTheNearestOrFourWithThresholdZero) {
    FillHostTable();
    header.SetPenColor(1, 0x0505FF);  // nearest: the host's red 0x0000FF at index 1
    ColorConversionTable table;
    table.BuildFromJw(header);
    table.RegisterInHost(drawing);
    EXPECT_EQ(table.GetHostColor(1), 1);

    std::ofstream(folder.Path("Xandrel.ini"), std::ios::binary) << "[JWCADIN]\r\nRESEMBLECOLORTHRESHOLD=0\r\n";
    ColorConversionTable exact;
    exact.BuildFromJw(header);
    exact.RegisterInHost(drawing);
    EXPECT_EQ(exact.GetHostColor(1), 4);
}

// A pen colour with a high byte is no RGB value a drawing's colour table holds: it is said (202) and
// the pen keeps the fallback index 4, where the table took it and korvan's store then refused it.
TEST_F(ColorTable, ImportOfAPenColourThatIsNoRgbValueTakesFourAndSaysSo) {
    header.SetPenColor(2, 0x01123456);
    header.SetPenColor(3, 0x123456);
    ColorConversionTable table;
    table.BuildFromJw(header);
    table.RegisterInHost(drawing);
    EXPECT_EQ(table.GetHostColor(2), 4);
    EXPECT_GE(table.GetHostColor(3), 8);
    for (const auto& entry : Tables().colours) EXPECT_LE(entry.colour, 0xFFFFFFu);
    EXPECT_EQ(app.GetErrorInfoCount(), 1);  // 202
}

TEST_F(ColorTable, ImportOfBlackOnABlackBackgroundTakesTheWhiteEntry) {
    host.Host().Styles().background = 0x000000;
    header.SetPenColor(1, 0x000000);
    ColorConversionTable table;
    table.BuildFromJw(header);
    table.RegisterInHost(drawing);
    EXPECT_EQ(table.GetHostColor(1), 7);
}

TEST_F(ColorTable, ExportGivesPensEqualColoursAndNewUserSxfColours) {
    Tables().colours[8] = {true, 0x123456};
    Tables().colours[9] = {true, 0x123456};
    Tables().colours[10] = {true, 0x00C000};  // white-background pen 3
    ColorConversionTable table;
    table.BuildFromHost(header);
    EXPECT_EQ(table.GetJwColor(0), 2);  // black: pen 2 comes before SXF black
    EXPECT_EQ(table.GetJwColor(8), 117);
    EXPECT_EQ(table.GetJwColor(9), 117);
    EXPECT_EQ(table.GetJwColor(10), 3);
    EXPECT_EQ(header.GetPenColor(117), 0x123456u);
    EXPECT_EQ(header.GetPrintPenColor(117), 0x123456u);
    EXPECT_EQ(header.GetPenColor(0), 0xFFFFFFu);
    EXPECT_EQ(header.GetPenColor(104), 0xFF0000u);
    EXPECT_EQ(table.GetJwColor(300), 0);
}

TEST_F(ColorTable, ExportBeyondTheUserSxfColoursTakesTheNearestPen) {
    FillHostTable();  // 248 distinct greys beside the eight basic colours
    ColorConversionTable table;
    table.BuildFromHost(header);
    // Greys 8 .. 249 (but 0x808080 and 0xC0C0C0, SXF pens) take the 240 user SXF colours.
    EXPECT_EQ(table.GetJwColor(8), 117);
    EXPECT_EQ(table.GetJwColor(249), 356);
    EXPECT_EQ(table.GetValue(356), 0xF9F9F9u);
    EXPECT_EQ(table.GetJwColor(250), 356);  // nearest: 0xF9F9F9
    EXPECT_EQ(table.GetJwColor(254), 108);  // nearest: SXF white
    EXPECT_EQ(table.GetJwColor(192), 115);  // equal to SXF light grey
    EXPECT_EQ(table.FindJwColor(0xFAFAFA, 0), ColorConversionTable::kNone);
}

}  // namespace
