// The steps that every family of named attributes shares: writing and deleting by owner kind,
// id and name, finding what the host keeps (count, length, data) and copying it out within the
// caller's room.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host_attr {

// The type of an entity, read through its handle; 0 for a null handle.
uint16_t TypeOf(uint64_t entity);

uint32_t Write(uint16_t kind, uint64_t owner, uint32_t id, const char* name, const void* data, int32_t length);
uint32_t Delete(uint16_t kind, uint64_t owner, uint32_t id, const char* name);

// What the host holds of one attribute: its count and its stored length and data.
struct Stored {
    int32_t count = 0;
    int32_t length = 0;
    const uint8_t* data = nullptr;
};
Stored Find(uint16_t kind, uint64_t owner, uint32_t id, const char* name);

// Copies at most `capacity` stored bytes; the number copied.
size_t CopyOut(const Stored& stored, void* buffer, size_t capacity);

// The reader pattern: 1 with at most `capacity` bytes copied when the attribute is there.
int32_t ReadInto(uint16_t kind, uint64_t owner, uint32_t id, const char* name, void* buffer, size_t capacity);

}  // namespace host_attr
