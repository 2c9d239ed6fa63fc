#include "hostsim/korvan_remove_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace hostsim {

namespace {

// One entry as the system lists a folder (getdents64).
struct FolderEntry {
    uint64_t inode;
    int64_t next;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// Folders inside folders followed this deep; each level holds one listing buffer on the stack.
constexpr int kDeepest = 16;

bool IsFolder(int folder, const FolderEntry& entry) {
    if (entry.type != DT_UNKNOWN) {
        return entry.type == DT_DIR;
    }
    struct stat found;
    return fstatat(folder, entry.name, &found, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(found.st_mode);
}

// Removes what the open `folder` holds. A listing read while its entries go may pass over some:
// the folder is read again from its start until a reading removes nothing.
void Empty(int folder, int depth) {
    alignas(FolderEntry) char listing[4096];
    for (bool removed = true; removed;) {
        removed = false;
        if (lseek(folder, 0, SEEK_SET) != 0) {
            return;
        }
        for (long got; (got = syscall(SYS_getdents64, folder, listing, sizeof listing)) > 0;) {
            for (long at = 0; at < got;) {
                const auto& entry = *reinterpret_cast<const FolderEntry*>(listing + at);
                at += entry.length;
                if (std::strcmp(entry.name, ".") == 0 || std::strcmp(entry.name, "..") == 0) {
                    continue;
                }
                const bool inner = IsFolder(folder, entry);
                if (inner && depth < kDeepest) {
                    const int opened = openat(folder, entry.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (opened >= 0) {
                        Empty(opened, depth + 1);
                        close(opened);
                    }
                }
                removed = unlinkat(folder, entry.name, inner ? AT_REMOVEDIR : 0) == 0 || removed;
            }
        }
    }
}

}  // namespace

void KorvanRemoveTree(const char* path) noexcept {
    const int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        unlink(path);
        return;
    }
    Empty(folder, 0);
    close(folder);
    rmdir(path);
}

void KorvanRemoveTreeInUse(int parent, const char* name) noexcept {
    // The name it is renamed to is the process's own beside it, on the stack: no memory is asked.
    char gone[NAME_MAX + 1];
    const int length = std::snprintf(gone, sizeof gone, "%s.gone-%d", name, static_cast<int>(getpid()));
    const bool renamed = length > 0 && static_cast<size_t>(length) < sizeof gone &&
                         renameat2(parent, name, parent, gone, RENAME_NOREPLACE) == 0;
    const char* removed = renamed ? gone : name;
    const int folder = openat(parent, removed, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return;
    }
    // A file that lands after the folder was emptied keeps it from going: it is emptied again. Once
    // renamed, only a making already under way can land there; in place, the tries are counted.
    for (int tries = 0; tries < 1000; ++tries) {
        Empty(folder, 0);
        if (unlinkat(parent, removed, AT_REMOVEDIR) == 0 || errno != ENOTEMPTY) {
            break;
        }
    }
    close(folder);
}

void KorvanRemoveFolderAt(int parent, const char* name, int folder) noexcept {
    Empty(folder, 0);
    struct stat made, named;
    if (fstat(folder, &made) == 0 && fstatat(parent, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == made.st_dev && named.st_ino == made.st_ino) {
        unlinkat(parent, name, AT_REMOVEDIR);
    }
}

}  // namespace hostsim
