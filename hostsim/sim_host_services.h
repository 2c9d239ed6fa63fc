// Handler families of the attribute search, the views and commands, the special entity kinds and
// the further host services.
#pragma once

#include "hostsim/sim_host.h"

namespace hostsim {

void AddAttrSearchHandlers(HandlerTable& table);  // 2049, 2143, 2374
// 1918, the command notices, the entity kinds 26 to 28 (2384 to 2395, 2494 to 2511), 2030.
void AddViewHandlers(HandlerTable& table);
// 2491 wparam 2, 4, 5, 6, 8 and 9: the image library's requests whose meaning is the host's own.
LRESULT ImageLibraryValue(SimHost& host, HostCall& call);
// 1607, 1794, 1795, 1541, 2017, 2022, 2068, 2089, 2106, 2517 and the state messages.
void AddServiceHandlers(HandlerTable& table);
// The messages whose meaning is the host's own keep what they carry under their message and
// subcode: a value answers the value it replaces (0 at first); a request of `bytes` is taken into
// the trace, its first slot kept, and answers 1.
LRESULT KeepValue(SimHost& host, HostCall& call, int64_t value);
LRESULT KeepLparam(SimHost& host, HostCall& call);
LRESULT KeepRequest(SimHost& host, HostCall& call, size_t bytes);
// The subcodes of 2015 beyond the frame walk and the redraw.
LRESULT ViewCommandValue(SimHost& host, HostCall& call);

}  // namespace hostsim
