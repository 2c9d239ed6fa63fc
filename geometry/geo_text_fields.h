// Offsets of the text attribute block (record bytes 24 to 151) and of the text record fields
// that the text operations read, with readers over any byte address.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_entity_fields.h"

namespace geo_text_fields {

// Offsets in the attribute block (record offset - 24).
inline constexpr size_t kBlock = 24;
inline constexpr size_t kAlignment = 28 - kBlock;
inline constexpr size_t kOffset = 30 - kBlock;
inline constexpr size_t kDirection = 46 - kBlock;
inline constexpr size_t kHeight = 78 - kBlock;
inline constexpr size_t kWidthFactor = 86 - kBlock;
inline constexpr size_t kSpacing = 94 - kBlock;
inline constexpr size_t kFlags = 134 - kBlock;
inline constexpr uint8_t kPaperSizes = 0x01;
inline constexpr uint8_t kVertical = 0x20;

// Record offsets.
inline constexpr size_t kInsertion = 152;
inline constexpr size_t kFrame = 170;
inline constexpr size_t kCount = 218;
inline constexpr size_t kText = 220;

inline double Height(const void* a) { return geo_fields::Double(a, kHeight); }
inline double WidthFactor(const void* a) { return geo_fields::Double(a, kWidthFactor); }
inline double Spacing(const void* a) { return geo_fields::Double(a, kSpacing); }
inline bool Vertical(const void* a) { return (geo_fields::Byte(a, kFlags) & kVertical) != 0; }

inline const char* Text(const void* record) {
    return reinterpret_cast<const char*>(geo_fields::Read<uint64_t>(record, kText));
}

}  // namespace geo_text_fields
