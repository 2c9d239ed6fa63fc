// The index of a folder's names by their folded form, so that the path mapping finds the entries a
// name answers without regard to case at a cost that does not grow with the folder: each folder is
// read once and kept up to date by the kernel's notices of what changes in it (inotify).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace win32sys {

// The entries of `folder` (a file-system path ending in "/", or empty for the current folder) whose
// folded names (FileNameFolded) are `folded`, as a read of the folder now would find them. Nothing
// when the folder cannot be kept so: it cannot be opened or read, a name changed in it cannot be
// looked up there, it lies on a file system where others may change it unseen (a network share, a
// FUSE mount), or the system gives no more notices; the caller then reads the folder itself.
std::optional<std::vector<std::string>> IndexedEntriesFolded(const std::string& folder, const std::string& folded);

// The same for the folder open as `folder` (a descriptor, O_PATH will do), as a walk reached it.
std::optional<std::vector<std::string>> IndexedEntriesFoldedAt(int folder, const std::string& folded);

}  // namespace win32sys
