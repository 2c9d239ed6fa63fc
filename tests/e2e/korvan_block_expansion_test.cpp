// Blocks as deep and as many as a drawing may hold them. A dimension in the innermost of 100
// nested blocks made a composite 101 deep: the import saved it and the store loader refused it.
// Blocks that insert each other twice per level hold a million elements per 20 levels in a few
// kilobytes: korvan ran out of memory after minutes and ended the batch. Such a file is now
// refused at once as too large for the memory, while sound drawings of many blocks, and a block
// that inserts itself, import as the build makes them. All come through korvan as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"
#include "shell_line.h"
#include "tests/jw/jww_fixture.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string Text(const jwtest::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A drawing whose one insert opens `levels` definitions, each holding a line and inserting the
// next, the innermost a line and a dimension 40 long.
std::string NestedWithDimension(int levels) {
    jwtest::JwwFixture file;
    file.Count(1).Insert(1, 0, 0).Count(DWORD(levels));
    for (int n = 1; n < levels; ++n) file.Definition(n, "level", 2).Line(0, n, 10, n).Insert(n + 1, 0, 0);
    file.Definition(levels, "inner", 2).Line(0, 0, 40, 0).Dimension(0, 40, -10, "40");
    return Text(file.Get());
}

// A drawing whose one insert opens definition `levels`, each definition k inserting k - 1 twice
// and definition 0 holding a line: 2^levels lines in a file that grows by a definition a level.
std::string InsertedTwicePerLevel(int levels) {
    jwtest::JwwFixture file;
    file.Count(1).Insert(levels, 0, 0).Count(DWORD(levels + 1));
    file.Definition(0, "line", 1).Line(0, 0, 10, 0);
    for (int k = 1; k <= levels; ++k) file.Definition(k, "twice", 2).Insert(k - 1, 0, 0).Insert(k - 1, 0, 20);
    return Text(file.Get());
}

// A drawing of `inserts` inserts of one symbol of `lines` lines, in rows of 100.
std::string SymbolPlaced(int lines, int inserts) {
    jwtest::JwwFixture file;
    file.Count(DWORD(inserts));
    for (int i = 0; i < inserts; ++i) file.Insert(1, 50.0 * (i % 100), 50.0 * (i / 100));
    file.Count(1).Definition(1, "symbol", DWORD(lines));
    for (int n = 0; n < lines; ++n) file.Line(0, 0.1 * n, 40, 0.1 * n);
    return Text(file.Get());
}

// A drawing of `inserts` inserts of one block that holds a dimension 40 long.
std::string DimensionPlaced(int inserts) {
    jwtest::JwwFixture file;
    file.Count(DWORD(inserts));
    for (int i = 0; i < inserts; ++i) file.Insert(1, 50.0 * (i % 200), 20.0 * (i / 200));
    file.Count(1).Definition(1, "dim", 1).Dimension(0, 40, -10, "40");
    return Text(file.Get());
}

// A drawing of a block of `lines` lines that inserts itself, a sound block of two lines and a
// line, the blocks inserted once each.
std::string RingBesideASoundBlock(int lines) {
    jwtest::JwwFixture file;
    file.Count(3).Insert(1, 0, 0).Insert(2, 100, 0).Line(0, -10, 10, -10).Count(2);
    file.Definition(1, "ring", DWORD(lines + 1)).Insert(1, 10, 10);
    for (int n = 0; n < lines; ++n) file.Line(0, 0.1 * n, 40, 0.1 * n);
    file.Definition(2, "sound", 2).Line(0, 0, 10, 0).Line(0, 5, 10, 5);
    return Text(file.Get());
}

// What the saved store holds: its entities, the lines among them and how deep its composites
// hold one another.
struct Held {
    size_t entities = 0, lines = 0, nesting = 0;
};

Held HeldIn(const std::string& store) {
    const Json saved = Json::parse(korvan_folder::ReadFile(store));
    const Json& entities = saved["drawings"][0]["entities"];
    Held held;
    held.entities = entities.size();
    std::vector<size_t> depth(entities.size(), 0);  // 0: not yet known
    const std::function<size_t(size_t)> depthOf = [&](size_t i) {
        if (depth[i] != 0 || !entities[i].contains("group")) return depth[i];
        size_t below = 0;
        for (const Json& member : entities[i]["group"]["members"]) below = std::max(below, depthOf(member));
        return depth[i] = below + 1;
    };
    for (size_t i = 0; i < entities.size(); ++i) {
        held.lines += entities[i]["type"] == "line";
        held.nesting = std::max(held.nesting, depthOf(i));
    }
    return held;
}

class KorvanBlockExpansion : public KorvanFolder {};

// 99 definitions hold the dimension's composite 100 deep: it goes out and comes back. In 100 it
// would lie 101 deep: it is left out with 213 (as a block 101 deep is), and the 100 blocks with
// their lines are saved, loaded, written and read back whole.
TEST_F(KorvanBlockExpansion, ADimensionInTheInnermostBlockStaysWithinTheDepthLimit) {
    const struct {
        int levels;
        const char* errors;  // of the import and of the convert
        size_t nesting;      // the composites' nesting in the store
        size_t entities;     // a group and a line per level, and the dimension's composite and parts
    } cases[] = {
        {99, "errors: 0\n", 100, 99 * 2 + 3},
        {100, "errors: 1\n    213 ", 100, 100 * 2},
    };
    for (const auto& c : cases) {
        const std::string name = "dim" + std::to_string(c.levels);
        const std::string in = Write(name + ".jww", NestedWithDimension(c.levels));
        const std::string saved = Path(name + ".json"), out = Path("re" + name + ".jww"), back = Path("back.json");
        const std::string context = name + ".jww";

        const auto [imported, importStatus] = korvan_program::Run("import " + Quoted(in) + " --save " + Quoted(saved));
        EXPECT_EQ(importStatus, c.levels == 99 ? 0 : 1) << context << "\n" << imported;
        EXPECT_NE(imported.find(c.errors), std::string::npos) << context << "\n" << imported;
        const Held held = HeldIn(saved);
        EXPECT_EQ(held.nesting, c.nesting) << context;
        EXPECT_EQ(held.entities, c.entities) << context;
        EXPECT_EQ(held.lines, size_t(c.levels) + (c.levels == 99 ? 1 : 0)) << "the dimension's line is a line";
        const auto [shown, showStatus] = korvan_program::Run("show " + Quoted(saved));
        EXPECT_EQ(showStatus, 0) << context << "\n" << shown;

        const auto [converted, convertStatus] = korvan_program::Run("convert " + Quoted(in) + " " + Quoted(out));
        EXPECT_NE(converted.find(out + ": written, "), std::string::npos) << context << "\n" << converted;
        EXPECT_NE(converted.find(c.errors), std::string::npos) << context << "\n" << converted;
        const auto [again, againStatus] = korvan_program::Run("import " + Quoted(out) + " --save " + Quoted(back));
        EXPECT_EQ(againStatus, 0) << context << "\n" << again;
        EXPECT_NE(again.find("errors: 0\n"), std::string::npos) << context << "\n" << again;
        const Held whole = HeldIn(back);
        EXPECT_EQ(whole.nesting, c.nesting) << context;
        EXPECT_EQ(whole.entities, c.entities) << context;
        EXPECT_EQ(whole.lines, held.lines) << context;
        fs::remove(back);
    }
}

// Sound drawings of many blocks import whole, whatever share of the memory the blocks build:
// 1,000 inserts of a symbol of 260 lines (260,000 lines from 88 KB), and 25,001 inserts of a
// block that holds a dimension (a composite, its line and its text each).
TEST_F(KorvanBlockExpansion, SoundDrawingsOfManyBlocksImportWhole) {
    const struct {
        const char* name;
        std::string bytes;
        const char* holds;  // of the entities by type
    } cases[] = {
        {"symbols.jww", SymbolPlaced(260, 1000), "260000 line"},
        {"dimensions.jww", DimensionPlaced(25001), "25001 line, 25001 text"},
    };
    for (const auto& c : cases) {
        const std::string in = Write(c.name, c.bytes);
        const auto [imported, status] = korvan_program::Run("import " + Quoted(in));
        const std::string head = imported.substr(0, imported.find("  groups: "));
        EXPECT_EQ(status, 0) << c.name << "\n" << head;
        EXPECT_NE(imported.find(c.holds), std::string::npos) << c.name << "\n" << head;
        EXPECT_NE(imported.find("  errors: 0\n"), std::string::npos) << c.name << "\n" << head;
    }
}

// A block that inserts itself is built once, its insert of itself left out with 213, whatever its
// size; the block beside it and the line outside the blocks are kept.
TEST_F(KorvanBlockExpansion, ABlockThatInsertsItselfIsBuiltOnceBesideASoundBlock) {
    for (const int lines : {2400, 2600}) {
        const std::string name = "ring" + std::to_string(lines) + ".jww";
        const std::string in = Write(name, RingBesideASoundBlock(lines));
        const auto [imported, status] = korvan_program::Run("import " + Quoted(in));
        const std::string head = imported.substr(0, imported.find("  groups: "));
        EXPECT_EQ(status, 1) << name << "\n" << head;
        EXPECT_NE(imported.find(" (2 composite, " + std::to_string(lines + 3) + " line)\n"), std::string::npos)
            << name << "\n"
            << head;
        EXPECT_NE(imported.find("  errors: 1\n    213 "), std::string::npos) << name << "\n" << head;
    }
}

// Definitions that insert each other twice per level, 40 levels (2^40 lines in 30 KB): more than
// any machine's memory holds. The file is refused before a block is built, said as out of memory
// with its name (no drawing is made of it), and the batch goes on to the next drawing, whose blocks
// are written whole.
TEST_F(KorvanBlockExpansion, ADrawingWhoseBlocksOutgrowTheMemoryIsRefusedAndTheBatchGoesOn) {
    const std::string fan = Write("fan40.jww", InsertedTwicePerLevel(40));
    const std::string next = Write("next.jww", InsertedTwicePerLevel(3));
    const std::string out = Folder("out");
    const auto [output, status] =
        korvan_program::Run("convert " + Quoted(fan) + " " + Quoted(next) + " " + Quoted(out));
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find(fan + ": out of memory\n"), std::string::npos) << output;
    EXPECT_NE(output.find(out + "/fan40.jww: not written: out of memory\n"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(out + "/fan40.jww"));
    EXPECT_EQ(output.find(" 101 "), std::string::npos) << "no damaged file\n" << output;
    EXPECT_NE(output.find(out + "/next.jww: written, "), std::string::npos) << output;
    ASSERT_TRUE(fs::exists(out + "/next.jww"));

    const std::string back = Path("next.json");
    const auto [imported, importStatus] =
        korvan_program::Run("import " + Quoted(out + "/next.jww") + " --save " + Quoted(back));
    EXPECT_EQ(importStatus, 0) << imported;
    EXPECT_EQ(HeldIn(back).lines, 8u) << imported;
}

std::string MainJobScript() {
    const char* script = std::getenv("XANDREL_MAIN_JOB");
    return script != nullptr ? script : "";
}

// The main job's korvan (built by scripts/run beside the script's checkout) on `arguments` under
// an address-space limit of `kilobytes`.
shell_line::Outcome MainJobUnder(long kilobytes, const std::string& arguments) {
    const fs::path korvan = fs::path(MainJobScript()).parent_path().parent_path() / "build/run/bin/korvan";
    return shell_line::Run("ulimit -v " + std::to_string(kilobytes) + " && " + korvan.string() + " " + arguments);
}

// A folder of the test's own with drawings written into it, removed with the object.
struct DrawingFolder {
    explicit DrawingFolder(const std::string& name)
        : path(fs::temp_directory_path() / ("korvan-main-job-" + std::to_string(getpid()) + "-" + name)) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~DrawingFolder() { fs::remove_all(path); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
        return (path / name).string();
    }
    fs::path path;
};

constexpr long kGigabyte = 1024 * 1024;  // in the kilobytes of ulimit

// The bound on what blocks build is the memory korvan has: under an address-space limit of 3 GB,
// 1,000 inserts of a symbol of 1,000 lines (a million lines) import whole. The test build's korvan
// is sanitized and cannot start under such a limit: the case runs when the test command runs it
// through scripts/run, whose korvan is not.
TEST(MainJob, AMillionLinesFromBlocksImportUnderAnAddressSpaceLimit) {
    if (MainJobScript().empty()) {
        GTEST_SKIP() << "a sanitized korvan cannot start under an address-space limit; scripts/run's korvan is tried";
    }
    ASSERT_EQ(shell_line::Run(MainJobScript() + " --version").status, 0);  // the main job's build is current
    const DrawingFolder folder("million");
    const std::string in = folder.Write("million.jww", SymbolPlaced(1000, 1000));
    const shell_line::Outcome imported = MainJobUnder(3 * kGigabyte, "import " + Quoted(in));
    const std::string head = imported.output.substr(0, imported.output.find("  groups: "));
    EXPECT_EQ(imported.status, 0) << head;
    EXPECT_NE(head.find("1000000 line"), std::string::npos) << head;
    EXPECT_NE(imported.output.find("  errors: 0\n"), std::string::npos) << head;
}

// Under 2 GB, definitions that insert each other twice per level, 24 levels (16,777,216 lines in
// 18 KB), are refused before a block is built, said as out of memory with the file's name, and
// the batch goes on to the next drawing. Run as the case above.
TEST(MainJob, BlocksTooLargeForTheMemoryAreRefusedUnderAnAddressSpaceLimit) {
    if (MainJobScript().empty()) {
        GTEST_SKIP() << "a sanitized korvan cannot start under an address-space limit; scripts/run's korvan is tried";
    }
    ASSERT_EQ(shell_line::Run(MainJobScript() + " --version").status, 0);
    const DrawingFolder folder("fan24");
    const std::string fan = folder.Write("fan24.jww", InsertedTwicePerLevel(24));
    const std::string next = folder.Write("next.jww", InsertedTwicePerLevel(3));
    const std::string out = (folder.path / "out").string();
    fs::create_directories(out);
    const shell_line::Outcome converted =
        MainJobUnder(2 * kGigabyte, "convert " + Quoted(fan) + " " + Quoted(next) + " " + Quoted(out));
    EXPECT_EQ(converted.status, 1) << converted.output;
    EXPECT_NE(converted.output.find(fan + ": out of memory\n"), std::string::npos) << converted.output;
    EXPECT_FALSE(fs::exists(out + "/fan24.jww"));
    EXPECT_NE(converted.output.find(out + "/next.jww: written, "), std::string::npos) << converted.output;
    EXPECT_TRUE(fs::exists(out + "/next.jww"));
}

}  // namespace
