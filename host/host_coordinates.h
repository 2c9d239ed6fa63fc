// Conversion of points, vectors, angles, lengths and entity records between the plug-in's
// coordinates and the host's stored ones (messages 1773 and 2195 to 2198).
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

// Coordinate flags: bits 0 and 1 switch the conversion of records on; bit 1 makes it depend on
// the layer group. Bit 15 on the word parameter marks a conversion into stored coordinates.
constexpr uint16_t kHostCoordRecords = 0x0001;
constexpr uint16_t kHostCoordPerGroup = 0x0002;
constexpr uint16_t kHostCoordToStored = 0x8000;

#pragma pack(push, 1)
// Request of 2195: the point is converted in place for the given layer group.
struct HostPointRequest {
    double x;
    double y;
    uint16_t group;
};
#pragma pack(pop)
static_assert(sizeof(HostPointRequest) == 18);
static_assert(offsetof(HostPointRequest, group) == 16);

// Request of 2197: the double at `length` is converted in place for the layer group.
struct HostLengthRequest {
    uint64_t group;   // uint16 at the start of the slot
    uint64_t length;  // address of a double
};
static_assert(sizeof(HostLengthRequest) == 16);

// 1773. Inline: every stored record asks it.
inline uint16_t HostGetCoordinateFlags() {
    return static_cast<uint16_t>(HostSendMessage(kMsgGetCoordinateFlags, 0, 0) & 0xFFFF);
}

// 1 with the point converted; 0 (nothing sent) when flag bit 1 is set and the layer is 1072 or
// more, or when the host answers 0 (point unchanged).
int32_t HostConvertPoint(uint16_t flags, int32_t layer, GeoPoint* point);
int32_t HostConvertPointFromStored(uint16_t flags, int32_t layer, GeoPoint* point);

// The host converts in place; 1, or 0 without sending for a null address.
int32_t HostConvertVectorToStored(GeoPoint* vector);
int32_t HostConvertVectorFromStored(GeoPoint* vector);
int32_t HostConvertAngleToStored(double* angle);
int32_t HostConvertAngleFromStored(double* angle);
int32_t HostLengthToStored(int32_t layer, double* length);
int32_t HostLengthFromStored(int32_t layer, double* length);

// 1 with the host's converted copy written back over the record (size by its type); 0 and the
// record untouched when the type has no size or the host answers no copy.
int32_t HostConvertRecordForStoring(uint16_t flags, void* record);
int32_t HostConvertRecordFromStored(uint16_t flags, void* record);
