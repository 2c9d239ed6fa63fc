// GetPrivateProfileStringA, GetPrivateProfileIntA and WritePrivateProfileStringA. A file is parsed
// once and kept until it changes (a write through these calls, or another size, identity or time
// on disk), so reading the many keys of a settings file costs one parse; each write replaces the
// file whole and atomically.
#include "sys_file_trust.h"
#include "sys_internal.h"
#include "sys_profile_document.h"

#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <ctime>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

using win32sys::ProfileDocument;

// The most bytes an ini file may have to be read; 0 for no bound (Win32SetProfileFileLimit).
std::atomic<uint64_t> profileFileLimit{0};

// What a file shows on disk without being read.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;  // ns since 1970
    int64_t changed = 0;   // ns since 1970 (status change: a rename over the file, a chmod ...)
    bool operator==(const FileStamp&) const = default;
};

int64_t Nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

// A file's times come from a clock coarser than the machine's (a few ms), so a file changed
// within this span of its last reading may change again without its time moving: such a file
// is read again at each call and its bytes compared, until its time lies safely in the past.
constexpr int64_t kRecentNs = 50'000'000;

int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// A file as it was last read. The document never changes once kept, so callers read it without
// the lock; the stamp and the recent flag are read and changed only under the lock.
struct ParsedFile {
    FileStamp stamp;
    std::string bytes;
    ProfileDocument document;
    bool recent = false;  // changed too shortly before it was read for its time to tell
};

// The parsed files, by the path they have on disk.
class ParsedFiles {
public:
    // The document of the file as it is now; null when it is missing or cannot be read.
    std::shared_ptr<const ParsedFile> Load(const std::string& path) {
        const std::optional<FileStamp> stamp = StampOf(path);
        std::lock_guard lock(mutex_);
        const auto found = files_.find(path);
        const std::shared_ptr<ParsedFile> known = found == files_.end() ? nullptr : found->second;
        if (!stamp) {
            files_.erase(path);
            return nullptr;
        }
        const uint64_t limit = profileFileLimit;
        if (limit > 0 && uint64_t(stamp->size) > limit) return nullptr;
        if (known && known->stamp == *stamp && !known->recent) return known;
        const int64_t readAt = NowNs();
        std::string bytes;
        if (win32sys::ReadSettingsFile(path, bytes, limit) != win32sys::FileRead::Ok) return nullptr;
        // A file that changed while it was read is read again at the next call.
        const bool settled = StampOf(path) == stamp && !IsRecent(*stamp, readAt);
        if (known && known->bytes == bytes) {
            known->stamp = *stamp;
            known->recent = !settled;
            return known;
        }
        ProfileDocument document = ProfileDocument::Parse(bytes);
        return Keep(path, *stamp, std::move(bytes), std::move(document), !settled);
    }

    // Keeps what a write through this layer put in the file. Its time is that of the write
    // itself, too recent to tell a later change: the next call compares the bytes.
    void Written(const std::string& path, std::string bytes, ProfileDocument document) {
        const std::optional<FileStamp> stamp = StampOf(path);
        std::lock_guard lock(mutex_);
        Keep(path, stamp.value_or(FileStamp{}), std::move(bytes), std::move(document), true);
    }

private:
    static constexpr size_t kMostFiles = 64;

    // Only a change of the bytes matters, and every such change sets the modification time.
    static bool IsRecent(const FileStamp& stamp, int64_t readAt) { return stamp.modified + kRecentNs > readAt; }

    // Called with the lock held.
    std::shared_ptr<const ParsedFile> Keep(const std::string& path, const FileStamp& stamp, std::string bytes,
                                           ProfileDocument document, bool recent) {
        auto file = std::make_shared<ParsedFile>();
        file->stamp = stamp;
        file->bytes = std::move(bytes);
        file->document = std::move(document);
        file->document.BuildIndex();
        file->recent = recent;
        if (files_.size() >= kMostFiles && !files_.contains(path)) files_.clear();
        files_[path] = file;
        return file;
    }

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<ParsedFile>> files_;
};

ParsedFiles& TheParsedFiles() {
    static ParsedFiles files;
    return files;
}

// The document of an ini file; null when the file is missing or cannot be read.
std::shared_ptr<const ParsedFile> LoadDocument(LPCSTR fileName) {
    std::shared_ptr<const ParsedFile> file = fileName ? TheParsedFiles().Load(Win32MapPath(fileName)) : nullptr;
    if (!file) SetLastError(ERROR_FILE_NOT_FOUND);
    return file;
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

namespace {

// GetPrivateProfileStringA over a parsed file, or none.
DWORD ProfileString(const ProfileDocument* doc, LPCSTR appName, LPCSTR keyName, LPCSTR defaultValue,
                    LPSTR returnedString, DWORD size) {
    if (!appName) return CopyNameList(doc ? doc->SectionNames() : std::vector<std::string>{}, returnedString, size);
    if (!keyName) {
        const auto keys = doc ? doc->KeyNames(appName) : std::nullopt;
        return CopyNameList(keys.value_or(std::vector<std::string>{}), returnedString, size);
    }
    const auto value = doc ? doc->Value(appName, keyName) : std::nullopt;
    return value ? CopyValue(*value, returnedString, size) : CopyValue(DefaultOf(defaultValue), returnedString, size);
}

}  // namespace

DWORD WINAPI GetPrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultValue, LPSTR returnedString,
                                      DWORD size, LPCSTR fileName) {
    if (!returnedString || size == 0) return 0;
    const std::shared_ptr<const ParsedFile> file = LoadDocument(fileName);
    return ProfileString(file ? &file->document : nullptr, appName, keyName, defaultValue, returnedString, size);
}

DWORD Win32GetProfileStringFromText(const std::string& text, LPCSTR appName, LPCSTR keyName, LPCSTR defaultValue,
                                    LPSTR returnedString, DWORD size) {
    if (!returnedString || size == 0) return 0;
    ProfileDocument doc = ProfileDocument::Parse(text);
    doc.BuildIndex();
    return ProfileString(&doc, appName, keyName, defaultValue, returnedString, size);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR appName, LPCSTR keyName, INT defaultValue, LPCSTR fileName) {
    const std::shared_ptr<const ParsedFile> file = appName && keyName ? LoadDocument(fileName) : nullptr;
    const auto value = file ? file->document.Value(appName, keyName) : std::nullopt;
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

namespace {

// The mode of a settings file written with Win32WriteProfileStringPlain: read and write bits only.
int PlainModeFor(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return int(st.st_mode & 0666);
    return int(win32sys::NewFileMode());
}

// WritePrivateProfileStringA; `plain` writes the file with read and write bits only.
BOOL WriteProfileString(LPCSTR appName, LPCSTR keyName, LPCSTR string, LPCSTR fileName, bool plain) {
    if (!appName || !fileName) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    // An empty name names no file: the write fails before it touches the file system.
    if (!*fileName) return win32sys::Fail(ERROR_FILE_NOT_FOUND);
    // A line end inside a name or value would start lines of its own, which could shadow a
    // later section or key: such a write is refused.
    for (LPCSTR text : {appName, keyName, string}) {
        if (text && std::strpbrk(text, "\r\n")) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    }
    // One writer at a time, so that two threads' edits of one file are never lost.
    static std::mutex writeMutex;
    std::lock_guard lock(writeMutex);
    const std::string path = Win32MapPath(fileName);
    const std::shared_ptr<const ParsedFile> file = TheParsedFiles().Load(path);
    std::string ignored;  // a file that cannot be read (a pipe, past the bound) is never replaced
    if (!file && win32sys::ReadSettingsFile(path, ignored, profileFileLimit) == win32sys::FileRead::Failed)
        return win32sys::Fail(ERROR_ACCESS_DENIED);
    ProfileDocument doc = file ? file->document : ProfileDocument();
    const bool changed = !keyName  ? doc.DeleteSection(appName)
                         : !string ? doc.DeleteKey(appName, keyName)
                                   : doc.SetValue(appName, keyName, string);
    if (!changed) return TRUE;  // nothing to write: a deletion never creates a missing file
    std::string bytes = doc.Serialize();
    if (!win32sys::ReplaceFileAtomically(path, bytes, plain ? PlainModeFor(path) : -1)) return FALSE;
    TheParsedFiles().Written(path, std::move(bytes), std::move(doc));
    return TRUE;
}

}  // namespace

BOOL WINAPI WritePrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR string, LPCSTR fileName) {
    return WriteProfileString(appName, keyName, string, fileName, false);
}

BOOL Win32WriteProfileStringPlain(LPCSTR appName, LPCSTR keyName, LPCSTR string, LPCSTR fileName) {
    return WriteProfileString(appName, keyName, string, fileName, true);
}

void Win32SetProfileFileLimit(ULONGLONG bytes) { profileFileLimit = bytes; }
