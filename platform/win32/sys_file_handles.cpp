// CreateFileA, ReadFile, WriteFile and GetFileSize: open files as kernel handles that CloseHandle
// closes, and the share modes those handles hold against other opens, deletes and renames.
#include "sys_handles.h"
#include "sys_internal.h"
#include "sys_path_walk.h"

#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// What one open handle holds on its file: the file's identity, what the handle may do with it and
// what it lets others do meanwhile, the name it was opened under and its descriptor.
struct OpenFile {
    dev_t device = 0;
    ino_t inode = 0;
    DWORD access = 0;  // GENERIC_READ, GENERIC_WRITE
    DWORD share = 0;   // FILE_SHARE_*
    std::string name;  // absolute, as a path names it without looking at the file system
    int fd = -1;
};

struct OpenFiles {
    std::mutex mutex;
    std::vector<const OpenFile*> files;
};

// Never destroyed, so that handles closed by code running at exit still find it.
OpenFiles& Opened() {
    static OpenFiles* opened = new OpenFiles;
    return *opened;
}

// Whether a handle open on the file refuses the access asked for, or does something the new
// share mode refuses (the caller holds the lock).
bool ConflictsWithOpenHandles(const struct stat& st, DWORD access, DWORD share) {
    for (const OpenFile* open : Opened().files) {
        if (open->device != st.st_dev || open->inode != st.st_ino) continue;
        if ((access & GENERIC_READ) && !(open->share & FILE_SHARE_READ)) return true;
        if ((access & GENERIC_WRITE) && !(open->share & FILE_SHARE_WRITE)) return true;
        if ((open->access & GENERIC_READ) && !(share & FILE_SHARE_READ)) return true;
        if ((open->access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return true;
    }
    return false;
}

// A path made absolute and "." and ".." taken away by name, as Windows reads them: the same name
// gives the same text whatever the file system holds meanwhile.
std::string AbsoluteName(const std::string& path) {
    std::error_code error;
    return std::filesystem::absolute(path, error).lexically_normal().string();
}

class FileObject : public win32sys::KernelObject {
public:
    // Registers what the handle holds; the caller holds the lock of the open files.
    FileObject(std::string path, const OpenFile& held) : path_(std::move(path)), held_(held) {
        Opened().files.push_back(&held_);
    }
    ~FileObject() override {
        {
            std::lock_guard lock(Opened().mutex);
            std::erase(Opened().files, &held_);
        }
        close(held_.fd);
    }
    int fd() const { return held_.fd; }
    const std::string& path() const { return path_; }

private:
    std::string path_;  // file-system path, for the failures of writes
    OpenFile held_;
};

// open() flags for a creation disposition; -1 for an unknown one.
int DispositionFlags(DWORD disposition) {
    switch (disposition) {
        case CREATE_NEW:
            return O_CREAT | O_EXCL;
        case CREATE_ALWAYS:
            return O_CREAT | O_TRUNC;
        case OPEN_EXISTING:
            return 0;
        case OPEN_ALWAYS:
            return O_CREAT;
        case TRUNCATE_EXISTING:
            return O_TRUNC;
        default:
            return -1;
    }
}

int AccessFlags(DWORD access) {
    const bool read = access & GENERIC_READ;
    const bool write = access & GENERIC_WRITE;
    return read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
}

HANDLE Failed(DWORD error) {
    win32sys::Fail(error);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                          DWORD creationDisposition, DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
    const int disposition = DispositionFlags(creationDisposition);
    if (!fileName || disposition < 0) return Failed(ERROR_INVALID_PARAMETER);
    const std::string path = Win32MapPath(fileName);
    const int access = AccessFlags(desiredAccess);
    // A file that could not be made or opened for writing is noted for the host; a new file
    // whose name is taken is an answer, not a failure.
    const auto failedWriting = [&](DWORD error) {
        if (access != O_RDONLY || (disposition & O_CREAT)) Win32NoteFileFailure(error, path);
        return Failed(error);
    };
    // The share check and the open are one step for the handles of this process, so that a file
    // is never truncated under a handle that refuses writers.
    std::unique_lock lock(Opened().mutex);
    struct stat st;
    const bool existed = stat(path.c_str(), &st) == 0;
    if (existed && (S_ISDIR(st.st_mode) || (access != O_RDONLY && win32sys::IsReadOnlyFile(path, st.st_mode))))
        return failedWriting(ERROR_ACCESS_DENIED);
    const DWORD wanted = desiredAccess & (GENERIC_READ | GENERIC_WRITE);
    if (existed && ConflictsWithOpenHandles(st, wanted, shareMode)) return failedWriting(ERROR_SHARING_VIOLATION);
    // TRUNCATE_EXISTING needs write access on Windows too; O_TRUNC with O_RDONLY is undefined.
    const int flags = access | disposition | O_CLOEXEC;
    if ((disposition & O_TRUNC) && access == O_RDONLY) return Failed(ERROR_INVALID_PARAMETER);
    // A write or the making of a file takes the walk that judges every link on the way. A read
    // never waits at its open (a pipe's would, for a writer): no Windows path names a pipe, so one
    // opened so is refused, and a file read waits no more than a read of it does.
    const bool writing = access != O_RDONLY || (disposition & O_CREAT);
    const int fd =
        writing ? win32sys::OpenWalked(path, flags, 0666) : open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return Failed(ERROR_FILE_EXISTS);
        if (errno == ENOENT) return failedWriting(disposition & O_CREAT ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return failedWriting(win32sys::ErrorFromErrno(errno));
    }
    struct stat opened;
    const bool looked = fstat(fd, &opened) == 0;
    const int error = !looked ? errno : S_ISFIFO(opened.st_mode) || S_ISSOCK(opened.st_mode) ? EACCES : 0;
    if (!writing && (error != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)) {
        const int failed = error ? error : errno;
        close(fd);
        return Failed(win32sys::ErrorFromErrno(failed));
    }
    auto object = std::make_unique<FileObject>(
        path, OpenFile{opened.st_dev, opened.st_ino, wanted, shareMode, AbsoluteName(path), fd});
    lock.unlock();
    const bool reopened = existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
    SetLastError(reopened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return win32sys::AddHandle(std::move(object));
}

namespace win32sys {

bool HeldWithoutSharing(const std::string& path, DWORD share) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    std::lock_guard lock(Opened().mutex);
    for (const OpenFile* open : Opened().files)
        if (open->device == st.st_dev && open->inode == st.st_ino && (open->share & share) != share) return true;
    return false;
}

int HeldFileDescriptor(const std::string& path) {
    const std::string name = Win32FileNameFolded(AbsoluteName(path));
    std::lock_guard lock(Opened().mutex);
    for (const OpenFile* open : Opened().files)
        if (!(open->share & FILE_SHARE_DELETE) && Win32FileNameFolded(open->name) == name)
            return fcntl(open->fd, F_DUPFD_CLOEXEC, 0);
    return -1;
}

}  // namespace win32sys

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD numberOfBytesToWrite, LPDWORD written,
                      LPOVERLAPPED overlapped) {
    if (written) *written = 0;
    FileObject* object = win32sys::FindHandle<FileObject>(file);
    if (!object) return win32sys::Fail(ERROR_INVALID_HANDLE);
    if (overlapped || (!buffer && numberOfBytesToWrite > 0)) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    const char* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < numberOfBytesToWrite) {
        const ssize_t n = write(object->fd(), bytes + done, numberOfBytesToWrite - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (written) *written = done;
            // A handle opened for reading only refuses writes, as on Windows.
            const DWORD error = errno == EBADF ? ERROR_ACCESS_DENIED : win32sys::ErrorFromErrno(errno);
            Win32NoteFileFailure(error, object->path());
            return win32sys::Fail(error);
        }
        done += DWORD(n);
    }
    if (written) *written = done;
    return TRUE;
}

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead, LPDWORD read, LPOVERLAPPED overlapped) {
    if (read) *read = 0;
    FileObject* object = win32sys::FindHandle<FileObject>(file);
    if (!object) return win32sys::Fail(ERROR_INVALID_HANDLE);
    if (overlapped || (!buffer && numberOfBytesToRead > 0)) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    char* bytes = static_cast<char*>(buffer);
    DWORD done = 0;
    while (done < numberOfBytesToRead) {
        const ssize_t n = ::read(object->fd(), bytes + done, numberOfBytesToRead - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (read) *read = done;
            // A handle opened for writing only refuses reads, as on Windows.
            return win32sys::Fail(errno == EBADF ? ERROR_ACCESS_DENIED : win32sys::ErrorFromErrno(errno));
        }
        if (n == 0) break;
        done += DWORD(n);
    }
    if (read) *read = done;
    return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
    FileObject* object = win32sys::FindHandle<FileObject>(file);
    struct stat st;
    if (!object || fstat(object->fd(), &st) != 0) {
        win32sys::Fail(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    if (fileSizeHigh) *fileSizeHigh = DWORD(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return DWORD(size & 0xFFFFFFFFu);
}
