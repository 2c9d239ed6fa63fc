// Trees built from the parser's events, and trees emptied from their leaves up.
#include "hostsim/json_tree.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace hostsim {

namespace {

using Json = nlohmann::ordered_json;

// An array or object opened deeper than the limit: the how-manieth opened in the text (from 1).
struct OpenedTooDeep {
    size_t opened;
};

// A builder that refuses a text nested deeper than kJsonTreeDepthLimit as it opens the array or
// object that goes too deep.
class DepthLimitedBuilder : public JsonTreeBuilder {
public:
    using JsonTreeBuilder::JsonTreeBuilder;

    bool start_object(std::size_t size) { return Opened() && JsonTreeBuilder::start_object(size); }
    bool start_array(std::size_t size) { return Opened() && JsonTreeBuilder::start_array(size); }

private:
    bool Opened() {
        ++opened_;
        if (Depth() >= kJsonTreeDepthLimit) throw OpenedTooDeep{opened_};
        return true;
    }

    size_t opened_ = 0;
};

// The place of the `count`-th bracket or brace (from 1) that opens an array or an object, outside
// the texts; the parser has read the text up to it, so every text before it is whole.
size_t OpeningAt(const std::string& text, size_t count) {
    bool inText = false;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (inText) {
            at += c == '\\' ? 1 : 0;
            inText = c != '"';
        } else if (c == '"') {
            inText = true;
        } else if ((c == '[' || c == '{') && --count == 0) {
            return at;
        }
    }
    return text.size();
}

bool HoldsChildren(const Json& value) { return value.is_structured() && !value.empty(); }

Json& LastChild(Json& value) {
    return value.is_array() ? value.get_ref<Json::array_t&>().back() : value.get_ref<Json::object_t&>().back().second;
}

// Destroys the last child, one that holds no children: its destructor allocates nothing.
void DropLastChild(Json& value) {
    if (value.is_array()) {
        value.get_ref<Json::array_t&>().pop_back();
    } else {
        value.get_ref<Json::object_t&>().pop_back();
    }
}

}  // namespace

JsonTreeBuilder::~JsonTreeBuilder() {
    for (Open& open : open_) {
        for (Json& item : open.items) ClearJsonFromLeaves(item);
        for (auto& member : open.members) ClearJsonFromLeaves(member.second);
    }
}

bool JsonTreeBuilder::Start(bool array) {
    open_.emplace_back().array = array;
    return true;
}

// A value that finds no room where it goes (its parent cannot grow) is emptied from its leaves up
// as it goes: it may be a whole drawing.
bool JsonTreeBuilder::Add(Json value) {
    try {
        if (open_.empty()) {
            root_ = std::move(value);
        } else if (open_.back().array) {
            open_.back().items.push_back(std::move(value));
        } else {
            open_.back().members.emplace_back(std::move(open_.back().key), std::move(value));
        }
    } catch (...) {
        ClearJsonFromLeaves(value);
        throw;
    }
    return true;
}

bool JsonTreeBuilder::End() {
    Open& open = open_.back();
    Json value(open.array ? Json::value_t::array : Json::value_t::object);
    if (open.array) {
        value.get_ref<Json::array_t&>() = std::move(open.items);
    } else {
        Json::object_t& object = value.get_ref<Json::object_t&>();
        object.reserve(open.members.size());
        for (auto& [key, member] : open.members) {
            object[std::move(key)] = std::move(member);
        }
    }
    open_.pop_back();
    return Add(std::move(value));
}

void ParseJsonTree(const std::string& text, Json& tree) {
    DepthLimitedBuilder builder(tree);
    try {
        Json::sax_parse(text, &builder);
    } catch (const OpenedTooDeep& deep) {
        throw JsonTooDeep(OpeningAt(text, deep.opened));
    }
}

void ClearJsonFromLeaves(Json& tree) noexcept {
    // The way down from the tree to the value being emptied, as far as the path holds it.
    std::array<Json*, kJsonTreeDepthLimit> path;
    size_t depth = 0;
    path[depth++] = &tree;
    Json* value = &tree;
    for (;;) {
        // Its last children that hold none go; the last that holds some is emptied next.
        while (HoldsChildren(*value) && !HoldsChildren(LastChild(*value))) DropLastChild(*value);
        if (HoldsChildren(*value)) {
            value = &LastChild(*value);
            if (depth < path.size()) path[depth++] = value;
            continue;
        }
        // Emptied: back up the path, or down again from its deepest place when the value lay below it.
        if (value == path[depth - 1] && --depth == 0) return;
        value = path[depth - 1];
    }
}

}  // namespace hostsim
