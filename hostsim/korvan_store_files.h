// The store a drawing verb starts from and the files it writes at its end: the store loaded (with
// the user's input script) before the verb, and the store and the picture of its current drawing
// written after it, each through a temporary file renamed over its target (or into a device or a
// pipe as it stands).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "hostsim/korvan_verb.h"
#include "hostsim/sim_host.h"

namespace hostsim {

std::string KorvanLoadStoreFile(SimHost& host, const std::string& path);
// Loads the store and the input script asked for; the reason when one does not load.
std::string KorvanLoadIfAsked(SimHost& host, const KorvanStoreOptions& store);

// A file's text, handed to the function it is given a piece at a time as it is made.
using KorvanFileText = std::function<void(const std::function<void(std::string_view)>&)>;

// Writes `text` as it is made to a new file beside `path` and renames it over `path`, so a failure leaves an
// existing file as it was; a file that is read-only or that this user may not write is left
// alone, and a folder (also a path that ends in a separator) is refused before any file is made. A symbolic link is
// written through: the new file is made beside the file the link leads to and renamed over that file, and the link
// stays. A device or a pipe is written into as it stands. The new file is removed through the folder it was made in
// when it is not put in place, wherever that folder has been moved meanwhile. Once the file is in place, `line` is
// printed, the line that says so: owed from the rename on (korvan_interrupt.h), so that an interrupt that falls after
// the rename says it too. Empty when written, else why not in words a user can act on
// ("no such folder: F", "permission denied: F", "no space left on device" ...). What `text` throws
// (std::bad_alloc) leaves no file made and is thrown on.
std::string KorvanWriteFileAtomically(const std::string& path, const KorvanFileText& text, const std::string& line);

// Whether `path` names what korvan's standard output is (/dev/stdout, /dev/fd/N or
// /proc/self/fd/N of the same pipe or file, that file by its name), a terminal or another device
// apart. A run that writes an output there sends its report to standard error
// (ReportOnStandardError), so that the stream holds that output alone.
bool KorvanIsStandardOutput(const std::string& path);

// The end of a drawing verb: the store and the picture are written when the verb made something
// worth saving and its status is no usage error or stop; a file that cannot be written makes the
// status kKorvanErrors.
int KorvanFinish(SimHost& host, const KorvanStoreOptions& store, int status, bool worthSaving = true);

}  // namespace hostsim
