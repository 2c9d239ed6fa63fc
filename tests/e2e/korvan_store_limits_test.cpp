// Numbers at and beyond what a drawing holds, as a careless or hostile hand may write them. A store
// with a number that no double holds ends korvan with status 2 and the one line that says where it
// stands, before anything is written. A real drawing with one value changed is either refused by the
// import with its code (the element left out, or a layer group's scale taken as 1), or saved as it
// is: whatever korvan says it saved loads back, exports without errors, and the written file
// imports again without errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"
#include "tests/jw/jw_image_fixture.h"
#include "tests/jw/jww_fixture.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

const std::string kTest2 = (korvan_folder::kSamples / "Test2.jww").string();

// "line L, column C" of the byte at `at` (from 0) of the text.
std::string LineAndColumn(const std::string& text, size_t at) {
    const size_t lineStart = text.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t line = 1 + size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n'));
    const size_t column = lineStart == std::string::npos ? at + 1 : at - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

class KorvanStoreLimits : public KorvanFolder {
protected:
    // `korvan <arguments>` in the folder (its temporary files there too): the output and status.
    std::pair<std::string, int> RunHere(const std::string& arguments) {
        return korvan_program::Run(arguments, "cd " + Quoted(folder_) + " && TMPDIR=" + Quoted(folder_) + " ");
    }

    // Ends with status 2 and the one line, leaving the folder's files as they were.
    void ExpectRefused(const std::string& arguments, const std::string& line) {
        const auto before = Files();
        const auto [output, status] = RunHere(arguments);
        EXPECT_EQ(status, 2) << arguments << "\n" << output;
        EXPECT_EQ(output, line + "\n") << arguments;
        EXPECT_EQ(Files(), before) << arguments;
    }
};

// A number that overflows a double ended korvan with the JSON library's uncaught out_of_range
// (status 134): alone, and in place of the first line's start x of a real drawing's store.
TEST_F(KorvanStoreLimits, ANumberNoDoubleHoldsIsRefusedByItsLineAndColumn) {
    const std::string alone = Write("alone.json", "[1e309]");
    ExpectRefused("show " + Quoted(alone), "korvan: cannot load the store " + alone +
                                               ": not a korvan store: a number no double holds at line 1, column 2");

    const auto [saved, status] = RunHere("import " + Quoted(kTest2) + " --save base.json");
    ASSERT_EQ(status, 0) << saved;
    const std::string base = korvan_folder::ReadFile(Path("base.json"));
    fs::remove(Path("base.json"));
    const size_t start = base.find("\"start\": [");
    ASSERT_NE(start, std::string::npos);
    const size_t x = base.find_first_not_of(" \n", start + std::strlen("\"start\": ["));
    const size_t xEnd = base.find_first_of(",\n", x);
    const struct {
        const char* name;
        std::string number;
        std::vector<std::string> verbs;
    } cases[] = {
        {"e999.json",
         "1e999",
         {"show", "export o.jww --load", "fillet --pick 5,0 --pick 0,5 --radius 2 --save f.json --load"}},
        {"minus.json", "-1e400", {"show"}},
        {"digits.json", "1" + std::string(399, '0'), {"export o.jww --load"}},
    };
    for (const auto& c : cases) {
        const std::string text = base.substr(0, x) + c.number + base.substr(xEnd);
        const std::string store = Write(c.name, text);
        for (const std::string& verb : c.verbs) {
            ExpectRefused(verb + " " + Quoted(store), "korvan: cannot load the store " + store +
                                                          ": not a korvan store: a number no double holds at " +
                                                          LineAndColumn(text, x));
        }
    }
}

// One double of Test2.jww (1:100, 71 elements, every layer group at 1:100) changed at its place in
// the file; the code the import gives it (0: none) and the elements it keeps.
struct OneValue {
    const char* name;
    size_t offset;
    double was;
    double now;
    int code;
    int entities;
};

const OneValue kOneValues[] = {
    // Layer-group scales, as JW denominators: group 0 sets the drawing's, group 3's is its own
    // against group 0's. One that gives a scale beyond 1e-9 to 1e9 is taken as 1.
    {"group 0 at 1:1e12", 67, 100, 1e12, 204, 71},
    {"group 3 at 1e12:1", 511, 100, 1e-12, 204, 71},
    {"group 0 at 1:0", 67, 100, 0, 204, 71},
    {"group 3 at 1e6:1 holds", 511, 100, 1e-6, 0, 71},
    // Elements: a size, a place or a direction beyond what a drawing holds leaves the element out.
    {"an arc of radius 1e152", 16458, 50.000002135641324, 1e150, 207, 70},
    {"an arc of radius 1e99 holds", 16458, 50.000002135641324, 1e97, 0, 71},
    {"a point at x = 1e152", 19332, 70.09265678729787, 1e150, 225, 70},
    {"a text 1e152 wide", 16799, 2.5, 1e150, 210, 70},
    {"a text 1e152 high", 16807, 2.5, 1e150, 210, 70},
    {"a text spaced 1e152", 16815, 0, 1e150, 210, 70},
    {"a text at an angle that is no number", 16823, -109.44003977134301, std::numeric_limits<double>::quiet_NaN(), 210,
     70},
    {"a line from x = 1e152", 14567, -246.54440154440155, 1e150, 205, 70},
};

// Each value a case of its own, so that the values spread over the test program's shards.
class KorvanStoreLimitsValues : public KorvanStoreLimits, public testing::WithParamInterface<OneValue> {};

// Everything a drawing holds of a real drawing with one value changed goes through: what the
// import kept of it (71 or 70 elements, a refused one said by its code) is saved, loads, exports
// with no errors, and the written file imports again with no errors. The import saved stores of a
// group at 1:1e12, an arc of radius 1e152, a point at x = 1e152 and a text 1e152 high, wide or
// spaced, which korvan then would not load.
TEST_P(KorvanStoreLimitsValues, WhatTheImportSavesLoadsExportsAndComesBack) {
    const OneValue& c = GetParam();
    std::string bytes = korvan_folder::ReadFile(kTest2);
    double was = 0;
    std::memcpy(&was, bytes.data() + c.offset, sizeof was);
    ASSERT_EQ(was, c.was) << "Test2.jww holds another value at " << c.offset;
    std::memcpy(bytes.data() + c.offset, &c.now, sizeof c.now);
    Write("in.jww", bytes);

    const auto [imported, importStatus] = RunHere("import in.jww --save s.json");
    const std::string errors = c.code == 0 ? "  errors: 0\n" : "  errors: 1\n    " + std::to_string(c.code) + " ";
    EXPECT_EQ(importStatus, c.code == 0 ? 0 : 1) << imported;
    EXPECT_NE(imported.find(errors), std::string::npos) << imported;
    EXPECT_NE(imported.find("  entities: " + std::to_string(c.entities) + " "), std::string::npos) << imported;
    ASSERT_NE(imported.find("store saved: s.json"), std::string::npos) << imported;

    const auto [exported, exportStatus] = RunHere("export o.jww --load s.json");
    EXPECT_EQ(exportStatus, 0) << exported;
    EXPECT_NE(exported.find("  errors: 0\n"), std::string::npos) << exported;

    const auto [again, againStatus] = RunHere("import o.jww");
    EXPECT_EQ(againStatus, 0) << again;
    EXPECT_NE(again.find("  errors: 0\n"), std::string::npos) << again;
    EXPECT_NE(again.find("  entities: " + std::to_string(c.entities) + " "), std::string::npos) << again;
}

INSTANTIATE_TEST_SUITE_P(Values, KorvanStoreLimitsValues, testing::ValuesIn(kOneValues),
                         [](const testing::TestParamInfo<OneValue>& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.name)) {
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

// A picture is placed where its box holds a picture by the store's rule (its corners within
// 1e100, its width and height above 1e-6 up to 1e100), and the store korvan saves of every such
// drawing loads. A drawing of one embedded picture at (10, 20), as wide and high as its string
// says, one drawing a case, all imported in one run. One beyond is no picture: its text stays,
// said by 215. The import placed a picture 1e101 wide, which the store kept, though nothing else
// of a drawing lies beyond 1e100.
TEST_F(KorvanStoreLimits, APictureIsPlacedOnlyWhereTheStoreHoldsItsBox) {
    // The picture is 8 x 6 pixels: a box of another shape than 4:3 shows a part of it, and a part
    // of no height or width the host refuses (215) whatever the box.
    const struct {
        const char* size;  // width, height
        bool placed;
    } cases[] = {
        {"40,30", true},         {"9.6e99,7.2e99", true},  {"1.2e100,9e99", false},
        {"4e99,1.5e100", false}, {"1e101,7.5e100", false}, {"8e-7,6e-7", false},
    };
    const jwtest::Bytes section =
        jwtest::ImageSection({{"C__w_plan_bmp.bmp.gz", jwtest::GzipMember(jwtest::BitmapFile(8, 6, 1))}});
    std::string drawings;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string string = std::string("^@BM%temp%C__w_plan_bmp.bmp,") + cases[i].size;
        jwtest::JwwFixture file;
        file.Count(1).Text(string.c_str(), 10, 20);
        file.Count(0);
        const jwtest::Bytes bytes = jwtest::Joined(file.Get(), section);
        const std::string name = "in" + std::to_string(i) + ".jww";
        Write(name, std::string(bytes.begin(), bytes.end()));
        drawings += " " + name;
    }
    const auto [imported, importStatus] = RunHere("import" + drawings + " --save s.json");
    EXPECT_EQ(importStatus, 1) << imported;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].size);
        const size_t start = imported.find("in" + std::to_string(i) + ".jww:\n");
        ASSERT_NE(start, std::string::npos) << imported;
        const std::string report = imported.substr(start, imported.find(".jww:\n", start + 5) - start);
        EXPECT_NE(report.find(cases[i].placed ? "  errors: 0\n" : "  errors: 1\n    215 "), std::string::npos)
            << report;
        EXPECT_NE(report.find(cases[i].placed ? "entities: 1 (1 image)" : "entities: 1 (1 text)"), std::string::npos)
            << report;
    }
    ASSERT_NE(imported.find("store saved: s.json"), std::string::npos) << imported;
    const auto [shown, showStatus] = RunHere("show s.json");
    EXPECT_EQ(showStatus, 0) << shown;
}

}  // namespace
