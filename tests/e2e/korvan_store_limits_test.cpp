// Numbers at and beyond what a drawing holds, as a careless or hostile hand may write them. A store
// with a number that no double holds ends korvan with status 2 and the one line that says where it
// stands, before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"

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

}  // namespace
