// The current attribute blocks and the size conversion of a bare text attribute block.
#include "host/host_current_attributes.h"

#include <cmath>
#include <cstring>

#include "host/host_command_state.h"
#include "host/host_layers.h"
#include "host/host_messages.h"
#include "host/host_text_record.h"
#include "host/host_transport.h"

// Passes the entity and text attribute blocks between the caller and the host, answering 0 for a
// null block without sending. Entity attributes go through unchanged. Text attributes hold
// lengths, so they are converted after reading and before writing, using the drawing scale, the
// current group's scale and the size mode.
int64_t HostGetCurrentAttributes(void* attributes) {
    return attributes ? HostSendMessage(kMsgGetCurrentAttributes, 0, HostAddressParam(attributes)) : 0;
}

int64_t HostGetCurrentAttributesB(void* attributes) { return HostGetCurrentAttributes(attributes); }

int64_t HostSetCurrentAttributes(const void* attributes) {
    return attributes ? HostSendMessage(kMsgSetCurrentAttributes, 1, HostAddressParam(attributes)) : 0;
}

int64_t HostSetCurrentAttributesB(const void* attributes) { return HostSetCurrentAttributes(attributes); }

int32_t HostGetCurrentTextAttributes(void* attributes) {
    if (!attributes || HostSendMessage(kMsgGetCurrentTextAttributes, 0, HostAddressParam(attributes)) == 0) {
        return 0;
    }
    // A 0 from here means the host did answer, but the lengths in the caller's block were left
    // unconverted.
    return HostConvertTextAttributeSizes(1, attributes);
}

int32_t HostGetCurrentTextAttributesB(void* attributes) { return HostGetCurrentTextAttributes(attributes); }

int64_t HostSetCurrentTextAttributes(const void* attributes) {
    if (!attributes) {
        return 0;
    }
    // Conversion rewrites the block in place, so it is done on a copy to keep the caller's const
    // block intact.
    uint8_t copy[kHostTextAttributesSize];
    std::memcpy(copy, attributes, sizeof copy);
    if (!HostConvertTextAttributeSizes(0, copy)) {
        return 0;
    }
    return HostSendMessage(kMsgSetCurrentTextAttributes, 1, HostAddressParam(copy));
}

int64_t HostSetCurrentTextAttributesB(const void* attributes) { return HostSetCurrentTextAttributes(attributes); }

int32_t HostConvertTextAttributeSizes(int32_t direction, void* attributes) {
    if (!attributes) {
        return 0;
    }
    double scale = HostGetDrawingScale();
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones.
    if (!(scale > 0.0)) {
        return 0;
    }
    // The current attributes are those of texts made on the current layer, in its group's units.
    const double group = HostGetCurrentGroupScale();
    // An unusable group scale is ignored instead of failing the call. With drawing scale 50 and
    // group scale 2, the lengths are converted by 100.
    if (group > 0.0 && std::isfinite(group)) scale *= group;
    HostScaleTextLengths(direction, attributes, HostGetSizeMode(), scale);
    return 1;
}
