// The README's table of korvan's exit statuses, row by row: each thing a row names is run as a
// user meets it and ends with that row's status, a refusal in one line that says why; and what
// korvan shows of a saved drawing (its path, its scale) reads as its user writes them.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_entity_ops.h"
#include "korvan_edit_store.h"
#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The meaning of each status in the README's table ("| 2 | a usage error ... |").
std::map<int, std::string> ExitTable() {
    std::istringstream readme(korvan_folder::ReadFile(std::string(XANDREL_SOURCE_DIR) + "/README.md"));
    std::map<int, std::string> rows;
    for (std::string line; std::getline(readme, line);) {
        if (line.size() > 6 && line.starts_with("| ") && line[2] >= '0' && line[2] <= '9' &&
            line.substr(3, 3) == " | ") {
            rows[line[2] - '0'] = line.substr(6);
        }
    }
    return rows;
}

TEST_F(KorvanFolder, EveryRowOfTheExitTableHoldsForWhatItNames) {
    const std::string good = Copy("Test1.jww", "good.jww");
    const std::string whole = korvan_folder::ReadFile(korvan_folder::kSamples / "Test7.jww");
    const std::string damaged = Write("damaged.jww", whole.substr(0, whole.size() / 2));
    const std::string house = Copy("Test2.jww", "🏠.jww");
    const std::string twin = Copy("Test2.jww", "sub/good.jww");
    const std::string notes = Write("notes.jww", "a plain text, not a drawing\n");
    const std::string jwcNotes = Write("notes.jwc", "JwwData. is no JWC signature\n");
    // The test plug-in sends a message without a handler for a path that says so, and reads no file.
    const std::string unhandled = Write("unhandled.jww", "JwwData.");
    const std::string broken = Write("broken.json", "{\"format\": \"korvan-store\", \"version\": 1");
    const std::string plainFile = Write("plain", "x");
    const std::string corner = korvan_edit_store::SavedStore("table", "corner.json", [] {
        HostAddLine({0, 0}, {10, 0});
        HostAddLine({0, 0}, {0, 10});
    });
    struct Case {
        const char* named;  // the words of the row that name the case
        std::string arguments;
        std::string says;
    };
    const std::map<int, std::vector<Case>> table = {
        {0, {{"everything asked for was done", "import " + Quoted(good), "errors: 0"}}},
        {1,
         {{"a damaged drawing", "import " + Quoted(damaged), "errors: 1"},
          {"a drawing of a batch was skipped", "import " + Quoted(good) + " " + Quoted(house), "skipped: a name"},
          {"not a drawing, a name", "import " + Quoted(notes) + " " + Quoted(good), "skipped: not a JWW or JWC"},
          {"an answer no dialog took", "import --answer name=" + Quoted(good) + " --answer ok",
           "korvan: the answer \"ok\" was not taken"},
          {"a message it has no handler for", "import --plugin korvan_test_plugin " + Quoted(unhandled),
           "host message 2599 reached no handler"},
          {"an output could not be written", "import " + Quoted(good) + " --save " + Quoted(plainFile + "/x.json"),
           "korvan: cannot write the store"}}},
        {2,
         {{"unknown verb", "frobnicate", "korvan: unknown verb: frobnicate"},
          {"option", "import " + Quoted(good) + " --bogus", "korvan: unknown argument to import: --bogus"},
          {"a missing argument", "dim radius --load " + Quoted(corner), "korvan: --pick is required"},
          {"a value out of range", "fillet --load " + Quoted(corner) + " --pick 5,0 --pick 0,5 --radius 0",
           "korvan: the radius must be a number above 0"},
          {"an output that is one of the inputs", "import " + Quoted(good) + " --svg " + Quoted(good),
           "korvan: the output " + good + " is the input " + good},
          {"two drawings of a batch written to one file",
           "convert " + Quoted(good) + " " + Quoted(twin) + " " + Quoted(Folder("out")),
           "korvan: the drawings " + good + " and " + twin + " would both be written to "},
          {"two outputs of one run that are one file",
           "import " + Quoted(good) + " --save " + Quoted(Path("one")) + " --svg " + Quoted(Path("one")),
           "korvan: the outputs " + Path("one") + " (--save) and " + Path("one") + " (--svg) are one file"},
          {"an answer korvan cannot give", "import --answer press", "korvan: cannot answer \"press\": "},
          {"no such file", "import " + Quoted(Path("none.jww")), "korvan: no such file: "},
          {"a folder", "import " + Quoted(folder_), "korvan: a folder, not a drawing: "},
          {"not a drawing", "import " + Quoted(notes), "korvan: not a JWW or JWC drawing (it does not begin as one): "},
          {"whatever its name", "import " + Quoted(jwcNotes), "korvan: not a JWW or JWC drawing"},
          {"a name Shift-JIS cannot hold", "import " + Quoted(house), "korvan: a name Shift-JIS cannot hold"},
          {"a broken store", "import " + Quoted(good) + " --load " + Quoted(broken), "korvan: cannot load the store"},
          {"no such rules file", "import " + Quoted(good) + " --rules " + Quoted(Path("none.ini")),
           "korvan: no such rules file"},
          {"no plug-in", "import " + Quoted(good) + " --plugin no_such_plugin", "korvan: plug-in library"}}},
        {3,
         {{"a command stopped", "run --plugin korvan_boundary_plugin --command 4756 --data list",
           "korvan: command 4756 stopped: "},
          {"the answers run out while a dialog waits", "import --answer ok", "korvan: command 4756 stopped: "}}},
    };
    const std::map<int, std::string> rows = ExitTable();
    ASSERT_EQ(rows.size(), 4u) << "the README's exit table";
    for (const auto& [status, cases] : table) {
        for (const Case& c : cases) {
            EXPECT_NE(rows.at(status).find(c.named), std::string::npos) << "row " << status << " names " << c.named;
            const auto [output, ran] = korvan_program::Run(c.arguments);
            EXPECT_EQ(ran, status) << c.named << ": " << c.arguments << "\n" << output;
            EXPECT_NE(output.find(c.says), std::string::npos) << c.named << ": " << c.arguments << "\n" << output;
            if (status == 2) {
                EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << c.arguments << "\n" << output;
            }
        }
    }
    std::remove(corner.c_str());
}

// korvan show names a drawing by the file the user imported, not by the Windows form the plug-in
// was given, and writes its scale as a drawing's title block does.
TEST_F(KorvanFolder, ShowNamesDrawingsByTheUsersPathAndWritesTheirScale) {
    const std::string drawing = Copy("Test1.jww", "図面.jww");
    const std::string store = Path("図面.json");
    const auto [imported, importStatus] = korvan_program::Run("import " + Quoted(drawing) + " --save " + Quoted(store));
    ASSERT_EQ(importStatus, 0) << imported;
    const auto [shown, status] = korvan_program::Run("show " + Quoted(store));
    EXPECT_EQ(status, 0) << shown;
    EXPECT_EQ(shown.rfind(drawing + " (current):\n  drawing \"図面\": paper ", 0), 0u) << shown;
    EXPECT_NE(shown.find(", scale 1:"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("C:\\"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("scale 0."), std::string::npos) << shown;
}

}  // namespace
