// The search along the host's chain of entities that stops at the first one message 2511
// accepts.
#pragma once

#include <cstdint>

// p runs from the entity through the answers of 2030; the first p for which 2511 answers
// nonzero is the result; 0 when the chain ends (an answer of 0) or comes back to an entity it
// has met.
uint64_t HostFindEntity2511(uint64_t entity);
