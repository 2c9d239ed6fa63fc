// Base services: the last error and system message texts, Windows paths mapped onto the file
// system, file and folder operations, temporary paths and files, and the run-time library's path
// splitting.
#pragma once
#include "win32/wintypes.h"
#include "win32/winerror.h"

#include <string>
#include <string_view>
#include <vector>

// --- last error -------------------------------------------------------------------------------

DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD errorCode);

// The debug output: what a developer's debugger shows. Here the text goes to standard error,
// as UTF-8, exactly as given (callers end their lines).
void WINAPI OutputDebugStringA(LPCSTR text);

// Our own: hands each text of the debug output, as UTF-8, to `sink` instead of standard error (null:
// standard error again), in the thread that wrote it. A program that tells its user what it meets
// in its own words (korvan) looks at a text before it shows it. `sink` throws nothing.
void Win32SetDebugOutput(void (*sink)(std::string_view utf8));

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01

// Only FORMAT_MESSAGE_FROM_SYSTEM into the caller's buffer: the system text of an error code in
// Shift-JIS, ending with "\r\n". Returns its length, or 0 (ERROR_MR_MID_NOT_FOUND for a code
// without text, ERROR_INSUFFICIENT_BUFFER when it does not fit).
DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                            void* arguments);

// --- Windows paths on this file system ----------------------------------------------------------
// A Windows path ("C:\dir\a.jww", "sysdata\Xandrel.ini", "\JwTransLog") becomes a file-system
// path: backslashes become slashes and a drive letter becomes its root (default "/"). A path
// that already starts with "/" only has its backslashes turned. Names are matched without regard
// to case where the exact name does not exist, as on Windows (Win32FileNameFolded), when one
// entry of the folder answers: where two do, neither is taken.
std::string Win32MapPath(std::string_view windowsPath);

// Whether the mapping of a Windows path takes no file because a name on it, which does not exist
// as it is spelled, is answered by more than one entry of its folder ("cadsys.ini" beside
// "CADSYS.INI" and "Cadsys.ini"): the path then names none of them.
BOOL Win32NameAnswersSeveral(LPCSTR windowsPath);

// Holds a file (its file-system path) to its own name's spelling while a host has it written: a file
// put in place of another under a Windows name that the mapping takes for an entry of that folder
// whose name is another spelling of the held name (ReplaceFileA's replaced file, the new name of
// MoveFileExA with MOVEFILE_REPLACE_EXISTING and of CopyFileA) is not put there. The call fails with ERROR_FILE_EXISTS,
// noted as a file failure with that entry's path, so that an entry made in another spelling while
// the file is written is never written over as the held file (Windows would take it for that
// file). FALSE lets the file go; a file held twice is let go twice.
BOOL Win32HoldFileName(const char* file, BOOL hold);

// A file-system name (UTF-8) as the mapping compares names without regard to case, as Windows'
// file system does: each letter in upper case where Windows' upcase table has one (ASCII, Latin-1
// and Latin Extended, Greek, Cyrillic, Roman numerals, full-width Ａ-Ｚ), wherever it stands,
// after a Japanese character too; every other character, and bytes that are no UTF-8, as they
// are. Two names are one name for the mapping when their folded forms are equal ("あPlan.jww"
// and "あplan.jww", "Ｐｌａｎ.jww" and "ｐｌａｎ.jww").
std::string Win32FileNameFolded(std::string_view name);

// The Windows form of a file-system path: the drive whose root is the longest prefix of an
// absolute path (C: when only the default "/" matches) and backslashes.
std::string Win32UnmapPath(std::string_view path);

// Sets the root of a drive letter (a file-system folder); a null root restores "/".
// FALSE for a letter outside A-Z.
BOOL Win32SetDriveRoot(char letter, const char* root);

// Puts a folder of a drive elsewhere, as a volume mounted in a folder is on Windows: the folder
// ("C:\JwTransLog", a drive and ASCII names) and what lies below it map to `root` (a file-system
// folder) and below it, and paths below `root` come back in Windows form under the folder. A null
// root takes the folder back to its drive. FALSE for a folder without a drive or names.
BOOL Win32SetFolderRoot(const char* windowsFolder, const char* root);

// --- files and folders --------------------------------------------------------------------------

// A time this process could not create or write a file: the error and the file-system path. The
// plug-in turns such a failure into its own error code; the host that ran it takes the failures
// to tell its user why (permission, no space), picking the one of the file it asked for. The
// platform's file layers (these calls and the class library's files) note every such failure.
struct Win32FileFailure {
    DWORD error = 0;
    std::string path;
};
void Win32NoteFileFailure(DWORD error, std::string_view path);
// The failures noted since the last take, oldest first (the first 16 of them); taking clears them.
std::vector<Win32FileFailure> Win32TakeFileFailures();

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

BOOL WINAPI CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists);
BOOL WINAPI DeleteFileA(LPCSTR fileName);
BOOL WINAPI MoveFileA(LPCSTR existingFileName, LPCSTR newFileName);
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008
// As MoveFileA; with MOVEFILE_REPLACE_EXISTING an existing file of the new name is replaced in
// one step (never a folder, never a read-only file: ERROR_ACCESS_DENIED). Moving to another file
// system needs MOVEFILE_COPY_ALLOWED.
BOOL WINAPI MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags);
#define REPLACEFILE_WRITE_THROUGH 0x00000001
// Puts the replacement file in the place of the replaced one in one step, the replacement taking
// on the replaced file's identity as far as this file system keeps one (Win32KeepFileModeOf: its
// owner and group where this process may give them, its access list and mode, never a wider
// access), so that a private file stays private; where that cannot be given, the replacement is
// not put in place (the failure is noted, Win32TakeFileFailures). No backup is made (the backup name must be null).
// FALSE with the last error: ERROR_FILE_NOT_FOUND when no file has the replaced name, ERROR_ACCESS_DENIED for a folder
// or a read-only file, ERROR_SHARING_VIOLATION for either file held without FILE_SHARE_DELETE, the system's error when
// the replacement cannot be moved (both files are then as they were).
BOOL WINAPI ReplaceFileA(LPCSTR replacedFileName, LPCSTR replacementFileName, LPCSTR backupFileName, DWORD replaceFlags,
                         LPVOID exclude, LPVOID reserved);

// Our own, for a program that writes a file over another (open as the descriptor `replaced`,
// O_PATH will do) by renaming a new file (open as `fd`) over it: gives the new file what the
// replaced file was, as a careful editor keeps it. Its owner and group where this process may give
// them (the super-user any; another user one of their groups), its access list and its mode; a
// set-user-ID bit only with the owner it went with, a set-group-ID bit only with the group; and
// where the owner or the group cannot be given, no one gains an access the replaced file did not
// give them: the new owner gets what this user had, the new group no more than its members had
// (the others' bits at most), the others no more than the old group had. FALSE with the last error
// when that cannot be given: the file is then not to be put in place. (A replaced file named by a
// path is kept from the folder a walk reached: Win32KeepWalkedFileMode.)
BOOL Win32KeepFileModeOf(int fd, int replaced);

// Our own: whether this process may follow the symbolic link at `path` (a file-system path) to
// write where it leads. The rule the Linux kernel keeps where fs.protected_symlinks is set, kept
// here whatever the machine's setting, for the programs that read links themselves (the kernel
// never sees those followed): a link that lies in a folder with the sticky bit that users other
// than its owner may write into (as /tmp) is followed only when it belongs to the process's user
// or to the folder's owner. Another user's link there could lead this user's write to any file the
// user may write. TRUE for every other link, and for a path that is no link; FALSE with
// ERROR_ACCESS_DENIED for such a link, and with the system's error when the link or its folder
// cannot be looked at.
BOOL Win32LinkMayBeFollowed(const char* path);
// A folder; with security attributes whose descriptor came from
// ConvertStringSecurityDescriptorToSecurityDescriptorA (<sddl.h>), the folder gets the
// permissions the descriptor stands for (an owner-only descriptor: mode 0700).
BOOL WINAPI CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);
BOOL WINAPI RemoveDirectoryA(LPCSTR pathName);
DWORD WINAPI GetFileAttributesA(LPCSTR fileName);

typedef PVOID PSECURITY_DESCRIPTOR;
// Frees what a call handed out to be freed so (a security descriptor); null on success, else the
// handle with ERROR_INVALID_HANDLE.
HLOCAL WINAPI LocalFree(HLOCAL memory);

// The current folder in Windows form (no trailing backslash). Buffer conventions as
// GetTempPathA.
DWORD WINAPI GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);

// --- temporary paths and files ------------------------------------------------------------------

// The temporary folder ($TMPDIR, else the user's own folder below /tmp) in Windows form, ending
// with a backslash. The form keeps naming the folder it named when handed out, whatever another
// user makes beside it later (platform/win32/README.md). Returns the length copied without the
// terminator, or, when the buffer is too small, the size needed with the terminator and nothing
// copied; 0 with the last error when there is none (a refused folder of the user's is noted as a
// file failure with its path, Win32TakeFileFailures).
DWORD WINAPI GetTempPathA(DWORD bufferLength, LPSTR buffer);

// Whether another user may change what a folder's path (a Windows path) names, and so replace or
// remove what this process makes in it. Every name of the path is looked at from the root, and
// each link on the way is resolved here, one at a time, its own owner looked at and what it holds
// walked the same way. The path is open when a folder it passes or names belongs to a user that is
// neither the process's nor the super-user (kWin32FolderOthersOwn), or a user other than its owner
// may write into such a folder while its sticky bit, which lets only an entry's owner rename or
// remove it, is off (kWin32FolderOthersWrite), or a link on the way belongs to another user, who
// may put another link in its place (kWin32FolderOthersLink); 0 for none, as for /tmp (the
// super-user's, mode 1777, below the super-user's /). When `part` is given (`partSize` bytes), it
// receives the Windows path of what is open when that lies on the way to the folder, and an
// empty text when it is the folder as named (the path's last name, or the folder a link there
// names). FALSE with the last error when the path cannot be walked (a link without end:
// ERROR_CANT_RESOLVE_FILENAME; a real path too long to look at: ERROR_FILENAME_EXCED_RANGE) or
// names no folder (ERROR_DIRECTORY), or the part does not fit (ERROR_INSUFFICIENT_BUFFER): the
// caller cannot tell then.
enum : DWORD { kWin32FolderOthersOwn = 1, kWin32FolderOthersWrite = 2, kWin32FolderOthersLink = 3 };
BOOL Win32FolderOpenToOthers(LPCSTR folder, DWORD* openness, LPSTR part = nullptr, DWORD partSize = 0);

// Our own: opens a file (a Windows path) for reading only along a path no other user could have
// changed, walked as Win32FolderOpenToOthers walks a folder's (every folder from the root judged,
// each link on the way and at the end judged by its owner and resolved here, one at a time), and
// the file opened in the last folder reached with O_NOFOLLOW (O_RDONLY, O_CLOEXEC, O_NONBLOCK,
// O_NOCTTY), never by its path again: what the caller reads or judges (fstat) is that descriptor,
// whatever another user does to the name afterwards. The file itself (its owner, its mode, a pipe
// or a folder) is the caller's to judge on the descriptor. TRUE when the walk was made: `*fd` the
// open file (the caller's to close) and `*openness` 0, or `*fd` -1 and `*openness` what another
// user may change (kWin32FolderOthersOwn, kWin32FolderOthersWrite, kWin32FolderOthersLink) and
// `part` (`partSize` bytes), when given, its Windows path (the file's own name for a link there).
// FALSE with the last error when the path cannot be walked or the file opened (ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, a link without end: ERROR_CANT_RESOLVE_FILENAME, ERROR_ACCESS_DENIED) or
// the part does not fit (ERROR_INSUFFICIENT_BUFFER; the file is not left open then).
BOOL Win32OpenOnTrustedPath(LPCSTR file, int* fd, DWORD* openness, LPSTR part = nullptr, DWORD partSize = 0);

// Our own: where a write to a file-system path lands, reached by the walk every write of this
// layer takes: a folder at a time from the root (or the current folder), each name opened on the
// folder reached so far without following it, each link met on the way (and the last name's,
// when it is followed) read there and judged by the shared-folder rule (Win32LinkMayBeFollowed)
// before the walk goes on along what it holds, at most 40 links. That one walk is the write's
// only resolution of its path: everything the write does after it (its temporary file, the keep
// of the old file's rights, the rename into place, a removal, a folder made) is done in `folder`
// by names there (Win32OpenWalkedName, Win32KeepWalkedFileMode, Win32PutWalkedInPlace, openat,
// unlinkat), never by the path again, so that what it writes lands where the walk judged.
enum : DWORD {
    kWin32WalkLastKept = 0,      // the last name is not followed (a link there is the name itself)
    kWin32WalkLastFollowed = 1,  // a link as the last name is judged and followed
    kWin32WalkIntoFolder = 2,    // the last name is followed and entered as a folder (`name` is ".")
    // Added to one of the above: a folder missing on the way (the last name too, entered as a
    // folder) is made in the folder the walk reached (mkdirat, 0777 less the umask) and walked into;
    // never one that a link's text names (a link that leads nowhere stops the walk, ENOENT).
    kWin32WalkMakeFolders = 0x10,
    // Added too: the path is one a program chooses for its own use (a log's folder), walked as
    // Win32FolderOpenToOthers walks a folder's: every folder from the root judged, and each link by
    // its owner, so that one another user may change stops the walk (EACCES, `openness` saying
    // why, `refusedLink` naming it); the folders it makes are its user's alone (0700).
    kWin32WalkOwnFolders = 0x20,
};
struct Win32WalkedName {
    int folder = -1;           // the folder the last name lies in (O_PATH, close-on-exec; the caller closes it)
    std::string name;          // the last name in it, "." for the folder itself
    std::string path;          // the path walked to that name, for messages (relative when `path` was)
    int error = 0;             // why the walk stopped: the system's errno, EACCES for a link not followed
    BOOL linkRefused = FALSE;  // the walk met a link the shared-folder rule does not follow (or, as
                               // its last name, a pipe or file planted there that it does not write)
    std::string refusedLink;   // that link's (or file's) file-system path
    // Why it was refused: kWin32FolderOthersLink, kWin32FolderOthersOwn (another user's folder, or
    // file), kWin32FolderOthersWrite (under kWin32WalkOwnFolders); 0 when nothing was.
    DWORD openness = 0;
    // The last name is one of this process's open descriptors (a number in /proc/PID/fd, where
    // /dev/stdout leads): the stream itself, whose link the walk does not read.
    BOOL stream = FALSE;
};
// TRUE with `walked` set; FALSE with `walked->error` and the last error (ERROR_ACCESS_DENIED for a
// link that may not be followed) when the path cannot be walked. A last name that does not exist
// ends the walk as any other (unless it is to be entered as a folder).
BOOL Win32WalkToName(const char* path, DWORD last, Win32WalkedName* walked);
// Opens the name the walk reached, in its folder, as open(2) does with `flags` and `mode`, a link
// there never followed (O_NOFOLLOW), a stream reopened as the descriptor it is. An existing pipe
// (FIFO) or regular file in a sticky folder others may write into (as /tmp) is opened for writing
// only when it is this process's user's or the folder owner's, the rule the kernel keeps where
// fs.protected_fifos and fs.protected_regular are set, kept here whatever the machine's setting:
// judged on the file before it is opened (a pipe's open would wait for a reader), then that file
// reopened. The descriptor, or -1 with errno (EACCES for a file the rule does not open).
int Win32OpenWalkedName(const Win32WalkedName& walked, int flags, int mode);
// Gives the new file `fd` what the file the walk reached was (Win32KeepFileModeOf, that file
// opened in the walked folder without following a link), or the mode of a new file when there is
// none. FALSE with the last error when that cannot be given (ERROR_ACCESS_DENIED for a link put at
// the name since the walk, which is never followed): the file is then not to be put in place.
BOOL Win32KeepWalkedFileMode(int fd, const Win32WalkedName& walked);
// Renames the entry `name` of the folder `folder` (a descriptor) to the name the walk reached, in
// its folder, over an existing file when `replace`, else only while the name is free (where the
// file system refuses renameat2's RENAME_NOREPLACE, by a second name made with linkat and the first
// removed). `fd`, the file's open descriptor (-1 for a file no one wrote here), is synced before
// the rename, and the folder after it. FALSE with the last error (ERROR_ALREADY_EXISTS for an
// existing one not to be replaced; the sync's error, the file then not renamed).
BOOL Win32PutWalkedInPlace(const Win32WalkedName& walked, int fd, int folder, const char* name, BOOL replace);

// Our own: a file written whole beside the file a Windows path names and put in its place (a
// drawing's export), every step after the one walk of the path (Win32WalkToName, its last name
// followed) made in the folder that walk reached, by names there, and on the file's own descriptor:
// never a path resolved again. Win32MakeFileBeside walks the path, refuses an existing file this
// user may not write there (a folder, a read-only file: ERROR_ACCESS_DENIED) and makes the new file
// in that folder (Win32MakeTempFileAt with `prefix`): `handle` is a descriptor of it for the writer
// (as CFile takes it), `fd` the object's own. Win32PutFileBesideInPlace gives it what the file at the
// name is then (Win32KeepWalkedFileMode: never what a link planted there since leads to) and renames
// it over that name (synced first, the folder after), only while the name it was made under still
// holds it, and tells what it did for the target to the program (Win32SetTempFileCreated's `placed`:
// put in place and its size, or why not). Win32RemoveFileBeside (and
// the object's end) removes a file not put in place, in the folder it was made in and only while its
// name still holds it, and closes what the object holds. FALSE with the last error; the failures of a
// write are noted with the target's path (Win32TakeFileFailures).
struct Win32FileBeside {
    Win32FileBeside() = default;
    Win32FileBeside(const Win32FileBeside&) = delete;
    Win32FileBeside& operator=(const Win32FileBeside&) = delete;
    ~Win32FileBeside();

    Win32WalkedName target;                    // the folder the walk reached and the target's name there
    std::string name;                          // the new file's name in that folder
    int fd = -1;                               // the new file, open for reading and writing
    HANDLE handle = nullptr;                   // another descriptor of it, the writer's to close
    unsigned long long device = 0, inode = 0;  // the new file's identity
    BOOL placed = FALSE;                       // put in place under the target's name
    BOOL held = FALSE;                         // the target is held to its spelling (Win32HoldFileName)
    std::string given;                         // the Windows path the writer gave
};
BOOL Win32MakeFileBeside(LPCSTR path, LPCSTR prefix, Win32FileBeside* file);
BOOL Win32PutFileBesideInPlace(Win32FileBeside* file);
void Win32RemoveFileBeside(Win32FileBeside* file);

// Our own: opens a file-system path as open(2) does with `flags` (for writing, or to make the file)
// and `mode`, the path walked as Win32WalkToName walks it (its last name followed, unless O_CREAT
// with O_EXCL makes that name itself) and the file opened by its name in the folder reached, as
// Win32OpenWalkedName opens it. The descriptor, or -1 with errno (EACCES for a link the
// shared-folder rule does not follow, or a file it does not open; what open(2) says otherwise).
int Win32OpenForWriting(const char* path, int flags, int mode);

// What a look at a file tells (Win32LookAtFile): whether another user could have made or changed
// what its path names (the first reason found on the way), and whether the file its name leads to
// in the end is a regular file, and its size.
enum : DWORD {
    kWin32FileOthersOwn = 1,          // the file is another user's (neither this process's nor the super-user's)
    kWin32FileOthersWrite = 2,        // users other than its owner may write into it
    kWin32FileFolderOthersOwn = 3,    // the folder it lies in is another user's
    kWin32FileFolderOthersWrite = 4,  // others may write into that folder and so replace it (without the
                                      // sticky bit; with it, when the file or link is not ours)
    kWin32FileOthersLink = 5,         // a link its name leads through is another user's
    kWin32FileOthersHardLink = 6,     // it has more names than one (hard links) and lies in a folder others
                                      // may add names to: one of them could be another user's link to it
};
struct Win32FileLook {
    DWORD fromOthers;  // 0 or one of the above
    BOOL regular;      // a regular file: no folder, pipe (FIFO), device or socket
    ULONGLONG size;    // a regular file's size in bytes
};

// Looks at a file (a Windows path) and at what leads to it by its last name: the links there,
// resolved here one at a time, each judged by its owner and the folder it lies in, and the file
// and its folder. A file no other user could have made or changed is this process's user's or
// the super-user's, no other user may write into it, and it lies in a folder of one of them that
// no other user may write into, or one with the sticky bit (as /tmp), which keeps others from
// replacing it. The folders above are not looked at. FALSE with the last error when there is no
// file (ERROR_FILE_NOT_FOUND), a link without end (ERROR_CANT_RESOLVE_FILENAME) or the look
// cannot be made: the caller cannot tell then.
BOOL Win32LookAtFile(LPCSTR file, Win32FileLook* look);

// A file opened to be trusted (Win32OpenTrustedFile): what its descriptor tells and the
// descriptor itself, which the object closes.
struct Win32TrustedFile {
    Win32TrustedFile() = default;
    Win32TrustedFile(const Win32TrustedFile&) = delete;
    Win32TrustedFile& operator=(const Win32TrustedFile&) = delete;
    ~Win32TrustedFile();

    int fd = -1;              // the file opened for reading, when the look found no one else's hand in it
    Win32FileLook look = {};  // who could have made or changed it, as Win32LookAtFile tells, judged on `fd`
    std::string part;         // the folder or link on the way another user may change (Windows path),
                              // when that is why and it is neither the file's own folder nor a link as its name
    DWORD readError = 0;      // why a file no other user could have changed cannot be opened for reading
    int folder = -1;          // the folder the walk reached, which the file lies in, when no part was refused
    std::string name;         // the file's name in `folder`
    bool missing = false;     // the name was not there when looked at: a file to make in `folder`
    bool userStore = false;   // the file is the user's own store of a program's file (Win32OpenUserStoreFile)
};

// Opens a file (a Windows path) to trust what it holds: its path is walked from the root a folder
// at a time (Win32OpenOnTrustedPath: every folder on the way judged, each link judged by its owner
// and resolved here), and the file is judged on the descriptor the walk opened, never by its path
// again: its owner, who may write into it, its kind, its size, and its names (a file of several
// names in a folder where others may add one is kWin32FileOthersHardLink). A folder on the way
// another user owns or may write into without the sticky bit is kWin32FileFolderOthersOwn or
// kWin32FileFolderOthersWrite, a link of theirs kWin32FileOthersLink, `part` naming it when it is
// not the file's own folder or its own name. Only a regular file no other user could have made or
// changed is left open for reading (`fd`; else `readError`, such as ERROR_ACCESS_DENIED for a
// file this user may not read). FALSE with the last error when there is no file
// (ERROR_FILE_NOT_FOUND), a link without end (ERROR_CANT_RESOLVE_FILENAME) or the look cannot be
// made. The folder the walk reached stays open in `folder` (with the file's name there in `name`),
// also when there is no file under the name (`missing`), so that what is written there next is
// made in that folder, never by the path again.
BOOL Win32OpenTrustedFile(LPCSTR file, Win32TrustedFile* opened);

// Opens a file (a Windows path) that any user may have written, to read it whoever's it is: its
// path is walked a folder at a time as a write's is (each link on the way and at the end judged
// by the shared-folder rule, Win32LinkMayBeFollowed, and resolved here; a link the rule does not
// follow is kWin32FileOthersLink in `look.fromOthers`, `part` naming it as Win32OpenTrustedFile
// does), the entry looked at without opening it for reading, and only a regular file opened for
// reading in the folder reached, without following a link and without waiting (O_NONBLOCK):
// `look` tells the kind and size of what that opening gave (a pipe put under the name after the
// look is opened at once, left closed and told as no regular file), and `fd` is open only for a
// regular file, never by its path again (else `readError`). Its owner and who may write into it
// are not judged. FALSE with the last error as Win32OpenTrustedFile.
BOOL Win32OpenAnyUsersFile(LPCSTR file, Win32TrustedFile* opened);

// Our own: where this user keeps their own copy of a program's file (a Windows path) that they may
// not write where it lies, as Windows keeps a standard user's writes to a program folder in the
// user's own store: the file's full file-system path below "xwin32/VirtualStore" in the user's data
// folder ($XDG_DATA_HOME when it is an absolute path, else ~/.local/share of the home that $HOME or
// the user database names): "C:\Prog\sysdata\Harbinex.ini", mapped to /opt/prog/sysdata/Harbinex.ini,
// is kept in ~/.local/share/xwin32/VirtualStore/opt/prog/sysdata/Harbinex.ini. Empty when the user
// has no data folder or the file maps to no absolute path.
std::string Win32UserStorePath(LPCSTR file);

// Opens this user's store of a program's file (Win32UserStorePath) as Win32OpenTrustedFile opens a
// file: the path walked from the root a folder at a time, every folder and link on the way judged
// (one another user owns or may change refuses it, `look.fromOthers` and `part` telling which), and
// the file taken only when it is a regular file no other user could have made or changed. With
// `make` the folders missing on the way are made, this user's alone (0700), so that a write
// (Win32WriteTrustedProfileString) can make the file there; it makes a new file 0600 and keeps a
// replaced one's read and write bits for its owner only. `userStore` is set. FALSE with the last
// error as Win32OpenTrustedFile (ERROR_PATH_NOT_FOUND when the user has no data folder).
BOOL Win32OpenUserStoreFile(LPCSTR file, BOOL make, Win32TrustedFile* opened);

// The whole of a file opened so, read from its descriptor: at most `most` bytes (past them, also
// when it grows while it is read: FALSE with ERROR_FILE_TOO_LARGE). FALSE with the last error.
BOOL Win32ReadTrustedFile(const Win32TrustedFile& opened, std::string* bytes, ULONGLONG most);

// Loads a library from a file opened so, from its descriptor (never by its path again), as
// LoadLibraryA loads one; null with the last error. The library's code is the file's own as long
// as the descriptor stays open.
HMODULE Win32LoadTrustedLibrary(const Win32TrustedFile& opened);

// pathName + "\" + up to three characters of prefix + the number in upper-case hexadecimal +
// ".tmp" into tempFileName (MAX_PATH bytes). With unique 0 a free number is chosen and the empty
// file created atomically (never an existing one); else the name is only formed. Returns the
// number, 0 on failure.
UINT WINAPI GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName);
// Our own: the file GetTempFileNameA makes with unique 0, made in the open folder `folder` (as a
// walk reached it, Win32WalkToName) by openat with O_EXCL, never by a path: its name there into
// `name` and its descriptor (open for reading and writing, its maker's alone: 0600), or -1 with errno
// (`name` then the last name tried).
int Win32MakeTempFileAt(int folder, LPCSTR prefix, std::string* name);

// --- file handles -------------------------------------------------------------------------------

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;  // only null is accepted

// Opens or creates a file by the creation disposition; INVALID_HANDLE_VALUE with the last error
// on failure (ERROR_FILE_EXISTS, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED
// for a folder or for writing a read-only file). CREATE_ALWAYS and OPEN_ALWAYS of an existing
// file succeed with ERROR_ALREADY_EXISTS as the last error. The share mode holds against the
// other handles and the file calls of this process (ERROR_SHARING_VIOLATION); the attributes are
// accepted and not enforced.
HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition, DWORD flagsAndAttributes,
                          HANDLE templateFile);

// Writes all the bytes at the file's position; the count written goes to *written when given.
BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD numberOfBytesToWrite, LPDWORD written,
                      LPOVERLAPPED overlapped);

// Reads up to the count of bytes from the file's position; fewer at the end of the file. The
// count read goes to *read when given.
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead, LPDWORD read, LPOVERLAPPED overlapped);

#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
// The low 32 bits of the file's size, the high ones in *fileSizeHigh when given;
// INVALID_FILE_SIZE with the last error for a handle that is no open file.
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD fileSizeHigh);

// Closes a file handle of CreateFileA or a process handle of ShellExecuteExA; FALSE with
// ERROR_INVALID_HANDLE for any other value, or a handle already closed.
BOOL WINAPI CloseHandle(HANDLE object);

// --- strings -----------------------------------------------------------------------------------

// Case-sensitive compare of two texts: 0 when they are equal byte for byte, else below or above
// 0 by the first differing byte (unsigned). A null text sorts before any other.
int WINAPI lstrcmpA(LPCSTR string1, LPCSTR string2);

// --- run-time library path splitting ------------------------------------------------------------

// Splits a path into drive ("C:"), folder (with its trailing separator), file name and extension
// (with its dot); any out pointer may be null. Both separators count.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);

// Joins the four parts: a colon after a bare drive letter, a backslash after a folder without a
// trailing separator, a dot before an extension without one.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);
