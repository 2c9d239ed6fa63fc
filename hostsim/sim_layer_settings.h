// The layer settings of one drawing as the substitute host keeps them (2518, 2519): the block's
// fixed part whole and, of its 1072 name fields of 257 bytes, only the fields that hold a byte
// other than zero, each up to its last such byte. A new drawing thus holds no name bytes at all,
// and the block is written out and taken in byte for byte.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "host/host_drawing_records.h"

namespace hostsim {

class SimLayerSettings {
public:
    static constexpr size_t kNameSize = sizeof(HostLayerSettingsBlock::names[0]);

    uint16_t currentLayer = 0;
    uint16_t shown[kHostLayerGroups] = {};
    uint16_t editable[kHostLayerGroups] = {};
    double groupScales[kHostLayerGroups] = {};

    // The whole block, as 2518 answers it.
    void WriteTo(HostLayerSettingsBlock& block) const;
    // Takes the whole block, as 2519 gives it.
    void ReadFrom(const HostLayerSettingsBlock& block);
    // The layer table (2093) that shows these settings: its fixed part, and each name's first
    // bytes as far as a table name holds them.
    void WriteTable(HostLayerTable& table) const;

    // The bytes of name field n up to its last non-zero byte (empty for a field of zeros).
    std::string_view Name(int n) const;
    // Name field n becomes these bytes followed by zeros (at most kNameSize bytes are kept).
    void SetName(int n, std::string_view bytes);
    // The fields that are not all zeros, by field number.
    const std::map<int, std::string>& Names() const { return names_; }

private:
    std::map<int, std::string> names_;  // fields that are not all zeros
};

}  // namespace hostsim
