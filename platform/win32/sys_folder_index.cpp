// The folded-name index of the folders the path mapping looks names up in. A folder is read once,
// under a watch of the kernel's that queues a notice of every name made, removed or renamed in it
// from then on; each lookup first applies the notices queued since the last, so the index answers
// as a read of the folder would, whoever changed it. Only file systems whose every change passes
// through this kernel are indexed, and an index is known by the folder's device and inode, so that
// a path that comes to name another folder finds that folder's names.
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
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace win32sys {
namespace {

// The folders indexed at once: a few serve a run (its output folder, its temporary folders); the
// least recently used is forgotten for a new one.
constexpr size_t kMostFolders = 16;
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

struct FolderIndex {
    dev_t device = 0;
    ino_t inode = 0;
    int watch = -1;
    uint64_t used = 0;  // when last looked up in, to forget the least recently used
    std::unordered_map<std::string, std::vector<std::string>> byFolded;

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

    std::optional<std::vector<std::string>> Lookup(const std::string& folder, const std::string& folded) {
        const std::string path = folder.empty() ? "." : folder;
        std::lock_guard lock(mutex_);
        struct stat st {};
        if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
        if (!TakeNotices()) {
            Forget();
            if (!TakeNotices()) return std::nullopt;
        }
        FolderIndex* index = Find(st.st_dev, st.st_ino);
        if (index == nullptr) index = Read(path, st);
        if (index == nullptr) return std::nullopt;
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

    // Applies every notice queued since the last lookup; false when there is no queue or notices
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
                Apply(*notice);
            }
        }
    }

    void Apply(const inotify_event& notice) {
        const auto index =
            std::find_if(indexes_.begin(), indexes_.end(), [&](const FolderIndex& i) { return i.watch == notice.wd; });
        if (index == indexes_.end()) return;  // of a folder forgotten since
        if (notice.mask & (IN_IGNORED | IN_DELETE_SELF | IN_UNMOUNT)) {
            indexes_.erase(index);
            return;
        }
        const std::string name(notice.name);
        if (notice.mask & (IN_CREATE | IN_MOVED_TO)) index->Add(name);
        if (notice.mask & (IN_DELETE | IN_MOVED_FROM)) index->Remove(name);
    }

    // Reads the folder under a watch set first, so that a name made or removed while it is read
    // comes as a notice too; the index, or null when the folder cannot be indexed.
    FolderIndex* Read(const std::string& path, const struct stat& looked) {
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat st {};
        char watched[64];
        std::snprintf(watched, sizeof watched, "/proc/self/fd/%d", fd);
        const int watch =
            fstat(fd, &st) == 0 && st.st_dev == looked.st_dev && st.st_ino == looked.st_ino && ChangesAllSeen(fd)
                ? inotify_add_watch(notices_, watched, kNotices)
                : -1;
        DIR* listing = watch >= 0 ? fdopendir(fd) : nullptr;
        if (listing == nullptr) {
            if (watch >= 0) inotify_rm_watch(notices_, watch);
            close(fd);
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
            const auto oldest =
                std::min_element(indexes_.begin(), indexes_.end(),
                                 [](const FolderIndex& a, const FolderIndex& b) { return a.used < b.used; });
            inotify_rm_watch(notices_, oldest->watch);
            indexes_.erase(oldest);
        }
        indexes_.push_back(std::move(index));
        return &indexes_.back();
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
    return FolderIndexes::Get().Lookup(folder, folded);
}

}  // namespace win32sys
