// File and folder operations on Windows paths: copy (atomically, never a file onto itself),
// delete, move with or without replacing, folders, attributes and the current folder.
#include "sys_internal.h"
#include "sys_path_walk.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool StatPath(const std::string& path, struct stat& st) { return stat(path.c_str(), &st) == 0; }

// Whether the file `name` in the walked folder `folder` is one a rename or a replacement must not
// take the place of: a folder, or a read-only file (its mode, or this user may not write it).
bool NotToBeReplaced(int folder, const std::string& name, const struct stat& st) {
    return S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0 ||
           (S_ISREG(st.st_mode) && faccessat(folder, name.c_str(), W_OK, 0) != 0);
}

// Renames `from` to `to`, each path walked once as every write's (each link on the way judged, a
// link as the last name moved or replaced as a name) and the rename made between the folders the
// walks reached, by names there. With `guarded`, an existing file that is a folder or read-only is
// not replaced (EACCES). 0, or the errno (EACCES for a link the rule refuses).
int RenameWalked(const std::string& from, const std::string& to, bool replace, bool guarded = false) {
    win32sys::WalkedPath target, source;
    if (const int error = win32sys::WalkPath(to, win32sys::WalkRule::Links, win32sys::WalkLast::Kept, target))
        return error;
    struct stat st;
    if (guarded && fstatat(target.folder, target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        NotToBeReplaced(target.folder, target.name, st))
        return EACCES;
    if (const int error = win32sys::WalkPath(from, win32sys::WalkRule::Links, win32sys::WalkLast::Kept, source))
        return error;
    return win32sys::PutInPlaceAt(-1, source.folder, source.name, target.folder, target.name, replace);
}

// Removes `path` (a file; a folder with AT_REMOVEDIR) by its name in the folder its walk reached,
// as every write's path is walked (a link as the last name removed as the name). 0, or the errno.
int RemoveWalked(std::string path, int flags) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    win32sys::WalkedPath walked;
    if (const int error = win32sys::WalkPath(path, win32sys::WalkRule::Links, win32sys::WalkLast::Kept, walked))
        return error;
    return unlinkat(walked.folder, walked.name.c_str(), flags) == 0 ? 0 : errno;
}

// The file-system path of a file to be put in place under `windowsName`; false, with the failure
// noted, where the mapping takes another spelling of a held file's name for it (Win32HoldFileName).
bool MapPlaceOfFile(LPCSTR windowsName, std::string& file) {
    file = Win32MapPath(windowsName);
    if (!win32sys::TakesHeldFilesPlace(file)) return true;
    Win32NoteFileFailure(ERROR_FILE_EXISTS, file);
    win32sys::Fail(ERROR_FILE_EXISTS);
    return false;
}

BOOL CopyMapped(const std::string& from, const std::string& to, BOOL failIfExists) {
    struct stat src, dst;
    if (!StatPath(from, src)) return win32sys::FailFromErrno();
    if (S_ISDIR(src.st_mode)) return win32sys::Fail(ERROR_ACCESS_DENIED);
    if (StatPath(to, dst) && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
        return win32sys::Fail(failIfExists ? ERROR_FILE_EXISTS : ERROR_SHARING_VIOLATION);
    if (!failIfExists && win32sys::HeldWithoutSharing(to, FILE_SHARE_WRITE | FILE_SHARE_DELETE))
        return win32sys::Fail(ERROR_SHARING_VIOLATION);
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return win32sys::FailFromErrno();
    // The copy takes the source's attributes (read-only), as on Windows, not its access: over an
    // existing file, what that file was (its owner, group and access list); a new one, a new file's
    // rights in its folder, as a copy there inherits the folder's access on Windows.
    const bool readOnly = (src.st_mode & S_IWUSR) == 0;
    const BOOL ok = win32sys::WriteFileAtomically(
        to, [in](int out) { return win32sys::CopyFileContents(in, out); },
        failIfExists ? win32sys::Replace::Never : win32sys::Replace::Existing, readOnly ? 07555 : -1);
    close(in);
    return ok;
}

}  // namespace

BOOL WINAPI CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists) {
    if (!existingFileName || !newFileName) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    std::string to;
    if (!MapPlaceOfFile(newFileName, to)) return FALSE;
    return CopyMapped(Win32MapPath(existingFileName), to, failIfExists);
}

BOOL WINAPI DeleteFileA(LPCSTR fileName) {
    if (!fileName) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    // Removed by its name in the folder the walk reached, as every write's path is walked.
    win32sys::WalkedPath walked;
    const int error =
        win32sys::WalkPath(Win32MapPath(fileName), win32sys::WalkRule::Links, win32sys::WalkLast::Kept, walked);
    if (error != 0) return win32sys::Fail(win32sys::ErrorFromErrno(error));
    struct stat st;
    if (fstatat(walked.folder, walked.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return win32sys::FailFromErrno();
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && NotToBeReplaced(walked.folder, walked.name, st)))
        return win32sys::Fail(ERROR_ACCESS_DENIED);
    if (win32sys::HeldWithoutSharing(walked.path, FILE_SHARE_DELETE)) return win32sys::Fail(ERROR_SHARING_VIOLATION);
    return unlinkat(walked.folder, walked.name.c_str(), 0) == 0 ? TRUE : win32sys::FailFromErrno();
}

BOOL WINAPI MoveFileA(LPCSTR existingFileName, LPCSTR newFileName) {
    if (!existingFileName || !newFileName) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    const std::string from = Win32MapPath(existingFileName);
    const std::string to = Win32MapPath(newFileName);
    if (win32sys::HeldWithoutSharing(from, FILE_SHARE_DELETE)) return win32sys::Fail(ERROR_SHARING_VIOLATION);
    const int moved = RenameWalked(from, to, false);
    if (moved == 0) return TRUE;
    if (moved == EEXIST) return win32sys::Fail(ERROR_ALREADY_EXISTS);
    if (moved != EXDEV) return win32sys::Fail(win32sys::ErrorFromErrno(moved));
    // Another file system: a file is copied and then removed; a folder cannot move there.
    struct stat st;
    if (!StatPath(from, st) || S_ISDIR(st.st_mode)) return win32sys::Fail(ERROR_NOT_SAME_DEVICE);
    if (!CopyMapped(from, to, TRUE))
        return GetLastError() == ERROR_FILE_EXISTS ? win32sys::Fail(ERROR_ALREADY_EXISTS) : FALSE;
    const int removed = RemoveWalked(from, 0);
    return removed == 0 ? TRUE : win32sys::Fail(win32sys::ErrorFromErrno(removed));
}

BOOL WINAPI MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
        if (!(flags & MOVEFILE_COPY_ALLOWED)) {
            if (!existingFileName || !newFileName) return win32sys::Fail(ERROR_INVALID_PARAMETER);
            const std::string from = Win32MapPath(existingFileName);
            const std::string to = Win32MapPath(newFileName);
            if (win32sys::HeldWithoutSharing(from, FILE_SHARE_DELETE)) return win32sys::Fail(ERROR_SHARING_VIOLATION);
            const int moved = RenameWalked(from, to, false);
            if (moved == 0) return TRUE;
            return win32sys::Fail(moved == EEXIST ? ERROR_ALREADY_EXISTS : win32sys::ErrorFromErrno(moved));
        }
        return MoveFileA(existingFileName, newFileName);
    }
    if (!existingFileName || !newFileName) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    const std::string from = Win32MapPath(existingFileName);
    std::string to;
    if (!MapPlaceOfFile(newFileName, to)) return FALSE;
    if (win32sys::HeldWithoutSharing(from, FILE_SHARE_DELETE) || win32sys::HeldWithoutSharing(to, FILE_SHARE_DELETE))
        return win32sys::Fail(ERROR_SHARING_VIOLATION);
    const int moved = RenameWalked(from, to, true, true);
    if (moved == 0) return TRUE;
    if (moved != EXDEV) return win32sys::Fail(win32sys::ErrorFromErrno(moved));
    if (!(flags & MOVEFILE_COPY_ALLOWED)) return win32sys::Fail(ERROR_NOT_SAME_DEVICE);
    if (!CopyMapped(from, to, FALSE)) return FALSE;
    const int removed = RemoveWalked(from, 0);
    return removed == 0 ? TRUE : win32sys::Fail(win32sys::ErrorFromErrno(removed));
}

BOOL WINAPI ReplaceFileA(LPCSTR replacedFileName, LPCSTR replacementFileName, LPCSTR backupFileName, DWORD,
                         LPVOID exclude, LPVOID reserved) {
    if (!replacedFileName || !replacementFileName || backupFileName || exclude || reserved)
        return win32sys::Fail(ERROR_INVALID_PARAMETER);
    std::string replaced;
    if (!MapPlaceOfFile(replacedFileName, replaced)) return FALSE;
    const std::string replacement = Win32MapPath(replacementFileName);
    // The replaced name is walked once (a link there written through: the file it leads to is
    // replaced and the link stays); what is kept and what is renamed over is the file the walk reached.
    win32sys::WalkedPath target, source;
    const int walked = win32sys::WalkPath(replaced, win32sys::WalkRule::Links, win32sys::WalkLast::Followed, target);
    if (walked != 0) return win32sys::Fail(walked == ENOENT ? ERROR_FILE_NOT_FOUND : win32sys::ErrorFromErrno(walked));
    struct stat st;
    if (fstatat(target.folder, target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return win32sys::Fail(ERROR_FILE_NOT_FOUND);
    if (NotToBeReplaced(target.folder, target.name, st)) return win32sys::Fail(ERROR_ACCESS_DENIED);
    if (win32sys::HeldWithoutSharing(replacement, FILE_SHARE_DELETE) ||
        win32sys::HeldWithoutSharing(target.path, FILE_SHARE_DELETE))
        return win32sys::Fail(ERROR_SHARING_VIOLATION);
    const int found = win32sys::WalkPath(replacement, win32sys::WalkRule::Links, win32sys::WalkLast::Kept, source);
    if (found != 0) return win32sys::Fail(win32sys::ErrorFromErrno(found));
    const int fd = openat(source.folder, source.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return win32sys::FailFromErrno();
    if (!win32sys::KeepModeInFolder(fd, target.folder, target.name)) {
        // Not put in place: the file it would replace stays as it was, and the caller is told why.
        const DWORD error = GetLastError();
        close(fd);
        Win32NoteFileFailure(error, target.path);
        return win32sys::Fail(error);
    }
    const int put = win32sys::PutInPlaceAt(fd, source.folder, source.name, target.folder, target.name, true);
    close(fd);
    if (put == 0) return TRUE;
    // Refused (a sticky folder keeps another user's file): the caller is told which file and why.
    const DWORD error = win32sys::ErrorFromErrno(put);
    Win32NoteFileFailure(error, target.path);
    return win32sys::Fail(error);
}

BOOL WINAPI RemoveDirectoryA(LPCSTR pathName) {
    if (!pathName) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    const int removed = RemoveWalked(Win32MapPath(pathName), AT_REMOVEDIR);
    if (removed == 0) return TRUE;
    return win32sys::Fail(removed == ENOTDIR ? ERROR_DIRECTORY : win32sys::ErrorFromErrno(removed));
}

DWORD WINAPI GetFileAttributesA(LPCSTR fileName) {
    if (!fileName) {
        win32sys::Fail(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string path = Win32MapPath(fileName);
    struct stat st;
    if (!StatPath(path, st)) {
        win32sys::Fail(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : win32sys::ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return win32sys::IsReadOnlyFile(path, st.st_mode) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

DWORD WINAPI GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return win32sys::FailFromErrno();
    return win32sys::CopyOutOrNeededSize(Win32UnmapPath(cwd), buffer, bufferLength);
}
