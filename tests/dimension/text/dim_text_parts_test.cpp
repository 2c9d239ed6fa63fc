// The text parts record: setters that cut only longer texts (in the caller's string too), the
// widths measured with the attribute set, the tolerance width, the value number formatted with
// the host's precision, the creator block taken over, and the text record slots.
#include <cstring>
#include <string>

#include "dimension/dim_test_support.h"
#include "dimension/text/dim_text_parts.h"
#include "dimension/text/dim_text_width.h"

namespace {

using namespace dim_set;

class DimTextPartsTest : public DimTest {
protected:
    DimTextPartsTest() {
        // Dimension texts 2 high at width factor 1 and tolerance texts at half that height: a
        // single-byte character is 0.5 wide.
        Set<double>(HostBlock144(), kTextHeight, 2);
        Set<double>(HostBlock144(), kTextWidthFactor, 1);
        Set<double>(HostBlock102(), kToleranceHeightFactor, 0.5);
    }
    DimTextParts Parts() {
        DimTextParts parts;
        DimFetchTextParts(&parts);
        return parts;
    }
};

TEST_F(DimTextPartsTest, SettersCutOnlyTextsLongerThanSixty) {
    for (size_t length : {59u, 60u, 61u, 80u}) {
        // A guard byte right after the terminator: a cut of a shorter text would write past it.
        std::string buffer(length, 'a');
        buffer += '\0';
        buffer += 'G';
        char* text = buffer.data();
        const double width = DimSetPrefixText(text);
        const size_t kept = length > 60 ? 60 : length;
        EXPECT_EQ(std::strlen(text), kept) << length;
        EXPECT_EQ(buffer[length + 1], 'G') << length;
        EXPECT_EQ(std::strlen(Parts().prefix), kept) << length;
        EXPECT_DOUBLE_EQ(width, 0.5 * kept) << length;
        EXPECT_DOUBLE_EQ(Parts().prefixWidth, width);
    }
    // A double-byte character across the cut goes whole.
    std::string wide = std::string(59, 'b') + "\x82\xa0" + "cc";
    DimSetSuffixText(wide.data());
    EXPECT_EQ(std::string(wide.c_str()), std::string(59, 'b'));
    std::string value = "12.5";
    DimSetValueText(value.data());
    EXPECT_STREQ(Parts().valueText, "12.5");
}

TEST_F(DimTextPartsTest, ToleranceWidthIsTheClassPlusTheWiderDeviation) {
    std::string fitClass = "H7", upper = "", lower = "-0.025";
    EXPECT_DOUBLE_EQ(DimSetToleranceParts(2, fitClass.data(), upper.data(), lower.data()), 0.5 * (2 + 6));
    std::string longClass = "H7H7H7", longUpper = std::string(31, '+'), none = "";
    EXPECT_DOUBLE_EQ(DimSetToleranceParts(1, longClass.data(), longUpper.data(), none.data()), 0.5 * (4 + 30));
    EXPECT_EQ(longClass, std::string("H7H7\0"
                                     "7",
                                     6));  // cut in place
    const DimTextParts parts = Parts();
    EXPECT_STREQ(parts.fitClass, "H7H7");
    EXPECT_EQ(std::strlen(parts.upper), 30u);
    EXPECT_EQ(parts.toleranceMode, 1);
    EXPECT_DOUBLE_EQ(parts.toleranceWidth, 17);
    EXPECT_EQ(DimTextWidthInAttributeSet(""), 0);
}

TEST_F(DimTextPartsTest, ValueNumberUsesTheHostsPrecision) {
    HostBlock102()[kPrecision] = 2;
    DimSetValueNumber(12.345);
    const DimTextParts parts = Parts();
    EXPECT_STREQ(parts.valueText, "12.35");
    EXPECT_EQ(parts.value, 12.345);
    EXPECT_DOUBLE_EQ(parts.valueWidth, 2.5);
    DimSetTextPartsFlag();
    EXPECT_EQ(Parts().chamferFlag, 1);
    DimClearTextPartsFlag();
    EXPECT_EQ(Parts().chamferFlag, 0);
}

TEST_F(DimTextPartsTest, CreatorBlockGivesPrefixValueAndSuffix) {
    DimCreatorTextBlock creator{};
    std::strcpy(creator.prefix, "R");
    std::strcpy(creator.valueText, "10.5");
    std::memset(creator.suffix, 'x', sizeof creator.suffix);  // not terminated: 60 are taken
    DimStoreCreatorText(&creator);
    DimCreatorTextBlock fetched{};
    DimFetchCreatorText(&fetched);
    EXPECT_STREQ(fetched.valueText, "10.5");

    DimTextParts parts{};
    std::strcpy(parts.fitClass, "H7");
    parts.toleranceMode = 3;
    DimTextPartsFromCreatorBlock(&fetched, &parts);
    EXPECT_STREQ(parts.prefix, "R");
    EXPECT_DOUBLE_EQ(parts.prefixWidth, 0.5);
    EXPECT_STREQ(parts.valueText, "10.5");
    EXPECT_EQ(std::string(parts.suffix), std::string(60, 'x'));
    EXPECT_STREQ(parts.fitClass, "");
    EXPECT_EQ(parts.toleranceMode, 0);
}

TEST_F(DimTextPartsTest, TextRecordSlotsOneAndTwo) {
    uint8_t record[kHostEntityRecordBytes];
    std::memset(record, 0x11, sizeof record);
    DimStoreTextRecord(record, 1);
    std::memset(record, 0x22, sizeof record);
    DimStoreTextRecord(record, 3);  // no slot 3: nothing is stored
    uint8_t loaded[kHostEntityRecordBytes] = {};
    DimLoadTextRecord(loaded, 1);
    EXPECT_EQ(loaded[0], 0x11);
    EXPECT_EQ(loaded[227], 0x11);
    std::memset(loaded, 0x33, sizeof loaded);
    DimLoadTextRecord(loaded, 3);
    EXPECT_EQ(loaded[0], 0x33);
    EXPECT_EQ(DimSetManualTextFlag(1), 1);
    EXPECT_EQ(DimGetManualTextFlag(), 1);
}

}  // namespace
