// A store's text read part by part is taken as its whole tree is taken: members in any order, a
// member named twice (its last value counts), lists whose elements are not what the store holds,
// texts that hold brackets, and a text broken, nested too deep or holding a number no double holds
// anywhere, each refused for the same reason at the same place.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../e2e/store_fixture.h"
#include "hostsim/json_tree.h"
#include "hostsim/store_json.h"

namespace {

using Json = nlohmann::ordered_json;

// What became of a store: the reason it was refused, or its text saved again where it was taken.
struct Loaded {
    std::string error;
    std::string saved;
    bool operator==(const Loaded&) const = default;
};

Loaded FromText(const std::string& text) {
    hostsim::SimHost host;
    std::string error;
    const bool taken = hostsim::LoadStoreJsonText(host, text, error);
    return {error, taken ? hostsim::StoreJsonText(host) : "refused"};
}

Loaded FromTree(const std::string& text) {
    Json tree;
    const hostsim::JsonClearedOnExit cleared(tree);
    hostsim::ParseJsonTree(text, tree);
    hostsim::SimHost host;
    std::string error;
    const bool taken = hostsim::LoadStoreJson(host, tree, error);
    return {error, taken ? hostsim::StoreJsonText(host) : "refused"};
}

// The store's text with its drawing `d` written as `drawing`.
std::string WithDrawing(Json store, size_t d, const std::string& drawing) {
    store["drawings"][d] = "@drawing@";
    std::string text = store.dump(1);
    return text.replace(text.find("\"@drawing@\""), 11, drawing);
}

// An object's text with `member` ("\"key\": value") first or last among its members.
std::string First(const Json& object, const std::string& member) {
    return "{" + member + ", " + object.dump().substr(1);
}
std::string Last(const Json& object, const std::string& member) {
    const std::string text = object.dump();
    return text.substr(0, text.size() - 1) + ", " + member + "}";
}

Json Reversed(const Json& object) {
    const auto& members = object.get_ref<const Json::object_t&>();
    Json reversed = Json::object();
    for (auto member = members.rbegin(); member != members.rend(); ++member) reversed[member->first] = member->second;
    return reversed;
}

// The place of a byte (from 0) as an editor shows it.
std::string LineAndColumn(const std::string& text, size_t byte) {
    const std::string before = text.substr(0, std::min(byte, text.size()));
    const size_t lineStart = before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
    return "line " + std::to_string(std::count(before.begin(), before.end(), '\n') + 1) + ", column " +
           std::to_string(before.size() - lineStart + 1);
}

TEST(StoreJsonParts, ATextReadPartByPartIsTakenAsItsTree) {
    store_fixture::Store fixture;
    const Json good = hostsim::SaveStoreJson(fixture.host.Host());
    const Json& drawing = good["drawings"][0];
    Json reversedDrawing = good;
    reversedDrawing["drawings"][0] = Reversed(drawing);
    Json bracketed = good;
    bracketed["drawings"][0]["title"] = "\"entities\": [{\"x\": ]";
    bracketed["drawings"][0]["entities"][6]["text"] = "[{\"entities\": []}]";
    Json noDrawings = good;
    noDrawings.erase("drawings");
    Json badAttributes = good;
    badAttributes["attributes"] = 7;
    Json numberEntity = good;
    numberEntity["drawings"][1]["entities"][0] = 5;
    Json firstAttributes = Json::object();
    firstAttributes["attributes"] = good["attributes"];
    for (const auto& [key, value] : good.items()) firstAttributes[key] = value;
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // empty: taken
    };
    const Case cases[] = {
        {"as korvan writes it", good.dump(1) + "\n", ""},
        {"on one line", good.dump(), ""},
        {"after a byte-order mark", "\xEF\xBB\xBF" + good.dump(1), ""},
        {"the store's members the other way round", Reversed(good).dump(), ""},
        {"the attributes before the drawings", firstAttributes.dump(1), ""},
        {"a drawing's members the other way round, its entities first", reversedDrawing.dump(1), ""},
        {"texts that look like lists", bracketed.dump(1), ""},
        {"drawings named twice, the last taken", First(good, "\"drawings\": [[1], {\"entities\": [2]}]"), ""},
        {"drawings named twice, the last no list", Last(good, "\"drawings\": {\"entities\": []}"),
         "drawings: not a list"},
        {"entities named twice, the last taken", WithDrawing(good, 0, First(drawing, "\"entities\": [{\"index\": 5}]")),
         ""},
        {"entities named twice, the first no list", WithDrawing(good, 0, First(drawing, "\"entities\": 5")), ""},
        {"entities named twice, the last no list", WithDrawing(good, 0, Last(drawing, "\"entities\": {\"a\": [1]}")),
         "drawings[0].entities: not a list"},
        {"a drawing that is a list", WithDrawing(good, 0, "[[1], {\"entities\": []}]"), "drawings[0]: not an object"},
        {"an entity that is a number", numberEntity.dump(1), "entities[13]: not an object"},
        {"no drawings", noDrawings.dump(1), "drawings: missing"},
        {"attributes that are no list", badAttributes.dump(1), "attributes: not a list"},
    };
    for (const Case& c : cases) {
        const Loaded text = FromText(c.text);
        EXPECT_EQ(text.error, c.error) << c.name;
        EXPECT_EQ(text, FromTree(c.text)) << c.name;
    }
    EXPECT_EQ(FromText(good.dump()).saved, good.dump(1) + "\n");
}

// A text that is no store is refused where its tree would be, wherever the fault lies: in the
// store's own members, in a drawing, or in an entity that the first read reads past.
TEST(StoreJsonParts, ATextThatIsNoStoreIsRefusedWhereItsTreeIs) {
    store_fixture::Store fixture;
    const Json good = hostsim::SaveStoreJson(fixture.host.Host());
    const std::string text = good.dump(1) + "\n";
    const size_t entities = text.find("\"entities\": [");
    Json deep = good;
    Json nested = Json::array();
    for (int level = 0; level < 64; ++level) nested = Json::array({nested});
    deep["drawings"][1]["entities"][0]["extra"]["40"] = nested;
    std::string huge = good.dump(1);
    huge.replace(huge.rfind("\"current\": 0"), 12, "\"current\": 0, \"x\": [1e400]");
    const std::vector<std::string> texts = {
        "",
        "{",
        text.substr(0, entities + 14),
        text.substr(0, text.size() / 2),
        text.substr(0, text.size() - 3),
        text + "]",
        deep.dump(1),
        huge,
        "[" + text + "]",
        "{\"format\": \"korvan-store\", \"version\": 1, \"drawings\": [{\"entities\": [1e999]}]}",
    };
    for (const std::string& broken : texts) {
        std::string expected;
        try {
            expected = FromTree(broken).error;
        } catch (const nlohmann::json::parse_error& e) {
            expected = "not JSON: broken at " + LineAndColumn(broken, e.byte - 1);
        } catch (const hostsim::JsonTooDeep& e) {
            expected = "not a korvan store: nested deeper than 64 levels at " + LineAndColumn(broken, e.byte);
        } catch (const hostsim::JsonNumberTooLarge& e) {
            expected = "not a korvan store: a number no double holds at " + LineAndColumn(broken, e.byte);
        }
        EXPECT_EQ(FromText(broken), (Loaded{expected, "refused"})) << broken.substr(0, 80);
    }
}

}  // namespace
