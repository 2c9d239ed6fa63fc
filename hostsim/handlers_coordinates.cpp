// Handlers of the coordinate model: the coordinate flags (1773) and the conversion of points
// (2195), vectors and angle directions (2196), lengths (2197) and whole records (2198). Stored
// coordinates are the plug-in's multiplied by the scale of the layer group; directions have no
// group and pass unchanged. Records have their points and lengths scaled by the group of their
// layer for the elementary types; other types are copied unchanged.
#include <algorithm>
#include <cstring>
#include <vector>

#include "host/host_coordinates.h"
#include "host/host_entity_size.h"
#include "host/host_messages.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_host.h"

namespace hostsim {

namespace {

constexpr uint16_t kGroupLimit = 68;  // groups 0 to 66, and 67 for the layers from 1072

bool IntoStored(const HostCall& call) { return (call.wparam & 0x8000) != 0; }

// The factor that takes a value of the group across; 0 for a group the host does not have.
double GroupFactor(SimHost& host, const HostCall& call, uint16_t group) {
    if (group >= kGroupLimit) {
        return 0.0;
    }
    const double scale = host.Coordinates().groupScale[group];
    if (!(scale > 0.0)) {
        return 0.0;
    }
    return IntoStored(call) ? scale : 1.0 / scale;
}

LRESULT CoordinateFlags(SimHost& host, HostCall&) { return host.Coordinates().flags; }

LRESULT ConvertPoint(SimHost& host, HostCall& call) {
    auto* request = call.Record<HostPointRequest>();
    const double factor = GroupFactor(host, call, request->group);
    if (factor == 0.0) {
        return call.Fail("no layer group " + std::to_string(request->group));
    }
    request->x *= factor;
    request->y *= factor;
    return 1;
}

LRESULT ConvertDirection(SimHost&, HostCall&) { return 1; }

LRESULT ConvertLength(SimHost& host, HostCall& call) {
    const auto* request = call.Record<HostLengthRequest>();
    const auto group = call.Narrow<uint16_t>(0);
    const double factor = GroupFactor(host, call, group);
    if (factor == 0.0) {
        return call.Fail("no layer group " + std::to_string(group));
    }
    if (request->length == 0) {
        return call.Fail("null length address");
    }
    *reinterpret_cast<double*>(request->length) *= factor;
    return 1;
}

// Where the points and lengths of the elementary entity types lie in their records.
struct RecordGeometry {
    uint16_t type;
    std::vector<int> points;
    std::vector<int> lengths;
};

const RecordGeometry* GeometryOf(uint16_t type) {
    static const RecordGeometry kGeometry[] = {
        {1, {32, 50}, {}},  // line: start, end
        {2, {32}, {}},      // point
        {3, {32}, {50}},    // circle: centre; radius
        {4, {32}, {50}},    // arc: centre; radius
        {6, {32, 50}, {}},  // ellipse: centre, end of the first axis
        {7, {32, 50}, {}},  // elliptic arc: the same
    };
    for (const RecordGeometry& geometry : kGeometry) {
        if (geometry.type == type) {
            return &geometry;
        }
    }
    return nullptr;
}

void ScaleDouble(uint8_t* record, int offset, double factor) {
    double value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    value *= factor;
    std::memcpy(record + offset, &value, sizeof value);
}

// Scales the copy by the group of its layer (layers from 1072 count as group 67).
bool ScaleRecord(SimHost& host, HostCall& call, uint8_t* copy, uint16_t type) {
    const RecordGeometry* geometry = GeometryOf(type);
    if (!geometry) {
        return true;
    }
    uint16_t layer = 0;
    std::memcpy(&layer, copy + 22, sizeof layer);
    const double factor = GroupFactor(host, call, static_cast<uint16_t>(std::min<int>(layer / 16, 67)));
    if (factor == 0.0) {
        call.Fail("no layer group for layer " + std::to_string(layer));
        return false;
    }
    for (int offset : geometry->points) {
        ScaleDouble(copy, offset, factor);
        ScaleDouble(copy, offset + 8, factor);
    }
    for (int offset : geometry->lengths) {
        ScaleDouble(copy, offset, factor);
    }
    return true;
}

// Answers a converted copy of the record in the host's scratch record (its size by type).
LRESULT ConvertRecord(SimHost& host, HostCall& call) {
    const auto* record = call.Record<const uint8_t>();
    if (!record) {
        return call.Fail("null record");
    }
    if (host.Entities().IsDeleted(reinterpret_cast<uint64_t>(record))) {
        NamedEntity(host, call, reinterpret_cast<uint64_t>(record));
        return 0;
    }
    uint16_t type = 0;
    std::memcpy(&type, record + kHostEntityTypeOffset, sizeof type);
    const int32_t size = HostEntityRecordSize(type);
    if (size == 0) {
        call.request.assign(record, record + kHostEntityTypeOffset + sizeof type);
        return call.Fail("record of unknown type " + std::to_string(type));
    }
    call.request.assign(record, record + size);
    std::memcpy(host.ConversionBuffer(), record, static_cast<size_t>(size));
    if (!ScaleRecord(host, call, host.ConversionBuffer(), type)) {
        return 0;
    }
    return reinterpret_cast<LRESULT>(host.ConversionBuffer());
}

}  // namespace

void AddCoordinateHandlers(HandlerTable& table) {
    table[kMsgGetCoordinateFlags] = {CoordinateFlags, 0};
    table[kMsgConvertPoint] = {ConvertPoint, sizeof(HostPointRequest)};
    table[kMsgConvertDirection] = {ConvertDirection, 16};
    table[kMsgConvertLength] = {ConvertLength, sizeof(HostLengthRequest)};
    table[kMsgConvertRecord] = {ConvertRecord, 0};
}

}  // namespace hostsim
