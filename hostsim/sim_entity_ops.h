// What the substitute host keeps beside each entity record: its own copies of the text, the
// spline arrays and the image strings (the record points at them; freed on release, replacement
// and deletion), named extended attributes, numbered attributes, extension blocks and end-symbol
// values, and the display settings that the end-symbol and part messages answer from.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "hostsim/sim_host.h"

namespace hostsim {

struct SimEntityData {
    std::vector<uint8_t> arrays[3];  // text in [0]; spline knots, weights, points; image strings
    std::map<int64_t, int64_t> numbered;
    std::map<int32_t, std::vector<uint8_t>> blocks;  // 8-byte head, then the data
    int64_t endMode = 0, endSetting2 = 0, endSetting6 = 0;
    double endScale[2] = {1.0, 1.0};
};

// One stored named attribute: its record as the host answers it, and the data it points at.
struct SimExtAttr {
    std::vector<uint8_t> record;  // 50 bytes
    std::vector<uint8_t> data;
    uint64_t serial = 0;  // the order records were written in
};

struct SimEntityOps {
    std::map<uint64_t, SimEntityData> data;  // by entity handle
    std::map<std::tuple<uint16_t, uint64_t, uint32_t, std::string>, SimExtAttr> attributes;
    std::array<uint8_t, 24> attrResult{};   // answer block of 2324
    uint64_t attrSerial = 0;                // the serial of the record written last
    int64_t lastElementId = 0;              // numbered attribute 1 issued or set last (the highest)
    int64_t endSymbolsScaled = 0;           // answer of 2301
    std::array<double, 16> defaultSizes{};  // 2311 by symbol kind
    std::vector<std::string> messages;      // texts shown on the message line (1554)
    // The temporary pen (2206; 0xFFFF: the entity's own colour or line type) and the entities
    // and lists drawn with it (2205).
    uint16_t penColour = 0xFFFF;
    uint16_t penLineType = 0xFFFF;
    std::set<uint64_t> drawnTemporarily;
    uint64_t erasedRecord = 0;  // a record outside the drawing that is drawn with the erase bit
    int64_t maskingMode = 0;    // 2347 wparam 1
    SimEntityOps() { defaultSizes.fill(1.0); }
};

// Releases every copy and attribute an entity holds (deletion).
void ReleaseEntityData(SimHost& host, uint64_t entity);
// Copies a zero-terminated text or `bytes` bytes into the entity's slot and points the record's
// field at the copy; a null source releases the slot and zeroes the field.
void TakeCopy(SimHost& host, uint64_t entity, int slot, size_t field, const void* source, size_t bytes);
size_t ArrayBytes(const uint8_t* record, int slot);  // spline array sizes; 0 for texts

void AddEntityOpsHandlers(HandlerTable& table);
void AddExtAttrHandlers(HandlerTable& table);
void AddDisplayHandlers(HandlerTable& table);
void AddAttachedHandlers(HandlerTable& table);

}  // namespace hostsim
