// GetPrivateProfileStringA, GetPrivateProfileIntA and WritePrivateProfileStringA: each call reads
// the file afresh (no cache), and each write replaces it whole and atomically.
#include "sys_internal.h"
#include "sys_profile_document.h"

#include <windows.h>

#include <cstring>
#include <mutex>

namespace {

using win32sys::ProfileDocument;

// The document of an ini file; none when the file is missing or cannot be read.
std::optional<ProfileDocument> LoadDocument(LPCSTR fileName) {
    std::string bytes;
    if (!fileName || win32sys::ReadWholeFile(Win32MapPath(fileName), bytes) != win32sys::FileRead::Ok) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    return ProfileDocument::Parse(bytes);
}

DWORD CopyValue(std::string_view value, LPSTR out, DWORD size) {
    const size_t n = std::min<size_t>(value.size(), size - 1);
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

// Names as a list of NUL-terminated names ended by one more NUL; cut to fit, then ended by two.
DWORD CopyNameList(const std::vector<std::string>& names, LPSTR out, DWORD size) {
    std::string list;
    for (const std::string& name : names) list.append(name).push_back('\0');
    if (list.size() + 1 <= size) {
        std::memcpy(out, list.data(), list.size());
        out[list.size()] = '\0';
        return static_cast<DWORD>(list.size());
    }
    if (size < 2) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, list.data(), size - 2);
    out[size - 2] = '\0';
    out[size - 1] = '\0';
    return size - 2;
}

std::string_view DefaultOf(LPCSTR defaultValue) {
    std::string_view d = defaultValue ? defaultValue : "";
    while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
    return d;
}

}  // namespace

DWORD WINAPI GetPrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultValue, LPSTR returnedString,
                                      DWORD size, LPCSTR fileName) {
    if (!returnedString || size == 0) return 0;
    const std::optional<ProfileDocument> doc = LoadDocument(fileName);
    if (!appName) return CopyNameList(doc ? doc->SectionNames() : std::vector<std::string>{}, returnedString, size);
    if (!keyName) {
        const auto keys = doc ? doc->KeyNames(appName) : std::nullopt;
        return CopyNameList(keys.value_or(std::vector<std::string>{}), returnedString, size);
    }
    const auto value = doc ? doc->Value(appName, keyName) : std::nullopt;
    return value ? CopyValue(*value, returnedString, size) : CopyValue(DefaultOf(defaultValue), returnedString, size);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR appName, LPCSTR keyName, INT defaultValue, LPCSTR fileName) {
    const std::optional<ProfileDocument> doc = appName && keyName ? LoadDocument(fileName) : std::nullopt;
    const auto value = doc ? doc->Value(appName, keyName) : std::nullopt;
    if (!value || value->empty()) return static_cast<UINT>(defaultValue);
    const char* p = value->c_str();
    while (*p == ' ' || *p == '\t') ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    UINT result = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        result = result * 10 + UINT(*p - '0');  // wraps as the unsigned result does on Windows
    return negative ? 0u - result : result;
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR string, LPCSTR fileName) {
    if (!appName || !fileName) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    // A line end inside a name or value would start lines of its own, which could shadow a
    // later section or key: such a write is refused.
    for (LPCSTR text : {appName, keyName, string}) {
        if (text && std::strpbrk(text, "\r\n")) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    }
    // One writer at a time, so that two threads' edits of one file are never lost.
    static std::mutex writeMutex;
    std::lock_guard lock(writeMutex);
    const std::string path = Win32MapPath(fileName);
    std::string bytes;
    if (win32sys::ReadWholeFile(path, bytes) == win32sys::FileRead::Failed) return win32sys::Fail(ERROR_ACCESS_DENIED);
    ProfileDocument doc = ProfileDocument::Parse(bytes);
    const bool changed = !keyName  ? doc.DeleteSection(appName)
                         : !string ? doc.DeleteKey(appName, keyName)
                                   : doc.SetValue(appName, keyName, string);
    if (!changed) return TRUE;  // nothing to write: a deletion never creates a missing file
    return win32sys::ReplaceFileAtomically(path, doc.Serialize());
}
