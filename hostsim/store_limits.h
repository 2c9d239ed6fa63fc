// The values a drawing of the host holds, as a loaded store and the numbers of the editing verbs
// are checked against them: what the JWW export can write back. One check serves both, so that a
// value korvan takes in is one the export takes out (it refuses an element with a coordinate
// beyond 1e100, and a drawing whose scale is 0 loses its texts).
#pragma once

#include <cstdint>

namespace hostsim {

// A coordinate (and a length) lies from -1e100 to 1e100; not a number and infinity lie nowhere.
inline constexpr double kHeldCoordinateLimit = 1e100;
inline constexpr const char* kHeldCoordinateText = "a finite number from -1e100 to 1e100";
inline constexpr const char* kHeldLengthText = "a number above 0 up to 1e100";
// A drawing's scale and a layer group's scale lie from 1e-9 to 1e9 (1:1,000,000,000 to
// 1,000,000,000:1), so that a scale, its denominator and the product of the two are finite and
// above 0.
inline constexpr double kHeldScaleLow = 1e-9;
inline constexpr double kHeldScaleHigh = 1e9;
inline constexpr const char* kHeldScaleText = "a number from 1e-9 to 1e9";
// A layer number lies below 1072: group x 16 + layer, groups 0 to 66.
inline constexpr uint16_t kHeldLayerCount = 1072;

inline bool HeldCoordinate(double value) { return value >= -kHeldCoordinateLimit && value <= kHeldCoordinateLimit; }
// A length that makes a figure (a radius, a distance): above 0, no farther than a coordinate goes.
inline bool HeldLength(double value) { return value > 0 && value <= kHeldCoordinateLimit; }
inline bool HeldScale(double value) { return value >= kHeldScaleLow && value <= kHeldScaleHigh; }

}  // namespace hostsim
