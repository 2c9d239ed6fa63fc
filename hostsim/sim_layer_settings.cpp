// The substitute host's layer settings of one drawing, kept without their empty name fields.
#include "hostsim/sim_layer_settings.h"

#include <algorithm>
#include <cstring>

namespace hostsim {

namespace {

// The name fields are looked at in runs of one layer group's 16 fields: in nearly every block
// most runs are all zeros, and one comparison of a run with zeros settles all of its fields.
constexpr int kRunFields = 16;
constexpr size_t kRunBytes = kRunFields * SimLayerSettings::kNameSize;
static_assert(kHostLayerCount % kRunFields == 0);

bool AllZeros(const char* bytes, size_t size) {
    static const char kZeros[kRunBytes] = {};
    return std::memcmp(bytes, kZeros, size) == 0;
}

// The length of a field up to its last non-zero byte. Most fields are empty or a short text
// followed by zeros: the text's end is found first and the rest compared with zeros at once.
size_t UsedLength(const char* field, size_t size) {
    const size_t text = strnlen(field, size);
    if (AllZeros(field + text, size - text)) return text;
    size_t length = size;
    while (field[length - 1] == 0) --length;
    return length;
}

}  // namespace

void SimLayerSettings::WriteTo(HostLayerSettingsBlock& block) const {
    block.currentLayer = currentLayer;
    std::memcpy(block.shown, shown, sizeof shown);
    std::memcpy(block.editable, editable, sizeof editable);
    std::memcpy(block.groupScales, groupScales, sizeof groupScales);
    // Only runs that hold a byte other than zero are cleared: the caller's block mostly holds
    // zeros already (the plug-in gives the same block back each time).
    for (int first = 0; first < kHostLayerCount; first += kRunFields) {
        if (!AllZeros(block.names[first], kRunBytes)) std::memset(block.names[first], 0, kRunBytes);
    }
    for (const auto& [n, bytes] : names_) {
        std::memcpy(block.names[n], bytes.data(), bytes.size());
    }
}

void SimLayerSettings::ReadFrom(const HostLayerSettingsBlock& block) {
    currentLayer = block.currentLayer;
    std::memcpy(shown, block.shown, sizeof shown);
    std::memcpy(editable, block.editable, sizeof editable);
    std::memcpy(groupScales, block.groupScales, sizeof groupScales);
    for (int first = 0; first < kHostLayerCount; first += kRunFields) {
        if (AllZeros(block.names[first], kRunBytes)) {
            names_.erase(names_.lower_bound(first), names_.lower_bound(first + kRunFields));
            continue;
        }
        for (int n = first; n < first + kRunFields; ++n) {
            SetName(n, std::string_view(block.names[n], UsedLength(block.names[n], kNameSize)));
        }
    }
}

void SimLayerSettings::WriteTable(HostLayerTable& table) const {
    constexpr size_t kTableNameLength = sizeof table.names[0] - 1;
    table.currentLayer = currentLayer;
    std::memcpy(table.shown, shown, sizeof table.shown);
    std::memcpy(table.editable, editable, sizeof table.editable);
    std::memcpy(table.groupScales, groupScales, sizeof table.groupScales);
    std::memset(table.names, 0, sizeof table.names);
    for (const auto& [n, name] : names_) {
        std::memcpy(table.names[n], name.data(), strnlen(name.data(), std::min(kTableNameLength, name.size())));
    }
}

std::string_view SimLayerSettings::Name(int n) const {
    const auto found = names_.find(n);
    return found == names_.end() ? std::string_view() : std::string_view(found->second);
}

void SimLayerSettings::SetName(int n, std::string_view bytes) {
    bytes = bytes.substr(0, kNameSize);
    while (!bytes.empty() && bytes.back() == 0) bytes.remove_suffix(1);
    if (bytes.empty()) {
        names_.erase(n);
        return;
    }
    const auto found = names_.find(n);
    if (found == names_.end()) {
        names_.emplace(n, bytes);
    } else if (found->second != bytes) {
        found->second.assign(bytes);
    }
}

}  // namespace hostsim
