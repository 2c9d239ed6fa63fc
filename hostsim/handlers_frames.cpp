// Handlers of the frames and views family (2015, 1824), the layer-group names (2099), the
// drawing updates after an import opens a drawing (2104, 2303 to 2305) and the batch record of
// an import started with paths (1922 wparam 0), and the messages around an import whose meaning
// the host does not publish: the import announcement (2008), the end of a conversion (2014),
// and the drawing that stands in for another in layer queries (2391: none); the walk of a
// drawing's windows (1525, 1526) and the messages around activating them (2033, 2090, 1557).
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "host/host_frames.h"
#include "host/host_messages.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_solid_outline.h"
#include "hostsim/sim_host_services.h"

namespace hostsim {

namespace {

constexpr uint64_t kAfterViewBit = 1;

uint64_t ActiveFrame(SimHost& host) {
    const SimDrawing* drawing = host.Drawings().Find(host.Drawings().Current());
    return drawing ? drawing->view : 0;
}

bool Activate(SimHost& host, uint64_t view) {
    const uint64_t drawing = host.Drawings().DrawingOfView(view);
    return drawing && host.Drawings().SetCurrent(drawing);
}

// The frames in the order of their drawings.
std::vector<uint64_t> Frames(SimHost& host) {
    std::vector<uint64_t> frames;
    for (uint64_t handle : host.Drawings().Handles()) {
        const SimDrawing* drawing = host.Drawings().Find(handle);
        if (drawing && drawing->view) frames.push_back(drawing->view);
    }
    return frames;
}

LRESULT NextFrame(SimHost& host, HostCall& call) {
    const std::vector<uint64_t> frames = Frames(host);
    const auto frame = static_cast<uint64_t>(call.lparam);
    if (frame == 0) return frames.empty() ? 0 : static_cast<LRESULT>(frames.front());
    const auto at = std::find(frames.begin(), frames.end(), frame);
    if (at == frames.end()) return call.Fail("unknown frame");
    return std::next(at) == frames.end() ? 0 : static_cast<LRESULT>(*std::next(at));
}

LRESULT NextFrameView(SimHost& host, HostCall& call) {
    const auto* walk = call.Record<const HostFrameViewWalk>();
    if (!walk || walk->drawingSlot == 0) return call.Fail("null walk record");
    call.request.assign(reinterpret_cast<const uint8_t*>(walk), reinterpret_cast<const uint8_t*>(walk + 1));
    if (walk->position & kAfterViewBit) return 0;
    if (!host.Drawings().IsView(walk->position)) return call.Fail("unknown frame");
    *reinterpret_cast<uint64_t*>(walk->drawingSlot) = host.Drawings().DrawingOfView(walk->position);
    return static_cast<LRESULT>(walk->position | kAfterViewBit);
}

LRESULT ActivateFrameView(SimHost& host, HostCall& call) {
    const auto* request = call.Record<const HostFrameViewRequest>();
    if (!request) return call.Fail("null view request");
    call.request.assign(reinterpret_cast<const uint8_t*>(request), reinterpret_cast<const uint8_t*>(request + 1));
    const uint64_t frame = ActiveFrame(host);
    if (frame == 0 || static_cast<uint16_t>(request->index) != 0) return 0;
    return Activate(host, frame) ? 1 : 0;
}

LRESULT Redraw(SimHost& host, HostCall& call) {
    const auto drawing = static_cast<uint64_t>(call.lparam);
    if (drawing != 0 && !host.Drawings().Find(drawing)) return call.Fail("unknown drawing");
    return 1;
}

LRESULT ViewFrame(SimHost& host, HostCall& call) {
    switch (call.wparam) {
        case 0:
        case 1:
        case 2:
        case 3:
            return 1;
        case 4:
            return static_cast<LRESULT>(ActiveFrame(host));
        case 5:
            return ActiveFrame(host) ? 1 : 0;
        case 6:
            return ActivateFrameView(host, call);
        case 14:
            return NextFrame(host, call);
        case 15:
            return NextFrameView(host, call);
        case 19:
            if (!host.Drawings().IsView(static_cast<uint64_t>(call.lparam))) return call.Fail("unknown frame");
            return Activate(host, static_cast<uint64_t>(call.lparam)) ? 1 : 0;
        case 38:
            return Redraw(host, call);
        default:
            return ViewCommandValue(host, call);
    }
}

LRESULT ActiveView(SimHost& host, HostCall&) { return static_cast<LRESULT>(ActiveFrame(host)); }

// wparam 0 copies the name into the caller's buffer, wparam 1 keeps the caller's name.
// {drawing, 16-bit group index in its slot, name buffer}.
LRESULT GroupName(SimHost& host, HostCall& call) {
    const auto group = call.Narrow<uint16_t>(1);
    char* buffer = reinterpret_cast<char*>(call.Slot(2));
    if (buffer == nullptr) return call.Fail("null group name buffer");
    SimDrawing* drawing = host.Drawings().Find(call.Slot(0));
    if (!drawing) return call.Fail("unknown drawing");
    if (group >= kHostLayerGroups) return call.Fail("no layer group " + std::to_string(group));
    std::string& name = drawing->groupNames[group];
    if (call.wparam == 0) {
        const size_t length = std::min(name.size(), size_t(kHostGroupNameSize - 1));
        std::memcpy(buffer, name.data(), length);
        buffer[length] = 0;
        return 1;
    }
    if (call.wparam == 1) {
        name.assign(buffer, strnlen(buffer, kHostGroupNameSize - 1));
        return 1;
    }
    return call.Fail("unknown group name request " + std::to_string(call.wparam));
}

LRESULT DrawingUpdate(SimHost& host, HostCall& call) {
    return host.Drawings().Find(static_cast<uint64_t>(call.lparam)) ? 1 : call.Fail("unknown drawing");
}

LRESULT ImportBatch(SimHost& host, HostCall& call) {
    if (call.wparam == 10 || call.wparam == 11) return SolidOutlineMessage(host, call);
    if (call.wparam == 12) return KeepLparam(host, call);
    if (call.wparam != 0) return call.Fail("unknown 1922 request " + std::to_string(call.wparam));
    auto* record = call.Record<int32_t>();
    if (!record) return call.Fail("null batch record");
    std::memcpy(record, host.Command().importBatch, sizeof host.Command().importBatch);
    return 1;
}

LRESULT Acknowledge(SimHost&, HostCall&) { return 1; }

// No drawing stands in for another: the layer queries use the drawing itself.
LRESULT LinkedDrawing(SimHost& host, HostCall& call) {
    return host.Drawings().Find(static_cast<uint64_t>(call.lparam)) ? 0 : call.Fail("unknown drawing");
}

// 1525 starts a walk of the drawing's windows (its one view, when it has one) and answers their
// number; 1526 answers the next window of the walk, 0 at its end.
LRESULT StartWindowWalk(SimHost& host, HostCall& call) {
    const SimDrawing* drawing = host.Drawings().Find(static_cast<uint64_t>(call.lparam));
    if (!drawing) {
        return call.Fail("unknown drawing");
    }
    host.Command().windowWalkDrawing = drawing->handle;
    host.Command().windowWalkStep = 0;
    return drawing->view ? 1 : 0;
}

LRESULT NextWindow(SimHost& host, HostCall& call) {
    CommandState& state = host.Command();
    const SimDrawing* drawing = host.Drawings().Find(state.windowWalkDrawing);
    if (!drawing) {
        return call.Fail("no walk of a drawing's windows");
    }
    return state.windowWalkStep++ == 0 ? static_cast<LRESULT>(drawing->view) : 0;
}

// Around activating a drawing's views (2033 before, with the drawing; 2090 and 1557 after) and
// the drawing sequence (2090 with the current drawing, 1557 with the answer of 2089): the host
// does not publish what it does with them; a named drawing must be one it holds.
LRESULT AroundViews(SimHost& host, HostCall& call) {
    const auto drawing = static_cast<uint64_t>(call.lparam);
    const bool named =
        call.message == kMsgActivateDrawingViews2033 || (call.message == kMsgDrawingSequence2090 && drawing != 0);
    return !named || host.Drawings().Find(drawing) ? 1 : call.Fail("unknown drawing");
}

}  // namespace

void AddFrameHandlers(HandlerTable& table) {
    table[kMsgViewFrame] = {ViewFrame, 0};
    table[kMsgGetActiveView] = {ActiveView, 0};
    table[kMsgLayerGroupName] = {GroupName, sizeof(HostLayerGroupNameRequest)};
    table[kMsgDrawingUpdate] = {DrawingUpdate, 0};
    table[kMsgUpdateDrawing2303] = {DrawingUpdate, 0};
    table[kMsgUpdateDrawing2304] = {DrawingUpdate, 0};
    table[kMsgUpdateDrawing2305] = {DrawingUpdate, 0};
    table[kMsgConversionSupport] = {ImportBatch, 0};
    table[kMsgAnnounceImport] = {Acknowledge, 0};
    table[kMsgNotifyConversionEnd] = {Acknowledge, 0};
    table[kMsgGetLinkedDrawing2391] = {LinkedDrawing, 0};
    table[kMsgStartWindowWalk] = {StartWindowWalk, 0};
    table[kMsgNextWindow] = {NextWindow, 0};
    table[kMsgActivateDrawingViews2033] = {AroundViews, 0};
    table[kMsgDrawingSequence2090] = {AroundViews, 0};
    table[kMsgActivateDrawingViews1557] = {AroundViews, 0};
}

}  // namespace hostsim
