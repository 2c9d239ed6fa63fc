// The host line-type definition reader and the little-endian writers of the line-type table.
#include "conversion/line_type_host_records.h"

#include <cstring>

#include "host/host_drawings.h"
#include "host/host_style_tables.h"

// Converts between doubles or 32-bit values and bytes stored least significant first. Shifts build
// and split the values, so the processor's own byte order does not matter.
bool ConvReadHostLineType(int h, uint16_t* count, double pitches[12]) {
    const uint64_t drawing = HostGetCurrentDrawing();
    uint8_t defined = 0;
    uint8_t pattern[kHostLinePatternSize] = {};
    // The range test comes before the cast, which would turn 256 into entry 0. On failure pitches
    // stays untouched.
    if (drawing == 0 || h < 0 || h > 255 ||
        !HostGetLineTypeEntry(drawing, static_cast<uint8_t>(h), &defined, count, pattern) || !defined) {
        return false;
    }
    for (int i = 0; i < 12; ++i) {
        uint64_t bits = 0;
        // Byte 7 enters first and ends on top: 00 00 00 00 00 00 F0 3F gives 0x3FF0000000000000,
        // which is 1.0.
        for (int b = 7; b >= 0; --b) {
            bits = (bits << 8) | pattern[i * 8 + b];
        }
        std::memcpy(&pitches[i], &bits, sizeof(double));
    }
    return true;
}

void ConvWriteDword(CFile& file, DWORD value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    file.Write(bytes, 4);
}

void ConvWriteDouble(CFile& file, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    uint8_t bytes[8];
    for (int b = 0; b < 8; ++b) {
        bytes[b] = static_cast<uint8_t>(bits >> (8 * b));
    }
    file.Write(bytes, 8);
}
