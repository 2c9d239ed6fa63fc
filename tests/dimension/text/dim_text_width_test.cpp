// Widths of dimension texts: with the current text attributes and the attribute set's style, and
// on a caller's record that keeps the layout the measurement gave it.
#include <cstring>

#include "dimension/dim_test_support.h"
#include "dimension/text/dim_text_width.h"

namespace {

namespace hr = host_record;
namespace ds = dim_set;

class DimTextWidth : public DimTest {
protected:
    DimTextWidth() {
        hr::Set<double>(host->Attributes().text, hr::kWidthFactor - hr::kTextAttributes, 1.0);
        ds::Set<double>(HostBlock144(), ds::kTextWidthFactor, 2.0);
    }
};

TEST_F(DimTextWidth, StyleFlagTakesTheSetsWidthFactor) {
    // Single-byte characters are half the height wide at width factor 1.
    EXPECT_DOUBLE_EQ(DimMeasureTextWidthCurrent("1234", 0x11, 2), 8);  // Stylele_Flg 1 by default: factor 2
    WriteFile(AttributeFile(), "[PROPORTION]\r\nStylele_Flg=0\r\n");
    EXPECT_DOUBLE_EQ(DimMeasureTextWidthCurrent("1234", 0x11, 2), 4);
    DimBeginBatchMode();  // batch mode always takes the style
    EXPECT_DOUBLE_EQ(DimMeasureTextWidthCurrent("1234", 0x11, 2), 8);
}

TEST_F(DimTextWidth, CallersRecordKeepsTheLayout) {
    Drawing().settings.scale = 0.5;
    uint8_t record[kHostEntityRecordBytes] = {};
    hr::Set<uint16_t>(record, hr::kType, hr::kText);
    hr::Set<double>(record, hr::kWidthFactor, 1);
    hr::SetPoint(record, hr::kOrigin, {7, 7});
    record[hr::kAlignment] = 1;
    host->Command().sizeMode = 2;
    // Corners come in drawing units: 3 on paper is 6 on a drawing of scale 0.5.
    EXPECT_DOUBLE_EQ(DimMeasureTextWidth("12", record, 3), 6);
    EXPECT_EQ(hr::Double(record, hr::kHeight), 3);
    EXPECT_EQ(hr::Get<uint16_t>(record, hr::kTextFlags) & hr::kTextPaperSizes, hr::kTextPaperSizes);
    EXPECT_EQ(record[hr::kAlignment], 6);
    EXPECT_EQ(hr::Point(record, hr::kOrigin).x, 0);
    EXPECT_EQ(hr::Get<uint16_t>(record, hr::kCharCount), 2);

    host->Command().sizeMode = 1;
    EXPECT_DOUBLE_EQ(DimMeasureTextWidth("12", record, 3), 6);  // stored as 3 / 0.5
    EXPECT_EQ(hr::Double(record, hr::kHeight), 6);
    EXPECT_EQ(hr::Get<uint16_t>(record, hr::kTextFlags) & hr::kTextPaperSizes, 0);

    hr::Set<uint16_t>(record, hr::kType, hr::kLine);
    EXPECT_EQ(DimMeasureTextWidth("12", record, 3), 0);
}

}  // namespace
