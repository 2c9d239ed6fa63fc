// The run-time library's _splitpath and _makepath, double-byte aware: a Shift-JIS trail byte
// equal to "\" (as in "表" or "ソ") is never taken for a separator.
#include "sys_internal.h"

#include <windows.h>

#include "common/shift_jis.h"

#include <cstring>

namespace {

// Byte offsets of the last separator and of the last dot in `path` (npos when none), found by
// walking whole characters.
void FindLastSeparatorAndDot(std::string_view path, size_t& separator, size_t& dot) {
    separator = dot = std::string_view::npos;
    for (size_t i = 0; i < path.size(); i += ShiftJisCharWidth(path, i)) {
        if (path[i] == '\\' || path[i] == '/')
            separator = i;
        else if (path[i] == '.')
            dot = i;
    }
    if (dot != std::string_view::npos && separator != std::string_view::npos && dot < separator)
        dot = std::string_view::npos;
}

void CopyPart(char* out, std::string_view part, size_t capacity) {
    if (!out) return;
    const size_t n = std::min(part.size(), capacity - 1);
    std::memcpy(out, part.data(), n);
    out[n] = '\0';
}

}  // namespace

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
    std::string_view rest = path ? path : "";
    const size_t driveLength = rest.size() >= 2 && rest[1] == ':' ? 2 : 0;
    CopyPart(drive, rest.substr(0, driveLength), _MAX_DRIVE);
    rest.remove_prefix(driveLength);
    size_t separator, dot;
    FindLastSeparatorAndDot(rest, separator, dot);
    const size_t dirLength = separator == std::string_view::npos ? 0 : separator + 1;
    CopyPart(dir, rest.substr(0, dirLength), _MAX_DIR);
    const size_t nameEnd = dot == std::string_view::npos ? rest.size() : dot;
    CopyPart(fname, rest.substr(dirLength, nameEnd - dirLength), _MAX_FNAME);
    CopyPart(ext, rest.substr(nameEnd), _MAX_EXT);
}

void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
    std::string out;
    if (drive && *drive) {
        out += drive[0];
        out += ':';
    }
    if (dir && *dir) {
        out += dir;
        if (!EndsInPathSeparator(dir)) out += '\\';
    }
    if (fname) out += fname;
    if (ext && *ext) {
        if (*ext != '.') out += '.';
        out += ext;
    }
    CopyPart(path, out, _MAX_PATH);
}
