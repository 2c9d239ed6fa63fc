// Display messages of fill regions.
#include "host/host_display_region.h"

#include <cstring>

#include "geometry/geo_records.h"
#include "host/host_coordinates.h"
#include "host/host_display.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// Sends the display messages of fill regions, resolving the entity first where a sub-index is
// given. The shifted form takes an entity that is already resolved, edits the host's region
// information in place, sends the message and puts the old point back.
constexpr size_t kReferencePoint = 14;

// A zero entity gives false without sending the message.
bool SendToResolved(UINT message, uint64_t handle, int32_t sub) {
    const uint64_t entity = HostResolveDisplayEntity(handle, sub);
    return entity != 0 && HostSendMessage(message, 0, static_cast<LPARAM>(entity)) != 0;
}

}  // namespace

bool HostEntityMessage2352(uint64_t handle, int32_t sub) { return SendToResolved(kMsgEntity2352, handle, sub); }
bool HostEntityMessage2354(uint64_t handle, int32_t sub) { return SendToResolved(kMsgEntity2354, handle, sub); }

bool HostEntityMessage2352Shifted(WPARAM wparam, double dx, double dy, uint64_t entity) {
    if (entity == 0) {
        return false;
    }
    auto* info = reinterpret_cast<uint8_t*>(HostSendMessage(kMsgGetRegionInfo, 0, static_cast<LPARAM>(entity)));
    if (!info) {
        return false;
    }
    GeoPoint shift{dx, dy};
    HostConvertPoint(1, 0, &shift);
    double kept[2];
    // The two doubles start at byte 14, which is not a multiple of 8, so they are copied bytewise
    // instead of through a double pointer.
    std::memcpy(kept, info + kReferencePoint, sizeof kept);
    const double moved[2] = {kept[0] + shift.x, kept[1] + shift.y};
    std::memcpy(info + kReferencePoint, moved, sizeof moved);
    const LRESULT answer = HostSendMessage(kMsgEntity2352, wparam, static_cast<LPARAM>(entity));
    // Writes back the saved values rather than subtracting the shift, so no rounding remains. A
    // point (10, 20) with a converted shift (2, -1) is (12, 19) during the message and exactly
    // (10, 20) afterwards.
    std::memcpy(info + kReferencePoint, kept, sizeof kept);
    return answer != 0;
}

int64_t HostMessage2353(const void* first, const void* second) {
    const uint64_t request[2] = {reinterpret_cast<uintptr_t>(first), reinterpret_cast<uintptr_t>(second)};
    return HostSendMessage(kMsg2353, 0, HostAddressParam(request));
}

int64_t HostMessage2355() { return HostSendMessage(kMsg2355, 0, 0); }
