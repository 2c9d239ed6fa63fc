// How deep a JSON tree nests, for the tests of the store's tree.
#pragma once

#include <algorithm>
#include <cstddef>
#include <nlohmann/json.hpp>

namespace json_tree_depth {

// A number 0, [] and [1] 1, [[1]] 2.
inline size_t DepthOf(const nlohmann::ordered_json& value) {
    size_t deepest = 0;
    if (value.is_structured()) {
        for (const nlohmann::ordered_json& child : value) deepest = std::max(deepest, DepthOf(child));
        return deepest + 1;
    }
    return 0;
}

}  // namespace json_tree_depth
