// The store's JSON tree: a text nested deeper than any store korvan writes is refused as it is read,
// at the bracket that went too deep. That a tree is dropped without allocating is tested in a
// program of its own (tests/json_tree_drop), whose operator new counts.
#include <gtest/gtest.h>

#include <string>

#include "../e2e/store_fixture.h"
#include "hostsim/json_tree.h"
#include "hostsim/store_json.h"
#include "json_tree_depth.h"

namespace {

using Json = nlohmann::ordered_json;
using json_tree_depth::DepthOf;

// A store korvan writes nests 10 deep (a fill region's loop item's centre), far inside the limit;
// a text at the limit is read, one deeper is refused at the bracket or brace that went too deep,
// past texts that hold brackets.
TEST(JsonTree, ATextNestedDeeperThanTheLimitIsRefusedWhereItWentTooDeep) {
    store_fixture::Store store;
    Json saved;
    hostsim::ParseJsonTree(hostsim::StoreJsonText(store.host.Host()), saved);
    EXPECT_EQ(DepthOf(saved), 10u);
    EXPECT_LE(DepthOf(saved) * 4, hostsim::kJsonTreeDepthLimit);
    hostsim::ClearJsonFromLeaves(saved);

    const size_t limit = hostsim::kJsonTreeDepthLimit;
    const std::string head = "{\"a\": \"[{\\\"[\", \"b\": ";
    auto nested = [&head](size_t depth) {
        return head + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    };
    Json atLimit;
    hostsim::ParseJsonTree(nested(limit), atLimit);
    EXPECT_EQ(DepthOf(atLimit), limit);
    hostsim::ClearJsonFromLeaves(atLimit);
    Json deeper;
    try {
        hostsim::ParseJsonTree(nested(limit + 1), deeper);
        ADD_FAILURE() << "a text " << limit + 1 << " deep was read";
    } catch (const hostsim::JsonTooDeep& e) {
        EXPECT_EQ(e.byte, head.size() + limit - 1);
    }
    EXPECT_TRUE(deeper.is_null());
    std::string error;
    hostsim::SimHost host;
    EXPECT_FALSE(hostsim::LoadStoreJsonText(host, "\n  " + std::string(100000, '[') + std::string(100000, ']'), error));
    EXPECT_EQ(error, "not a korvan store: nested deeper than 64 levels at line 2, column 67");
}

}  // namespace
