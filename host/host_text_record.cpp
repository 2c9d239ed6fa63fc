// The text frame request and the text-size conversion of text records.
#include "host/host_text_record.h"

#include <cmath>

#include "host/host_command_state.h"
#include "host/host_entity_record.h"
#include "host/host_layers.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// Length fields of a text attribute block (record offsets less 24).
constexpr size_t kBlockLengths[4] = {host_record::kOffsetX - 24, host_record::kOffsetY - 24, host_record::kHeight - 24,
                                     host_record::kSpacing - 24};
constexpr size_t kBlockFlags = host_record::kTextFlags - 24;

}  // namespace

int64_t HostComputeTextFrame(const char* text, const GeoPoint* origin, const void* textAttributes, void* frame) {
    const uint64_t request[4] = {reinterpret_cast<uintptr_t>(text), reinterpret_cast<uintptr_t>(origin),
                                 reinterpret_cast<uintptr_t>(textAttributes), reinterpret_cast<uintptr_t>(frame)};
    return HostSendMessage(kMsgComputeTextFrame, 0, HostAddressParam(request));
}

namespace {

// Whether the size mode converts the sizes of a text attribute block: mode 1 those in paper units,
// mode 2 those in drawing units.
bool SizesConverted(const void* textAttributes, int32_t sizeMode) {
    const bool paperSizes = (host_record::Get<uint16_t>(textAttributes, kBlockFlags) & 1) != 0;
    return (sizeMode == 1 && paperSizes) || (sizeMode == 2 && !paperSizes);
}

}  // namespace

bool HostScaleTextLengths(int32_t direction, void* textAttributes, int32_t sizeMode, double scale) {
    if (!SizesConverted(textAttributes, sizeMode)) {
        return false;
    }
    const bool reading = direction == 1;
    const bool multiply = sizeMode == 1 ? !reading : reading;
    for (size_t offset : kBlockLengths) {
        const double length = host_record::Get<double>(textAttributes, offset);
        host_record::Set(textAttributes, offset, multiply ? length * scale : length / scale);
    }
    return true;
}

int64_t HostConvertTextSizes(int32_t direction, void* record, uint64_t drawing) {
    if (!record || host_record::Type(record) != host_record::kText) {
        return 1;
    }
    double scale = HostGetDrawingScaleOf(drawing);
    if (!(scale > 0.0)) {
        return 0;
    }
    auto* bytes = static_cast<uint8_t*>(record);
    const int32_t sizeMode = HostGetSizeMode();
    // A text is held in the real units of its layer group: a paper unit is 1 / (drawing scale x
    // group scale) of them. Asked only of a text whose sizes the mode converts.
    if (SizesConverted(bytes + host_record::kTextAttributes, sizeMode)) {
        const double group = HostGetLayerGroupScale(host_record::Layer(record));
        if (group > 0.0 && std::isfinite(group)) scale *= group;
    }
    HostScaleTextLengths(direction, bytes + host_record::kTextAttributes, sizeMode, scale);
    const GeoPoint origin = host_record::Point(record, host_record::kOrigin);
    return HostComputeTextFrame(host_record::Text(record), &origin, bytes + host_record::kTextAttributes,
                                bytes + host_record::kFrame);
}
