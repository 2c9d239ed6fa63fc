// How Windows module names meet library files: "Name.dll" is the file libName.so, looked for
// beside the program and in the search folders; library paths are reported in Windows form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win32sys {

// The file name of a module name or path without its ".dll" ("C:\x\Ad.dll" -> "Ad").
std::string ModuleStem(std::string_view name);

// The files that LoadLibraryA tries for a name, in order.
std::vector<std::string> LibraryCandidates(std::string_view name, const std::vector<std::string>& searchFolders);

// The Windows form of a module's file (its exact path): libName.so is reported as Name.dll. The
// form of its folder is pinned at the folder's exact path (PinFolder), as the temporary folder's
// is, so that a program that builds paths of its own folder from it reaches that folder and
// nothing another user makes beside it: an entry made later under the short name the folder went
// by, or a folder "a" holding "b" for a folder named "a\b".
std::string WindowsModulePath(const std::string& path);

// The program's file (/proc/self/exe resolved) and its folder.
std::string ProgramPath();
std::string ProgramFolder();

}  // namespace win32sys
