// The store's tree built from the parser's events, and trees emptied from their leaves up.
#include "hostsim/json_tree.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace hostsim {

namespace {

using Json = nlohmann::ordered_json;

// The parser's events (nlohmann's SAX interface) into a tree.
class TreeBuilder {
public:
    explicit TreeBuilder(Json& root) : root_(root) {}
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;
    ~TreeBuilder() {
        for (Open& open : open_) {
            for (Json& item : open.items) ClearJsonFromLeaves(item);
            for (auto& member : open.members) ClearJsonFromLeaves(member.second);
        }
    }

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
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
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

    bool Start(bool array) {
        open_.emplace_back().array = array;
        return true;
    }

    // A value that finds no room where it goes (its parent cannot grow) is emptied from its leaves
    // up as it goes: it may be a whole drawing.
    bool Add(Json value) {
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

    bool End() {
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

    Json& root_;
    std::vector<Open> open_;
};

}  // namespace

void ParseJsonTree(const std::string& text, Json& tree) {
    TreeBuilder builder(tree);
    Json::sax_parse(text, &builder);
}

void ClearJsonFromLeaves(Json& tree) noexcept {
    if (tree.is_array()) {
        for (Json& child : tree.get_ref<Json::array_t&>()) {
            ClearJsonFromLeaves(child);
        }
        tree.get_ref<Json::array_t&>().clear();
    } else if (tree.is_object()) {
        for (auto& member : tree.get_ref<Json::object_t&>()) {
            ClearJsonFromLeaves(member.second);
        }
        tree.get_ref<Json::object_t&>().clear();
    }
}

}  // namespace hostsim
