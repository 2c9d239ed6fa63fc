// The line-width table: host widths found by value, the nearest while the host table is full,
// dot widths through the rules, and the JW widths of exported pens and elements.
#include <gtest/gtest.h>

#include "conversion/extr_cmd_dll.h"
#include "conversion/line_width_conversion_table.h"
#include "hostsim/sim_styles.h"
#include "hostsim/test_host.h"
#include "pen_test_host.h"
#include "jw/jw_header.h"

namespace {

class LineWidthTable : public PenTestHost {
protected:
    void FillHostTable() {
        const double widths[16] = {0.05, 0.1, 0.13, 0.18, 0.25, 0.35, 0.5, 0.7,
                                   1.0,  0.0, 1.4,  2.0,  0.08, 0.3,  0.6, 0.9};  // 9 is never taken
        for (int k = 0; k < 16; ++k) {
            Tables().widths[k] = {true, widths[k], static_cast<int32_t>(widths[k] * 100)};
        }
    }
};

TEST_F(LineWidthTable, FullHostTableGivesTheEqualOrNearestWidth) {
    FillHostTable();
    LineWidthConversionTable table;
    struct Case {
        int width;
        int index;
    };
    const Case cases[] = {{25, 4}, {100, 8}, {27, 4}, {45, 5}, {31, 13}, {300, 11}, {4, 0}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(table.FindHostWidth(c.width), c.index) << c.width;
    }
    const size_t messages = host.Trace().MessageCount();
    EXPECT_EQ(table.FindHostWidth(27), 4);
    EXPECT_EQ(host.Trace().MessageCount(), messages + 1);  // only the current drawing is asked
}

TEST_F(LineWidthTable, PenWidthsOfAJwwFileGoThroughDotsOrHundredths) {
    FillHostTable();
    header.SetPenWidth(1, 3);   // 3 dots: JWWLINEDOTWIDTH_3 = 2
    header.SetPenWidth(2, 35);  // 0.35 mm
    header.SetPenWidth(101, 70);
    LineWidthConversionTable table;
    table.BuildFromJw(header);
    EXPECT_EQ(table.GetHostWidth(1), 2);
    EXPECT_EQ(table.GetHostWidth(2), 5);
    EXPECT_EQ(table.GetHostWidth(1101), 7);
    EXPECT_EQ(table.GetHostWidth(50), 0);
    EXPECT_EQ(table.GetHostWidth(400), 0);
    EXPECT_EQ(app.GetErrorInfoCount(), 1);  // 203
}

// An answer is kept unless the host's table gave 0: that one is asked for again, with the host's
// messages, at every element of the pen, as the first time.
TEST_F(LineWidthTable, OnlyAZeroFromTheHostIsAskedAgain) {
    FillHostTable();
    header.SetPenWidth(1, 0);     // no dots: 0 without the host
    header.SetPenWidth(101, 5);   // 0.05 mm: host index 0
    header.SetPenWidth(102, 25);  // 0.25 mm: host index 4
    LineWidthConversionTable table;
    table.BuildFromJw(header);
    struct Case {
        int pen;
        int index;
        size_t messagesAgain;  // sent by the second and every later lookup
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {50, 0, 0}, {101, 0, 1}, {102, 4, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(table.GetHostWidth(c.pen), c.index) << c.pen;
        for (int again = 0; again < 2; ++again) {
            const size_t messages = host.Trace().MessageCount();
            EXPECT_EQ(table.GetHostWidth(c.pen), c.index) << c.pen;
            EXPECT_EQ(host.Trace().MessageCount(), messages + c.messagesAgain) << c.pen;
        }
    }
    // A table built again from other widths forgets what it kept.
    header.SetPenWidth(1, 3);  // 3 dots: JWWLINEDOTWIDTH_3 = 2
    table.BuildFromJw(header);
    EXPECT_EQ(table.GetHostWidth(1), 2);
}

TEST_F(LineWidthTable, ExportWidthsFollowTheRules) {
    LineWidthConversionTable table;
    table.BuildFromHost(header);
    EXPECT_EQ(header.GetPrintPenWidth(3), 25u);
    EXPECT_EQ(header.GetPrintPenWidth(200), 18u);
    EXPECT_DOUBLE_EQ(header.GetPrintPenWidthMm(8), 1.4);
    EXPECT_EQ(table.GetJwWidth(1, 1), 18);   // host width 1: LINEWIDTH_2 = 0.18
    EXPECT_EQ(table.GetJwWidth(1, 12), 18);  // undefined host width
    ExportLineWidthRules widths = app.GetExportRules().CopyLineWidthsToPage();
    widths.widths[1] = 0.29;
    widths.convertWithColorSetting = 1;
    app.GetExportRules().SaveLineWidths(widths, 0);
    LineWidthConversionTable byColor;
    byColor.BuildFromHost(header);
    EXPECT_EQ(byColor.GetJwWidth(1, 1), 0);
    EXPECT_EQ(byColor.GetJwWidth(8, 1), 0);
    EXPECT_EQ(byColor.GetJwWidth(101, 1), 29);
}

// A rule's width that an element's 16 bits cannot hold is taken at the nearer end, never wrapped.
TEST_F(LineWidthTable, ExportWidthsBeyondSixteenBitsAreTakenAtTheNearerEnd) {
    struct Case {
        double mm;
        int jw;
    };
    const Case cases[] = {{5.0, 500},     {655.35, 65535}, {655.36, 65535}, {700.0, 65535},
                          {1e300, 65535}, {-0.05, 0},      {-1e300, 0}};
    for (const Case& c : cases) {
        ExportLineWidthRules widths = app.GetExportRules().CopyLineWidthsToPage();
        widths.widths[1] = c.mm;
        app.GetExportRules().SaveLineWidths(widths, 0);
        LineWidthConversionTable table;
        table.BuildFromHost(header);
        EXPECT_EQ(table.GetJwWidth(1, 1), c.jw) << c.mm;
    }
}

}  // namespace
