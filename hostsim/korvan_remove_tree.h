// Removing a folder with all it holds through system calls alone: no memory is asked of the C or
// C++ library (a folder's listing is read into a buffer on the stack), so a run whose memory ran
// out still removes the folders it made. Symbolic links are removed, never followed.
#pragma once

namespace hostsim {

// Removes `path`: a file or a link, or a folder with everything in it. What cannot be removed
// stays; nothing is said.
void KorvanRemoveTree(const char* path) noexcept;

}  // namespace hostsim
