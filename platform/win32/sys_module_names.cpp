// Module names and library files: the naming rule between Windows module names and the shared
// libraries that stand for them, and the program's own path.
#include "sys_module_names.h"

#include "sys_internal.h"

#include <windows.h>

#include "common/shift_jis.h"

#include <climits>
#include <unistd.h>

namespace win32sys {
namespace {

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && SameNameIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// The name after the last separator, read by character: a trail byte 0x5C (表, ソ) is no separator.
std::string_view FileNamePart(std::string_view path) {
    const size_t slash = LastPathSeparator(path);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The library file that stands for a module file name: libName.so for Name.dll or Name.
std::string LibraryFileName(std::string_view file) {
    if (EndsWithIgnoringCase(file, ".so")) return std::string(file);
    return "lib" + ModuleStem(file) + ".so";
}

}  // namespace

std::string ModuleStem(std::string_view name) {
    std::string_view file = FileNamePart(name);
    if (EndsWithIgnoringCase(file, ".dll")) file.remove_suffix(4);
    return std::string(file);
}

std::vector<std::string> LibraryCandidates(std::string_view name, const std::vector<std::string>& searchFolders) {
    std::vector<std::string> candidates;
    if (LastPathSeparator(name) != std::string_view::npos) {
        // Both in the folder the caller named, mapped from its Windows form: a file-system path
        // mapped again could be read anew (its UTF-8 names read as Shift-JIS name other entries).
        const std::string_view file = FileNamePart(name);
        candidates.push_back(Win32MapPath(name));
        candidates.push_back(
            Win32MapPath(std::string(name.substr(0, name.size() - file.size())) + LibraryFileName(file)));
        return candidates;
    }
    candidates.push_back(Win32MapPath(ProgramFolder() + "/" + LibraryFileName(name)));
    for (const std::string& folder : searchFolders)
        candidates.push_back(Win32MapPath(folder + "/" + LibraryFileName(name)));
    return candidates;
}

std::string WindowsModulePath(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string file = path.substr(folder.size());
    if (file.starts_with("lib") && file.ends_with(".so") && file.size() > 6)
        file = file.substr(3, file.size() - 6) + ".dll";
    if (slash != std::string::npos && slash > 0) {
        const std::string exact = path.substr(0, slash);
        PinFolder(Win32UnmapPath(exact), exact, exact);
    }
    return Win32UnmapPath(folder + file);
}

std::string ProgramPath() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, n) : std::string();
}

std::string ProgramFolder() {
    const std::string path = ProgramPath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace win32sys
