// JSON trees that take no more memory than they hold, to build and to drop: the store's tree read
// from its text without copying what it has read, and a tree emptied from its leaves up when it
// goes, so that destroying it allocates nothing (memory_reserve.h says why that matters).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace hostsim {

// Parses `text` into `tree`, a tree of the caller's own, as nlohmann::ordered_json::parse does
// (its parse_error, with the byte where the text broke). Each object's members are gathered apart
// and moved into it whole at its end: the library's ordered object copies every member it holds
// when it grows (its keys are const), and its own parser would copy every drawing of a store when
// the store's last member comes. A member named twice keeps its first place and its last value, as
// the library's parser gives it. What an exception leaves half built is emptied from its leaves up.
void ParseJsonTree(const std::string& text, nlohmann::ordered_json& tree);

// Empties `tree` from its leaves up: no value of it is then destroyed with children. The JSON
// library's destructor allocates a stack for the children of what it destroys, and an allocation
// refused in a destructor ends the program.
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
