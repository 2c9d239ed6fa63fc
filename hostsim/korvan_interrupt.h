// korvan interrupted (SIGINT, SIGTERM, or SIGHUP from a closed terminal or SSH connection): what
// was finished stays, what was half written goes. A watcher thread takes the signals; it removes
// the temporary files korvan is writing, the files the plug-in's export made in this process and
// has not yet renamed ("jww*.tmp", never another process's beside them) and the private folders
// of the run, then ends korvan with status 3.
#pragma once

#include <string>

namespace hostsim {

// Blocks SIGINT, SIGTERM and SIGHUP (unless korvan was started with SIGHUP ignored, as nohup
// starts it) in the calling thread, so in every thread it starts, through system calls alone:
// callable before the C library and the static initialisers have run, as korvan calls it, so that
// a signal that comes before the watcher waits stays pending for it instead of ending korvan.
void KorvanBlockInterrupts() noexcept;

// Blocks the signals (KorvanBlockInterrupts), starts the watcher and has the platform tell it of
// the temporary files the export makes; call in main before any other thread starts.
// std::bad_alloc when the system gives no memory for the watcher's thread.
void KorvanWatchInterrupts();

// A file or folder removed when the run is interrupted, until it is forgotten.
void KorvanRemoveOnInterrupt(const std::string& path);
void KorvanForgetOnInterrupt(const std::string& path);

// A folder korvan made as `name` in the open folder `parent` and holds open as `folder`, removed
// through those descriptors when the run is interrupted (KorvanRemoveFolderAt), until it is
// forgotten.
void KorvanRemoveFolderAtOnInterrupt(int parent, const std::string& name, int folder);
void KorvanForgetFolderAtOnInterrupt(int folder);

}  // namespace hostsim
