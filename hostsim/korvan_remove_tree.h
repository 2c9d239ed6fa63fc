// Removing a folder with all it holds through system calls alone: no memory is asked of the C or
// C++ library (a folder's listing is read into a buffer on the stack), so a run whose memory ran
// out still removes the folders it made. Symbolic links are removed, never followed.
#pragma once

namespace hostsim {

// Removes `path`: a file or a link, or a folder with everything in it. What cannot be removed
// stays; nothing is said.
void KorvanRemoveTree(const char* path) noexcept;

// Removes a folder korvan made and holds open as `folder`, made as `name` in the folder open as
// `parent`: everything in it, through its descriptor, and then its name, while the name is still
// that folder. A folder another process renamed away is emptied where it now stands, and whatever
// was put under its name (a link to another folder) stays, with all it leads to. What cannot be
// removed stays; nothing is said.
void KorvanRemoveFolderAt(int parent, const char* name, int folder) noexcept;

// Removes the folder `name` in the open folder `parent` while another thread of the process may
// still be making files in it by its path: the folder is first renamed beside itself, so that no
// file is made in it any more, then emptied, again as long as a file whose making had found it
// before the rename lands in it, and removed. Where it cannot be renamed, it is removed where it
// stands. What cannot be removed stays; nothing is said.
void KorvanRemoveTreeInUse(int parent, const char* name) noexcept;

}  // namespace hostsim
