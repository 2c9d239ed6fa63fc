// Handlers of the host state the dimension library asks for: the host's switches (2019), whose
// subcodes 6 to 8 are its dimension output settings, and the number of the selected condition
// set (1593).
#include <cstring>
#include <iterator>
#include <string>

#include "host/host_messages.h"

#include "hostsim/host_state.h"
#include "hostsim/sim_dimension.h"
#include "hostsim/sim_search.h"

namespace hostsim {

namespace {

constexpr size_t kFontNameBytes = 32;

// Subcode 6: dimension texts take the attribute set's text colour; 7: the dimension line width;
// 8: whether the font named at lparam refuses the text style bits. Any other subcode below 16 is
// the host's switch of that number.
LRESULT Switch(SimHost& host, HostCall& call) {
    SimDimensionState& dimension = DimensionStateOf(host);
    switch (call.wparam) {
        case 6:
            return dimension.dimensionTextColour;
        case 7:
            return dimension.dimensionLineWidth;
        case 8: {
            if (!call.TakeRequest(kFontNameBytes)) {
                return 0;
            }
            const auto* name = reinterpret_cast<const char*>(call.request.data());
            return dimension.fontsWithoutStyleBits.count(std::string(name, strnlen(name, kFontNameBytes))) ? 1 : 0;
        }
        default:
            break;
    }
    if (call.wparam >= std::size(host.Command().switches)) {
        return call.Fail("unknown switch " + std::to_string(call.wparam));
    }
    return host.Command().switches[call.wparam];
}

LRESULT SelectedSet(SimHost& host, HostCall&) { return SearchStateOf(host).selected; }

}  // namespace

SimDimensionState& DimensionStateOf(SimHost& host) { return host.State().dimension; }

void AddDimensionHandlers(HandlerTable& table) {
    table[kMsgHostSwitch] = {Switch, 0};
    table[kMsgGetCurrentConditionSet] = {SelectedSet, 0};
}

}  // namespace hostsim
