// korvan run as a process by the benchmarks that time it or weigh its memory as a user runs it:
// beside the benchmark program, its output to /dev/null, waited for to its end; and a scratch
// folder for outputs.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace korvanbench {

namespace fs = std::filesystem;

inline fs::path Korvan() { return fs::read_symlink("/proc/self/exe").parent_path() / "korvan"; }

// Runs korvan with the arguments and gives its exit status; -1 when it did not start or end. With
// `usage`, what the system counted of the run (its peak resident memory starts at this process's
// own: the spawned child runs in this process's memory until it execs).
inline int RunKorvan(const std::vector<std::string>& args, rusage* usage = nullptr) {
    const std::string program = Korvan().string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    rusage counted{};
    while (wait4(pid, &status, 0, &counted) < 0) {
        if (errno != EINTR) return -1;
    }
    if (usage != nullptr) *usage = counted;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a run of korvan took of the memory at its peak, in kilobytes.
struct Peaks {
    long resident = 0;  // of the memory (the system counts it for the parent as the child ends)
    long address = 0;   // of the address space (VmPeak, read as korvan ends, before the system frees it)
};

namespace detail {

// The process's peak address space (/proc/PID/status), 0 where it cannot be read.
inline long AddressPeak(pid_t pid) {
    FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "re");
    if (status == nullptr) return 0;
    char line[256];
    long kilobytes = 0;
    while (kilobytes == 0 && std::fgets(line, sizeof line, status) != nullptr) {
        std::sscanf(line, "VmPeak: %ld kB", &kilobytes);
    }
    std::fclose(status);
    return kilobytes;
}

}  // namespace detail

// Runs korvan with the arguments as RunKorvan does, traced so that it stops as it ends and its
// peaks are read; its exit status, -1 when it did not start or end. With `group`, korvan runs in that
// control group (cgroup v1: its folder).
inline int RunKorvanWeighed(const std::vector<std::string>& args, Peaks* peaks, const std::string& group = "") {
    const std::string program = Korvan().string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (!group.empty()) {
            const int procs = open((group + "/cgroup.procs").c_str(), O_WRONLY);
            if (procs < 0 || write(procs, "0\n", 2) != 2) _exit(126);
            close(procs);
        }
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // It stops at its start (the exec); from then on it stops as it ends, and at each signal, which
    // it is given as it comes.
    bool started = false;
    while (true) {
        if (wait4(pid, &status, 0, &usage) < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (!WIFSTOPPED(status)) break;
        int signal = 0;
        if (!started) {
            started = true;
            ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
        } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            peaks->address = detail::AddressPeak(pid);
        } else {
            signal = WSTOPSIG(status);
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(intptr_t(signal)));
    }
    peaks->resident = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Seconds of one run of korvan; negative when it failed (status 2 or worse: bad input, a dialog
// nobody answers, a crash). Status 1 (a drawing with errors) is a run like any other.
inline double SecondsOf(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    const int status = RunKorvan(args);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status == 0 || status == 1 ? seconds : -1;
}

// The peak resident memory of one run of korvan in KB; negative when it failed, as SecondsOf.
inline long PeakKilobytesOf(const std::vector<std::string>& args) {
    rusage usage{};
    const int status = RunKorvan(args, &usage);
    return status == 0 || status == 1 ? usage.ru_maxrss : -1;
}

// A scratch folder for the outputs, removed with what is in it.
class OutputFolder {
public:
    OutputFolder() {
        std::string pattern = (fs::temp_directory_path() / "korvan_bench_XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~OutputFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace korvanbench
