// Fit-tolerance tables: lookups of the worked table (class, range, row and the formatted and
// trimmed deviations), the signature rules of both readers, comments inside words, missing
// deviations, the 200-class limit, the table paths and names, and the tolerance fields of the
// attribute set with the fit-class override.
#include <cstring>
#include <string>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/dim_test_support.h"
#include "dimension/tolerance/dim_fit_table.h"
#include "dimension/tolerance/dim_tolerance_state.h"

namespace {

using namespace dim_set;

// Two classes, two ranges 3 < s <= 6 and 6 < s <= 10; line breaks carry no meaning.
constexpr const char* kTable =
    "FitToler 2 4\nH7//hole h6\n3 6 6 10\n"
    "12 0 15 0\n"
    "0 -8 0\t-9\n";

class DimFitTable : public DimTest {
protected:
    // Writes the table as table 1 and looks the class up for the size.
    int32_t Lookup(const std::string& table, const char* fitClass, double size, DimFitLookupBlock* block) {
        WriteFile(SystemData("TolerDim.dat"), table);
        *block = DimFitLookupBlock{};
        DimGetFitTablePath(kDimFitTableCurrent, block->path);
        std::strcpy(block->fitClass, fitClass);
        block->size = size;
        return DimLookupFitClass(block);
    }
    int32_t HasClass(const std::string& table, const char* fitClass) {
        WriteFile(SystemData("TolerDim.dat"), table);
        DimFitLookupBlock block{};
        std::strcpy(block.fitClass, fitClass);
        std::FILE* file = std::fopen(SystemData("TolerDim.dat").c_str(), "r");
        const int32_t result = DimFitTableHasClass(file, &block);
        std::fclose(file);
        return result;
    }
};

TEST_F(DimFitTable, LookupsOfTheWorkedTable) {
    struct Case {
        const char* table;
        const char* fitClass;
        double size;
        int32_t result;
        double upper;
        const char* upperText;
        double lower;
        const char* lowerText;
    };
    const Case cases[] = {
        {kTable, "h6", 8, 0, 0, " 0", -0.009, "-0.009"},
        {kTable, "H7", 8, 0, 0.015, "+0.015", 0, " 0"},
        {kTable, "H7", 6, 0, 0.012, "+0.012", 0, " 0"},  // the upper bound belongs to the range
        {kTable, "h6", 3, 4, 0, "", 0, ""},              // not above the first lower bound
        {kTable, "h7", 8, 3, 0, "", 0, ""},              // classes compare case-sensitively
        {"FitTolerance 2 4 H7 h6 3 6 6 10 12 0 15 0 0 -8 0 -9", "h6", 5, 0, 0, " 0", -0.008, "-0.008"},
        {"FitToler 1 2 g6 0 3 -2//upper * ", "g6", 1, 0, -0.002, "-0.002", 0, ""},  // "*": no deviation
        {"FitToler 1 2 g6 0 3 21 -1", "g6", 1, 0, 0.021, "+0.021", -0.001, "-0.001"},
        {"Tolerance 2 4 H7 h6", "H7", 5, 2, 0, "", 0, ""},
        {"FitToler 2", "H7", 5, -1, 0, "", 0, ""},
        {"FitToler 2 4 H7 h6 3 6 6 10 12", "h6", 8, -1, 0, "", 0, ""},
        // Counts beyond any table: the row of the class lies past the end of the file.
        {"FitToler 2 4611686018427387904 H7 h6 3 6 6 10 12 0 15 0 0 -8 0 -9", "h6", 5, -1, 0, "", 0, ""},
        {"FitToler 2 9223372036854775807 H7 h6 3 6 6 10 12 0 15 0 0 -8 0 -9", "h6", 5, -1, 0, "", 0, ""},
        {"FitToler 1 99999999999999999999 g6 0 3 21 -1", "g6", 1, -1, 0, "", 0, ""},
        {"FitToler 99999999999999999999 2 g6 0 3 21 -1", "g6", 1, -1, 0, "", 0, ""},
        {"FitToler 1 -99999999999999999999 g6 0 3 21 -1", "g6", 1, 4, 0, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " / " + c.fitClass);
        DimFitLookupBlock block;
        EXPECT_EQ(Lookup(c.table, c.fitClass, c.size, &block), c.result);
        EXPECT_DOUBLE_EQ(block.upper, c.upper);
        EXPECT_DOUBLE_EQ(block.lower, c.lower);
        EXPECT_STREQ(block.upperText, c.upperText);
        EXPECT_STREQ(block.lowerText, c.lowerText);
    }
}

TEST_F(DimFitTable, ClassSearchRulesOfBothReaders) {
    EXPECT_EQ(HasClass(kTable, "H7"), 0);  // the comment after the name is cut off
    EXPECT_EQ(HasClass(kTable, "h6"), 0);
    EXPECT_EQ(HasClass(kTable, "g6"), 3);
    EXPECT_EQ(HasClass("FitTolerance 2 4 H7 h6", "H7"), 2);  // the exact signature only
    EXPECT_EQ(HasClass("FitToler 3 4 H7", "h6"), 3);         // the names end first
    EXPECT_EQ(HasClass("FitToler", "H7"), -1);
    EXPECT_EQ(HasClass("", "H7"), -1);

    // Only the first 200 of 250 classes are searched.
    std::string many = "FitToler 250 2";
    for (int i = 1; i <= 250; ++i) many += " C" + std::to_string(i);
    many += " 0 10";
    // Appended: GCC 12 falsely reports " " + a temporary as an overlapping copy (-Wrestrict).
    for (int i = 1; i <= 250; ++i) many.append(" ").append(std::to_string(i)).append(" 0");
    EXPECT_EQ(HasClass(many, "C200"), 0);
    EXPECT_EQ(HasClass(many, "C201"), 3);
    DimFitLookupBlock block;
    EXPECT_EQ(Lookup(many, "C200", 5, &block), 0);
    EXPECT_STREQ(block.upperText, "+0.200");
    EXPECT_EQ(Lookup(many, "C201", 5, &block), 3);

    // A table that cannot be opened.
    DimSetFitTableFileName("missing.dat");
    EXPECT_EQ(Lookup(kTable, "H7", 5, &block), 1);
    EXPECT_EQ(DimIsFitClassDefined("H7"), 0);
    DimSetFitTableFileName("TolerDim.dat");
    EXPECT_EQ(DimIsFitClassDefined("H7"), 1);
    EXPECT_EQ(DimIsFitClassDefined("H8"), 0);
}

TEST_F(DimFitTable, DeviationTextsAreTrimmed) {
    const std::pair<const char*, const char*> cases[] = {
        {"+0.02100", "+0.021"}, {"+0.02000", "+0.020"}, {"+0.00000", "+0"},     {"0.02100", "0.02100"},
        {"-0.00900", "-0.009"}, {" 0.000000", " 0"},    {"+1.50000", "+1.500"}, {"+0.1", "+0.1"},
    };
    for (const auto& [in, out] : cases) {
        char text[16] = {};
        std::strcpy(text, in);
        DimTrimDeviationText(text);
        EXPECT_STREQ(text, out) << in;
    }
    WriteFile(SystemData("TolerDim.dat"), kTable);
    char upper[10], lower[10];
    EXPECT_EQ(DimLookupFitDeviations(9, "h6", upper, lower), 0);
    EXPECT_STREQ(upper, " 0");
    EXPECT_STREQ(lower, "-0.009");
    EXPECT_EQ(DimLookupFitDeviations(11, "h6", upper, lower), 1);
    EXPECT_STREQ(upper, "");
    EXPECT_STREQ(lower, "");
}

TEST_F(DimFitTable, TablePathsAndTheCurrentTableName) {
    char path[kDimFitPathSize];
    WriteFile(SystemData("CMDDLGLO.INI"),
              "[DIM_FITFILE]\r\nDIM_CURRENT_FITFILENO=2\r\n"
              "[DIM_FITFILE_NAME]\r\n0=First.dat\r\n2=Second.dat\r\n");
    DimGetFitTablePath(1, path);
    const std::string first = path;
    EXPECT_EQ(first.substr(first.size() - 18), "sysdata\\Second.dat");
    const std::string base = first.substr(0, first.size() - 10);
    EXPECT_EQ(DimGetFitTablePath(2, path), base + "USERTOL1.DAT");
    EXPECT_EQ(DimGetFitTablePath(3, path), base + "ANGLETOL.DAT");
    EXPECT_EQ(DimGetFitTablePath(7, path), base);

    // A name of the caller's own is used without reading the ini file again.
    DimSetFitTableFileName("Own.dat");
    WriteFile(SystemData("CMDDLGLO.INI"), "[DIM_FITFILE_NAME]\r\n0=Other.dat\r\n");
    EXPECT_EQ(DimGetFitTablePath(1, path), base + "Own.dat");
    // Without the ini file the default name.
    std::filesystem::remove(SystemData("CMDDLGLO.INI"));
    DimSetFitTableFileName("");
    EXPECT_EQ(DimGetFitTablePath(1, path), base + "TolerDim.dat");
}

// A table name is joined onto the system data folder: a name that climbs out of it, names a
// folder or a drive is not taken, whether a caller sets it or the ini file names it.
TEST_F(DimFitTable, OnlyBareTableNamesAreTaken) {
    char path[kDimFitPathSize];
    WriteFile(SystemData("CMDDLGLO.INI"), "[DIM_FITFILE_NAME]\r\n0=First.dat\r\n");
    const std::string first = DimGetFitTablePath(1, path);
    ASSERT_EQ(first.substr(first.size() - 9), "First.dat");
    const std::string folder = first.substr(0, first.size() - 9);
    for (const char* name : {"..\\..\\secret.txt", "C:\\x\\evil.dat", "sub/a.dat", "..", "a:b"}) {
        SCOPED_TRACE(name);
        DimSetFitTableFileName("Own.dat");
        DimSetFitTableFileName(name);  // refused: the name set before stays
        EXPECT_EQ(DimGetFitTablePath(1, path), folder + "Own.dat");

        DimSetFitTableFileName("");
        WriteFile(SystemData("CMDDLGLO.INI"), std::string("[DIM_FITFILE_NAME]\r\n0=") + name + "\r\n");
        EXPECT_EQ(DimGetFitTablePath(1, path), folder + "TolerDim.dat");
    }
    EXPECT_TRUE(DimIsBareFileName("TolerDim.dat"));
    EXPECT_FALSE(DimIsBareFileName(""));
    EXPECT_FALSE(DimIsBareFileName(nullptr));
}

TEST_F(DimFitTable, ToleranceSettingsOfTheAttributeSet) {
    Drawing().settings.scale = 1;
    Set<uint16_t>(HostBlock228(), kFlagWord, 0x4000 | 2 | 0x0100);
    Set<int16_t>(HostBlock102(), kFitClassShown, 1);
    HostBlock102()[kPrecision] = 3;
    std::memcpy(HostBlock228() + kFitClassText, "H7", 3);
    Set<double>(HostBlock228(), 104, 0.75);
    int32_t upper, lower, display, precision, plusMinus;
    char fitClass[4];
    DimGetToleranceSettings(&upper, &lower, &display, fitClass, &precision, &plusMinus);
    EXPECT_EQ((std::vector<int32_t>{upper, lower, display, precision, plusMinus}),
              (std::vector<int32_t>{1, 0, 1, 3, 1}));
    EXPECT_STREQ(fitClass, "H7");

    DimSetFitClassOverride("js12", 1);
    DimGetToleranceSettings(&upper, &lower, &display, fitClass, &precision, &plusMinus);
    EXPECT_STREQ(fitClass, "js1");
    DimSetFitClassOverride("js12", 2);
    DimGetToleranceSettings(&upper, &lower, &display, fitClass, &precision, &plusMinus);
    EXPECT_STREQ(fitClass, "");
    DimSetFitClassOverride("", 0);

    // The dialog's class of up to 10 unterminated bytes is cut to the 3-byte field: the gap that
    // follows it stays.
    GrvResult result{};
    std::memcpy(result.fitClass, "h6abcdefgh", 10);
    result.classDisplay = 0;
    result.showUpper = 0;
    result.showLower = 3;
    result.plusMinus = 2;
    DimSetToleranceSettings(&result);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostBlock228() + kFitClassText), 3), std::string("h6\0", 3));
    EXPECT_EQ(Get<double>(HostBlock228(), 104), 0.75);
    EXPECT_EQ(Get<uint16_t>(HostBlock228(), kFlagWord), 4 | 0x0100);
    EXPECT_EQ(Get<int16_t>(HostBlock102(), kFitClassShown), 0);
}

}  // namespace
