// korvan interrupted (SIGINT, SIGTERM): what was finished stays, what was half written goes. A
// watcher thread takes the signals; it removes the temporary files korvan is writing, the files
// the plug-in's export writes before it renames them ("jww*.tmp" that appeared in an output
// folder during the run) and the private folders of the run, then ends korvan with status 3.
#pragma once

#include <string>

namespace hostsim {

// Blocks SIGINT and SIGTERM in every thread of the process and starts the watcher; call first in
// main, before any other thread starts.
void KorvanWatchInterrupts();

// A file or folder removed when the run is interrupted, until it is forgotten.
void KorvanRemoveOnInterrupt(const std::string& path);
void KorvanForgetOnInterrupt(const std::string& path);

// A folder the plug-in writes into: its "jww*.tmp" files that were not there now are removed
// when the run is interrupted.
void KorvanWatchOutputFolder(const std::string& folder);

}  // namespace hostsim
