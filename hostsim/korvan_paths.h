// What korvan says of a path the system will not let it look at (a folder on the way this user may
// not enter, a loop of symbolic links, a name too long): one line that names the path and the
// cause, said alike by every verb for every file it reads or writes.
#pragma once

#include <string>

namespace hostsim {

// The words for the system's error `error` met at `path`: the cause as korvan says it ("permission
// denied", "too many levels of symbolic links", "file name too long", "broken pipe" ...), then the
// path.
std::string KorvanPathErrorWords(int error, const std::string& path);

// Why korvan cannot look at `path` (followed through its links, as the system opens it): those
// words when the system cannot tell what is there; empty when it can, and when nothing is there
// (the caller says what it missed).
std::string KorvanUnlookableReason(const std::string& path);

// Why a file a run reads (a store, a rules file, a script) cannot be read: where korvan cannot look
// at it, the cause; where it is no file (missing, a folder), `missing` and the path; empty when it
// is a file (whose reading says why it fails, if it does).
std::string KorvanNoFileReason(const std::string& path, const std::string& missing);

// `path` made absolute from the current folder; empty when it cannot be, with `error` the
// system's cause (a current folder that was removed: ENOENT; an empty name: EINVAL).
std::string KorvanAbsolutePath(const std::string& path, int& error);
// The words for a path that cannot be made absolute: "no current folder (it was removed): PATH".
std::string KorvanNoAbsolutePathWords(int error, const std::string& path);

}  // namespace hostsim
