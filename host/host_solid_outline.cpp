// The solid outline of a fill region: one request of message 1922 to get it, one to give it back.
#include "host/host_solid_outline.h"

#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {
constexpr WPARAM kGetOutline = 10, kReleaseOutline = 11;
}  // namespace

uint32_t HostGetSolidOutline(uint64_t region, const GeoMatrix* matrix, HostSolidOutline* outline) {
    if (region == 0 || matrix == nullptr || outline == nullptr) {
        return 0;
    }
    const HostSolidOutlineRequest request{region, reinterpret_cast<uint64_t>(matrix),
                                          reinterpret_cast<uint64_t>(outline)};
    return uint32_t(HostSendMessage(kMsgConversionSupport, kGetOutline, HostAddressParam(&request)));
}

int64_t HostReleaseSolidOutline(HostSolidOutline* outline) {
    if (outline == nullptr) {
        return 0;
    }
    return HostSendMessage(kMsgConversionSupport, kReleaseOutline, HostAddressParam(outline));
}
