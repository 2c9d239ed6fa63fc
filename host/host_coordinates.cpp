// Coordinate conversion between the plug-in and the host's stored coordinates. The host converts
// every request in place, or, for whole records, answers the address of a converted copy.
#include "host/host_coordinates.h"

#include <cmath>
#include <cstring>

#include "host/host_entity_size.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// Converts geometry by letting the host rewrite a request, with the direction carried in bit 15 of
// the word parameter. The public functions choose the direction and the fixed or caller-given
// flags, then share one helper for each kind of value. Points and records change only after the
// host reports success, while vectors and lengths are handed over directly for the host to
// overwrite. Layers are sent as groups of 16, and the limit of 1072 makes 66 the highest group a
// per-group point conversion may name.
constexpr int32_t kLayerLimit = 1072;

WPARAM ToStored(uint16_t flags) { return static_cast<WPARAM>(flags | kHostCoordToStored); }
// Clears bit 15 even if the caller's flags carry it, so 0x8003 becomes 3 and cannot reverse the
// direction.
WPARAM FromStored(uint16_t flags) { return static_cast<WPARAM>(flags & 0x7FFF); }

int32_t ConvertPoint(WPARAM wparam, uint16_t flags, int32_t layer, GeoPoint* point) {
    // The layer is checked only when the conversion depends on the group; otherwise a high layer
    // is let through.
    if (!point || ((flags & kHostCoordPerGroup) && layer >= kLayerLimit)) {
        return 0;
    }
    // The host works on this copy, so a refusal leaves the caller's point as it was. Layer 35
    // gives group 2.
    HostPointRequest request = {point->x, point->y, static_cast<uint16_t>(layer / 16)};
    if (HostSendMessage(kMsgConvertPoint, wparam, HostAddressParam(&request)) == 0) {
        return 0;
    }
    point->x = request.x;
    point->y = request.y;
    return 1;
}

int32_t ConvertVector(WPARAM wparam, GeoPoint* vector) {
    if (!vector) {
        return 0;
    }
    // The answer is not examined, so the 1 returned below means the request was sent.
    HostSendMessage(kMsgConvertDirection, wparam, HostAddressParam(vector));
    return 1;
}

int32_t ConvertAngle(WPARAM wparam, double* angle) {
    if (!angle) {
        return 0;
    }
    // An angle is sent as a unit vector because the host converts directions. The way back through
    // atan2 lies between -pi and pi, so 3*pi/2 with no rotation returns as -pi/2.
    GeoPoint direction = {std::cos(*angle), std::sin(*angle)};
    HostSendMessage(kMsgConvertDirection, wparam, HostAddressParam(&direction));
    *angle = std::atan2(direction.y, direction.x);
    return 1;
}

int32_t ConvertLength(WPARAM wparam, int32_t layer, double* length) {
    if (!length) {
        return 0;
    }
    HostLengthRequest request = {static_cast<uint16_t>(layer / 16), reinterpret_cast<uint64_t>(length)};
    HostSendMessage(kMsgConvertLength, wparam, HostAddressParam(&request));
    return 1;
}

int32_t ConvertRecord(WPARAM wparam, void* record) {
    if (!record) {
        return 0;
    }
    uint16_t type = 0;
    // Copied bytewise because the record is an untyped buffer with no promised alignment.
    std::memcpy(&type, static_cast<const uint8_t*>(record) + kHostEntityTypeOffset, sizeof type);
    const int32_t size = HostEntityRecordSize(type);
    if (size == 0) {
        return 0;
    }
    // The answer is an address in the host's hands, so the bytes are copied into the caller's
    // record at once.
    const LRESULT copy = HostSendMessage(kMsgConvertRecord, wparam, HostAddressParam(record));
    if (copy == 0) {
        return 0;
    }
    std::memcpy(record, reinterpret_cast<const void*>(copy), static_cast<size_t>(size));
    return 1;
}

}  // namespace

int32_t HostConvertPoint(uint16_t flags, int32_t layer, GeoPoint* point) {
    return ConvertPoint(ToStored(flags), flags, layer, point);
}

int32_t HostConvertPointFromStored(uint16_t flags, int32_t layer, GeoPoint* point) {
    return ConvertPoint(FromStored(flags), flags, layer, point);
}

// Vectors and angles use a fixed word, bit 15 plus bit 0, without consulting the caller's
// coordinate flags.
int32_t HostConvertVectorToStored(GeoPoint* vector) { return ConvertVector(0x8001, vector); }
int32_t HostConvertVectorFromStored(GeoPoint* vector) { return ConvertVector(1, vector); }

int32_t HostConvertAngleToStored(double* angle) { return ConvertAngle(0x8001, angle); }
int32_t HostConvertAngleFromStored(double* angle) { return ConvertAngle(1, angle); }
// Bit 1 selects conversion by layer group, which is why lengths need a layer and vectors do not.
int32_t HostLengthToStored(int32_t layer, double* length) { return ConvertLength(0x8002, layer, length); }
int32_t HostLengthFromStored(int32_t layer, double* length) { return ConvertLength(2, layer, length); }

int32_t HostConvertRecordForStoring(uint16_t flags, void* record) { return ConvertRecord(ToStored(flags), record); }

int32_t HostConvertRecordFromStored(uint16_t flags, void* record) { return ConvertRecord(FromStored(flags), record); }
