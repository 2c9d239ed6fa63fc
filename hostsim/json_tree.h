// JSON trees that take no more memory than they hold, to build and to drop: the store's tree read
// from its text without copying what it has read, and a tree emptied from its leaves up when it
// goes, so that destroying it allocates nothing (memory_reserve.h says why that matters).
#pragma once

#include <algorithm>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace hostsim {

// The deepest a text read into a tree may nest, objects and arrays counted from its top value (a
// top value of 1 and 2 is 1 deep, [[1]] 2). A store korvan writes nests 10 deep: the store, its
// drawings, a drawing, its entities, an entity, its fill region, the region's loops, a loop, an
// item of it and the item's centre point.
inline constexpr size_t kJsonTreeDepthLimit = 64;

// A text nested deeper than kJsonTreeDepthLimit, refused as it is read: `byte` is the place (from
// 0) of the bracket or brace that went too deep.
struct JsonTooDeep : std::runtime_error {
    explicit JsonTooDeep(size_t at) : std::runtime_error("nested too deep"), byte(at) {}
    size_t byte;
};

// A number of the text that no double holds (1e309, -1e400, an integer of 400 digits), refused as
// it is read: `byte` is the place (from 0) where the number starts.
struct JsonNumberTooLarge : std::runtime_error {
    explicit JsonNumberTooLarge(size_t at) : std::runtime_error("a number no double holds"), byte(at) {}
    size_t byte;
};

// The parser's events (nlohmann's SAX interface) into `root`, a tree of the caller's own. Each
// object's members are gathered apart and moved into it whole at its end: the library's ordered
// object copies every member it holds when it grows (its keys are const), and its own parser would
// copy every drawing of a store when the store's last member comes. A member named twice keeps its
// first place and its last value, as the library's parser gives it. A number no double holds
// throws JsonNumberTooLarge; what an exception leaves half built is emptied from its leaves up when
// the builder goes.
class JsonTreeBuilder {
public:
    using Json = nlohmann::ordered_json;

    explicit JsonTreeBuilder(Json& root) : root_(root) {}
    JsonTreeBuilder(const JsonTreeBuilder&) = delete;
    JsonTreeBuilder& operator=(const JsonTreeBuilder&) = delete;
    ~JsonTreeBuilder();

    bool null() { return Add(Json(nullptr)); }
    bool boolean(bool value) { return Add(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return Add(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Add(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Add(Json(value)); }
    bool string(Json::string_t& value) { return Add(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return Add(Json::binary(std::move(value))); }
    bool start_object(std::size_t) { return Start(false); }
    bool key(Json::string_t& key) {
        open_.back().key = std::move(key);
        return true;
    }
    bool end_object() { return End(); }
    bool start_array(std::size_t) { return Start(true); }
    bool end_array() { return End(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        ThrowJsonParseError(position, token, e);
    }

    // The arrays and objects opened and not yet ended.
    size_t Depth() const { return open_.size(); }

    // The library reports a number that overflows a double as out_of_range at the number's end:
    // JsonNumberTooLarge at its start. Any other error is thrown as it is.
    template <class Exception>
    [[noreturn]] static void ThrowJsonParseError(std::size_t position, const std::string& token, const Exception& e) {
        if constexpr (std::is_same_v<Exception, Json::out_of_range>) {
            throw JsonNumberTooLarge(position - std::min(position, token.size()));
        }
        throw e;
    }

private:
    // An object or array whose end has not come yet, with what it holds so far.
    struct Open {
        bool array = false;
        Json::array_t items;
        std::vector<std::pair<std::string, Json>> members;
        std::string key;
    };

    bool Start(bool array);
    bool Add(Json value);
    bool End();

    Json& root_;
    std::vector<Open> open_;
};

// Parses `text` into `tree`, a tree of the caller's own, as nlohmann::ordered_json::parse does
// (its parse_error, with the byte where the text broke), through a JsonTreeBuilder. A text nested
// deeper than kJsonTreeDepthLimit throws JsonTooDeep before anything deeper is read, a number no
// double holds JsonNumberTooLarge (the library's parser would throw its out_of_range, which says
// no place).
void ParseJsonTree(const std::string& text, nlohmann::ordered_json& tree);

// Empties `tree` from its leaves up: no value of it is then destroyed with children. The JSON
// library's destructor allocates a stack for the children of what it destroys, and an allocation
// refused in a destructor ends the program. It walks the tree without recursion and allocates
// nothing; it keeps the way down in a path of kJsonTreeDepthLimit places (as deep as a tree read
// by ParseJsonTree goes), and below that walks the way down again from the path's deepest place.
void ClearJsonFromLeaves(nlohmann::ordered_json& tree) noexcept;

// Empties a tree from its leaves up when it goes out of scope, also while an exception unwinds.
class JsonClearedOnExit {
public:
    explicit JsonClearedOnExit(nlohmann::ordered_json& tree) : tree_(tree) {}
    JsonClearedOnExit(const JsonClearedOnExit&) = delete;
    JsonClearedOnExit& operator=(const JsonClearedOnExit&) = delete;
    ~JsonClearedOnExit() { ClearJsonFromLeaves(tree_); }

private:
    nlohmann::ordered_json& tree_;
};

}  // namespace hostsim
