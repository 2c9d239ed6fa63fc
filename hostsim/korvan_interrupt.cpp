// The watcher of interrupts: a thread that waits for SIGINT or SIGTERM with sigwait, so the clean
// up runs as ordinary code, outside a signal handler, while the command goes on in the main
// thread until the process ends.
#include "hostsim/korvan_interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "hostsim/korvan_verb.h"

namespace hostsim {

namespace {

namespace fs = std::filesystem;

std::mutex g_mutex;
std::vector<std::string> g_paths;                        // files and folders to remove
std::map<std::string, std::set<std::string>> g_folders;  // output folder -> temporary files before

bool IsExportTemporary(const std::string& name) {
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    const std::string n = lower(name);
    return n.size() > 7 && n.starts_with("jww") && n.ends_with(".tmp");
}

std::set<std::string> ExportTemporaries(const std::string& folder) {
    std::set<std::string> names;
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator(folder, failed)) {
        if (IsExportTemporary(entry.path().filename().string())) {
            names.insert(entry.path().filename().string());
        }
    }
    return names;
}

[[noreturn]] void CleanUpAndEnd(int signal) {
    std::lock_guard lock(g_mutex);
    std::error_code ignored;
    for (const auto& [folder, before] : g_folders) {
        for (const std::string& name : ExportTemporaries(folder)) {
            if (!before.contains(name)) {
                fs::remove(fs::path(folder) / name, ignored);
            }
        }
    }
    for (const std::string& path : g_paths) {
        fs::remove_all(path, ignored);
    }
    std::fflush(stdout);
    std::fprintf(stderr, "\nkorvan: interrupted (%s); finished files are kept\n",
                 signal == SIGINT ? "SIGINT" : "SIGTERM");
    _exit(kKorvanStopped);
}

}  // namespace

void KorvanWatchInterrupts() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int signal = 0;
        while (sigwait(&signals, &signal) != 0) {
        }
        CleanUpAndEnd(signal);
    }).detach();
}

void KorvanRemoveOnInterrupt(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_paths.push_back(path);
}

void KorvanForgetOnInterrupt(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_paths.erase(std::remove(g_paths.begin(), g_paths.end(), path), g_paths.end());
}

void KorvanWatchOutputFolder(const std::string& folder) {
    std::lock_guard lock(g_mutex);
    if (!g_folders.contains(folder)) {
        g_folders.emplace(folder, ExportTemporaries(folder));
    }
}

}  // namespace hostsim
