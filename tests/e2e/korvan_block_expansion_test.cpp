// Blocks as deep and as many as a drawing may hold them. A dimension in the innermost of 100
// nested blocks made a composite 101 deep: the import saved it and the store loader refused it.
// Blocks that insert each other twice per level hold a million elements per 20 levels in a few
// kilobytes: korvan ran out of memory after minutes and ended the batch. Both come through korvan
// as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"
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

// Definitions that insert each other twice per level, 24 levels (16,777,216 lines in 18 KB): the
// file is reported damaged before a block is built, with its line, as a file whose element
// section is damaged (what lies outside the blocks is kept and written), and the batch goes on
// to the next drawing, whose blocks are written whole.
TEST_F(KorvanBlockExpansion, ADrawingWhoseBlocksExpandPastTheLimitIsRefusedAndTheBatchGoesOn) {
    const std::string fan = Write("fan24.jww", InsertedTwicePerLevel(24));
    const std::string next = Write("next.jww", InsertedTwicePerLevel(3));
    const std::string out = Folder("out");
    const auto [output, status] =
        korvan_program::Run("convert " + Quoted(fan) + " " + Quoted(next) + " " + Quoted(out));
    EXPECT_EQ(status, 1) << output;
    const size_t fanReport = output.find(fan + ":\n"), nextReport = output.find(next + ":\n");
    ASSERT_NE(fanReport, std::string::npos) << output;
    ASSERT_NE(nextReport, std::string::npos) << output;
    const std::string fanLines = output.substr(fanReport, nextReport - fanReport);
    EXPECT_NE(fanLines.find("  entities: 0\n"), std::string::npos) << output;
    EXPECT_NE(fanLines.find("  errors: 1\n    101 指定したファイルが破損しています。\n"), std::string::npos) << output;
    EXPECT_NE(output.find(out + "/next.jww: written, "), std::string::npos) << output;
    ASSERT_TRUE(fs::exists(out + "/next.jww"));

    const std::string back = Path("next.json");
    const auto [imported, importStatus] =
        korvan_program::Run("import " + Quoted(out + "/next.jww") + " --save " + Quoted(back));
    EXPECT_EQ(importStatus, 0) << imported;
    EXPECT_EQ(HeldIn(back).lines, 8u) << imported;
}

}  // namespace
