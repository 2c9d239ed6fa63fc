// The dimension text prefixes that the dimension commands offer, from the attribute file's
// PREFIXSTRING section in the host's language.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kDimPrefixEntryBytes = 34;
inline constexpr int32_t kDimPrefixCapacity = 200;

// Replaces a symbol name ("None", "Phi", "Square", "Pl/Mi", "S Phi" at the start of the entry) by
// its text; other entries stay. `entry` holds 34 bytes.
void DimPrefixSymbolText(char* entry);
// Loads the prefixes into `entries` (200 x 34 bytes, each at most 32 bytes and terminated) and
// answers their number: the comma-separated fields after the first, up to a backslash.
int32_t DimGetPrefixList(char* entries);
