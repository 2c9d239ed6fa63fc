// The shared steps of the named-attribute families.
#include "host/host_attr_access.h"

#include <algorithm>
#include <cstring>

#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"

namespace host_attr {

namespace hr = host_record;

// Builds a key from an id and a name and passes it to the host to write, delete or find an
// attribute under an owner. Reading takes two steps: Find returns a pointer to the data the host's
// record refers to, not a copy, and CopyOut moves a limited number of bytes to the caller;
// ReadInto joins the two.
uint16_t TypeOf(uint64_t entity) { return entity ? hr::Type(reinterpret_cast<const void*>(entity)) : 0; }

uint32_t Write(uint16_t kind, uint64_t owner, uint32_t id, const char* name, const void* data, int32_t length) {
    HostExtAttrRecord record = HostMakeExtAttrRecord(id, name);
    record.length = length;
    record.data = reinterpret_cast<uintptr_t>(data);
    return HostSetExtAttr(kind, owner, &record);
}

uint32_t Delete(uint16_t kind, uint64_t owner, uint32_t id, const char* name) {
    const HostExtAttrRecord record = HostMakeExtAttrRecord(id, name);
    return HostDeleteExtAttr(kind, owner, &record);
}

Stored Find(uint16_t kind, uint64_t owner, uint32_t id, const char* name) {
    const HostExtAttrRecord query = HostMakeExtAttrRecord(id, name);
    const HostExtAttrResult result = HostGetExtAttr(kind, owner, &query);
    Stored stored;
    stored.count = result.count;
    if (result.count > 0 && result.stored != 0) {
        HostExtAttrRecord record;
        std::memcpy(&record, reinterpret_cast<const void*>(result.stored), sizeof record);
        const int32_t length = record.length;
        // A negative length would become a huge size_t in CopyOut, so it is raised to 0.
        stored.length = std::max(length, 0);
        stored.data = reinterpret_cast<const uint8_t*>(record.data);
    }
    // Without data the length is forced to 0, so CopyOut never reads through a null pointer.
    if (!stored.data) {
        stored.length = 0;
    }
    return stored;
}

size_t CopyOut(const Stored& stored, void* buffer, size_t capacity) {
    const size_t bytes = buffer ? std::min(static_cast<size_t>(stored.length), capacity) : 0;
    if (bytes > 0) {
        std::memcpy(buffer, stored.data, bytes);
    }
    return bytes;
}

int32_t ReadInto(uint16_t kind, uint64_t owner, uint32_t id, const char* name, void* buffer, size_t capacity) {
    const Stored stored = Find(kind, owner, id, name);
    // Presence rests on the count alone: an attribute with no bytes, or a null buffer, still
    // answers 1.
    if (stored.count <= 0) {
        return 0;
    }
    CopyOut(stored, buffer, capacity);
    return 1;
}

}  // namespace host_attr
