// CreateFileA, ReadFile, WriteFile and GetFileSize: open files as kernel handles that CloseHandle closes.
#include "sys_handles.h"
#include "sys_internal.h"

#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

class FileObject : public win32sys::KernelObject {
public:
    FileObject(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~FileObject() override { close(fd_); }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    int fd_;
    std::string path_;  // file-system path, for the failures of writes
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

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/, LPSECURITY_ATTRIBUTES,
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
    struct stat st;
    const bool existed = stat(path.c_str(), &st) == 0;
    if (existed && (S_ISDIR(st.st_mode) || (access != O_RDONLY && win32sys::IsReadOnlyFile(path, st.st_mode))))
        return failedWriting(ERROR_ACCESS_DENIED);
    // TRUNCATE_EXISTING needs write access on Windows too; O_TRUNC with O_RDONLY is undefined.
    const int flags = access | disposition | O_CLOEXEC;
    if ((disposition & O_TRUNC) && access == O_RDONLY) return Failed(ERROR_INVALID_PARAMETER);
    const int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return Failed(ERROR_FILE_EXISTS);
        if (errno == ENOENT) return failedWriting(disposition & O_CREAT ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return failedWriting(win32sys::ErrorFromErrno(errno));
    }
    const bool reopened = existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
    SetLastError(reopened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return win32sys::AddHandle(std::make_unique<FileObject>(fd, path));
}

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
