// The one walk of a file-system path that every write and every trusted read of the platform
// takes: a folder at a time from the root (or the current folder), each name opened on the
// descriptor of the folder reached so far without following it, each link met read there and
// judged before the walk goes on along what it holds. What the caller then makes, replaces or
// reads lies in the folder the walk reached, by a name in that folder: never a path resolved again.
#pragma once

#include "win32/wintypes.h"

#include <sys/stat.h>

#include <string>

namespace win32sys {

// What the walk judges on its way.
enum class WalkRule {
    Links,  // each link by the shared-folder rule (LinkMayBeFollowedAt), as the kernel's protected links
    Trust,  // each folder by whether another user may change it (FolderOpenness), each link by its owner
    Read,   // each link as under Links; the last name, whoever's file it is, left to the reader to judge
};

// How the walk takes the path's last name.
enum class WalkLast {
    Kept,      // ends at it, a link there not followed (a rename that must not replace, a removal)
    Followed,  // a link there is judged and followed to the name it leads to (a write through a link)
    Folder,    // followed and entered as a folder, which ends the walk ("." in it)
};

// Where a walk ended, or what stopped it. Owns its descriptor.
struct WalkedPath {
    WalkedPath() = default;
    WalkedPath(const WalkedPath&) = delete;
    WalkedPath& operator=(const WalkedPath&) = delete;
    ~WalkedPath();

    int folder = -1;   // the folder the last name lies in (O_PATH, close-on-exec)
    std::string name;  // the last name in it; "." when the walk ended in a folder (WalkLast::Folder, "a/..")
    std::string path;  // the path walked to that name, for messages (relative when the path was)
    // Why the walk stopped (the walk then returns EACCES): a link it may not follow, or under
    // WalkRule::Trust a folder or link another user may change (kWin32FolderOthersOwn, ...Write,
    // ...Link); 0 otherwise.
    DWORD refused = 0;
    std::string part;         // the path of the folder or link that stopped it
    bool partIsLast = false;  // that part is the file or folder as named (its last name, or where a link there leads)
    // The last name is one of this process's open descriptors (its number, in the folder of them
    // in /proc, which /dev/stdout leads to): the stream itself, whose link the walk does not read.
    bool stream = false;
};

// Walks `path` (a file-system path) under `rule`. At most 40 links are followed (ELOOP past them);
// ".." goes to the folder above the one reached, as the system takes it. 0 with `walked` set, or
// the errno of the name that could not be walked (ENOENT, ENOTDIR, ELOOP, ENAMETOOLONG also for a
// path walked to that grows past PATH_MAX, EACCES
// for a folder that may not be searched, and EACCES with `walked.refused` for what the rule
// refuses). A last name that does not exist ends the walk as any other (a file to make). Under
// WalkRule::Links an existing pipe or regular file as the last name (WalkLast::Kept, ::Followed)
// that FileMayBeWrittenAt does not let this process write stops the walk so too
// (kWin32FolderOthersOwn, `partIsLast`), as a link the rule does not follow would.
// `makeFolders` (a mode, -1 for none): a folder missing on the way is made there (mkdirat in the
// folder the walk reached, that mode less the umask) and walked into, the last name too under
// WalkLast::Folder; never a folder that a link's text names (a link that leads nowhere ends the
// walk with ENOENT), so that nothing is made where another's link points.
int WalkPath(const std::string& path, WalkRule rule, WalkLast last, WalkedPath& walked, int makeFolders = -1);

// Opens the name `name` in `folder` (as a walk reached them) as open(2) does with `flags` and
// `mode`, never following a link there (O_NOFOLLOW), a `stream` reopened as the descriptor it is.
// An existing pipe (FIFO) or regular file that lies in a sticky folder others may write into (as
// /tmp) is opened for writing only when it is this process's user's or the folder owner's, as the
// kernel's protected FIFOs and regular files take it: judged on the file itself before it is
// opened (a pipe's open waits for a reader), and that file reopened. -1 with errno (EACCES).
int OpenInWalkedFolder(int folder, const std::string& name, bool stream, int flags, mode_t mode);

// Opens `path` as open(2) does with `flags` (a write or the making of a file) and `mode`, the path
// walked under WalkRule::Links and the file opened in the folder reached, by its name there, with
// O_NOFOLLOW (OpenInWalkedFolder): a link as the last name is judged and followed by the walk
// (unless O_CREAT and O_EXCL make the name itself). -1 with errno when it cannot be (EACCES for a
// link the rule refuses, or a file the shared-folder rule does not open).
int OpenWalked(const std::string& path, int flags, mode_t mode);

// Whether a link (its status `link`) that lies in the folder of status `folder` may be followed:
// not when the folder has the sticky bit and users other than its owner may write into it (as
// /tmp) and the link belongs neither to this process's user nor to the folder's owner.
bool LinkMayBeFollowedAt(const struct stat& folder, const struct stat& link);

// Whether an existing file (its status `file`) that lies in the folder of status `folder` may be
// opened for writing: a pipe or a regular file in a sticky folder others may write into only when
// it belongs to this process's user or to the folder's owner.
bool FileMayBeWrittenAt(const struct stat& folder, const struct stat& file);
// The same for the file `file` in the folder `folder` (descriptors, O_PATH will do): 0, EACCES
// when it may not be written, or the errno when either cannot be looked at.
int JudgeWrittenAt(int folder, int file);

// Gives the new file `fd` what the file `name` in `folder` (as a walk reached them) was
// (KeepModeOfDescriptor, that file opened without following a link and judged by
// JudgeWrittenAt), or the mode of a new file when there is none. FALSE with the last error and errno.
BOOL KeepModeInFolder(int fd, int folder, const std::string& name);

// Puts the entry `from` of the folder `fromFolder` in place as `to` in `toFolder` (descriptors, as
// a walk reached them): over what is there when `replace`, else only while the name is free
// (RENAME_NOREPLACE; where the file system refuses that flag, a second name made for the file
// with linkat and the first removed, which never replaces either). The one rename into place of
// every write: `file`, the new file's open descriptor (-1 for a file moved, which no one wrote
// here), is synced (fsync) before it takes the name, and the folder after it, so that a power cut
// leaves the old file or the whole new one. 0, or the errno (EEXIST for a name not to be replaced;
// that of the sync, the file then not renamed).
int PutInPlaceAt(int file, int fromFolder, const std::string& from, int toFolder, const std::string& to, bool replace);

}  // namespace win32sys
