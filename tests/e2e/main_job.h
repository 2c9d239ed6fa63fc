// The main job as the test command hands it to the end-to-end tests: scripts/run, named in
// XANDREL_MAIN_JOB, and the korvan it builds, which is not sanitized; a folder of a test's own, the
// main job's korvan run there under an address-space limit with its peak memory, and the lowest
// limit under which something holds of such runs.
#pragma once

#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "file_bytes.h"
#include "korvan_edit_store.h"
#include "shell_line.h"

// scripts/run; empty where the tests do not run through the test command.
inline std::string MainJobScript() {
    const char* script = std::getenv("XANDREL_MAIN_JOB");
    return script != nullptr ? script : "";
}

// The korvan scripts/run builds, beside the script's checkout.
inline std::string MainJobKorvan() {
    return (std::filesystem::path(MainJobScript()).parent_path().parent_path() / "build/run/bin/korvan").string();
}

// Whether scripts/run's korvan is there and current.
inline bool MainJobRuns() {
    return !MainJobScript().empty() && shell_line::Run(MainJobScript() + " --version").status == 0;
}

// Why a case skips where the tests do not run through the test command.
inline constexpr const char* kNoMainJob =
    "a sanitized korvan cannot start under an address-space limit; scripts/run's korvan is tried";

namespace main_job {

namespace fs = std::filesystem;

inline std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A folder of the test's own, removed with the object.
struct Desk {
    explicit Desk(const std::string& name) : path(korvan_edit_store::TempPath("main-job", name)) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Desk() { fs::remove_all(path); }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;
    template <typename Bytes>
    std::string Write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return (path / name).string();
    }
    fs::path path;
};

struct KorvanRun {
    int status = -1;
    std::string report;  // standard output
    std::string said;    // standard error
    long peakKilobytes = 0;
    long peakAddressKilobytes = 0;  // of the address space, which an address-space limit bounds
};

// A peak of process `pid` (/proc/PID/status: "VmHWM:", the resident memory, or "VmPeak:", the
// address space), in kilobytes; 0 where it cannot be read.
inline long PeakOf(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
    }
    return 0;
}

// korvan with `arguments` in `folder` under an address-space limit of `kilobytes` (0: none), after
// the shell line `before` (which may put it in a control group), with its peak resident memory. The shell that sets the
// limit becomes korvan (exec); it is traced, so that it stops as it ends and its own peak is read then: what the system
// counts for a child as it ends holds the memory of the program that started it too (a sanitized test program's
// hundreds of megabytes). Where the system lets nothing be traced, that count is taken.
inline KorvanRun RunKorvan(const fs::path& folder, const std::string& arguments, long kilobytes = 0,
                           const std::string& before = "") {
    const std::string report = (folder / ".report").string(), said = (folder / ".said").string();
    const std::string limit = kilobytes > 0 ? "ulimit -v " + std::to_string(kilobytes) + " && " : "";
    const std::string line = before + "cd " + Quoted(folder.string()) + " && " + limit +
                             "XDG_DATA_HOME=" + Quoted((folder / ".data").string()) + " exec " + MainJobKorvan() + " " +
                             arguments + " >" + Quoted(report) + " 2>" + Quoted(said);
    KorvanRun run;
    const pid_t child = fork();
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0) {
        ADD_FAILURE() << "cannot start " << line;
        return run;
    }
    // It stops at its first exec, where it is told to stop at every later exec and as it ends; any
    // other stop is a signal, which it is given.
    int status = 0;
    rusage usage{};
    for (bool first = true;; first = false) {
        pid_t waited = 0;
        while ((waited = wait4(child, &status, 0, &usage)) < 0 && errno == EINTR) {
        }
        if (waited != child || !WIFSTOPPED(status)) break;
        const int event = status >> 16;
        int signal = WSTOPSIG(status);
        if (first) {
            ptrace(PTRACE_SETOPTIONS, child, nullptr,
                   reinterpret_cast<void*>(PTRACE_O_TRACEEXEC | PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
            signal = 0;
        } else if (event == PTRACE_EVENT_EXEC || event == PTRACE_EVENT_EXIT) {
            if (event == PTRACE_EVENT_EXIT) {
                run.peakKilobytes = PeakOf(child, "VmHWM:");
                run.peakAddressKilobytes = PeakOf(child, "VmPeak:");
            }
            signal = 0;
        }
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(intptr_t(signal)));
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (run.peakKilobytes == 0) run.peakKilobytes = usage.ru_maxrss;
    run.report = file_bytes::ReadFile(report);
    run.said = file_bytes::ReadFile(said);
    fs::remove(report);
    fs::remove(said);
    return run;
}

// The lowest limit from `low` up to `high` (under which `holds` is true) under which `holds` is true
// of the run, to `step`, found by halving; `high` when none below it is.
inline long LowestLimit(long low, long high, long step, const std::function<bool(long)>& holds) {
    while (high - low > step) {
        const long middle = (low + high) / 2;
        (holds(middle) ? high : low) = middle;
    }
    return high;
}

}  // namespace main_job
