// Helpers shared by the system-service sources of the Windows substitute (errors from errno,
// case-insensitive name compares, whole-file reads and atomic replacement); not part of the
// public headers.
#pragma once

#include "win32/wintypes.h"
#include "win32/winunwatched.h"

#include <signal.h>
#include <sys/acl.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

namespace win32sys {

// The Windows error code closest to a POSIX errno value.
DWORD ErrorFromErrno(int err);

// Sets the last error and returns FALSE (0), for the many calls that fail the same way.
BOOL Fail(DWORD error);

// Sets the last error from errno and returns FALSE.
BOOL FailFromErrno();

// A Shift-JIS name (a module name, a profile section or key, a folder of a drive put elsewhere)
// as Windows compares names without regard to case: each character decoded (a double-byte
// character whole, so its trail byte is never taken for a letter) and folded as FileNameFolded
// folds it, full-width, Greek and Cyrillic letters and Roman numerals too. A byte or pair that is
// no Shift-JIS character matches only itself. Two names are one when their folded forms are
// equal; the form is UTF-8 with such bytes marked, for comparing only.
std::string NameFolded(std::string_view name);

// Equality of two Shift-JIS names without regard to case (NameFolded).
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// A file-system name (UTF-8) as Windows' file system compares names: each character decoded and
// each letter that Windows' upcase table folds in upper case (Win32FileNameFolded). Two names
// are one name without regard to case when their folded forms are equal; a capital may take
// more or fewer bytes than its small letter ("ɐ" and "Ɐ", "ⱥ" and "Ⱥ").
std::string FileNameFolded(std::string_view name);

// Puts a folder of a drive (a Windows path with a drive, as handed out for the file-system path
// `given`) at `root`, a file-system folder's exact path, as Win32SetFolderRoot does: what lies
// below the folder is reached below that root, whose names are never looked up again (no other
// case, no short name). The temporary folder is put so when it is handed out, so that its Windows
// form keeps naming the folder it named then, whatever another user makes beside it later: a
// folder pinned for the same `given` path stays where it is; one pinned for another path, or on
// a drive put elsewhere since (Win32SetDriveRoot), is put anew. A pin is found by its exact name:
// a folder whose name differs only in case ("Work" beside "work") keeps a pin of its own, and a
// path goes through the pin whose folder it names exactly.
void PinFolder(const std::string& windowsFolder, const std::string& given, const std::string& root);

// Whether `file` (a mapped path) is another entry than a held file (Win32HoldFileName) of the
// same folder, whose name is another spelling of the held file's.
bool TakesHeldFilesPlace(const std::string& file);
// Whether `file` (a mapped path) is itself a held file (Win32HoldFileName).
bool IsHeldFile(const std::string& file);

// Copies text with its terminator into a caller's buffer of `size` bytes, Windows fashion: the
// length copied (without terminator) when it fits, else the size needed (with terminator) and
// nothing copied.
DWORD CopyOutOrNeededSize(const std::string& text, LPSTR buffer, DWORD size);

// Whether a file counts as read-only: no owner write bit (the Windows read-only attribute, which
// binds even a user with root rights), or no write access for this process.
bool IsReadOnlyFile(const std::string& path, unsigned mode);

// Whether a handle of CreateFileA holds the file of this path (the name itself, a link not
// followed) open without all the share bits asked for: FILE_SHARE_DELETE for a delete or a
// rename of the name, FILE_SHARE_WRITE for a write over it. Such a call fails with
// ERROR_SHARING_VIOLATION.
bool HeldWithoutSharing(const std::string& path, DWORD share);

// A descriptor (close-on-exec, the caller's to close) of the file that a handle of CreateFileA
// opened under this path and holds without FILE_SHARE_DELETE, -1 when none does. Such a name
// cannot be deleted, renamed or replaced on Windows while the handle is open, so it names the held
// file, whatever another process did to the name here meanwhile. Names are compared as Windows
// compares them: absolute, "." and ".." resolved by name, without regard to case (their folded
// forms, Win32FileNameFolded, after Japanese letters too). With several
// such handles, the first opened.
int HeldFileDescriptor(const std::string& path);

enum class FileRead { Ok, Missing, Failed };

// Writes a file whole through a new file beside it (filled by `fill`, which returns false with
// errno set on failure), then renamed over it, so a crash leaves either the old or the new file.
// Replace::Never fails with ERROR_FILE_EXISTS when the file exists, atomically. The new file
// takes what the existing file was (KeepModeOfDescriptor), or a new file's rights in its folder
// (NewFileModeIn), never more than `mode` when that is not -1. An existing file that is read-only is
// refused (ERROR_ACCESS_DENIED). The path is walked a folder at a time (WalkPath) and the file made
// and renamed in the folder the walk reached. With Replace::Existing a link is written through, the
// file it leads to replaced or made and the link kept. A link that may not be followed
// (Win32LinkMayBeFollowed: another user's in a shared folder), on the way or as the last name, is
// refused (ERROR_ACCESS_DENIED) before anything is made. FALSE with the last error.
enum class Replace { Existing, Never };
using FileFiller = std::function<bool(int fd)>;
BOOL WriteFileAtomically(const std::string& path, const FileFiller& fill, Replace replace = Replace::Existing,
                         int mode = -1);

// Gives a new file (open as `fd`) that is to replace another (open as the descriptor `replaced`,
// O_PATH too) what the replaced file was (Win32KeepFileModeOf): its owner and group where this process may give them,
// its access list and mode, never a set-user-ID or set-group-ID bit without the owner or group it went with, and never
// an access the replaced file did not give (nor more than `most`, a mode's bits). FALSE with the
// last error when that cannot be given: the file is then not to be put in place.
BOOL KeepModeOfDescriptor(int fd, int replaced, mode_t most = 07777);
// The process's umask, and the mode a new file takes where it replaces none: 0666 less it.
mode_t CurrentUmask();
mode_t NewFileMode();
// The rights of a file made in the open `folder`: a new file's (NewFileMode), its owner's alone in a
// folder that neither its group nor others may enter.
mode_t NewFileModeIn(int folder);

// Runs `make` (which makes a temporary file or a folder) under the lock that Win32StopTempFileCreation
// takes for good, so that a program's clean-up that stops the making first finds everything made
// before it; once the making is stopped, `make` is not run and false comes back (a call from
// another thread waits for good, as the process is ending).
bool MakeUnlessCreationStopped(const std::function<void()>& make);

// Tells the program what a put-in-place of a temporary file did (Win32SetTempFileCreated's
// `placed`); called with the put itself inside MakeUnlessCreationStopped, so that a clean-up that
// stopped the making knows of every file put in place before it.
void TellFilePlaced(const Win32FilePlaced& report);

// Waits for good when a clean-up has set out to stop the making (Win32StopTempFileCreation): a
// thread that has just put a file in place and told of it goes no further, as the process ends.
void WaitIfCreationStopping();

// An access list, freed with it.
struct AccessList {
    acl_t acl = nullptr;
    AccessList(const AccessList&) = delete;
    AccessList& operator=(const AccessList&) = delete;
    explicit AccessList(acl_t list) : acl(list) {}
    ~AccessList() {
        if (acl) acl_free(acl);
    }
};

// The access list of a file open as `fd` (O_PATH will do); null with errno when it cannot be read.
acl_t AccessListOf(int fd);

// Writes all the bytes to `fd`; false with errno set on failure.
bool WriteAll(int fd, std::string_view bytes);

// Creates a new empty file (open for writing, its writer's alone: 0600) in `folder` (a descriptor)
// beside the entry `base` under a name no other file has and no one could guess ahead (`name`:
// ".base." and 16 hexadecimal digits from the system's random source, ".tmp"), made only where no
// entry is; -1 with errno.
int CreateSibling(int folder, const std::string& base, std::string& name);

// Copies the rest of one open file into another; false with errno set on failure.
bool CopyFileContents(int from, int to);

}  // namespace win32sys
