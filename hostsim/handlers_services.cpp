// Handlers of the further host services: previews (1607), the points of a view (1794, 1795) and
// the window, frame and state messages whose meaning is the host's own (1541, 1544, 1545, 1566,
// 1712, 1783, 1870, 1922 wparam 12, 1995, 1996, 2017, 2022, 2068, 2089, 2106, 2471, 2472, 2517).
//
// A view shows its drawing at scale 1 with the drawing's origin at the view's top left corner
// and y upwards: client point (x, y) is drawing point (x, -y). Previews are kept as shown. The value and request
// messages keep what they carry as the view family does and answer the value replaced, 2017 answers 1.
#include <cstring>
#include <string>

#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "hostsim/host_state.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_host_services.h"

namespace hostsim {

namespace {

namespace hr = host_record;

SimViewState& Views(SimHost& host) { return host.State().views; }

LRESULT Preview(SimHost& host, HostCall& call) {
    static constexpr size_t kBytes[8] = {0, 16, 198, 16, 0, 0, 32, 0};
    if (call.wparam == 0 || call.wparam > 7) return call.Fail("unknown preview " + std::to_string(call.wparam));
    const size_t bytes = kBytes[call.wparam];
    if (bytes != 0 && !call.TakeRequest(bytes)) return 0;
    Views(host).previews.push_back({call.wparam, call.request.Copy()});
    return 1;
}

bool KnownView(SimHost& host, HostCall& call) {
    if (host.Drawings().IsView(static_cast<uint64_t>(call.wparam))) return true;
    call.Fail("unknown view");
    return false;
}

LRESULT ClientToDrawing(SimHost& host, HostCall& call) {
    if (!KnownView(host, call) || !call.TakeRequest(8)) return 0;
    double* point = Views(host).drawingPoint;
    point[0] = call.Value<int32_t>(0);
    point[1] = -static_cast<double>(call.Value<int32_t>(4));
    return reinterpret_cast<LRESULT>(point);
}

LRESULT DrawingToClient(SimHost& host, HostCall& call) {
    if (!KnownView(host, call) || !call.TakeRequest(16)) return 0;
    int32_t* point = Views(host).clientPoint;
    point[0] = static_cast<int32_t>(call.Value<double>(0));
    point[1] = static_cast<int32_t>(-call.Value<double>(8));
    return reinterpret_cast<LRESULT>(point);
}

LRESULT ControlWindow(SimHost& host, HostCall& call) {
    if (call.wparam != 2) return KeepLparam(host, call);
    return reinterpret_cast<LRESULT>(host.Window());
}

LRESULT FrameCommand(SimHost& host, HostCall& call) {
    KeepValue(host, call, static_cast<int64_t>(call.lparam));
    return 1;
}

LRESULT DrawingRequest(SimHost& host, HostCall& call) {
    if (!call.TakeRequest(16)) return 0;
    if (!host.Drawings().Find(call.Slot(0))) return call.Fail("unknown drawing");
    KeepValue(host, call, static_cast<int64_t>(call.Slot(1)));
    return 1;
}

LRESULT ListMessage(SimHost& host, HostCall& call) {
    return call.wparam == 0 ? KeepRequest(host, call, 24) : KeepLparam(host, call);
}

LRESULT DrawingMessage2089(SimHost& host, HostCall& call) {
    return host.Drawings().Find(static_cast<uint64_t>(call.lparam)) ? 1 : call.Fail("unknown drawing");
}

}  // namespace

void AddServiceHandlers(HandlerTable& table) {
    table[kMsgPreview] = {Preview, 0};
    table[kMsgScreenToDrawing] = {ClientToDrawing, 0};
    table[kMsgDrawingPointToScreen] = {DrawingToClient, 0};
    table[kMsgEnableWindow1541] = {ControlWindow, 0};
    for (UINT message :
         {kMsg1544, kMsg1545, kMsg1566, kMsg1712, kMsg1783, kMsg1870, kMsg1995, kMsg1996, kMsg2471, kMsg2472}) {
        table[message] = {KeepLparam, 0};
    }
    table[kMsgFrameCommand] = {FrameCommand, 0};
    table[kMsg2022] = {[](SimHost& host, HostCall& call) { return KeepRequest(host, call, 24); }, 0};
    table[kMsg2517] = {[](SimHost& host, HostCall& call) { return KeepRequest(host, call, 32); }, 0};
    table[kMsgList2068] = {ListMessage, 0};
    table[kMsgDrawingSequence2089] = {DrawingMessage2089, 0};
    table[kMsgDrawingRequest2106] = {DrawingRequest, 0};
}

}  // namespace hostsim
