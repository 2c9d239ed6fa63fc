// Stores nested deep, as another program or a hostile hand may write them: a text nested far
// deeper than any store korvan writes, and composites that hold one another far deeper than the
// export writes blocks in blocks, end korvan with status 2 and the one line that says so, before
// anything is written; a nesting at the limit goes out and comes back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

class KorvanDeepStore : public KorvanFolder {
protected:
    // The names in the folder.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().string());
        return names;
    }

    // `korvan <arguments>` in the folder (its temporary files there too) ends with status 2 and the
    // one line, leaving the folder's names as they were.
    void ExpectRefused(const std::string& arguments, const std::string& line) {
        const std::set<std::string> before = Names();
        const auto [output, status] =
            korvan_program::Run(arguments, "cd " + Quoted(folder_) + " && TMPDIR=" + Quoted(folder_) + " ");
        EXPECT_EQ(status, 2) << arguments << "\n" << output;
        EXPECT_EQ(output, line + "\n");
        EXPECT_EQ(Names(), before) << arguments;
    }

    // The store of 2blocks.jww with its entities a chain of composites `depth` deep, each holding
    // the one before it, the first a line: the members listed first, or the owners. Its path.
    std::string Chain(const std::string& name, size_t depth, bool membersFirst) {
        if (base_.is_null()) {
            const std::string saved = Path("base.json");
            const auto [output, status] =
                korvan_program::Run("import " + Quoted((korvan_folder::kSamples / "blocks/2blocks.jww").string()) +
                                    " --save " + Quoted(saved));
            EXPECT_EQ(status, 0) << output;
            base_ = Json::parse(korvan_folder::ReadFile(saved));
            fs::remove(saved);
        }
        const Json& sample = base_["drawings"][0]["entities"];
        Json line, composite;
        for (const Json& entity : sample) {
            if (entity["type"] == "line" && line.is_null()) line = entity;
            if (entity["type"] == "composite" && entity.contains("group") && composite.is_null()) composite = entity;
        }
        // The chain is written as text from the composite's text around its index and members, the
        // store's around its entities: built as a tree, 30,000 composites take the unoptimised
        // test code most of a minute.
        line["index"] = membersFirst ? 0 : depth;
        composite["index"] = "@index@";
        composite["group"]["members"] = "@members@";
        const std::string text = composite.dump();
        const size_t index = text.find("\"@index@\""), members = text.find("\"@members@\"");
        const bool indexFirst = index < members;
        const std::string head = text.substr(0, std::min(index, members));
        const std::string middle =
            indexFirst ? text.substr(index + 9, members - index - 9) : text.substr(members + 11, index - members - 11);
        const std::string tail = text.substr(std::max(index, members) + (indexFirst ? 11 : 9));
        std::string entities = membersFirst ? line.dump() : "";
        for (size_t k = 0; k < depth; ++k) {
            const std::string number = std::to_string(membersFirst ? k + 1 : k);
            const std::string member = "[" + std::to_string(membersFirst ? k : k + 1) + "]";
            if (!entities.empty()) entities += ",";
            entities.append(head).append(indexFirst ? number : member).append(middle);
            entities.append(indexFirst ? member : number).append(tail);
        }
        if (!membersFirst) entities.append(",").append(line.dump());
        Json store = base_;
        store["attributes"] = Json::array();
        store["drawings"][0]["entities"] = "@entities@";
        std::string all = store.dump();
        all.replace(all.find("\"@entities@\""), 12, "[" + entities + "]");
        return Write(name, all);
    }

    Json base_;
};

// 90,000 arrays or objects, one in another: the read tree was emptied through one call per level
// and korvan ended with a segmentation fault.
TEST_F(KorvanDeepStore, ATextNestedFarDeeperThanAnyStoreIsRefused) {
    constexpr size_t kLevels = 90000;
    std::string objects;
    for (size_t level = 0; level < kLevels; ++level) objects += "{\"a\":";
    objects += "1" + std::string(kLevels, '}');
    const struct {
        std::string name, text, column;
    } stores[] = {
        {"arrays.json", std::string(kLevels, '[') + std::string(kLevels, ']'), "65"},
        {"objects.json", objects, "321"},
    };
    for (const auto& store : stores) {
        const std::string path = Write(store.name, store.text);
        const std::string line = "korvan: cannot load the store " + path +
                                 ": not a korvan store: nested deeper than 64 levels at line 1, column " + store.column;
        ExpectRefused("show " + Quoted(path), line);
        ExpectRefused("export o.jww --load " + Quoted(path), line);
    }
}

// Why a chain deeper than the export writes is refused, before its depth.
constexpr const char* kTooDeep =
    "groups and composites hold one another up to 100 deep (the export writes each as a "
    "block inside the block of the one that holds it), not ";

// Each way of listing a chain (its members first, or its owners) a case of its own, so that the
// long chains spread over the test program's shards.
class KorvanDeepStoreOrders : public KorvanDeepStore, public testing::WithParamInterface<bool> {};

// Composites that hold one another 30,000 deep, listed either way: the export walked them by
// recursion and ended with a segmentation fault, leaving its temporary file; the loader now
// refuses them by the outermost one, as soon in either order.
TEST_P(KorvanDeepStoreOrders, CompositesNestedDeeperThanTheExportWritesAreRefused) {
    const bool membersFirst = GetParam();
    const std::string store = Chain("chain.json", 30000, membersFirst);
    const std::string outermost = membersFirst ? "entities[30000]" : "entities[0]";
    ExpectRefused("export o.jww --load " + Quoted(store),
                  "korvan: cannot load the store " + store + ": " + outermost + ".group: " + kTooDeep + "30000");
}

INSTANTIATE_TEST_SUITE_P(Orders, KorvanDeepStoreOrders, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "MembersFirst" : "OwnersFirst");
});

// One composite past the limit is refused as well.
TEST_F(KorvanDeepStore, CompositesNestedOnePastTheLimitAreRefused) {
    const std::string past = Chain("past.json", 101, true);
    ExpectRefused("export o.jww --load " + Quoted(past),
                  "korvan: cannot load the store " + past + ": entities[101].group: " + kTooDeep + "101");
}

// How deep the composites of a store's first drawing hold one another.
size_t NestingOf(const Json& store) {
    const Json& entities = store["drawings"][0]["entities"];
    std::vector<size_t> depth(entities.size(), 0);
    size_t deepest = 0;
    // Each composite's members come before it in an import's store, so one pass from the start does.
    for (size_t i = 0; i < entities.size(); ++i) {
        if (!entities[i].contains("group")) continue;
        for (const Json& member : entities[i]["group"]["members"]) {
            depth[i] = std::max(depth[i], depth[member.get<size_t>()]);
        }
        deepest = std::max(deepest, ++depth[i]);
    }
    return deepest;
}

// At the limit, either way, the export writes the nesting whole and the import builds it back.
TEST_F(KorvanDeepStore, CompositesNestedAtTheLimitGoOutAndComeBackWhole) {
    for (const bool membersFirst : {true, false}) {
        const std::string store = Chain("chain.json", 100, membersFirst);
        const std::string out = Path("o.jww"), back = Path("back.json");
        const auto [exported, status] = korvan_program::Run("export " + Quoted(out) + " --load " + Quoted(store));
        ASSERT_EQ(status, 0) << exported;
        EXPECT_NE(exported.find("errors: 0"), std::string::npos) << exported;
        const auto [imported, importStatus] = korvan_program::Run("import " + Quoted(out) + " --save " + Quoted(back));
        ASSERT_EQ(importStatus, 0) << imported;
        const Json again = Json::parse(korvan_folder::ReadFile(back));
        EXPECT_EQ(NestingOf(again), 100u) << imported;
        EXPECT_EQ(again["drawings"][0]["entities"].size(), 101u);
        const auto [shown, showStatus] = korvan_program::Run("show " + Quoted(back));
        EXPECT_EQ(showStatus, 0) << shown;
    }
}

}  // namespace
