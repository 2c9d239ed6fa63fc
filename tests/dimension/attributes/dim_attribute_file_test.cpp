// The dimension attribute file: defaults with no file at all, writes cut to their formats'
// widths, the multi-circle settings, the arc-length arc mode, the manual text colour, the prefix
// key of each language and the file the host names for Chinese.
#include <string>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_settings.h"
#include "dimension/dim_test_support.h"

namespace {

// The tests call the Dim getters and setters and check both sides: what a getter hands back and
// what text stands in the file named by AttributeFile(). Out-parameters are mostly filled with 9
// or another unlikely value first, so that an expected 0 or 1 proves the getter wrote it. Which
// file and key a call uses depends on the host's CONFIG entries and on uiLanguage, so the tests
// change those between calls. Where a test writes first and reads later, the getter must return
// the value as it was cut for the file, not the value passed in.
class DimAttributeFile : public DimTest {};

TEST_F(DimAttributeFile, DefaultsWithoutAFile) {
    // These start at 0 because the default expected is 1; the getters below expect mostly 0 and so
    // start at 9.
    int32_t flags[5] = {};
    EXPECT_EQ(DimGetProportionFlags(&flags[0], &flags[1], &flags[2], &flags[3], &flags[4]), 1);
    for (int32_t flag : flags) EXPECT_EQ(flag, 1);
    int32_t diameter = 9, radius = 9;
    uint16_t aux = 9;
    EXPECT_EQ(DimGetArcSignFlags(&diameter, &radius, &aux), 2);
    EXPECT_EQ(diameter, 0);
    EXPECT_EQ(radius, 0);
    int32_t form = 9, sort = 9, count = 9, arrow = 9, centre = 9;
    double distance = 9;
    DimGetMultiConfig(&form, &sort, &count, &distance, &arrow, &centre);
    EXPECT_EQ(form, 0);
    EXPECT_EQ(sort, 4031);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(distance, 1.5);
    EXPECT_EQ(arrow, 1);
    EXPECT_EQ(centre, 0);
    int32_t colour = 9;
    EXPECT_EQ(DimGetManualCharColor(0, &colour), 0);
    EXPECT_EQ(colour, 0);
    EXPECT_EQ(DimGetNonChamferSignFlag(), 0);
    int32_t display = 9, autoMode = 9, decimal = 9, escape = 9, breaks = 9, comma = 9, arcMode = 9;
    DimGetDisplayFormFlags(&display, &autoMode);
    DimGetDecimalEscapeFlags(&decimal, &escape);
    DimGetBreakCount(&breaks);
    DimGetCommaMode(&comma);
    DimGetArcLengthArcMode(&arcMode);
    EXPECT_EQ(display, 1);
    EXPECT_EQ(autoMode, 1);
    EXPECT_EQ(decimal, 0);
    EXPECT_EQ(escape, 1);
    EXPECT_EQ(breaks, 0);
    EXPECT_EQ(comma, 0);
    EXPECT_EQ(arcMode, 1);
    EXPECT_EQ(DimGetNoCheckMultiCircle(), 0);
    int32_t angleFlag = 9, angleNumber = 9;
    DimGetAngleUnitSettings(0, &angleFlag, &angleNumber);
    EXPECT_EQ(angleFlag, 0);
    EXPECT_EQ(angleNumber, 2);
    // Asking for defaults must not create the file. The prefix getter tested further down differs:
    // it writes a missing key.
    EXPECT_FALSE(std::filesystem::exists(AttributeFile()));
}

TEST_F(DimAttributeFile, WritesAreCutToTheirFormatsWidth) {
    // Each flag gets one character: 12 is stored as "1", -1 as a bare "-", while 0 and 7 fit as
    // they are.
    DimSetProportionFlags(12, -1, 0, 1, 7);
    // The width 2 is both minimum and maximum here: 123 is cut to "12", and the 5 of the next call
    // is padded to " 5".
    DimSetUnitCode(0, 123);  // "%2d"
    DimSetUnitCode(1, 5);
    DimSetManualCharColor(0, 4);  // stored 1-based
    // Sort 12345 keeps four characters (1234), count 1234 keeps three (123), and distance 12.345
    // is rounded to two decimals and padded to seven characters.
    DimSetMultiConfig(2, 12345, 1234, 12.345, 3, 1);
    DimSetAngleUnitSettings(0, 1, 0);
    const std::string file = ReadFile(AttributeFile());
    // The line end is part of each search text, so a value that was not cut, such as
    // DETQTY_MAX=1234, would not match.
    for (const char* line : {"Stylele_Flg=1\r\n", "CharHeight_Flg=-\r\n", "CharColor_Flg=0\r\n", "LeadColor_Flg=7\r\n",
                             "DimLengthUnit=12\r\n", "DimAngleUnit= 5\r\n", "ManualCharColor= 5\r\n", "SORTNO=1234\r\n",
                             "DETQTY_MAX=123\r\n", "DRAWDISTANCE=  12.35\r\n", "ARROW_NO=3\r\n", "Is_Angle_Uint= 1\r\n",
                             "Is_Angle_UintNo= 0\r\n"}) {
        EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;
    }
    int32_t colour = 0;
    // The getter takes the 1 off again: 5 in the file is colour 4, given both as result and
    // through the pointer.
    EXPECT_EQ(DimGetManualCharColor(0, &colour), 4);
    int32_t form, sort, count, arrow, centre;
    double distance;
    DimGetMultiConfig(&form, &sort, &count, &distance, &arrow, &centre);
    EXPECT_EQ(sort, 1234);
    EXPECT_EQ(count, 123);
    // An exact comparison works because the getter parses the text 12.35, which gives the same
    // double as the literal.
    EXPECT_EQ(distance, 12.35);
    int32_t flag = 0, number = 0;
    DimGetAngleUnitSettings(0, &flag, &number);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(number, 0);
}

TEST_F(DimAttributeFile, ArcLengthArcModeFromItsTwoKeys) {
    // With both keys at 1 the flag key wins and the mode is 1; mode 2 needs the flag at 0 and the
    // position key at 1.
    WriteFile(AttributeFile(), "[PROPORTION]\r\nArcLendDim_ArcFlg=1\r\nArcLendDim_ArcPosMode=1\r\n");
    int32_t mode = 0;
    DimGetArcLengthArcMode(&mode);
    EXPECT_EQ(mode, 1);
    // Each row holds the mode to set, then the flag and the position mode expected in the file.
    // The 7 stands for a mode outside 0 to 2, which is written like mode 1.
    const int32_t written[][3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {7, 1, 0}};
    for (const auto& c : written) {
        DimSetArcLengthArcMode(c[0]);
        const std::string file = ReadFile(AttributeFile());
        EXPECT_NE(file.find("ArcLendDim_ArcFlg=" + std::to_string(c[1])), std::string::npos) << c[0];
        EXPECT_NE(file.find("ArcLendDim_ArcPosMode=" + std::to_string(c[2])), std::string::npos) << c[0];
        DimGetArcLengthArcMode(&mode);
        // What comes back is the mode rebuilt from the two keys, so 7 reads as 1.
        EXPECT_EQ(mode, c[0] == 2 ? 2 : c[0] == 0 ? 0 : 1) << c[0];
    }
}

TEST_F(DimAttributeFile, ModuleCopyIsZeroAtFirstAndLeavesTheStyleCountAlone) {
    // Six of the seven slots are handed to the first two calls; the last keeps its 9 for the call
    // in mode 3.
    int32_t values[7] = {9, 9, 9, 9, 9, 9, 9};
    int32_t styleCount = 42;
    double height = 9;
    DimGetAttributeSettings(1, &values[0], &values[1], &values[2], &values[3], &height, &styleCount, &values[4],
                            &values[5]);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(values[i], 0) << i;
    EXPECT_EQ(height, 0);
    EXPECT_EQ(styleCount, 42);
    DimSetAttributeSettings(1, 1, 3, 5, 2, 2.5, 1, 4);
    DimGetAttributeSettings(1, &values[0], &values[1], &values[2], &values[3], &height, &styleCount, &values[4],
                            &values[5]);
    EXPECT_EQ(values[1], 3);
    EXPECT_EQ(values[5], 4);
    EXPECT_EQ(height, 2.5);
    // The height set through mode 1 is also what the separate saved-height getter returns.
    double saved = 0;
    DimGetSavedTextHeight(&saved);
    EXPECT_EQ(saved, 2.5);
    DimGetAttributeSettings(3, &values[0], &values[1], &values[2], &values[3], &height, &styleCount, &values[4],
                            &values[6]);
    EXPECT_EQ(values[6], 9);  // other modes write nothing
}

TEST_F(DimAttributeFile, PrefixKeyFollowsTheLanguageAndChineseHasItsOwnFile) {
    const struct {
        int32_t language;
        const char* key;
    } cases[] = {
        {1033, "PREFIX_ENG"}, {1042, "PREFIX_KOR"}, {2052, "PREFIX_CHN"}, {1041, "PREFIX_JPN"}, {0, "PREFIX_JPN"}};
    // Language 0 has no key of its own and shows the fallback to PREFIX_JPN.
    for (const auto& c : cases) {
        host->Command().uiLanguage = c.language;
        EXPECT_STREQ(DimPrefixKey(), c.key);
    }
    const std::string chinese = AttributeFile() + ".chn";
    Settings().SetSystem("CONFIG", "DIMATTRFILE_CHINESE", chinese);
    WriteFile(chinese, "[PREFIXSTRING]\r\nPREFIX_CHN=L,X\r\n");
    host->Command().uiLanguage = 2052;
    // The start text differs from the file's entry, so "L,X" can only come from the Chinese file.
    char text[1024] = "fallback";
    DimGetPrefixString(text);
    EXPECT_STREQ(text, "L,X");
    // The file is chosen anew at each call: after this switch the getter must leave the Chinese
    // file, although its CONFIG entry is still set.
    host->Command().uiLanguage = 1041;
    std::strcpy(text, "L,J");
    DimGetPrefixString(text);  // missing: the caller's text, written so that the key exists
    EXPECT_STREQ(text, "L,J");
    EXPECT_NE(ReadFile(AttributeFile()).find("PREFIX_JPN=L,J"), std::string::npos);
    EXPECT_EQ(ReadFile(chinese).find("PREFIX_JPN"), std::string::npos);
}

TEST_F(DimAttributeFile, PathOfThePreviousCallStaysWhenTheHostDropsTheSetting) {
    DimSetBreakCount(3);
    // The write above has already resolved the path. With the entry gone the getter must still
    // reach that file, since the default count would be 0 and not 3.
    Settings().system.erase({"CONFIG", "DIMATTRFILE"});
    int32_t count = 0;
    EXPECT_EQ(DimGetBreakCount(&count), 3);
}

}  // namespace
