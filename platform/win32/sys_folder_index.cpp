// The folded-name index of the folders the path mapping looks names up in. A folder is read once,
// under a watch of the kernel's that queues a notice of every name made, removed or renamed in it
// from then on. A notice says which name changed, not what it became: two names exchanged
// (renameat2's RENAME_EXCHANGE) are told as each moved away and each moved in, and a name may have
// changed again since. So each name a notice names is looked up in the folder again, by the
// folder's descriptor, before a lookup answers: the index answers as a fresh read of the folder
// would, whatever the order of the changes and whoever made them. Only file systems whose every
// change passes through this kernel are indexed, and an index is known by the folder's device and
// inode, so that a path that comes to name another folder finds that folder's names.
#include "sys_folder_index.h"

#include "sys_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace win32sys {
namespace {

// The folders indexed at once: a few serve a run (its output folder, its temporary folders); the
// least recently used is forgotten for a new one.
constexpr size_t kMostFolders = 16;
// The names that notices may name between two lookups in a folder, each looked up again at the
// next: past them, the folder is read again at its next lookup, which costs no more.
constexpr size_t kMostChangedNames = 4096;
// The notices asked for: names made, removed and renamed in the folder, the folder removed.
constexpr uint32_t kNotices = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

// File systems on which the kernel sees every change of a folder it serves: not a network share
// or a FUSE mount, whose other clients change folders unseen.
bool ChangesAllSeen(int folder) {
    struct statfs system {};
    if (fstatfs(folder, &system) != 0) return false;
    switch (static_cast<uint64_t>(system.f_type)) {
        case EXT4_SUPER_MAGIC:
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case F2FS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case RAMFS_MAGIC:
        case OVERLAYFS_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

// A descriptor, closed with its scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

struct FolderIndex {
    dev_t device = 0;
    ino_t inode = 0;
    int watch = -1;
    uint64_t used = 0;  // when last looked up in, to forget the least recently used
    std::unordered_map<std::string, std::vector<std::string>> byFolded;
    std::unordered_set<std::string> changed;  // named by notices since the last lookup

    void Add(const std::string& name) {
        std::vector<std::string>& names = byFolded[FileNameFolded(name)];
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    void Remove(const std::string& name) {
        const auto found = byFolded.find(FileNameFolded(name));
        if (found == byFolded.end()) return;
        std::erase(found->second, name);
        if (found->second.empty()) byFolded.erase(found);
    }
    // Each name the notices named looked up in the folder now (`folder`, its descriptor), so
    // that the index holds it exactly when the folder does; false when a name cannot be looked up
    // (the folder may no longer be entered), and the index cannot be kept.
    bool Settle(int folder) {
        for (const std::string& name : changed) {
            struct stat st {};
            if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                Add(name);
            else if (errno == ENOENT)
                Remove(name);
            else
                return false;
        }
        changed.clear();
        return true;
    }
};

class FolderIndexes {
public:
    FolderIndexes() {
        pthread_atfork([] { Get().mutex_.lock(); }, [] { Get().mutex_.unlock(); },
                       [] {
                           // The child's notices would be taken from the parent's queue: it starts
                           // with none of its own.
                           FolderIndexes& self = Get();
                           self.Forget();
                           self.mutex_.unlock();
                       });
    }

    // Never destroyed: a thread may look a name up while the program ends.
    static FolderIndexes& Get() {
        static FolderIndexes* const indexes = new FolderIndexes;
        return *indexes;
    }

    // The folder (`folder`, a descriptor: opened once by the caller) has its index found, read and
    // brought up to date through that descriptor: the names looked up again are the folder's whose
    // index answers.
    std::optional<std::vector<std::string>> Lookup(int folder, const std::string& folded) {
        struct stat st {};
        if (folder < 0 || fstat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
        std::lock_guard lock(mutex_);
        if (!TakeNotices()) {
            Forget();
            if (!TakeNotices()) return std::nullopt;
        }
        FolderIndex* index = Find(st.st_dev, st.st_ino);
        if (index == nullptr) index = Read(folder, st);
        if (index == nullptr) return std::nullopt;
        if (!index->Settle(folder)) {
            Drop(*index);
            return std::nullopt;
        }
        index->used = ++clock_;
        const auto found = index->byFolded.find(folded);
        return found == index->byFolded.end() ? std::vector<std::string>() : found->second;
    }

private:
    FolderIndex* Find(dev_t device, ino_t inode) {
        for (FolderIndex& index : indexes_) {
            if (index.device == device && index.inode == inode) return &index;
        }
        return nullptr;
    }

    // Takes every notice queued since the last lookup; false when there is no queue or notices
    // were lost (the queue ran over), and no index can be trusted.
    bool TakeNotices() {
        if (notices_ < 0) notices_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notices_ < 0) return false;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = read(notices_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return errno == EAGAIN;  // none left
            if (got == 0) return false;
            for (ssize_t at = 0; at < got;) {
                const auto* notice = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + notice->len);
                if (notice->mask & IN_Q_OVERFLOW) return false;
                Take(*notice);
            }
        }
    }

    // A notice of a name marks that name to be looked up again; one of the folder's end (removed,
    // unmounted, its watch gone) drops its index.
    void Take(const inotify_event& notice) {
        const auto index =
            std::find_if(indexes_.begin(), indexes_.end(), [&](const FolderIndex& i) { return i.watch == notice.wd; });
        if (index == indexes_.end()) return;  // of a folder forgotten since
        if (notice.mask & (IN_IGNORED | IN_DELETE_SELF | IN_UNMOUNT)) {
            indexes_.erase(index);
            return;
        }
        if (notice.len == 0) return;
        index->changed.insert(std::string(notice.name));
        if (index->changed.size() > kMostChangedNames) Drop(*index);
    }

    // Reads the folder (`folder`, its descriptor) under a watch set first, so that a name made,
    // removed or renamed while it is read comes as a notice too; the index, or null when the
    // folder cannot be indexed.
    FolderIndex* Read(int folder, const struct stat& st) {
        if (!ChangesAllSeen(folder)) return nullptr;
        char watched[64];
        std::snprintf(watched, sizeof watched, "/proc/self/fd/%d", folder);
        const int watch = inotify_add_watch(notices_, watched, kNotices);
        if (watch < 0) return nullptr;
        const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* listing = listed >= 0 ? fdopendir(listed) : nullptr;
        if (listing == nullptr) {
            if (listed >= 0) close(listed);
            inotify_rm_watch(notices_, watch);
            return nullptr;
        }
        FolderIndex index;
        index.device = st.st_dev;
        index.inode = st.st_ino;
        index.watch = watch;
        errno = 0;
        while (const dirent* entry = readdir(listing)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") index.Add(std::string(name));
        }
        const bool read = errno == 0;
        closedir(listing);
        if (!read) {
            inotify_rm_watch(notices_, watch);
            return nullptr;
        }
        if (indexes_.size() == kMostFolders) {
            Drop(*std::min_element(indexes_.begin(), indexes_.end(),
                                   [](const FolderIndex& a, const FolderIndex& b) { return a.used < b.used; }));
        }
        indexes_.push_back(std::move(index));
        return &indexes_.back();
    }

    // Forgets one folder's index and its watch: the folder is read again at its next lookup.
    void Drop(FolderIndex& index) {
        inotify_rm_watch(notices_, index.watch);
        const auto at = indexes_.begin() + (&index - indexes_.data());
        indexes_.erase(at);
    }

    // Drops every index and the queue of notices: the next lookup starts anew.
    void Forget() {
        indexes_.clear();
        if (notices_ >= 0) close(notices_);
        notices_ = -1;
    }

    std::mutex mutex_;
    int notices_ = -1;
    std::vector<FolderIndex> indexes_;
    uint64_t clock_ = 0;
};

}  // namespace

std::optional<std::vector<std::string>> IndexedEntriesFolded(const std::string& folder, const std::string& folded) {
    const Descriptor opened(open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return FolderIndexes::Get().Lookup(opened.Get(), folded);
}

std::optional<std::vector<std::string>> IndexedEntriesFoldedAt(int folder, const std::string& folded) {
    return FolderIndexes::Get().Lookup(folder, folded);
}

}  // namespace win32sys
