// The store's JSON tree is dropped without allocating: an allocation refused in a destructor ends
// the program, and the JSON library's own destructor allocates a stack for the children of what it
// destroys. This program's operator new counts (counted_new.h).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../e2e/store_fixture.h"
#include "../hostsim/json_tree_depth.h"
#include "counted_new.h"
#include "hostsim/json_tree.h"
#include "hostsim/store_json.h"

namespace {

using Json = nlohmann::ordered_json;
using counted_new::AllocationsOf;
using json_tree_depth::DepthOf;

TEST(JsonTree, AStoresReadTreeIsDroppedWithoutAllocating) {
    store_fixture::Store store;
    const std::string text = hostsim::StoreJsonText(store.host.Host());
    auto tree = std::make_unique<Json>();
    hostsim::ParseJsonTree(text, *tree);
    ASSERT_EQ(tree->dump(1) + "\n", text);
    // The library's own drop of a copy allocates: the count sees it.
    auto copy = std::make_unique<Json>(*tree);
    EXPECT_GT(AllocationsOf([&] { copy.reset(); }), 0u);
    EXPECT_EQ(AllocationsOf([&] {
                  { const hostsim::JsonClearedOnExit cleared(*tree); }
                  tree.reset();
              }),
              0u);
}

// A tree deeper than the walk's path (one made in memory, not read) is emptied all the same,
// without allocating.
TEST(JsonTree, ATreeDeeperThanThePathIsEmptiedWithoutAllocating) {
    auto tree = std::make_unique<Json>(Json::array({1, "two"}));
    for (int level = 0; level < 1000; ++level) {
        Json outer = Json::object();
        outer["level"] = level;
        outer["inner"] = std::move(*tree);
        *tree = Json::array({std::move(outer), Json::array({3})});
    }
    EXPECT_EQ(DepthOf(*tree), 2001u);
    EXPECT_EQ(AllocationsOf([&] { hostsim::ClearJsonFromLeaves(*tree); }), 0u);
    EXPECT_EQ(*tree, Json::array());
    EXPECT_EQ(AllocationsOf([&] { tree.reset(); }), 0u);
}

}  // namespace
