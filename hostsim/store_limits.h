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

// A record's indices into the drawing's style tables and its line ends, as the host's entity
// records hold them: a colour index from 0 to 256 or -1 for none, a line type from 0 to 32 and a
// line width from 0 to 16, each or 255 for none, a line-end byte below 224 (its low four bits the
// symbol kind); a text's alignment code from 0 to 11.
struct HeldIndex {
    int64_t low;
    int64_t high;
    int64_t none;  // the value that stands for none, or `low` when there is none
    const char* text;
};
inline constexpr HeldIndex kHeldColourIndex{-1, 256, -1, "a colour index is -1 (none) or from 0 to 256"};
inline constexpr HeldIndex kHeldLineTypeIndex{0, 32, 255, "a line type is from 0 to 32 or 255 (none)"};
inline constexpr HeldIndex kHeldLineWidthIndex{0, 16, 255, "a line width is from 0 to 16 or 255 (none)"};
inline constexpr HeldIndex kHeldLineEnd{0, 223, 0, "a line end is a byte below 224"};
inline constexpr HeldIndex kHeldAlignment{0, 11, 0, "an alignment is from 0 to 11"};
inline bool HeldIndexValue(const HeldIndex& index, int64_t value) {
    return (value >= index.low && value <= index.high) || value == index.none;
}

// The style tables' values. A colour is an RGB value (COLORREF, the high byte 0). A line type
// holds up to 12 pitches (its number), each a length on paper from 0 to 1e100, so that their
// shares of a pattern's bits stay within the pattern. A line width is a width on paper in
// millimetres from 0 to 655.35: the export writes it in hundredths of a millimetre in 16 bits.
// A line type's name holds up to 256 bytes, as the host hands it out.
inline constexpr uint32_t kHeldColourValueHigh = 0xFFFFFF;
inline constexpr const char* kHeldColourValueText = "a colour is an RGB value from 0 to 16777215 (0xffffff)";
inline constexpr uint16_t kHeldPitchCount = 12;
inline constexpr const char* kHeldPitchText = "a pitch is a number from 0 to 1e100";
inline constexpr double kHeldLineWidthHigh = 655.35;
inline constexpr const char* kHeldLineWidthText = "a line width is a number from 0 to 655.35 (millimetres)";
inline constexpr size_t kHeldLineTypeNameBytes = 256;

inline bool HeldCoordinate(double value) { return value >= -kHeldCoordinateLimit && value <= kHeldCoordinateLimit; }
// A length that makes a figure (a radius, a distance): above 0, no farther than a coordinate goes.
inline bool HeldLength(double value) { return value > 0 && value <= kHeldCoordinateLimit; }
inline bool HeldScale(double value) { return value >= kHeldScaleLow && value <= kHeldScaleHigh; }
inline bool HeldPitch(double value) { return value >= 0 && value <= kHeldCoordinateLimit; }
inline bool HeldLineWidth(double value) { return value >= 0 && value <= kHeldLineWidthHigh; }

}  // namespace hostsim
