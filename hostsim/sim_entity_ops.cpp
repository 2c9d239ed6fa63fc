// The substitute host's per-entity data beside the entity store.
#include "hostsim/sim_entity_ops.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "host/host_ext_attr.h"
#include "hostsim/sim_entities.h"

namespace hostsim {

namespace {

uint16_t U16(const uint8_t* record, size_t offset) {
    uint16_t value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

}  // namespace

// The named attributes are kept by owner kind, then owner: the entity's are found under each kind
// the host holds (but a drawing's), so that a delete costs what the entity holds and the few kinds
// in use, not every attribute of every drawing.
void ReleaseEntityData(SimHost& host, uint64_t entity) {
    SimEntityOps& ops = host.EntityOps();
    ops.data.erase(entity);
    auto& attributes = ops.attributes;
    for (auto at = attributes.begin(); at != attributes.end();) {
        const uint16_t kind = std::get<0>(at->first);
        if (kind != kHostOwnerDrawing) {
            at = attributes.lower_bound({kind, entity, 0, std::string()});
            while (at != attributes.end() && std::get<0>(at->first) == kind && std::get<1>(at->first) == entity) {
                at = attributes.erase(at);
            }
        }
        if (kind == UINT16_MAX) break;
        at = attributes.lower_bound({uint16_t(kind + 1), 0, 0, std::string()});
    }
}

size_t ArrayBytes(const uint8_t* record, int slot) {
    if (U16(record, 16) != 10) {
        return 0;
    }
    const size_t knots = U16(record, 36);
    const size_t points = U16(record, 38);
    return slot == 0 ? knots * 8 : slot == 1 ? points * 8 : points * 16;
}

void TakeCopy(SimHost& host, uint64_t entity, int slot, size_t field, const void* source, size_t bytes) {
    std::vector<uint8_t>& copy = host.EntityOps().data[entity].arrays[slot];
    uint64_t address = 0;
    if (source) {
        const auto* from = static_cast<const uint8_t*>(source);
        const size_t length = bytes ? bytes : std::strlen(static_cast<const char*>(source)) + 1;
        // The same data again keeps the host's copy, so a record that still points at it (a
        // replacement read back and replaced once more) stays valid.
        if (copy.size() != length || std::memcmp(copy.data(), from, length) != 0) {
            std::vector<uint8_t>(from, from + length).swap(copy);
        }
        address = reinterpret_cast<uintptr_t>(copy.data());
    } else {
        std::vector<uint8_t>().swap(copy);
    }
    std::memcpy(reinterpret_cast<uint8_t*>(entity) + field, &address, sizeof address);
}

}  // namespace hostsim
