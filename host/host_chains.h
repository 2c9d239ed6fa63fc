// The chains of entity types 26 and 28: the entity that follows one of a chain (messages 2500
// and 2389), 0 at the end.
#pragma once

#include <cstdint>

// The next entity of the chain of a type-26 entity or one of its members, its record read into
// the caller's 228-byte buffer; 0 at the end (2500).
uint64_t HostNextChainEntity26(uint64_t entity, void* record);
// The next entity of the chain of a type-28 entity or one of its members; 0 at the end (2389).
uint64_t HostNextChainEntity28(uint64_t entity);
