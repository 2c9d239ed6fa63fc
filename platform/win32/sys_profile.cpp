// GetPrivateProfileStringA, GetPrivateProfileIntA and WritePrivateProfileStringA. A file is parsed
// once and kept until it changes (a write through these calls, or another size, identity or time
// on disk), so reading the many keys of a settings file costs one parse; each write walks the
// file's path a folder at a time, reads the file from a descriptor opened in the folder reached and
// replaces it whole and atomically there, never resolving the path again.
#include "sys_file_trust.h"
#include "sys_internal.h"
#include "sys_path_walk.h"
#include "sys_profile_document.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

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

FileStamp Stamp(const struct stat& st) {
    return FileStamp{st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    return Stamp(st);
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

    // Keeps what a write through this layer put in the file (`stamp`, as its descriptor told before
    // it was put in place). Its time is that of the write itself, too recent to tell a later
    // change: the next call compares the bytes.
    void Written(const std::string& path, const FileStamp& stamp, std::string bytes, ProfileDocument document) {
        std::lock_guard lock(mutex_);
        Keep(path, stamp, std::move(bytes), std::move(document), true);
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

namespace {

// GetPrivateProfileIntA of a value found, or none.
UINT ProfileInt(const std::optional<std::string>& value, INT defaultValue) {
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

}  // namespace

UINT WINAPI GetPrivateProfileIntA(LPCSTR appName, LPCSTR keyName, INT defaultValue, LPCSTR fileName) {
    const std::shared_ptr<const ParsedFile> file = appName && keyName ? LoadDocument(fileName) : nullptr;
    return ProfileInt(file ? file->document.Value(appName, keyName) : std::nullopt, defaultValue);
}

UINT Win32GetProfileIntFromText(const std::string& text, LPCSTR appName, LPCSTR keyName, INT defaultValue) {
    if (!appName || !keyName) return static_cast<UINT>(defaultValue);
    ProfileDocument doc = ProfileDocument::Parse(text);
    doc.BuildIndex();
    return ProfileInt(doc.Value(appName, keyName), defaultValue);
}

namespace {

// What rights the file a write makes or replaces gets.
enum class Rights {
    Kept,   // a replaced file's owner, group, access list and mode; a new file's (0666 less the umask)
    Plain,  // read and write bits only: those of the replaced file, or 0644 less the umask for a new one
    Own,    // the owner's read and write bits only: those of the replaced file, or 0600 for a new one
};

// The file a write edits: the folder it lies in (a descriptor of the walk that reached it), its name
// there, and the file itself open for reading (-1 when there was none under the name).
struct ProfileTarget {
    int folder;
    const std::string& name;
    int file;
    std::string path;  // the file-system path written, for a handle's sharing and the files kept; empty for none
};

using ProfileEdit = std::function<bool(ProfileDocument&)>;

// A new settings file of the program's: its owner may write it, no one else, whatever the umask or
// the folder's default access list gave it; everyone may read it unless the umask says otherwise
// (`mode` 0644), or no one else may (0600, a file of the user's own store).
BOOL GivePlainRights(int fd, mode_t most) {
    const mode_t mode = most == 0600 ? most : most & ~win32sys::CurrentUmask();
    if (fchmod(fd, mode) != 0) return win32sys::FailFromErrno();
    acl_t list = acl_from_mode(mode);
    if (!list) return win32sys::FailFromErrno();
    const bool set = acl_set_fd(fd, list) == 0;
    const int error = errno;
    acl_free(list);
    // A file system that keeps no access lists gave the file none from its folder either.
    if (!set && error != ENOTSUP && error != EOPNOTSUPP) return win32sys::Fail(win32sys::ErrorFromErrno(error));
    return TRUE;
}

// Puts the new file `temp` in place under the target's name, in its folder: over the file read, or,
// where there was none, only while the name is still free (ERROR_FILE_EXISTS when a file came
// meanwhile, which is left as it is).
BOOL PutInPlace(const ProfileTarget& target, int fd, const std::string& temp) {
    const int error = win32sys::PutInPlaceAt(fd, target.folder, temp, target.folder, target.name, target.file >= 0);
    if (error == 0) return TRUE;
    errno = error;
    return win32sys::Fail(error == EEXIST ? ERROR_FILE_EXISTS : win32sys::ErrorFromErrno(error));
}

// Writes the document as a new file beside the target, given its rights, and puts it in place.
BOOL ReplaceTarget(const ProfileTarget& target, const std::string& bytes, Rights rights, struct stat& written) {
    std::string temp;
    // The new file is its writer's alone until it is given its rights, before its first byte.
    const int fd = win32sys::CreateSibling(target.folder, target.name, temp);
    if (fd < 0) return win32sys::Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : win32sys::ErrorFromErrno(errno));
    const mode_t kept = rights == Rights::Plain ? 0666 : rights == Rights::Own ? 0600 : 07777;
    BOOL ok = target.file >= 0                           ? win32sys::KeepModeOfDescriptor(fd, target.file, kept)
              : rights != Rights::Kept                   ? GivePlainRights(fd, rights == Rights::Own ? 0600 : 0644)
              : fchmod(fd, win32sys::NewFileMode()) == 0 ? TRUE
                                                         : win32sys::FailFromErrno();
    if (ok && (!win32sys::WriteAll(fd, bytes) || fstat(fd, &written) != 0)) ok = win32sys::FailFromErrno();
    if (ok) ok = PutInPlace(target, fd, temp);
    if (close(fd) != 0 && ok) ok = win32sys::FailFromErrno();
    if (!ok) {
        const DWORD error = GetLastError();
        unlinkat(target.folder, temp.c_str(), 0);
        SetLastError(error);
    }
    return ok;
}

// The edit of an ini file whose folder the walk reached: the file read from the descriptor opened
// there (none read when there was none), edited and replaced in that folder; nothing is resolved by
// its path again.
BOOL EditTarget(const ProfileTarget& target, const ProfileEdit& edit, Rights rights) {
    ProfileDocument doc;
    struct stat old = {};
    if (target.file >= 0) {
        std::string bytes;
        // A file that cannot be read (a pipe, past the bound) is never replaced.
        if (win32sys::ReadSettingsDescriptor(target.file, bytes, profileFileLimit) != win32sys::FileRead::Ok ||
            fstat(target.file, &old) != 0)
            return win32sys::Fail(ERROR_ACCESS_DENIED);
        doc = ProfileDocument::Parse(bytes);
    }
    if (!edit(doc)) return TRUE;  // nothing to write: a deletion never creates a missing file
    if (target.file >= 0) {
        // A file without its owner's write bit is read-only to every user; one this user may not
        // write says why (its rights, or a medium mounted read-only: ERROR_WRITE_PROTECT).
        if ((old.st_mode & S_IWUSR) == 0) return win32sys::Fail(ERROR_ACCESS_DENIED);
        if (faccessat(target.folder, target.name.c_str(), W_OK, 0) != 0) return win32sys::FailFromErrno();
        if (!target.path.empty() && win32sys::HeldWithoutSharing(target.path, FILE_SHARE_WRITE | FILE_SHARE_DELETE))
            return win32sys::Fail(ERROR_SHARING_VIOLATION);
    }
    std::string bytes = doc.Serialize();
    struct stat written = {};
    if (!ReplaceTarget(target, bytes, rights, written)) return FALSE;
    if (!target.path.empty()) TheParsedFiles().Written(target.path, Stamp(written), std::move(bytes), std::move(doc));
    return TRUE;
}

// Checks the names and value of a write; the edit it asks for.
BOOL EditOf(LPCSTR appName, LPCSTR keyName, LPCSTR string, ProfileEdit& edit) {
    if (!appName) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    // A line end inside a name or value would start lines of its own, which could shadow a
    // later section or key: such a write is refused.
    for (LPCSTR text : {appName, keyName, string}) {
        if (text && std::strpbrk(text, "\r\n")) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    }
    const std::string section = appName;
    const std::optional<std::string> key = keyName ? std::optional<std::string>(keyName) : std::nullopt;
    const std::optional<std::string> value = string ? std::optional<std::string>(string) : std::nullopt;
    edit = [section, key, value](ProfileDocument& doc) {
        return !key     ? doc.DeleteSection(section)
               : !value ? doc.DeleteKey(section, *key)
                        : doc.SetValue(section, *key, *value);
    };
    return TRUE;
}

// One writer at a time, so that two threads' edits of one file are never lost.
std::mutex& WriteMutex() {
    static std::mutex writeMutex;
    return writeMutex;
}

// WritePrivateProfileStringA: the path is walked a folder at a time, every
// link on the way judged (a link as the last name written through), and the file read and
// replaced in the folder the walk reached.
BOOL WriteProfileString(LPCSTR appName, LPCSTR keyName, LPCSTR string, LPCSTR fileName) {
    if (!fileName) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    ProfileEdit edit;
    if (!EditOf(appName, keyName, string, edit)) return FALSE;
    // An empty name names no file: the write fails before it touches the file system.
    if (!*fileName) return win32sys::Fail(ERROR_FILE_NOT_FOUND);
    const std::lock_guard lock(WriteMutex());
    const std::string path = Win32MapPath(fileName);
    win32sys::WalkedPath walked;
    if (const int error = win32sys::WalkPath(path, win32sys::WalkRule::Links, win32sys::WalkLast::Followed, walked)) {
        ProfileDocument none;
        if ((error == ENOENT || error == ENOTDIR) && !edit(none)) return TRUE;  // a deletion in no file
        return win32sys::Fail(error == ENOENT ? ERROR_PATH_NOT_FOUND : win32sys::ErrorFromErrno(error));
    }
    const int file =
        openat(walked.folder, walked.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0 && errno != ENOENT) return win32sys::Fail(ERROR_ACCESS_DENIED);
    const BOOL done = EditTarget({walked.folder, walked.name, file, walked.path}, edit, Rights::Kept);
    if (file >= 0) close(file);
    return done;
}

}  // namespace

BOOL WINAPI WritePrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR string, LPCSTR fileName) {
    return WriteProfileString(appName, keyName, string, fileName);
}

BOOL Win32WriteTrustedProfileString(const Win32TrustedFile& opened, LPCSTR appName, LPCSTR keyName, LPCSTR string) {
    ProfileEdit edit;
    if (!EditOf(appName, keyName, string, edit)) return FALSE;
    if (opened.folder < 0 || (opened.fd < 0 && !opened.missing)) return win32sys::Fail(ERROR_INVALID_HANDLE);
    const std::lock_guard lock(WriteMutex());
    return EditTarget({opened.folder, opened.name, opened.missing ? -1 : opened.fd, std::string()}, edit,
                      opened.userStore ? Rights::Own : Rights::Plain);
}

void Win32SetProfileFileLimit(ULONGLONG bytes) { profileFileLimit = bytes; }
