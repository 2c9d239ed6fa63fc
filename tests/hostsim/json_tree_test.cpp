// The store's JSON tree: a text nested deeper than any store korvan writes is refused as it is read,
// at the bracket that went too deep, and a store's read tree is dropped without allocating (an
// allocation refused in a destructor ends the program). The program's operator new counts what it
// is asked for while `counting` is set.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "../e2e/store_fixture.h"
#include "hostsim/json_tree.h"
#include "hostsim/store_json.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<size_t> allocations{0};

void* Allocate(std::size_t size) noexcept {
    if (counting) ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using Json = nlohmann::ordered_json;

// The allocations that `run` asks for.
template <typename Run>
size_t AllocationsOf(Run run) {
    allocations = 0;
    counting = true;
    run();
    counting = false;
    return allocations;
}

// How deep the value nests: a number 0, [] and [1] 1, [[1]] 2.
size_t DepthOf(const Json& value) {
    size_t deepest = 0;
    if (value.is_structured()) {
        for (const Json& child : value) deepest = std::max(deepest, DepthOf(child));
        return deepest + 1;
    }
    return 0;
}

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
