// Whose a file or folder is, for a program that takes its settings or code only from what no
// other user could have made or changed, and the bounded read of a settings file; shared by the
// looks at folders (sys_temp.cpp) and at files (sys_file_trust.cpp).
#pragma once

#include "win32/wintypes.h"

#include "sys_internal.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace win32sys {

// The super-user's or this process's user's: no other user's.
bool OwnedByUs(uid_t owner);

// Whether another user (neither the owner of a file or folder, nor this process's user, nor the
// super-user) may write into it (open as `fd`, O_PATH will do, or named by its path): all others
// may, or an entry of its access list that the mask lets through gives write to a named user who
// is another, or to the owning group or a named group that holds another user, as a member (every
// entry of the group database with its number) or as the user's primary group (the user
// database). On a file system without access
// lists the mode's group bits stand for the owning group. A group that cannot be looked up, or a
// list that cannot be read, counts as another user's write: a look that cannot be made refuses.
bool WritableByOthers(int fd, const struct stat& st);
bool WritableByOthers(const std::string& path, const struct stat& st);

// How open one folder (open as `fd`) is: another user's (kWin32FolderOthersOwn), or one that
// another user may write into (WritableByOthers) without the sticky bit
// (kWin32FolderOthersWrite), which lets only an entry's owner rename or remove it; 0 for neither.
DWORD FolderOpenness(int fd, const struct stat& st);

// Reads a whole settings file (a file-system path) of at most `most` bytes (0: no bound): only a
// regular file is read, opened so that a pipe or a device never holds the reader (Failed, with
// ERROR_ACCESS_DENIED as the last error); a larger file is not read past the bound (Failed, with
// ERROR_FILE_TOO_LARGE). Missing when it or its folder does not exist.
FileRead ReadSettingsFile(const std::string& path, std::string& bytes, uint64_t most);

// ReadSettingsFile from a file already open for reading (never Missing), read from its start.
FileRead ReadSettingsDescriptor(int fd, std::string& bytes, uint64_t most);

}  // namespace win32sys
