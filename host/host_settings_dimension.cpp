// The host's current dimension attributes: the style block copied unchanged, the length block
// whose nineteen lengths the host keeps in paper units (the plug-in sees them divided by the
// drawing scale and the current layer group's scale), and the text block split into its two values and its record.
#include <cmath>
#include <cstring>
#include <memory>

#include "host/host_drawing_blocks.h"
#include "host/host_drawing_records.h"
#include "host/host_layers.h"
#include "host/host_messages.h"
#include "host/host_settings.h"
#include "host/host_transport.h"

namespace {

// The current drawing's scale; 0 without a drawing.
double CurrentScale() {
    auto settings = std::make_unique<HostDrawingSettings>();
    if (!HostReadDrawingSettings(settings.get())) {
        return 0;
    }
    return settings->scale;
}

// The drawing scale times that of the current layer's group, whose real units the plug-in's
// lengths are in; asked once the request is known to be good.
double LayerScale(double drawingScale) {
    const double group = HostGetCurrentGroupScale();
    return group > 0 && std::isfinite(group) ? drawingScale * group : drawingScale;
}

void ScaleLengths(uint8_t* block, double factor, bool divide) {
    for (size_t offset : kDimLengthOffsets) {
        double length;
        std::memcpy(&length, block + offset, sizeof length);
        length = divide ? length / factor : length * factor;
        std::memcpy(block + offset, &length, sizeof length);
    }
}

}  // namespace

int32_t HostGetDimensionAttributes(uint64_t* a, uint64_t* b, uint8_t* record, uint8_t* styleBlock,
                                   uint8_t* lengthBlock) {
    const double scale = CurrentScale();
    if (!(scale > 0) || !a || !b || !record || !styleBlock || !lengthBlock) {
        return 0;
    }
    HostSendMessage(kMsgGetDimensionAttributes1832, 0, HostAddressParam(styleBlock));
    HostSendMessage(kMsgGetDimensionAttributes1834, 0, HostAddressParam(lengthBlock));
    HostDimTextBlock text{};
    HostSendMessage(kMsgGetDimensionAttributes1848, 0, HostAddressParam(&text));
    *a = text.a;
    *b = text.b;
    std::memcpy(record, text.record, sizeof text.record);
    ScaleLengths(lengthBlock, LayerScale(scale), true);
    return 1;
}

int32_t HostWriteDimensionAttributes(const uint64_t* a, const uint64_t* b, const uint8_t* record,
                                     const uint8_t* styleBlock, const uint8_t* lengthBlock, double scale) {
    if (!(scale > 0) || !a || !b || !record || !styleBlock || !lengthBlock) {
        return 0;
    }
    HostDimTextBlock text{*a, *b, {}};
    std::memcpy(text.record, record, sizeof text.record);
    uint8_t style[kDimStyleBlockSize];
    std::memcpy(style, styleBlock, sizeof style);
    uint8_t lengths[kDimLengthBlockSize];
    std::memcpy(lengths, lengthBlock, sizeof lengths);
    ScaleLengths(lengths, scale, false);
    HostSendMessage(kMsgWriteDimensionAttributes1833, 0, HostAddressParam(style));
    HostSendMessage(kMsgWriteDimensionAttributes1835, 0, HostAddressParam(lengths));
    HostSendMessage(kMsgWriteDimensionAttributes1849, 0, HostAddressParam(&text));
    return 1;
}

int32_t HostSetDimensionAttributes(const uint64_t* a, const uint64_t* b, const uint8_t* record,
                                   const uint8_t* styleBlock, const uint8_t* lengthBlock) {
    const double scale = CurrentScale();
    if (!(scale > 0)) {
        return 0;
    }
    return HostWriteDimensionAttributes(a, b, record, styleBlock, lengthBlock, LayerScale(scale));
}
