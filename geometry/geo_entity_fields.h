// Reads the fields of host entity records that the geometry library uses, by byte offset from
// the record's first byte (records lie at any address, so every read is a byte copy). Callers
// pass records by address; any buffer of 228 bytes holds any type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "geometry/geo_records.h"

namespace geo_fields {

// Entity types of the header's type word.
inline constexpr uint16_t kLine = 1;
inline constexpr uint16_t kPoint = 2;
inline constexpr uint16_t kCircle = 3;
inline constexpr uint16_t kArc = 4;
inline constexpr uint16_t kEllipse = 6;
inline constexpr uint16_t kEllipticArc = 7;
inline constexpr uint16_t kSpline = 10;

inline constexpr size_t kType = 16;
inline constexpr size_t kStartLineEnd = 30;  // low 4 bits 15: infinite start
inline constexpr size_t kEndLineEnd = 31;
inline constexpr uint8_t kInfiniteEnd = 15;

inline constexpr size_t kLineStart = 32;
inline constexpr size_t kLineEnd = 50;

inline constexpr size_t kCentre = 32;  // circle, arc, ellipse, elliptic arc
inline constexpr size_t kRadius = 50;  // circle, arc
inline constexpr size_t kArcStart = 58;
inline constexpr size_t kArcEnd = 74;
inline constexpr size_t kArcReverse = 90;

inline constexpr size_t kAxisEnd = 50;  // ellipse, elliptic arc
inline constexpr size_t kAxisRatio = 68;
inline constexpr size_t kEllipticArcStart = 76;
inline constexpr size_t kEllipticArcEnd = 92;
inline constexpr size_t kEllipticArcReverse = 108;

template <typename T>
T Read(const void* record, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

inline uint16_t Type(const void* record) { return Read<uint16_t>(record, kType); }
inline double Double(const void* record, size_t offset) { return Read<double>(record, offset); }
inline uint16_t Word(const void* record, size_t offset) { return Read<uint16_t>(record, offset); }
inline uint8_t Byte(const void* record, size_t offset) { return Read<uint8_t>(record, offset); }

inline GeoPoint Point(const void* record, size_t offset) {
    return GeoPoint{Read<double>(record, offset), Read<double>(record, offset + 8)};
}

}  // namespace geo_fields
