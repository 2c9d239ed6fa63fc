// Blocks as deep as a drawing may hold them. A dimension in the innermost of 100 nested blocks
// made a composite 101 deep: the import saved it and the store loader refused it. Through korvan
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

}  // namespace
