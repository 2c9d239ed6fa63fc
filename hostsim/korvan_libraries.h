// The libraries korvan ships beside itself and loads by name, as the host's installation holds
// them: the resource library whose string table gives the dimension signs, units and
// confirmation texts, and the multilingual library of the input method editor.
#pragma once

#include <string>

namespace hostsim {

// Why korvan cannot stand up as the host (one line: the library and whether it is missing or
// cannot be loaded, or that korvan cannot find its own folder, where they lie, without /proc);
// empty when every library beside it loads. Without them the host's texts
// would come out empty and the plug-in would carry on as if nothing were wrong. Memory the system
// does not give to load one is std::bad_alloc.
std::string KorvanCheckHostLibraries();

}  // namespace hostsim
