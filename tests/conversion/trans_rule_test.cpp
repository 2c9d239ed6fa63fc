// The import and export rules: defaults with no settings file, every page written and read back
// in the keys' order, millimetre rounding, range-checked values of a hand-edited file, resets
// and the settings-file path.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "conversion/export_trans_rule_ctl.h"
#include "conversion/import_trans_rule_ctl.h"
#include "conversion/trans_rule_ini.h"
#include "temp_folder.h"

namespace {

// The length comes from the CString itself and not from a terminating null, and the bytes are
// compared as stored, so Shift-JIS text needs no conversion before an EXPECT_EQ.
std::string Bytes(const CString& text) {
    return std::string(static_cast<LPCSTR>(text), static_cast<size_t>(text.GetLength()));
}

// The section text of keys written in order into a new file.
std::string Section(const char* name, const std::vector<std::string>& lines) {
    // Tests compare this text with the whole settings file, byte for byte, so the CRLF line ends
    // and the absence of a blank line at the end matter as much as the keys.
    std::string text = std::string("[") + name + "]\r\n";
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// Key names count from 1 while the rule arrays count from 0: Numbered("JWCCOLOR_", {5, 7}) gives
// JWCCOLOR_1=5 and JWCCOLOR_2=7. An index in a getter is therefore one less than the number in the
// file.
std::vector<std::string> Numbered(const char* prefix, const std::vector<int>& values) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < values.size(); ++i) {
        lines.push_back(std::string(prefix) + std::to_string(i + 1) + "=" + std::to_string(values[i]));
    }
    return lines;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Each test gets a new temporary folder that holds sysdata but no settings file, so a test that
// needs a file calls WriteIni before it loads. The constructor can use folder_ because members are
// built before its body runs.
class TransRules : public testing::Test {
protected:
    TransRules() { std::filesystem::create_directories(folder_.Path("sysdata")); }
    void WriteIni(const std::string& text) {
        // Binary mode keeps the CRLF pairs as given. Opening truncates, so a second call replaces
        // the former file, which the loop over image modes relies on. The unnamed stream closes at
        // the end of the statement, so the text is in the file before a rule object reads it.
        std::ofstream(folder_.Path("sysdata/Xandrel.ini"), std::ios::binary) << text;
    }
    // A file that does not exist reads as an empty string, so tests that expect no file ask the
    // file system instead.
    std::string ReadIni() const { return folder_.Read("sysdata/Xandrel.ini"); }
    CString IniPath() const { return folder_.Windows("sysdata/Xandrel.ini"); }
    // Sets the starting state and the path but does not load: each test calls LoadFromIniPath
    // itself once its file is in place.
    void Prepare(CImportTransRuleCtl& rules) const {
        rules.SetDefaults();
        rules.SetIniPath(IniPath());
    }
    void Prepare(CExportTransRuleCtl& rules) const {
        rules.SetDefaults();
        rules.SetIniPath(IniPath());
    }

    TempFolder folder_;
};

TEST(TransRuleRounding, TurnsMillimetresIntoHundredthsHalvesUp) {
    struct Case {
        double x;
        int n;
        int expected;
    };
    // The second number is one more than the decimals kept: 3 scales by 100 and 1 leaves the scale
    // alone. So 0.125 with 3 becomes 12.5 and rounds up to 13, while 2.49 with 1 becomes 2.
    const Case cases[] = {{0.125, 3, 13}, {0.134, 3, 13},  {2.5, 1, 3},  {1.6, 3, 160},
                          {0.18, 3, 18},  {15.0, 3, 1500}, {2.49, 1, 2}, {0.0, 3, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ConvRoundDecimals(c.x, c.n), c.expected) << c.x << " " << c.n;
    }
    // Values no int holds go to its nearer end, not a number to 0.
    const Case outside[] = {{1e100, 3, INT_MAX}, {1e9, 3, INT_MAX},    {-3e8, 3, INT_MIN},
                            {8e12, 1, INT_MAX},  {std::nan(""), 1, 0}, {21474836.47, 3, INT_MAX}};
    // The scaled value decides, not the input: 1e9 fits an int, but as hundredths it is 1e11 and
    // ends at INT_MAX. 21474836.47 is the edge itself, since its hundredths are exactly INT_MAX.
    for (const Case& c : outside) {
        EXPECT_EQ(ConvRoundDecimals(c.x, c.n), c.expected) << c.x << " " << c.n;
    }
}

TEST(TransRulePath, IsBuiltFromTheModulesFolderWhateverItsName) {
    struct Case {
        const char* module;
        const char* expected;
    };
    // The last path component is dropped, whatever it is called, and the folder keeps its letter
    // case. In the third case the folder bears the module's name, so cutting at the first match of
    // that name would give the wrong folder.
    const Case cases[] = {{"C:\\Cad\\Xandrel.dll", "C:\\Cad\\sysdata\\Xandrel.ini"},
                          {"c:\\cad\\plugins\\Renamed.dll", "c:\\cad\\plugins\\sysdata\\Xandrel.ini"},
                          {"D:\\xandrel.dll\\xandrel.dll", "D:\\xandrel.dll\\sysdata\\Xandrel.ini"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Bytes(ConvRuleIniPathOf(c.module)), c.expected) << c.module;
    }
}

TEST_F(TransRules, ImportWithoutAFileGivesEveryDefault) {
    CImportTransRuleCtl rules;
    Prepare(rules);
    rules.LoadFromIniPath();
    // With no file at all this is 1; the next test shows that a file lacking the setting gives 0
    // instead.
    EXPECT_EQ(rules.GetUseActiveBinder(), 1);
    EXPECT_EQ(rules.GetAlwaysAskHowToProc(), 0);
    EXPECT_EQ(rules.GetJwcAutoConvert(), 1);
    EXPECT_EQ(rules.GetJwwAutoConvert(), 1);
    EXPECT_EQ(rules.GetJwcSubLine(), 1);
    EXPECT_EQ(rules.GetJwwSubLine(), 1);
    const int jwc[6] = {5, 7, 4, 6, 3, 1};
    const int jww[9] = {5, 7, 4, 6, 3, 1, 9, 10, 8};
    const int dots[16] = {0, 1, 2, 3, 3, 4, 4, 5, 5, 5, 6, 6, 6, 6, 6, 7};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rules.GetJwcColor(i), jwc[i]);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(rules.GetJwwColor(i), jww[i]);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rules.GetJwwLineDotWidth(i), dots[i]);
    EXPECT_EQ(rules.GetJwcLineType(1), 4);
    EXPECT_EQ(rules.GetJwwLineType(1), 1);
    // Index 9 lies past the nine JWW colours and gives 4, the same fallback as a stored colour out
    // of range. The layer calls below show the same kind of edge: 255 passes through and 256 gives
    // 0.
    EXPECT_EQ(rules.GetJwwColor(9), 4);
    EXPECT_EQ(rules.GetHostLayer(255), 255);
    EXPECT_EQ(rules.GetHostLayer(256), 0);
    // Loading must not create the settings file as a side effect; a save with the write flag does
    // that.
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("sysdata/Xandrel.ini")));
}

TEST_F(TransRules, ImportFileWithoutKeysGivesDefaultsButNoActiveBinder) {
    // Two keys are enough to tell the cases apart: JWWCOLOR_1 is read as index 0, while JWWCOLOR_2
    // and the JWC settings, which are absent, keep their defaults.
    WriteIni("[JWCADIN]\r\nJWWCOLOR_1=12\r\nJWWAUTOCONVERT=0\r\n");
    CImportTransRuleCtl rules;
    Prepare(rules);
    rules.LoadFromIniPath();
    EXPECT_EQ(rules.GetUseActiveBinder(), 0);
    EXPECT_EQ(rules.GetJwwColor(0), 12);
    EXPECT_EQ(rules.GetJwwColor(1), 7);
    EXPECT_EQ(rules.GetJwwAutoConvert(), 0);
    EXPECT_EQ(rules.GetJwcSubLine(), 1);
}

TEST_F(TransRules, ImportPagesAreWrittenInTheKeysOrderAndReadBack) {
    CImportTransRuleCtl rules;
    Prepare(rules);
    rules.LoadFromIniPath();
    // The pages are saved in the order common, JWC, JWW. Keys new to a section are added at its
    // end, so the expected text below depends on this order of calls as well as on the order
    // inside each page.
    rules.SaveCommon(ImportCommonRules{1}, 1);
    ImportJwcRules jwc = rules.CopyJwcToPage();
    // Each page gets a change at the last index of an array, here index 5 for JWCCOLOR_6, so a
    // loop that stops one short shows up in the file or on reading back.
    jwc.colors[5] = 11;
    jwc.subLine = 0;
    rules.SaveJwc(jwc, 1);
    ImportJwwRules jww = rules.CopyJwwToPage();
    jww.lineTypes[7] = 20;
    jww.undefinedLineType = 3;
    jww.dotWidths[15] = 9;
    jww.autoConvert = 0;
    rules.SaveJww(jww, 1);

    std::vector<std::string> lines = {"ALWAYSASKHOWTOPROC=1"};
    Append(lines, Numbered("JWCCOLOR_", {5, 7, 4, 6, 3, 11}));
    Append(lines, Numbered("JWCLINETYPE_", {0, 4, 2, 3, 5, 6, 7, 8}));
    Append(lines, {"JWCSUBLINE=0", "JWCAUTOCONVERT=1"});
    Append(lines, Numbered("JWWCOLOR_", {5, 7, 4, 6, 3, 1, 9, 10, 8}));
    Append(lines, Numbered("JWWLINETYPE_", {0, 1, 2, 3, 5, 6, 7, 20}));
    Append(lines, Numbered("JWWLINEDOTWIDTH_", {0, 1, 2, 3, 3, 4, 4, 5, 5, 5, 6, 6, 6, 6, 6, 9}));
    Append(lines, {"JWWLINETYPE_NOTDEFINED=3", "JWWSUBLINE=1", "JWWAUTOCONVERT=0"});
    EXPECT_EQ(ReadIni(), Section("JWCADIN", lines));

    // A second object has none of the first one's memory, so the values it returns must have come
    // through the file.
    CImportTransRuleCtl again;
    Prepare(again);
    again.LoadFromIniPath();
    EXPECT_EQ(again.GetAlwaysAskHowToProc(), 1);
    EXPECT_EQ(again.GetJwcColor(5), 11);
    EXPECT_EQ(again.GetJwcSubLine(), 0);
    EXPECT_EQ(again.GetJwwLineType(7), 20);
    EXPECT_EQ(again.GetJwwUndefinedLineType(), 3);
    EXPECT_EQ(again.GetJwwLineDotWidth(15), 9);
    EXPECT_EQ(again.GetJwwAutoConvert(), 0);
}

TEST_F(TransRules, ImportSaveWithoutWriteFlagLeavesTheFileAndResetKeepsOtherPages) {
    CImportTransRuleCtl rules;
    Prepare(rules);
    rules.LoadFromIniPath();
    // With 0 as the last argument the three saves change the rules in memory and leave the disk
    // alone. The values 40 and 41 differ from the default 5, so the reset below can be told from
    // the saves.
    rules.SaveCommon(ImportCommonRules{1}, 0);
    ImportJwwRules jww = rules.CopyJwwToPage();
    jww.colors[0] = 40;
    rules.SaveJww(jww, 0);
    ImportJwcRules jwc = rules.CopyJwcToPage();
    jwc.colors[0] = 41;
    rules.SaveJwc(jwc, 0);
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("sysdata/Xandrel.ini")));
    // The second argument selects the page, here 1 for JWC: its first colour goes back from 41 to
    // 5, while the JWW colour 40 and the common setting stay as saved.
    rules.Reset(0, 1, nullptr);
    EXPECT_EQ(rules.GetJwcColor(0), 5);
    EXPECT_EQ(rules.GetJwwColor(0), 40);
    EXPECT_EQ(rules.GetAlwaysAskHowToProc(), 1);
}

TEST_F(TransRules, ImportValuesOutsideTheHostsRangeGiveTheFallback) {
    WriteIni(
        "[JWCADIN]\r\nJWCCOLOR_1=300\r\nJWWCOLOR_2=-1\r\nJWWLINETYPE_1=40\r\n"
        "JWWLINEDOTWIDTH_1=16\r\nJWWLINETYPE_NOTDEFINED=99\r\n");
    CImportTransRuleCtl rules;
    Prepare(rules);
    rules.LoadFromIniPath();
    // The fallback for a bad value is not the default for a missing key: JWCCOLOR_1 defaults to 5,
    // yet 300 gives 4. The check sits in the getter, so the page copy still holds 300.
    EXPECT_EQ(rules.GetJwcColor(0), 4);
    EXPECT_EQ(rules.GetJwwColor(1), 4);
    EXPECT_EQ(rules.GetJwwLineType(0), 0);
    EXPECT_EQ(rules.GetJwwLineDotWidth(0), 0);
    EXPECT_EQ(rules.GetJwwUndefinedLineType(), 0);
    EXPECT_EQ(rules.CopyJwcToPage().colors[0], 300);  // the stored value is kept
}

TEST_F(TransRules, ExportWithoutAFileGivesTheStandardSet) {
    CExportTransRuleCtl rules;
    Prepare(rules);
    rules.LoadFromIniPath();
    EXPECT_EQ(rules.GetUseActiveBinder(), 1);
    EXPECT_EQ(rules.GetIsWhiteBgUsed(), 1);
    EXPECT_EQ(rules.GetAutoConvertColor(), 1);
    EXPECT_EQ(rules.GetAutoConvertLineType(), 1);
    EXPECT_EQ(rules.GetNotDefinedLineType(), 1);
    EXPECT_EQ(rules.GetColorForWhiteBg(0), 0xC0C000u);
    EXPECT_EQ(rules.GetColorForBlackBg(7), 0x0000A0u);
    // Getters accept an index past their table and return a fixed value: 0 for the tenth pen
    // colour, 0.18 for the ninth print width, and below that 0 for line type 32, 0.18 for line
    // width 16 and 2 for colour number 256.
    EXPECT_EQ(rules.GetColorForWhiteBg(9), 0u);
    EXPECT_DOUBLE_EQ(rules.GetPrintLineWidth(7), 1.4);
    EXPECT_DOUBLE_EQ(rules.GetPrintLineWidth(8), 0.18);
    EXPECT_EQ(rules.GetLineType(15), 9);
    EXPECT_EQ(rules.GetLineType(20), 1);
    EXPECT_EQ(rules.GetLineType(32), 0);
    EXPECT_DOUBLE_EQ(rules.GetLineWidth(8), 2.0);
    EXPECT_DOUBLE_EQ(rules.GetLineWidth(16), 0.18);
    // Colour and number belong together: index 1 maps to pen 6, and 0xFF0000 is the sixth entry of
    // the white-background table, the one in use by default.
    EXPECT_EQ(rules.GetColorNo(1), 6);
    EXPECT_EQ(rules.GetColor(1), 0xFF0000u);
    EXPECT_EQ(rules.GetColorNo(256), 2);
    EXPECT_DOUBLE_EQ(rules.GetArrowLength(), 1.6);
    EXPECT_DOUBLE_EQ(rules.GetArrowAngle(), 15.0);
    EXPECT_DOUBLE_EQ(rules.GetDotDiameter(), 0.8);
    // The escaped bytes are the Shift-JIS form of the name, so the comparison does not depend on
    // the encoding of this source file.
    EXPECT_EQ(Bytes(rules.GetAlternativeFont()), "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E");
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("sysdata/Xandrel.ini")));
}

TEST_F(TransRules, ExportImageModeFollowsTheAbsolutePathKey) {
    struct Case {
        const char* text;
        int mode;
        int absolute;
    };
    // ABSOLUTEPATH decides how a stored mode 1 is read. If the key is missing or -1, the mode
    // becomes 2 with no absolute path; if it is 0 or 1, the mode stays 1 and the key is taken as
    // the flag.
    const Case cases[] = {{"CONVERTXCDFMODE=1\r\n", 2, 0},
                          {"CONVERTXCDFMODE=1\r\nABSOLUTEPATH=0\r\n", 1, 0},
                          {"CONVERTXCDFMODE=1\r\nABSOLUTEPATH=1\r\n", 1, 1},
                          {"CONVERTXCDFMODE=1\r\nABSOLUTEPATH=-1\r\n", 2, 0}};
    for (const Case& c : cases) {
        WriteIni(std::string("[JWCADOUT]\r\n") + c.text);
        CExportTransRuleCtl rules;
        Prepare(rules);
        rules.LoadFromIniPath();
        EXPECT_EQ(rules.GetConvertXcdfMode(), c.mode) << c.text;
        EXPECT_EQ(rules.GetAbsolutePath(), c.absolute) << c.text;
    }
}

TEST_F(TransRules, ExportLoadsMillimetresAndKeepsTheNinthColourBuiltIn) {
    WriteIni(
        "[JWCADOUT]\r\nPRINTLINEWIDTH_3=25\r\nCOLORFORWHITEBG_9=255\r\nCOLORFORWHITEBG_1=17\r\n"
        "ARROWLENGTH=255\r\nLINEWIDTH_2=13\r\n");
    CExportTransRuleCtl rules;
    Prepare(rules);
    rules.LoadFromIniPath();
    // Lengths are stored as whole hundredths of a millimetre, so 25 is 0.25 mm. The ninth
    // white-background colour ignores its key: 255 is in the file, but 0xC0C0C0 is returned.
    EXPECT_DOUBLE_EQ(rules.GetPrintLineWidth(2), 0.25);
    EXPECT_EQ(rules.GetColorForWhiteBg(8), 0xC0C0C0u);
    EXPECT_EQ(rules.GetColorForWhiteBg(0), 17u);
    // Loading fills the sheet's own copy of the colours as well as the rules, so both must show
    // the 17 from the file.
    EXPECT_EQ(rules.GetSheetColorForWhiteBg(0), 17u);
    EXPECT_DOUBLE_EQ(rules.GetArrowLength(), 2.55);
    EXPECT_DOUBLE_EQ(rules.GetLineWidth(1), 0.13);
}

TEST_F(TransRules, ExportCommonAndLineTypePagesAreWrittenInTheKeysOrder) {
    CExportTransRuleCtl rules;
    Prepare(rules);
    rules.LoadFromIniPath();
    ExportCommonRules common = rules.CopyCommonToPage();
    common.alternativeFont = "Font";
    common.modes[1] = 300;
    // 0.125 mm is 12.5 hundredths and is written as 13, so the second object reads 0.13 and not
    // the value that was saved.
    common.printWidths[0] = 0.125;
    rules.SaveCommon(common, 1);
    ExportLineTypeRules types = rules.CopyLineTypesToPage();
    types.lineTypes[0] = 5;
    types.notDefined = 7;
    rules.SaveLineTypes(types, 1);
    // The arrow angle is scaled by 100 like the lengths: 30.0 is written as 3000. The length 2.345
    // rounds to 235 and comes back as 2.35.
    rules.SaveLineEnds(ExportLineEndRules{2.345, 30.0, 0.5}, 1);

    // The expected text follows the three saves above: the common page up to ISWHITEBGUSED, then
    // the line types with their switches, then the three line-end values.
    std::vector<std::string> lines = {"OUTPUTINSIDEBLUEFRAME=0", "NOTOUTPUTHIDDENLAYER=0", "CHANGEONEBYTETOTWOBYTES=0",
                                      "CONVERTDIMMENSIONMODE=0", "ALTERNATIVEFONT=Font",   "CONVERTXCDFMODE=0",
                                      "ABSOLUTEPATH=0",          "CONVERTREGIONMODE=0",    "TARGETLAYEROFMAXOVER=300",
                                      "CONVERTDRAWFRAMEMODE=0",  "DRAWFRAMEBLOCK=0",       "DRAWFRAMELAYER=0",
                                      "CONVERTMARKUPMODE=0",     "MARKUPBLOCK=0",          "MARKUPLAYER=0"};
    Append(lines, Numbered("COLORFORWHITEBG_",
                           {0xC0C000, 0x000000, 0x00C000, 0x00C0C0, 0xC000C0, 0xFF0000, 0x808000, 0x8000FF, 0xC0C0C0}));
    Append(lines, Numbered("COLORFORBLACKBG_",
                           {0xFFFF00, 0xFFFFFF, 0x00FF00, 0x00FFFF, 0xC000C0, 0xFF2020, 0x808000, 0x0000A0, 0x808080}));
    Append(lines, Numbered("PRINTLINEWIDTH_", {13, 18, 25, 35, 50, 70, 100, 140}));
    lines.push_back("ISWHITEBGUSED=1");
    Append(lines, Numbered("LINETYPE_", {5, 2, 3, 4, 4, 5, 6, 7, 8, 8, 5, 5, 7, 8, 8, 9,
                                         1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    Append(lines, {"AUTOCONVERTLINETYPE=1", "NOTDEFINEDLINETYPE=7", "OUTPUTSUBLINE=0", "CONVERTTOSUBLINE=0",
                   "ARROWLENGTH=235", "ARROWANGLE=3000", "DOTDIAMETER=50"});
    EXPECT_EQ(ReadIni(), Section("JWCADOUT", lines));

    CExportTransRuleCtl again;
    Prepare(again);
    again.LoadFromIniPath();
    EXPECT_EQ(Bytes(again.GetAlternativeFont()), "Font");
    EXPECT_EQ(again.CopyCommonToPage().modes[1], 300);  // kept as stored
    // The limit applies when the mode is asked for: 300 stays in the page copy and in the file,
    // while GetMode answers 0.
    EXPECT_EQ(again.GetMode(CExportTransRuleCtl::kTargetLayer), 0);
    EXPECT_DOUBLE_EQ(again.GetPrintLineWidth(0), 0.13);
    EXPECT_EQ(again.GetLineType(0), 5);
    EXPECT_EQ(again.GetNotDefinedLineType(), 7);
    EXPECT_DOUBLE_EQ(again.GetArrowLength(), 2.35);
}

TEST_F(TransRules, ExportWidthAndColourPagesAreWrittenInTheKeysOrder) {
    CExportTransRuleCtl rules;
    Prepare(rules);
    rules.LoadFromIniPath();
    ExportLineWidthRules widths = rules.CopyLineWidthsToPage();
    // 0.255 mm is 25.5 hundredths, so LINEWIDTH_16 is written as 26 and read back as 0.26.
    widths.widths[15] = 0.255;
    widths.convertWithColorSetting = 1;
    rules.SaveLineWidths(widths, 1);
    ExportColorRules colours = rules.CopyColorsToPage();
    colours.colorNos[255] = 120;
    colours.colors[255] = 0x123456;
    colours.autoConvert = 0;
    rules.SaveColors(colours, 1);

    std::vector<std::string> lines =
        Numbered("LINEWIDTH_", {13, 18, 25, 35, 50, 70, 100, 140, 200, 18, 18, 18, 18, 18, 18, 26});
    lines.push_back("CONVERTWITHCOLORSETTING=1");
    // Pen numbers of the first 16 colours; the colours after them use pen 1, apart from the last,
    // which this test changed.
    const int standard[16] = {2, 6, 8, 5, 3, 1, 4, 2, 2, 7, 8, 5, 3, 4, 8, 2};
    const int white[9] = {0xC0C000, 0x000000, 0x00C000, 0x00C0C0, 0xC000C0, 0xFF0000, 0x808000, 0x8000FF, 0xC0C0C0};
    for (int n = 1; n <= 256; ++n) {
        const int no = n == 256 ? 120 : (n <= 16 ? standard[n - 1] : 1);
        // For n = 2 the pen is 6 and the value white[5], 0xFF0000. The test for 256 must come
        // first, because its number 120 would index far beyond the nine entries of white.
        const int value = n == 256 ? 0x123456 : white[no - 1];
        // COLOR_n and COLOR_NO_n alternate in the file, so the two keys are pushed in pairs and
        // not as two separate runs.
        lines.push_back("COLOR_" + std::to_string(n) + "=" + std::to_string(value));
        lines.push_back("COLOR_NO_" + std::to_string(n) + "=" + std::to_string(no));
    }
    lines.push_back("AUTOCONVERTCOLOR=0");
    EXPECT_EQ(ReadIni(), Section("JWCADOUT", lines));

    CExportTransRuleCtl again;
    Prepare(again);
    again.LoadFromIniPath();
    EXPECT_DOUBLE_EQ(again.GetLineWidth(15), 0.26);
    EXPECT_EQ(again.GetConvertWithColorSetting(), 1);
    EXPECT_EQ(again.GetColorNo(255), 120);
    EXPECT_EQ(again.GetColor(255), 0x123456u);
    EXPECT_EQ(again.GetAutoConvertColor(), 0);
    EXPECT_EQ(again.GetSheetAutoConvertColor(), 0);
}

// A width of a hand-edited file is read whole: a value beyond an int counts as that end of the
// int, not as its low 32 bits (4294967396 would be 1 mm, 99999999999 would be 12157521.91 mm).
TEST_F(TransRules, ExportWidthsOfAHandEditedFileAreReadWhole) {
    WriteIni(
        "[JWCADOUT]\r\nLINEWIDTH_1=99999999999\r\nLINEWIDTH_2=4294967396\r\nLINEWIDTH_3=-99999999999\r\n"
        "LINEWIDTH_4= 42\r\nLINEWIDTH_5=+70000\r\nLINEWIDTH_6=12abc\r\nLINEWIDTH_7=abc\r\nLINEWIDTH_8=\r\n");
    CExportTransRuleCtl rules;
    Prepare(rules);
    rules.LoadFromIniPath();
    // Leading blanks and a plus sign are accepted, and digits count up to the first other
    // character, so 12abc is 0.12 mm. Text without digits gives 0, but an empty value counts as a
    // missing key and leaves the default 1.4 of the eighth width.
    const double expected[8] = {INT_MAX / 100.0, INT_MAX / 100.0, INT_MIN / 100.0, 0.42, 700, 0.12, 0, 1.4};
    for (int k = 0; k < 8; ++k) {
        EXPECT_DOUBLE_EQ(rules.GetLineWidth(k), expected[k]) << "LINEWIDTH_" << k + 1;
    }
}

TEST_F(TransRules, ExportIndexValuesOfAHandEditedFileAreCheckedWhereUsed) {
    // The values sit on both sides of the limits: 16 against 15 for a block, 63 against 62 for a
    // line type, 357 against 356 for a colour number. Moving a limit in the rules by one should
    // make a line below fail.
    WriteIni(
        "[JWCADOUT]\r\nTARGETLAYEROFMAXOVER=256\r\nDRAWFRAMEBLOCK=16\r\nDRAWFRAMELAYER=-1\r\n"
        "MARKUPBLOCK=15\r\nMARKUPLAYER=3\r\nCONVERTXCDFMODE=7\r\nABSOLUTEPATH=0\r\n"
        "LINETYPE_1=63\r\nLINETYPE_2=62\r\nNOTDEFINEDLINETYPE=0\r\n"
        "COLOR_NO_1=10\r\nCOLOR_NO_2=100\r\nCOLOR_NO_3=357\r\nCOLOR_NO_4=356\r\nCOLOR_NO_5=9\r\n");
    CExportTransRuleCtl rules;
    Prepare(rules);
    rules.LoadFromIniPath();
    EXPECT_EQ(rules.GetMode(CExportTransRuleCtl::kTargetLayer), 0);
    EXPECT_EQ(rules.GetMode(CExportTransRuleCtl::kDrawFrameBlock), 0);
    EXPECT_EQ(rules.GetMode(CExportTransRuleCtl::kDrawFrameLayer), 0);
    EXPECT_EQ(rules.GetMode(CExportTransRuleCtl::kMarkupBlock), 15);
    EXPECT_EQ(rules.GetMode(CExportTransRuleCtl::kMarkupLayer), 3);
    // An unknown mode becomes 0 even though ABSOLUTEPATH is present and valid.
    EXPECT_EQ(rules.GetConvertXcdfMode(), 0);
    EXPECT_EQ(rules.GetLineType(0), 0);
    EXPECT_EQ(rules.GetLineType(1), 62);
    EXPECT_EQ(rules.GetNotDefinedLineType(), 1);
    // Colour numbers are accepted in two separate ranges: 9 and 356 pass, while 10 and 100, which
    // lie between the ranges, and 357 above them give the fallback 2.
    const int expected[5] = {2, 2, 2, 356, 9};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(rules.GetColorNo(k), expected[k]) << k;
    }
    EXPECT_EQ(rules.CopyColorsToPage().colorNos[2], 357);  // the stored value is kept
}

TEST_F(TransRules, ExportResetsGiveTheStandardOrSxfSet) {
    CExportTransRuleCtl rules;
    Prepare(rules);
    rules.LoadFromIniPath();
    rules.SetSheetAutoConvertLineType(0);
    // The second argument picks the page, 1 for line types and 4 for colours; the last one picks
    // the set, 1 for SXF and 0 for standard. Line type index 4 therefore goes to 37 here and back
    // to 4 at the next reset.
    rules.Reset(0, 1, nullptr, 0, 1);
    EXPECT_EQ(rules.GetNotDefinedLineType(), 31);
    EXPECT_EQ(rules.GetLineType(4), 37);
    EXPECT_EQ(rules.GetAutoConvertLineType(), 0);
    rules.Reset(0, 1, nullptr, 0, 0);
    EXPECT_EQ(rules.GetNotDefinedLineType(), 1);
    EXPECT_EQ(rules.GetLineType(4), 4);
    rules.Reset(0, 4, nullptr, 0, 1);
    EXPECT_EQ(rules.GetColorNo(1), 104);
    EXPECT_EQ(rules.GetColor(1), 0xFF0000u);
    // Index 20 is colour 21 and gets 100 + 21 = 121. Index 1 gets 104 and not 102, so the low
    // colours do not follow that sum.
    EXPECT_EQ(rules.GetColorNo(20), 121);
    // The colour reset looks at the sheet's background switch: once it is 0, the standard set
    // takes its values from the black-background table. The pen is still 6, but the value changes
    // from 0xFF0000 to 0xFF2020.
    rules.SetSheetIsWhiteBgUsed(0);
    rules.Reset(0, 4, nullptr, 0, 0);
    EXPECT_EQ(rules.GetColorNo(1), 6);
    EXPECT_EQ(rules.GetColor(1), 0xFF2020u);  // the black-background colour of pen 6
}

TEST_F(TransRules, ExportCommonResetWithThePartFlagRestoresOnlyTheSystemDefinitions) {
    CExportTransRuleCtl rules;
    Prepare(rules);
    rules.LoadFromIniPath();
    ExportCommonRules common = rules.CopyCommonToPage();
    // The five changes fall into two groups: font and hidden layer must survive the partial reset,
    // while pen colour, print width and background switch must go back. Each value differs from
    // its default, so a missed reset is visible.
    common.alternativeFont = "Kept";
    common.notOutputHiddenLayer = 1;
    common.whiteBgColors[0] = 1;
    common.printWidths[0] = 3.0;
    common.isWhiteBgUsed = 0;
    rules.SaveCommon(common, 0);
    // The fourth argument limits the common reset to the system definitions. It restores the
    // rule's background switch and the sheet's colours, but the sheet's own background switch
    // stays 0 until the full reset below sets it to 1.
    rules.Reset(0, 0, nullptr, 1, 0);
    EXPECT_EQ(Bytes(rules.GetAlternativeFont()), "Kept");
    EXPECT_EQ(rules.GetNotOutputHiddenLayer(), 1);
    EXPECT_EQ(rules.GetColorForWhiteBg(0), 0xC0C000u);
    EXPECT_EQ(rules.GetSheetColorForWhiteBg(0), 0xC0C000u);
    EXPECT_DOUBLE_EQ(rules.GetPrintLineWidth(0), 0.13);
    EXPECT_EQ(rules.GetIsWhiteBgUsed(), 1);
    EXPECT_EQ(rules.GetSheetIsWhiteBgUsed(), 0);
    rules.Reset(0, 0, nullptr, 0, 0);
    EXPECT_EQ(rules.GetNotOutputHiddenLayer(), 0);
    EXPECT_EQ(rules.GetSheetIsWhiteBgUsed(), 1);
}

}  // namespace
