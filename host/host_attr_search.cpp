// The attribute search presets and requests, and the saved attributes of one entity.
#include "host/host_attr_search.h"

#include <algorithm>
#include <cstring>

#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// Keeps one set of search criteria and one saved attribute slot in file-level state shared by
// every caller. The preset functions change the criteria, the build function copies them with the
// caller's a and b into a request, and the search functions hand that request's address to the
// host. Saving fills the slot from one entity and restoring writes it onto an entity, so a save
// has to come first, and each save discards the one before.
constexpr int32_t kFullMaskGroups = 64;

struct Presets {
    int32_t wordA = -1;
    int32_t values[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t wordB = -1;
    uint16_t mask[kHostSearchMaskWords] = {};
    Presets() {
        // Groups 64 to 66 stay zero, so their mask bits are off by default until a kind 4 preset
        // sets them.
        for (int32_t group = 0; group < kFullMaskGroups; ++group) {
            mask[group] = 0xFFFF;
        }
    }
};

Presets g_presets;

struct SavedAttributes {
    // Index 0 holds attribute 1. Entries still at the unset marker are skipped on restore.
    int64_t numbered[8] = {kHostAttributeUnset, kHostAttributeUnset, kHostAttributeUnset, kHostAttributeUnset,
                           kHostAttributeUnset, kHostAttributeUnset, kHostAttributeUnset, kHostAttributeUnset};
    char name[256] = {};
    bool hasName = false;
    int16_t words[kHostWordArrayMaxWords] = {};
    bool hasWords = false;
};

SavedAttributes g_saved;

}  // namespace

int32_t HostSetAttributeSearchPreset(int32_t kind, uint32_t value) {
    switch (kind) {
        case 1:
            g_presets.wordA = static_cast<int32_t>(value);
            return 1;
        case 2:
            g_presets.values[0] = static_cast<int32_t>(value);
            // Zero is a value to match, unlike the -1 that accepts anything, so this preset
            // narrows attributes 2 to 8 as well.
            std::fill(g_presets.values + 1, g_presets.values + 8, 0);
            return 1;
        case 3:
            g_presets.wordB = static_cast<int32_t>(value);
            return 1;
        case 4: {
            const uint32_t group = value >> 16;
            if (group >= static_cast<uint32_t>(kHostSearchMaskWords)) {
                return 0;
            }
            // Replaces the whole word instead of adding bits: 0x00030005 leaves group 3 with only
            // bits 0 and 2 set, whatever it held before.
            g_presets.mask[group] = static_cast<uint16_t>(value & 0xFFFF);
            return 1;
        }
        case 5:
            return value == 1 ? HostSetAttributeSearchValues(nullptr) : 0;
        default:
            return 0;
    }
}

int32_t HostSetAttributeSearchValues(const int32_t* values) {
    if (values) {
        // Reads exactly eight values, so a shorter caller array would be overrun.
        std::memcpy(g_presets.values, values, sizeof g_presets.values);
    } else {
        std::fill(g_presets.values, g_presets.values + 8, -1);
    }
    return 1;
}

void HostResetAttributeSearchPresets() { g_presets = Presets(); }

HostAttributeSearchRequest HostBuildAttributeSearchRequest(int32_t a, int32_t b) {
    // Zeroes the unset ranges too, so the host never receives stray stack bytes in them.
    HostAttributeSearchRequest request{};
    request.wordA = g_presets.wordA;
    std::memcpy(request.values, g_presets.values, sizeof request.values);
    request.wordB = g_presets.wordB;
    request.a = a;
    request.b = b;
    std::memcpy(request.layerMask, g_presets.mask, sizeof request.layerMask);
    return request;
}

uint64_t HostSearchByAttributes(int32_t a, int32_t b) {
    const HostAttributeSearchRequest request = HostBuildAttributeSearchRequest(a, b);
    return static_cast<uint64_t>(HostSendMessage(kMsgSearchByAttributes, 0, HostAddressParam(&request)));
}

uint64_t HostSearchByAttribute1(int32_t b) { return HostSearchByAttributes(1, b); }

int64_t HostSearchByAttributes2143(uint64_t handle, int32_t a, int32_t b) {
    const HostAttributeSearchRequest request = HostBuildAttributeSearchRequest(a, b);
    // The host gets the handle and the request's address, not its contents, so the request must
    // stay alive until the send returns.
    const uint64_t pair[2] = {handle, reinterpret_cast<uintptr_t>(&request)};
    return HostSendMessage(kMsgSearchByAttributes2143, 0, HostAddressParam(pair));
}

void HostSaveEntityAttributes(uint64_t entity, int32_t sub) {
    // Clearing before the read means a failed save cannot leave an earlier entity's attributes to
    // be restored.
    g_saved = SavedAttributes();
    HostEntityRecord record{};
    const void* stored = HostReadEntity(entity, sub, &record);
    if (!stored) {
        return;
    }
    for (int32_t number = 1; number <= 8; ++number) {
        g_saved.numbered[number - 1] = HostGetNumberedAttribute(entity, sub, number);
    }
    const char* name = HostReadNameBlock(entity, sub);
    g_saved.hasName = name != nullptr;
    if (name) {
        // Copies at most 255 characters; the last byte is still zero from the reset, so a longer
        // name is cut but stays terminated.
        std::strncpy(g_saved.name, name, sizeof g_saved.name - 1);
    }
    // Starts as a failure, so the words count as saved only if the call sets it to 0.
    int32_t status = -1;
    HostReadWordArrayBlock(reinterpret_cast<uintptr_t>(stored), g_saved.words, sizeof g_saved.words, &status);
    g_saved.hasWords = status == 0;
}

void HostRestoreEntityAttributes(uint64_t entity, int32_t sub) {
    HostEntityRecord record{};
    const void* stored = HostReadEntity(entity, sub, &record);
    if (!stored) {
        return;
    }
    for (int32_t number = 1; number <= 8; ++number) {
        // Skipping leaves the target's own value in place; an attribute the source lacked is not
        // removed from the target.
        if (g_saved.numbered[number - 1] != kHostAttributeUnset) {
            HostSetNumberedAttribute(entity, sub, number, g_saved.numbered[number - 1]);
        }
    }
    if (g_saved.hasName) {
        HostWriteNameBlock(entity, sub, g_saved.name);
    }
    if (g_saved.hasWords) {
        int32_t status = -1;
        HostWriteExtBlock(reinterpret_cast<uintptr_t>(stored), g_saved.words, &status);
    }
}
