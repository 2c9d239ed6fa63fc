// Handler families of the attribute search, the views and commands, the special entity kinds and
// the further host services.
#pragma once

#include "hostsim/sim_host.h"

namespace hostsim {

void AddAttrSearchHandlers(HandlerTable& table);  // 2049, 2143, 2374

}  // namespace hostsim
