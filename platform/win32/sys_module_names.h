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

// The Windows form of a library file path: libName.so is reported as Name.dll.
std::string WindowsModulePath(const std::string& path);

// The program's file (/proc/self/exe resolved) and its folder.
std::string ProgramPath();
std::string ProgramFolder();

}  // namespace win32sys
