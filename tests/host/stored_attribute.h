// What the substitute host keeps of a named attribute, read back through the plug-in's own
// reader of the attribute records.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/host_ext_attr.h"

// The length the host keeps under an owner kind, id and name; -1 when it keeps nothing.
inline int32_t StoredAttributeLength(uint16_t kind, uint64_t owner, uint32_t id, const char* name) {
    const HostExtAttrRecord query = HostMakeExtAttrRecord(id, name);
    const HostExtAttrResult result = HostGetExtAttr(kind, owner, &query);
    if (result.count <= 0) return -1;
    HostExtAttrRecord stored;
    std::memcpy(&stored, reinterpret_cast<const void*>(result.stored), sizeof stored);
    return stored.length;
}
