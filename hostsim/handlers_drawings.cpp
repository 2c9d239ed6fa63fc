// Handlers of the drawing family: the current drawing, new drawings and their view windows,
// closing a drawing, the per-drawing value of 2095/2096 and the current layer (1955).
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "host/host_ext_attr.h"
#include "host/host_messages.h"

#include "hostsim/host_state.h"
#include "hostsim/sim_host.h"

namespace hostsim {

namespace {

LRESULT CurrentDrawing(SimHost& host, HostCall&) { return static_cast<LRESULT>(host.Drawings().Current()); }
LRESULT MultiDocument(SimHost& host, HostCall&) { return host.Command().multiDocument; }

LRESULT CreateTitledDrawing(SimHost& host, HostCall& call) {
    const char* title = call.Record<const char>();
    if (!title) {
        return call.Fail("null title");
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(title);
    call.request.assign(bytes, bytes + std::strlen(title) + 1);
    return static_cast<LRESULT>(host.Drawings().Create(title));
}

LRESULT CreateDrawing(SimHost& host, HostCall&) { return static_cast<LRESULT>(host.Drawings().Create("")); }

// Everything the host keeps of a closed drawing's entities beside their records goes with them,
// and so do the drawing's own tables, so that a host that opens and closes drawings one after the
// other holds only what its open drawings need. Nothing here takes memory (a drawing that used up
// the memory is closed so, before anything else is done): the entities are visited in their slots
// and what the host keeps beside them is erased in place.
void ForgetDrawing(SimHost& host, uint64_t drawing) {
    SimEntities& entities = host.Entities();
    const auto ours = [&](uint64_t owner) { return owner == drawing || entities.DrawingOf(owner) == drawing; };
    HostState& state = host.State();
    entities.VisitMade(drawing, [&](uint64_t entity) {
        state.entityOps.data.erase(entity);
        state.groups.Dissolve(entity);
        state.regions.Forget(entity);
        state.symbols.figures.erase(entity);
        state.symbols.definitionOf.erase(entity);
        state.symbols.aspects.erase(entity);
        state.symbols.caller.erase(entity);
    });
    std::erase_if(state.entityOps.attributes, [&](const auto& item) {
        return std::get<0>(item.first) != kHostOwnerDrawing && ours(std::get<1>(item.first));
    });
    std::erase_if(state.symbols.references, ours);
    state.styles.drawings.erase(drawing);
    state.images.backgrounds.erase(drawing);
    state.images.backgroundRequests.erase(drawing);
    entities.CloseDrawing(drawing);
}

LRESULT CloseDrawing(SimHost& host, HostCall& call) {
    DrawingStore& store = host.Drawings();
    SimDrawing* drawing = store.Find(static_cast<uint64_t>(call.lparam));
    if (!drawing) {
        return call.Fail("unknown drawing");
    }
    const uint64_t view = drawing->view;
    ForgetDrawing(host, drawing->handle);
    store.Discard(drawing->handle);
    if (view) {
        store.RemoveView(view);
        DestroyWindow(reinterpret_cast<HWND>(view));
    }
    return 1;
}

// wparam 1: a new view window, a child of the host window.
LRESULT NewViewWindow(SimHost& host, HostCall& call) {
    if (call.wparam != 1) {
        return call.Fail("unknown view request " + std::to_string(call.wparam));
    }
    HWND view =
        CreateWindowExA(0, kViewClassName, "", WS_CHILD, 0, 0, 800, 600, host.Window(), nullptr, nullptr, nullptr);
    if (!view) {
        return 0;
    }
    host.Drawings().AddView(reinterpret_cast<uint64_t>(view));
    return reinterpret_cast<LRESULT>(view);
}

LRESULT AttachDrawing(SimHost& host, HostCall& call) {
    DrawingStore& store = host.Drawings();
    if (!store.IsView(call.wparam)) {
        return call.Fail("unknown view");
    }
    if (!store.Attach(call.wparam, static_cast<uint64_t>(call.lparam))) {
        return call.Fail("unknown drawing");
    }
    return 1;
}

// Activating a view makes its drawing the current one. The window comes as lparam (opening a
// drawing) or as wparam with lparam 0 (activating the windows of a drawing one after the other).
LRESULT ActivateView(SimHost& host, HostCall& call) {
    DrawingStore& store = host.Drawings();
    const auto view = static_cast<uint64_t>(call.lparam != 0 ? call.lparam : static_cast<LPARAM>(call.wparam));
    if (!store.IsView(view)) {
        return call.Fail("unknown view");
    }
    const uint64_t drawing = store.DrawingOfView(view);
    return drawing && store.SetCurrent(drawing) ? 1 : 0;
}

// Request {drawing, address of a double and a point}.
SimDrawing* DrawingOfValueRequest(SimHost& host, HostCall& call, double** area) {
    uint8_t* buffer = nullptr;
    SimDrawing* drawing = RequestedDrawing(host, call, &buffer, "value area");
    *area = reinterpret_cast<double*>(buffer);
    return drawing;
}

LRESULT ReadDrawingValue(SimHost& host, HostCall& call) {
    double* area = nullptr;
    SimDrawing* drawing = DrawingOfValueRequest(host, call, &area);
    if (!drawing) {
        return 0;
    }
    area[0] = drawing->value2095;
    area[1] = drawing->point2095[0];
    area[2] = drawing->point2095[1];
    return 1;
}

LRESULT WriteDrawingValue(SimHost& host, HostCall& call) {
    double* area = nullptr;
    SimDrawing* drawing = DrawingOfValueRequest(host, call, &area);
    if (!drawing) {
        return 0;
    }
    drawing->value2095 = area[0];
    drawing->point2095[0] = area[1];
    drawing->point2095[1] = area[2];
    return 1;
}

// wparam: the layer number (group x 16 + layer) that becomes current in the current drawing.
LRESULT SetCurrentLayer(SimHost& host, HostCall& call) {
    SimDrawing* drawing = host.Drawings().Find(host.Drawings().Current());
    if (!drawing) {
        return call.Fail("no current drawing");
    }
    if (call.wparam >= static_cast<WPARAM>(kHostLayerCount)) {
        return call.Fail("no layer " + std::to_string(call.wparam));
    }
    drawing->SetCurrentLayer(static_cast<uint16_t>(call.wparam));
    return 1;
}

}  // namespace

void AddDrawingHandlers(HandlerTable& table) {
    table[kMsgGetCurrentDrawing] = {CurrentDrawing, 0};
    table[kMsgMultiDocument] = {MultiDocument, 0};
    table[kMsgCreateTitledDrawing] = {CreateTitledDrawing, 0};
    table[kMsgCreateDrawing] = {CreateDrawing, 0};
    table[kMsgCloseDrawing] = {CloseDrawing, 0};
    table[kMsgNewViewWindow] = {NewViewWindow, 0};
    table[kMsgAttachDrawing] = {AttachDrawing, 0};
    table[kMsgActivateView] = {ActivateView, 0};
    table[kMsgReadDrawingValue2095] = {ReadDrawingValue, 16};
    table[kMsgWriteDrawingValue2096] = {WriteDrawingValue, 16};
    table[kMsgSetCurrentGroupAndLayer] = {SetCurrentLayer, 0};
}

}  // namespace hostsim
