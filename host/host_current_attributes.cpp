// The current attribute blocks and the size conversion of a bare text attribute block.
#include "host/host_current_attributes.h"

#include <cstring>

#include "host/host_command_state.h"
#include "host/host_layers.h"
#include "host/host_transport.h"

namespace {

// Offsets inside the 128-byte block: origin offset x and y, height, spacing; the text flags.
constexpr int kLengthOffsets[4] = {6, 14, 54, 70};
constexpr int kFlagsOffset = 110;

void ScaleLengths(uint8_t* block, double scale, bool multiply)
{
    for (int offset : kLengthOffsets) {
        double length = 0;
        std::memcpy(&length, block + offset, sizeof length);
        length = multiply ? length * scale : length / scale;
        std::memcpy(block + offset, &length, sizeof length);
    }
}

}  // namespace

int64_t HostGetCurrentAttributes(void* attributes)
{
    return attributes ? HostSendMessage(1826, 0, HostAddressParam(attributes)) : 0;
}

int64_t HostGetCurrentAttributesB(void* attributes) { return HostGetCurrentAttributes(attributes); }

int64_t HostSetCurrentAttributes(const void* attributes)
{
    return attributes ? HostSendMessage(1827, 1, HostAddressParam(attributes)) : 0;
}

int64_t HostSetCurrentAttributesB(const void* attributes) { return HostSetCurrentAttributes(attributes); }

int32_t HostGetCurrentTextAttributes(void* attributes)
{
    if (!attributes || HostSendMessage(1828, 0, HostAddressParam(attributes)) == 0) {
        return 0;
    }
    return HostConvertTextAttributeSizes(1, attributes);
}

int32_t HostGetCurrentTextAttributesB(void* attributes) { return HostGetCurrentTextAttributes(attributes); }

int64_t HostSetCurrentTextAttributes(const void* attributes)
{
    if (!attributes) {
        return 0;
    }
    uint8_t copy[kHostTextAttributesSize];
    std::memcpy(copy, attributes, sizeof copy);
    if (!HostConvertTextAttributeSizes(0, copy)) {
        return 0;
    }
    return HostSendMessage(1829, 1, HostAddressParam(copy));
}

int64_t HostSetCurrentTextAttributesB(const void* attributes) { return HostSetCurrentTextAttributes(attributes); }

int32_t HostConvertTextAttributeSizes(int32_t direction, void* attributes)
{
    if (!attributes) {
        return 0;
    }
    const double scale = HostGetDrawingScale();
    if (!(scale > 0.0)) {
        return 0;
    }
    auto* block = static_cast<uint8_t*>(attributes);
    const int32_t mode = HostGetSizeMode();
    const bool paperSizes = (block[kFlagsOffset] & 1) != 0;
    const bool reading = direction == 1;
    // Reading: mode 1 with paper sizes divides, mode 2 without multiplies; writing the reverse.
    if (mode == 1 && paperSizes) {
        ScaleLengths(block, scale, !reading);
    } else if (mode == 2 && !paperSizes) {
        ScaleLengths(block, scale, reading);
    }
    return 1;
}
