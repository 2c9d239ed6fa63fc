// Handlers of the host's user-interface messages around the plug-in's dialogs: the saved state
// of the input method editor (1989: wparam 1 keeps lparam, wparam 0 answers what was kept, 0 at
// first) and the window messages whose meaning the host does not publish beyond their requests (1825, 1878,
// 1909 to 1911, 1914, 1916, 1917, 1987), which are recorded and answered 1.
#include "host/host_messages.h"

#include "hostsim/host_state.h"
#include "hostsim/sim_input.h"

namespace hostsim {

namespace {

LRESULT ImeState(SimHost& host, HostCall& call) {
    SimInteraction& interaction = InteractionOf(host);
    if (call.wparam == 1) {
        interaction.imeState = call.lparam;
        return 1;
    }
    if (call.wparam != 0) {
        return call.Fail("unknown IME subcode " + std::to_string(call.wparam));
    }
    return static_cast<LRESULT>(interaction.imeState);
}

LRESULT Recorded(SimHost&, HostCall&) { return 1; }

}  // namespace

void AddUiSupportHandlers(HandlerTable& table) {
    table[kMsgImeState] = {ImeState, 0};
    for (UINT message : {kMsg1825, kMsg1878, kMsg1910, kMsg1911, kMsg1914, kMsg1916, kMsg1987}) {
        table[message] = {Recorded, 0};
    }
    table[kMsg1909] = {Recorded, 16};
    table[kMsgPlaceWindow1917] = {Recorded, 48};
}

}  // namespace hostsim
