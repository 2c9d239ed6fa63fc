// Names and texts korvan did not write itself, as it prints them: a control character (C0, DEL,
// C1) or a byte that is not UTF-8 in a drawing's file name, in a block, group or layer name or a
// title inside a drawing is printed escaped ("\e", "\n", "\x9b"), in the report, in the error
// lines and on the progress line, so that a name cannot clear or colour the terminal nor print a
// line of its own ("IMPORTANT.jww: written, 99999 bytes"); the files, the stores and the pictures
// keep the names as they are.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"
#include "shell_line.h"
#include "tests/jw/jw_image_fixture.h"
#include "tests/jw/jww_fixture.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;
using korvan_folder::ReadFile;
using Json = nlohmann::ordered_json;

const std::string kKorvan = XANDREL_BIN_DIR "/korvan";

// Names of drawings as someone else may send them.
const std::string kColoured = "esc\x1b[2J\x1b[31mRED.jww";
const std::string kForged = "x\nIMPORTANT.jww: written, 99999 bytes\nzz.jww";

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The lines of a text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What no line korvan prints may hold: an escape, a C1 control (raw or as UTF-8), DEL.
void ExpectNoControls(const std::string& output) {
    for (const std::string& line : Lines(output)) {
        for (size_t i = 0; i < line.size(); ++i) {
            const auto byte = static_cast<unsigned char>(line[i]);
            const bool c1 = byte == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) < 0xA0;
            EXPECT_FALSE(byte == 0x1B || byte == 0x7F || byte == 0x9B || c1 || (byte < 0x20 && byte != '\r'))
                << "byte " << int(byte) << " in the line: " << line;
        }
    }
}

class KorvanPrintedNames : public KorvanFolder {};

// A batch of two drawings named to work the terminal and to forge a line: the report shows the
// names escaped, the one converted under its own name and the other skipped (".jww" before its
// end), and the only line that says a drawing written is the one drawing's.
TEST_F(KorvanPrintedNames, DrawingNamesAreEscapedAndEveryLineIsKorvansOwn) {
    Copy("Test2.jww", "in/" + kColoured);
    Copy("Test2.jww", "in/" + kForged);
    Folder("out");
    const auto [output, status] = shell_line::Run("cd " + Quoted(folder_) + " && " + kKorvan + " convert in/* out/");
    EXPECT_EQ(status, 1) << output;
    ExpectNoControls(output);
    const std::vector<std::string> lines = Lines(output);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "in/esc\\e[2J\\e[31mRED.jww:"), lines.end()) << output;
    EXPECT_NE(output.find("\n  drawing \"esc\\e[2J\\e[31mRED\": "), std::string::npos) << output;
    EXPECT_NE(output.find("\nout/esc\\e[2J\\e[31mRED.jww: written, "), std::string::npos) << output;
    EXPECT_NE(output.find("the plug-in's import cuts it short: in/x\\nIMPORTANT.jww: written, 99999 bytes\\nzz.jww\n"),
              std::string::npos)
        << output;
    size_t written = 0;
    for (const std::string& line : lines) {
        written += line.find(": written, ") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(written, 2u) << output;  // the drawing's line, and the skipped name's inside its line
    EXPECT_EQ(output.find("\nIMPORTANT.jww"), std::string::npos) << output;
    // The drawing is written under its own name.
    EXPECT_TRUE(fs::is_regular_file(Path("out/" + kColoured)));
}

// The lines that say a file cannot be read name it escaped too: a batch's skipped file, a run's
// refused file on stderr, a store that is not one.
TEST_F(KorvanPrintedNames, ErrorLinesShowNamesEscaped) {
    Copy("Test2.jww", "Test2.jww");
    Write("bad\x1b]0;title\x07.json", "{");
    const struct {
        std::string arguments;
        std::string said;
    } cases[] = {
        {"import Test2.jww " + Quoted("gone\x9b"
                                      "1m.jww"),
         "skipped: no such file: gone\\x9b1m.jww\n"},
        {"import " + Quoted("gone\x1b[2J.jww"), "korvan: no such file: gone\\e[2J.jww\n"},
        {"show " + Quoted("bad\x1b]0;title\x07.json"), "korvan: cannot load the store bad\\e]0;title\\a.json: "},
        {"import Test2.jww --svg " + Quoted("nofolder\xc2\x9b/x.svg"),
         "korvan: cannot write the drawing nofolder\\x9b/x.svg: no such folder: "},
    };
    for (const auto& c : cases) {
        const auto [output, status] = shell_line::Run("cd " + Quoted(folder_) + " && " + kKorvan + " " + c.arguments);
        EXPECT_NE(status, 0) << c.said << output;
        EXPECT_NE(output.find(c.said), std::string::npos) << c.said << "\n" << output;
        ExpectNoControls(output);
    }
}

// Names inside a drawing: a block's name, and in a store a group's, a layer's and the title. The
// report prints them escaped; the store saved again and the drawing exported keep them as they are.
TEST_F(KorvanPrintedNames, NamesInsideADrawingAreEscapedInTheReportAndKeptInTheFiles) {
    const std::string block = "B\x1b[31m\nother.jww: written, 1 bytes";
    jwtest::JwwFixture file;
    file.Count(1).Insert(1, 0, 0);
    file.Count(1).Definition(1, block.c_str(), 1).Line(0, 0, 50, 0);
    const std::string drawing = Path("blocks.jww");
    jwtest::WriteBytes(drawing, file.Get());
    const auto [imported, importStatus] =
        korvan_program::Run("import " + Quoted(drawing) + " --save " + Quoted(Path("blocks.json")));
    EXPECT_EQ(importStatus, 0) << imported;
    ExpectNoControls(imported);
    EXPECT_NE(imported.find("\"B\\e[31m\\nother.jww: written, 1 bytes\" composite of 1 members"), std::string::npos)
        << imported;

    // The store holds the name as it is; a layer's name and the title are set there too.
    Json store = Json::parse(ReadFile(Path("blocks.json")));
    Json& entities = store["drawings"][0]["entities"];
    bool found = false;
    for (const Json& entity : entities) {
        found = found || (entity.contains("group") && entity["group"]["name"] == block);
    }
    EXPECT_TRUE(found) << store.dump();
    store["drawings"][0]["settings"]["titleName"] = "T\x7f\x1b";
    store["drawings"][0]["layers"]["names"][0] = "L\r\t";
    std::ofstream(Path("named.json")) << store.dump();
    const auto [shown, showStatus] =
        korvan_program::Run("show " + Quoted(Path("named.json")) + " --save " + Quoted(Path("again.json")));
    EXPECT_EQ(showStatus, 0) << shown;
    ExpectNoControls(shown);
    EXPECT_NE(shown.find("drawing \"T\\x7f\\e\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"L\\r\\t\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"B\\e[31m\\nother.jww: written, 1 bytes\" composite"), std::string::npos) << shown;
    EXPECT_EQ(Json::parse(ReadFile(Path("again.json"))), store);
}

}  // namespace
