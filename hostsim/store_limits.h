// The values a drawing of the host holds, as a loaded store and the numbers of the editing verbs
// are checked against them: what the JWW export can write back. One check serves both, so that a
// value korvan takes in is one the export takes out (it refuses an element with a coordinate
// beyond 1e100, and a drawing whose scale is 0 loses its texts). The limits and the checks of a
// record's values are those of host/host_record_limits.h, which the export and the JWW import
// test too; this adds the words that say them.
#pragma once

#include <cmath>
#include <cstdint>

#include "host/host_record_limits.h"

namespace hostsim {

using host_record::HeldApart;
using host_record::HeldCoordinate;
using host_record::HeldDirection;
using host_record::HeldLength;
using host_record::HeldPitch;
using host_record::HeldRatio;
using host_record::HeldScale;
using host_record::HeldSize;

// A coordinate (and a length) lies from -1e100 to 1e100; not a number and infinity lie nowhere.
inline constexpr double kHeldCoordinateLimit = host_record::kExportCoordinateLimit;
inline constexpr const char* kHeldCoordinateText = "a finite number from -1e100 to 1e100";
inline constexpr const char* kHeldLengthText = "a number above 0 up to 1e100";
// A length that makes a figure (a radius, a text's height, an ellipse's axis) is above the
// export's length limit; an ellipse's ratio is at least that.
inline constexpr double kHeldSizeLow = host_record::kExportLengthLimit;
inline constexpr const char* kHeldSizeText = "a number above 1e-6 up to 1e100";
inline constexpr const char* kHeldRatioText = "a number from 1e-6 to 1e100";
// A direction is a unit vector within the host's distance tolerance (1e-6): finite, each part
// from -1 - 1e-6 to 1 + 1e-6 and its squared length within 1e-6 of 1.
inline constexpr double kHeldUnitTolerance = host_record::kExportUnitTolerance;
inline constexpr const char* kHeldDirectionText = "a direction is a unit vector [cos, sin]";
// A drawing's scale and a layer group's scale lie from 1e-9 to 1e9 (1:1,000,000,000 to
// 1,000,000,000:1), so that a scale, its denominator and the product of the two are finite and
// above 0.
inline constexpr double kHeldScaleLow = host_record::kExportScaleLow;
inline constexpr double kHeldScaleHigh = host_record::kExportScaleHigh;
inline constexpr const char* kHeldScaleText = "a number from 1e-9 to 1e9";
// Groups and composites hold one another up to 100 deep, counting those the export writes as
// blocks (all but polylines and fill regions): the JWW import reads blocks back that deep.
inline constexpr int kHeldBlockNesting = host_record::kExportBlockNesting;
// A layer number lies below 1072: group x 16 + layer, groups 0 to 66.
inline constexpr uint16_t kHeldLayerCount = 1072;

// A record's indices into the drawing's style tables and its line ends, as the export writes
// them: a colour index from 0 to 255 and a line type from 0 to 31 (the host's own records may
// also hold 256, 32 and none, which the export refuses: 202, 201), a line width from 0 to 16 or
// 255 for none, a line-end byte below 224 (its low four bits the symbol kind); a text's alignment
// code from 0 to 11; the flags of a circle's radius, an ellipse's ratio and the direction of an
// arc or an elliptic arc 0 or 1.
struct HeldIndex {
    int64_t low;
    int64_t high;
    int64_t none;  // the value that stands for none, or `low` when there is none
    const char* text;
};
inline constexpr HeldIndex kHeldColourIndex{0, host_record::kExportColourCount - 1, 0,
                                            "a colour index is from 0 to 255"};
inline constexpr HeldIndex kHeldLineTypeIndex{0, host_record::kExportLineTypeCount - 1, 0,
                                              "a line type is from 0 to 31"};
inline constexpr HeldIndex kHeldLineWidthIndex{0, 16, 255, "a line width is from 0 to 16 or 255 (none)"};
inline constexpr HeldIndex kHeldLineEnd{0, 223, 0, "a line end is a byte below 224"};
inline constexpr HeldIndex kHeldAlignment{0, 11, 0, "an alignment is from 0 to 11"};
inline constexpr HeldIndex kHeldFlag{0, 1, 0, "a flag is 0 or 1"};
inline bool HeldIndexValue(const HeldIndex& index, int64_t value) {
    return (value >= index.low && value <= index.high) || value == index.none;
}

// The style tables' values. A colour is an RGB value (COLORREF, the high byte 0). A line type
// holds up to 12 pitches (its number), each a length on paper from 0 to 1e100, so that their
// shares of a pattern's bits stay within the pattern. A line width is a width on paper in
// millimetres from 0 to 655.35: the export writes it in hundredths of a millimetre in 16 bits.
// A line type's name holds up to 256 bytes, as the host hands it out.
inline constexpr uint32_t kHeldColourValueHigh = host_record::kExportColourValueHigh;
inline constexpr const char* kHeldColourValueText = "a colour is an RGB value from 0 to 16777215 (0xffffff)";
inline constexpr uint16_t kHeldPitchCount = 12;
inline constexpr const char* kHeldPitchText = "a pitch is a number from 0 to 1e100";
inline constexpr double kHeldLineWidthHigh = 655.35;
inline constexpr const char* kHeldLineWidthText = "a line width is a number from 0 to 655.35 (millimetres)";
inline constexpr size_t kHeldLineTypeNameBytes = 256;

// A drawing's scale that a JWW file carries back whole: the file holds it as its denominator, a
// double, and the import takes 1 / denominator, so some double's reciprocal must be the scale
// (1e9 is none: 1 / 1e-9 is 999999999.9999999). The one that is lies next to 1 / scale.
inline bool CarriedScale(double value) {
    double denominator = std::nextafter(std::nextafter(1 / value, 0.0), 0.0);
    for (int step = 0; step < 5; ++step, denominator = std::nextafter(denominator, HUGE_VAL)) {
        if (1 / denominator == value) return true;
    }
    return false;
}
inline bool HeldLineWidth(double value) { return value >= 0 && value <= kHeldLineWidthHigh; }

}  // namespace hostsim
