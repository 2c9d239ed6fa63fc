// ShellExecuteExA over posix_spawn (an argument list, never a shell), the record of every call,
// the launch hook for tests, and the process handles it gives out.
#include "sys_handles.h"
#include "sys_internal.h"

#include <windows.h>
#include "win32/wininterrupts.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A started process; closing its handle reaps it when it has ended (it is never waited for).
class ProcessObject : public win32sys::KernelObject {
public:
    explicit ProcessObject(pid_t pid) : pid_(pid) {}
    ~ProcessObject() override {
        int status;
        waitpid(pid_, &status, WNOHANG);
    }

private:
    pid_t pid_;
};

struct ShellState {
    std::mutex mutex;
    std::vector<Win32ShellCall> calls;
    Win32ShellLauncher launcher;
};

ShellState& State() {
    static ShellState state;
    return state;
}

std::string TextOf(LPCSTR text) { return text ? text : ""; }

bool IsUrl(const std::string& file) {
    const size_t colon = file.find(':');
    return file.find("://") != std::string::npos ||
           (colon != std::string::npos && win32sys::SameNameIgnoringCase(file.substr(0, colon), "mailto"));
}

bool IsRunVerb(const std::string& verb) {
    return verb.empty() || win32sys::SameNameIgnoringCase(verb, "open") ||
           win32sys::SameNameIgnoringCase(verb, "runas");
}

// Blank-separated words; double quotes group words and are removed.
std::vector<std::string> SplitParameters(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

// The file a call runs: the one at the path, or the file that this process holds open under that
// name without sharing its deletion (which on Windows nobody can rename or replace meanwhile),
// through a descriptor of its own, so that whatever another process did to the name since the
// file was opened, the held file runs.
class FileToRun {
public:
    explicit FileToRun(const std::string& path)
        : fd_(win32sys::HeldFileDescriptor(path)), path_(fd_ < 0 ? path : "/proc/self/fd/" + std::to_string(fd_)) {}
    ~FileToRun() {
        if (fd_ >= 0) close(fd_);
    }
    FileToRun(const FileToRun&) = delete;
    FileToRun& operator=(const FileToRun&) = delete;

    // What the system opens to run it: the path, or the descriptor's name.
    const std::string& path() const { return path_; }
    // The file's status and whether it may be run (the held file's own, read through its
    // descriptor); false with errno when there is no file.
    bool Examine(struct stat& st, bool& executable) const {
        if (fd_ < 0 ? stat(path_.c_str(), &st) != 0 : fstat(fd_, &st) != 0) return false;
        executable = S_ISREG(st.st_mode) &&
                     (fd_ < 0 ? access(path_.c_str(), X_OK) : faccessat(fd_, "", X_OK, AT_EMPTY_PATH)) == 0;
        return true;
    }
    // Whether the system can open the file by the name above: a held file's descriptor has a name
    // only where /proc is mounted.
    bool Reachable() const { return fd_ < 0 || access(path_.c_str(), F_OK) == 0; }
    // The descriptor the started program keeps open, -1 for none. The descriptor is closed when
    // the program starts, but a held script ("#!") keeps it: its interpreter opens the script by
    // the descriptor's name.
    int KeptOpen() const {
        char head[2];
        return fd_ >= 0 && pread(fd_, head, sizeof head, 0) == 2 && head[0] == '#' && head[1] == '!' ? fd_ : -1;
    }

private:
    int fd_;
    std::string path_;
};

// The signals a program ignores itself in main so that a write fails with its cause instead of
// ending it (SIGXFSZ past the file-size limit, SIGPIPE to a reader gone) that this process was not
// started ignoring, read before main.
const sigset_t g_writeSignalsAtDefaultAtStart = [] {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGXFSZ, SIGPIPE}) {
        struct sigaction action;
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) sigaddset(&signals, signal);
    }
    return signals;
}();

// A started program begins as a program started by the user would: no signal blocked (the console
// watcher blocks the interrupts in this process), and each interrupt the process takes at its
// default action, SIGXFSZ and SIGPIPE too; a signal this process was started ignoring (nohup's
// SIGHUP) stays ignored.
class SpawnSignals {
public:
    SpawnSignals() {
        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes_, &none);
        sigset_t taken = Win32InterruptsTaken();
        sigorset(&taken, &taken, &g_writeSignalsAtDefaultAtStart);
        posix_spawnattr_setsigdefault(&attributes_, &taken);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSignals() { posix_spawnattr_destroy(&attributes_); }
    SpawnSignals(const SpawnSignals&) = delete;
    SpawnSignals& operator=(const SpawnSignals&) = delete;
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

// argv[0] is the path the caller named, whatever file runs.
DWORD Spawn(const std::string& path, const FileToRun& file, const Win32ShellCall& call, pid_t& pid) {
    std::vector<std::string> args = SplitParameters(call.parameters);
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!call.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, Win32MapPath(call.directory).c_str());
    // A descriptor duplicated onto itself loses its close-on-exec flag in the started process only.
    if (const int kept = file.KeptOpen(); kept >= 0) posix_spawn_file_actions_adddup2(&actions, kept, kept);
    const SpawnSignals signals;
    const int rc = posix_spawn(&pid, file.path().c_str(), &actions, signals.get(), argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? ERROR_SUCCESS : win32sys::ErrorFromErrno(rc);
}

// Runs what the call asks for, or only records it; fills launched and processId.
DWORD Perform(Win32ShellCall& call, pid_t& pid) {
    if (IsUrl(call.file)) return ERROR_SUCCESS;
    std::string path = Win32MapPath(call.file);
    if (!path.empty() && path[0] != '/' && !call.directory.empty()) path = Win32MapPath(call.directory) + "/" + path;
    const FileToRun file(path);
    struct stat st;
    bool executable = false;
    if (!file.Examine(st, executable)) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : win32sys::ErrorFromErrno(errno);
    if (!executable || !IsRunVerb(call.verb)) return ERROR_SUCCESS;  // a document: recorded, nothing is run
    if (!file.Reachable()) return ERROR_NOT_SUPPORTED;               // a held program without /proc: it cannot be run
    const DWORD error = Spawn(path, file, call, pid);
    call.launched = error == ERROR_SUCCESS;
    call.processId = call.launched ? int(pid) : 0;
    return error;
}

INT_PTR ShellErrorOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return SE_ERR_FNF;
        case ERROR_PATH_NOT_FOUND:
            return SE_ERR_PNF;
        case ERROR_NOT_ENOUGH_MEMORY:
            return SE_ERR_OOM;
        default:
            return SE_ERR_ACCESSDENIED;
    }
}

}  // namespace

BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* info) {
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOA)) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    Win32ShellCall call{TextOf(info->lpVerb), TextOf(info->lpFile), TextOf(info->lpParameters),
                        TextOf(info->lpDirectory), info->nShow};
    ShellState& state = State();
    std::unique_lock lock(state.mutex);
    const Win32ShellLauncher launcher = state.launcher;
    pid_t pid = 0;
    DWORD error = call.file.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
    if (!error) {
        lock.unlock();  // the hook may look at the record
        error = launcher ? launcher(call) : Perform(call, pid);
        lock.lock();
    }
    call.error = error;
    state.calls.push_back(call);
    info->hProcess = nullptr;
    if (error) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(ShellErrorOf(error));
        return win32sys::Fail(error);
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(INT_PTR{42});
    if (call.launched && (info->fMask & SEE_MASK_NOCLOSEPROCESS))
        info->hProcess = win32sys::AddHandle(std::make_unique<ProcessObject>(pid));
    return TRUE;
}

std::vector<Win32ShellCall> Win32ShellCalls() {
    std::lock_guard lock(State().mutex);
    return State().calls;
}

void Win32ClearShellCalls() {
    std::lock_guard lock(State().mutex);
    State().calls.clear();
}

void Win32SetShellLauncher(Win32ShellLauncher launcher) {
    std::lock_guard lock(State().mutex);
    State().launcher = std::move(launcher);
}
