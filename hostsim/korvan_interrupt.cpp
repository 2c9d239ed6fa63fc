// The watcher of interrupts: a thread that waits for SIGINT, SIGTERM, SIGHUP or SIGPIPE with
// sigwait, so the clean up runs as ordinary code, outside a signal handler, while the command goes
// on in the main thread until the process ends.
#include "hostsim/korvan_interrupt.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <vector>

#include "hostsim/korvan_remove_tree.h"
#include "hostsim/korvan_verb.h"
#include "win32/wininterrupts.h"
#include "win32/winunwatched.h"

namespace hostsim {

namespace {

// A temporary file the plug-in made in this process, known by its file: another file put later
// under the same name (by another process, once this one's was renamed) is not this one's. Known
// through the folder it was made in, held open, so that it is found wherever that folder has been
// moved meanwhile.
struct OwnTemporary {
    int folder = -1;
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
    std::string pictures;  // the import's pictures folder that goes with the file, if any

    bool StillThere() const {
        struct stat now;
        return fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == device &&
               now.st_ino == inode;
    }
    // Removes the file while it is still this one's, and the folder with it (made by this user
    // under the file's name and ".d", which the file holds for it; the import may still be writing
    // pictures into it). Through system calls alone.
    void Remove() const {
        if (!StillThere()) {
            return;
        }
        struct stat made;
        if (!pictures.empty() && fstatat(folder, pictures.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(made.st_mode) && made.st_uid == geteuid()) {
            KorvanRemoveTreeInUse(folder, pictures.c_str());
        }
        unlinkat(folder, name.c_str(), 0);
    }
};

// A temporary file korvan made in a folder it holds open, known by the folder's descriptor, its
// name there and its file: removed through the folder, wherever the folder stands by then.
struct FileInFolder {
    int folder = -1;
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;

    void RemoveIfStillThere() const {
        struct stat now;
        if (fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == device &&
            now.st_ino == inode) {
            unlinkat(folder, name.c_str(), 0);
        }
    }
};

// A folder korvan made and holds open, known by its descriptors.
struct OpenFolder {
    int parent = -1;
    std::string name;
    int folder = -1;
};

// Taken by the watcher before it removes anything and kept until korvan ends; recursive, so that
// what korvan makes under it (KorvanMakeUnlessInterrupted) is noted under it too.
std::recursive_mutex g_mutex;
std::vector<std::string> g_paths;               // files and folders to remove
std::vector<OpenFolder> g_folders;              // folders to remove through their descriptors
std::vector<FileInFolder> g_filesInFolders;     // files to remove through their folders
std::function<void()> g_owedLine;               // the line of the file being written, until said
std::vector<OwnTemporary> g_pluginTemporaries;  // the plug-in's files before they go

// What the put-in-place of the export's drawing told for one target: kept in place, without
// allocating, so that the watcher can read it whatever memory is left.
struct PlacedReport {
    char target[4096] = {};
    KorvanPlacedDrawing placed;
};
// The reports since they were last forgotten, the latest for a target replacing the one before.
constexpr size_t kMostPlacedReports = 8;
PlacedReport g_placed[kMostPlacedReports];
size_t g_placedCount = 0;

// The export's drawing ("jww*.tmp"), and the name that holds the import's folder of pictures
// ("jwi*.tmp", the folder beside it under the name and ".d").
bool IsPluginTemporary(const std::string& name, const char* prefix) {
    const std::string n = KorvanAsciiLowerCase(name);
    return n.size() > 7 && n.starts_with(prefix) && n.ends_with(".tmp");
}

// Forgets the plug-in's temporary files that are gone (renamed over the target or removed), and,
// when `removing`, removes those that are not first.
void SettlePluginTemporaries(bool removing) {
    std::lock_guard lock(g_mutex);
    std::erase_if(g_pluginTemporaries, [removing](const OwnTemporary& known) {
        if (removing) known.Remove();
        if (known.StillThere()) return false;
        close(known.folder);
        return true;
    });
}

// Told of each temporary file this process makes, by the folder it was made in, its name there and
// its own descriptor: the plug-in's are kept until they are gone, so the list holds the few of the
// file being read or written. The folder is the one the platform's walk reached, held here as it
// is: no path is resolved again, so the file is removed only where it was made.
void NoteTemporaryFile(int folder, const char* made, int fd) {
    const std::string name = made;
    const bool image = IsPluginTemporary(name, "jwi");
    if (!image && !IsPluginTemporary(name, "jww")) {
        return;
    }
    SettlePluginTemporaries(false);
    std::lock_guard lock(g_mutex);
    OwnTemporary own{fcntl(folder, F_DUPFD_CLOEXEC, 0), name, 0, 0, image ? name + ".d" : std::string()};
    struct stat file;
    if (own.folder < 0 || fstat(fd, &file) != 0) {
        if (own.folder >= 0) close(own.folder);
        return;
    }
    own.device = file.st_dev;
    own.inode = file.st_ino;
    try {
        g_pluginTemporaries.push_back(std::move(own));
    } catch (const std::bad_alloc&) {
        close(own.folder);
        throw;
    }
}

// Told by the platform what the put-in-place of the export's drawing did for its target, right after
// it acted and before the making of temporary files can be stopped for the clean-up: the report is
// kept before the watcher looks. A target longer than a report holds is not kept (the plug-in
// refuses such a path before it writes anything).
void NotePlacedFile(const Win32FilePlaced& report) {
    std::lock_guard lock(g_mutex);
    if (std::strlen(report.target) >= sizeof g_placed[0].target) {
        return;
    }
    size_t slot = 0;
    while (slot < g_placedCount && std::strcmp(g_placed[slot].target, report.target) != 0) {
        ++slot;
    }
    if (slot == kMostPlacedReports) {
        // The oldest goes: a command exports one drawing, a dialog's few.
        std::copy(g_placed + 1, g_placed + kMostPlacedReports, g_placed);
        slot = kMostPlacedReports - 1;
    }
    g_placedCount = std::max(g_placedCount, slot + 1);
    std::strcpy(g_placed[slot].target, report.target);
    g_placed[slot].placed = {report.placed != FALSE, static_cast<off_t>(report.size), report.error};
}

// Ends korvan as a write to a pipe whose reader is gone ends a program that does not catch the
// signal, so that whoever waits for it sees the signal; from the watcher, once korvan has cleaned
// up.
[[noreturn]] void EndByBrokenPipe() {
    signal(SIGPIPE, SIG_DFL);
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &brokenPipe, nullptr);
    raise(SIGPIPE);
    _exit(kKorvanErrors);
}

[[noreturn]] void CleanUpAndEnd(int signal) {
    Win32StopTempFileCreation();  // a file being made is told of first, and no other is made
    std::lock_guard lock(g_mutex);
    // Through system calls alone: memory may be what ran out.
    for (const OwnTemporary& temporary : g_pluginTemporaries) {
        temporary.Remove();
    }
    for (const std::string& path : g_paths) {
        KorvanRemoveTree(path.c_str());
    }
    for (const FileInFolder& file : g_filesInFolders) {
        file.RemoveIfStillThere();
    }
    for (const OpenFolder& made : g_folders) {
        KorvanRemoveFolderAt(made.parent, made.name.c_str(), made.folder);
    }
    // The report's reader is gone: nothing more is said.
    if (signal == SIGPIPE) {
        EndByBrokenPipe();
    }
    // The export's temporary file is gone: its target is replaced by now or never.
    if (g_owedLine) {
        g_owedLine();
    }
    std::fflush(stdout);
    std::fprintf(stderr, "\nkorvan: interrupted (%s); finished files are kept\n",
                 signal == SIGINT   ? "SIGINT"
                 : signal == SIGHUP ? "SIGHUP"
                                    : "SIGTERM");
    _exit(kKorvanStopped);
}

std::atomic<bool> g_readerGone{false};

}  // namespace

// An interrupt korvan was started ignoring is left ignored (win32/wininterrupts.h): a blocked
// signal would reach the watcher although it is ignored. So is SIGPIPE: a write to a pipe whose
// reader is gone then fails with its cause.
void KorvanBlockInterrupts() noexcept {
    const uint64_t brokenPipe = Win32SignalIgnored(SIGPIPE) ? 0 : uint64_t{1} << (SIGPIPE - 1);
    const uint64_t blocked = Win32InterruptsTakenMask() | brokenPipe;
    syscall(SYS_rt_sigprocmask, SIG_BLOCK, &blocked, nullptr, sizeof blocked);  // the system's 64-bit set
}

bool KorvanWatchInterrupts() {
    KorvanBlockInterrupts();
    sigset_t signals = Win32InterruptsTaken();
    const bool brokenPipe = !Win32SignalIgnored(SIGPIPE);
    if (brokenPipe) {
        sigaddset(&signals, SIGPIPE);
    }
    // The plug-in's temporary files are known whether or not a signal is waited for: what it left is
    // removed after its command, and a drawing is said written by what its put-in-place told.
    Win32SetTempFileCreated(NoteTemporaryFile, NotePlacedFile);
    if (sigisemptyset(&signals)) {
        return false;  // every interrupt ignored: nothing to wait for
    }
    // The system has no room for the thread's stack (under an address-space limit): as any other
    // memory it does not give.
    if (!Win32StartInterruptWatcher(signals, CleanUpAndEnd)) {
        throw std::bad_alloc();
    }
    return brokenPipe;
}

// The signal the write would have ended korvan with, blocked in every thread, goes to the watcher.
// The run goes on meanwhile, as it does while the watcher removes what an interrupt leaves.
void KorvanReaderGone() {
    g_readerGone = true;
    kill(getpid(), SIGPIPE);
}

void KorvanEndIfReaderGone() {
    while (g_readerGone) {
        pause();
    }
}

void KorvanRemovePluginLeftovers() { SettlePluginTemporaries(true); }

void KorvanForgetPlacedDrawings() {
    std::lock_guard lock(g_mutex);
    g_placedCount = 0;
}

bool KorvanPlacedDrawingOf(const char* target, KorvanPlacedDrawing& placed) {
    std::lock_guard lock(g_mutex);
    for (size_t slot = 0; slot < g_placedCount; ++slot) {
        if (std::strcmp(g_placed[slot].target, target) == 0) {
            placed = g_placed[slot].placed;
            return true;
        }
    }
    return false;
}

void KorvanMakeUnlessInterrupted(const std::function<void()>& make) {
    std::lock_guard lock(g_mutex);
    make();
}

int KorvanMakeTemporaryFile(std::string& pattern) {
    std::lock_guard lock(g_mutex);
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) {
        try {
            g_paths.push_back(pattern);
        } catch (const std::bad_alloc&) {
            close(fd);
            unlink(pattern.c_str());
            throw;
        }
    }
    return fd;
}

bool KorvanMakeTemporaryFolder(std::string& pattern) {
    std::lock_guard lock(g_mutex);
    if (mkdtemp(pattern.data()) == nullptr) {
        return false;
    }
    try {
        g_paths.push_back(pattern);
    } catch (const std::bad_alloc&) {
        rmdir(pattern.c_str());
        throw;
    }
    return true;
}

void KorvanForgetOnInterrupt(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_paths.erase(std::remove(g_paths.begin(), g_paths.end(), path), g_paths.end());
}

bool KorvanMakeUnderFreeName(std::string& name, const std::function<bool(const std::string&)>& make) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const size_t first = name.find_last_not_of('X') + 1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[16];
        const size_t count = std::min(name.size() - first, sizeof random);
        if (getrandom(random, count, 0) != static_cast<ssize_t>(count)) {
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            name[first + i] = kLetters[random[i] % (sizeof kLetters - 1)];
        }
        if (make(name)) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

int KorvanMakeTemporaryFileAt(int folder, std::string& name) {
    std::lock_guard lock(g_mutex);
    int fd = -1;
    const bool made = KorvanMakeUnderFreeName(name, [&](const std::string& free) {
        fd = openat(folder, free.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        return fd >= 0;
    });
    if (!made) {
        return -1;
    }
    struct stat file {};
    fstat(fd, &file);
    try {
        g_filesInFolders.push_back({folder, name, file.st_dev, file.st_ino});
    } catch (const std::bad_alloc&) {
        close(fd);
        unlinkat(folder, name.c_str(), 0);
        throw;
    }
    return fd;
}

void KorvanForgetTemporaryFileAt(int folder, const std::string& name) {
    std::lock_guard lock(g_mutex);
    std::erase_if(g_filesInFolders,
                  [&](const FileInFolder& file) { return file.folder == folder && file.name == name; });
}

void KorvanOweLine(std::function<void()> sayIfReplaced) {
    std::lock_guard lock(g_mutex);
    g_owedLine = std::move(sayIfReplaced);
}

void KorvanSayOwedLine(const std::function<void()>& say) {
    std::lock_guard lock(g_mutex);
    if (say) {
        say();
    }
    g_owedLine = nullptr;
}

void KorvanRemoveFolderAtOnInterrupt(int parent, const std::string& name, int folder) {
    std::lock_guard lock(g_mutex);
    g_folders.push_back({parent, name, folder});
}

void KorvanForgetFolderAtOnInterrupt(int folder) {
    std::lock_guard lock(g_mutex);
    std::erase_if(g_folders, [folder](const OpenFolder& made) { return made.folder == folder; });
}

}  // namespace hostsim
