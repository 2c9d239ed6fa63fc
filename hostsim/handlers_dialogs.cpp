// Handlers that the plug-in's rule dialogs use: 1569 selects the host's palette (the current
// drawing's colour table) into a device context, so that palette-index colours drawn there are
// the host's colours.
#include <windows.h>

#include <vector>

#include "host/host_messages.h"

#include "hostsim/sim_host.h"
#include "hostsim/sim_styles.h"

namespace hostsim {

namespace {

// The palette last handed out; replaced by the next request (the host keeps one).
HPALETTE g_palette = nullptr;

// wparam: the device context.
LRESULT SelectHostPalette(SimHost& host, HostCall& call) {
    HDC dc = reinterpret_cast<HDC>(call.wparam);
    if (dc == nullptr) return call.Fail("null device context");
    const uint64_t drawing = host.Drawings().Current();
    const auto found = host.Styles().drawings.find(drawing);
    const SimStyleTables tables = found != host.Styles().drawings.end() ? found->second : SimStyleTables();
    std::vector<BYTE> bytes(sizeof(LOGPALETTE) + (kHostColorCount - 1) * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(bytes.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = kHostColorCount;
    for (size_t i = 0; i < kHostColorCount; ++i) {
        const uint32_t colour = tables.colours[i].colour;
        palette->palPalEntry[i] = {GetRValue(colour), GetGValue(colour), GetBValue(colour), 0};
    }
    HPALETTE made = CreatePalette(palette);
    if (made == nullptr) return call.Fail("no palette");
    SelectPalette(dc, made, FALSE);
    if (g_palette != nullptr) DeleteObject(g_palette);
    g_palette = made;
    return 1;
}

}  // namespace

void AddDialogHandlers(HandlerTable& table) { table[kMsgSelectHostPalette] = {SelectHostPalette, 0}; }

}  // namespace hostsim
