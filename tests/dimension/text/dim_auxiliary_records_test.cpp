// The fixed-width text of stored records, the records written by name (part value, old-form mark,
// format record, DwgDxf data) and the drawing's relation counter, as the host stores them.
#include <cstring>
#include <string>

#include "dimension/dim_test_support.h"
#include "dimension/text/dim_auxiliary_records.h"
#include "dimension/text/dim_fixed_text.h"
#include "host/host_ext_attr.h"

namespace {

TEST(DimFixedText, FieldsHaveExactlyTheirWidth) {
    struct Case {
        double value;
        int width;
        const char* text;
    };
    // Decimals fill what the sign and the whole part leave: -2.25 in 12 characters gets nine of
    // them. Both 1e-13 and 1e9 come out as zero, while 999999998.5 still keeps its value.
    const Case doubles[] = {
        {12.5, 24, "12.500000000000000000000"},
        {1234.5, 12, "1234.5000000"},
        {1e-13, 12, "0.0000000000"},
        {1e9, 12, "0.0000000000"},
        {-2.25, 12, "-2.250000000"},
        {999999998.5, 12, "999999998.50"},
    };
    for (const Case& c : doubles) {
        std::string text;
        DimFormatFixedDouble(text, c.value, c.width);
        EXPECT_EQ(text, c.text) << c.value;
    }
    // The calls append to one string: 7 padded on the left, 123 cut to "12", -1 cut to "-", "H7"
    // padded on the right and "ABCDEF" cut to four characters.
    std::string text;
    DimFormatFixedInt(text, 7, 2);
    DimFormatFixedInt(text, 123, 2);
    DimFormatFixedInt(text, -1, 1);
    DimFormatFixedText(text, "H7", 4);
    DimFormatFixedText(text, "ABCDEF", 4);
    EXPECT_EQ(text, " 712-H7  ABCD");

    // The end position is exclusive and -1 means up to the end of the data; text fields drop their
    // blanks, so " H 7 x" reads as H7x.
    const std::string data = "12.500000000 7 H 7 x";
    EXPECT_EQ(DimParseFixedDouble(data, 0, 12), 12.5);
    EXPECT_EQ(DimParseFixedInt(data, 12, 14), 7);
    EXPECT_EQ(DimParseFixedText(data, 14, -1), "H7x");
    EXPECT_EQ(DimParseFixedText(data, 40, 50), "");
    EXPECT_EQ(DimParseFixedInt(data, 17, 99), 7);  // clipped to the data
}

class DimValueRecords : public DimTest {};

TEST_F(DimValueRecords, RecordsAreStoredByNameInTheirTextForm) {
    const uint64_t line = NewLine({0, 0}, {1, 0}, 111);
    EXPECT_NE(DimWritePartValue(line, 2.5), 0);
    EXPECT_EQ(Stored(1, line, 10035, "V2.5-1-01"), "2.5000000000");
    // The mark goes under the same number and name as the part value, so it replaces the 2.5
    // written above.
    EXPECT_NE(DimMarkOldValueRecord(line), 0);
    EXPECT_EQ(Stored(1, line, 10035, "V2.5-1-01"), "1");

    DimSetFormatExtras(0, 0);
    EXPECT_NE(DimWriteFormatRecord(line, 3, 0, 1, 2, 1), 0);
    EXPECT_EQ(Stored(1, line, 10080, "1-0"), " 3 0 0 0 1 2");
    DimSetFormatExtras(4, 123);
    // The fields in order are -10, extra 4, 5, extra 123, 6 and 7. Here -10 and 123 are kept
    // whole, where DimFormatFixedInt with width 2 would cut them.
    DimWriteFormatRecord(line, -10, 5, 6, 7, 1);
    EXPECT_EQ(Stored(1, line, 10080, "1-0"), "-10 4 5123 6 7");  // wide values shift later fields
}

TEST_F(DimValueRecords, DwgDxfDataAndTheRelationCounter) {
    const uint64_t line = NewLine({0, 0}, {1, 0});
    uint8_t data[kDimDwgDxfBytes];
    for (int i = 0; i < kDimDwgDxfBytes; ++i) data[i] = static_cast<uint8_t>(i * 3);
    EXPECT_NE(DimWriteDwgDxfBlob(line, data), 0);
    uint8_t back[kDimDwgDxfBytes] = {};
    EXPECT_EQ(DimReadDwgDxfBlob(line, back), 1);
    EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);
    EXPECT_EQ(DimReadDwgDxfBlob(NewLine({0, 0}, {2, 0}), back), 0);

    EXPECT_EQ(DimNextRelationNumber(), 1);
    EXPECT_EQ(DimNextRelationNumber(), 2);
    // The drawing stores the number last handed out, not the next one.
    int32_t stored = 0;
    EXPECT_EQ(HostReadExtAttr(8, drawing, 10039, "RelationDim", &stored, sizeof stored), 1);
    EXPECT_EQ(stored, 2);
}

}  // namespace
