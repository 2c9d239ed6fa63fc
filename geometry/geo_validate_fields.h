// Readers and writers of record fields for the validators, with the checks they share.
#pragma once

#include <cmath>
#include <cstring>

#include "geometry/geo_entity_fields.h"
#include "geometry/geo_validate.h"

namespace geo_validate {

template <typename T>
void Write(void* record, size_t offset, T value) {
    std::memcpy(static_cast<unsigned char*>(record) + offset, &value, sizeof value);
}

inline void WritePoint(void* record, size_t offset, GeoPoint p) {
    Write(record, offset, p.x);
    Write(record, offset + 8, p.y);
}

inline bool Finite(GeoPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Sets the bit when the point is non-finite; a repair writes the replacement.
inline uint16_t CheckPoint(void* record, size_t offset, uint16_t bit, GeoPoint replacement, uint16_t mode) {
    if (Finite(geo_fields::Point(record, offset))) {
        return 0;
    }
    if (mode == kGeoRepair) {
        WritePoint(record, offset, replacement);
    }
    return bit;
}

// Sets the bit when the direction is a bad unit vector; a repair normalises it.
inline uint16_t CheckDirection(void* record, size_t offset, uint16_t bit, uint16_t mode) {
    GeoPoint d = geo_fields::Point(record, offset);
    if (!GeoIsBadUnitVector(d)) {
        return 0;
    }
    if (mode == kGeoRepair) {
        WritePoint(record, offset, *GeoNormalizeInPlace(&d));
    }
    return bit;
}

// Sets the bit when the word is neither 0 nor 1; a repair writes 0.
inline uint16_t CheckFlag(void* record, size_t offset, uint16_t bit, uint16_t mode) {
    if (geo_fields::Word(record, offset) <= 1) {
        return 0;
    }
    if (mode == kGeoRepair) {
        Write<uint16_t>(record, offset, 0);
    }
    return bit;
}

// Sets the bit when the length is non-finite or below the minimum; a repair writes the value.
inline uint16_t CheckLength(void* record, size_t offset, double minimum, uint16_t bit, double replacement,
                            uint16_t mode) {
    const double v = geo_fields::Double(record, offset);
    if (std::isfinite(v) && v >= minimum) {
        return 0;
    }
    if (mode == kGeoRepair) {
        Write(record, offset, replacement);
    }
    return bit;
}

}  // namespace geo_validate
