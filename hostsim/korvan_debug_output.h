// The plug-in's debug output as korvan shows it: on standard error as it comes, save the line with
// which the plug-in says that an exception stopped a command ("Xandrel: the command stopped: " or
// "Xandrel: the command start stopped: " and the exception, conversion/README.md). That line is
// the command's last, and it is held until the command ends: a command stopped on a fault of the
// plug-in's own is said by korvan as "a fault of the plug-in, which its debug output names", and
// the line is shown; for one stopped for want of memory korvan says "out of memory" in its own
// words, and the line, which names the exception (std::bad_alloc), is left out, since a user
// reads korvan's words only.
#pragma once

#include <cstdint>
#include <string>

#include "hostsim/plugin_runner.h"
#include "hostsim/sim_host.h"

namespace hostsim {

// RunPluginCommand, with the plug-in's debug output shown so.
CommandReport KorvanRunPluginCommand(SimHost& host, const std::string& library, int32_t commandId,
                                     const std::string& commandData);

}  // namespace hostsim
