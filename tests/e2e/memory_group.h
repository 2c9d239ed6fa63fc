// A group of cgroup v1's memory controller of a test's own, below this process's own group and
// limited to a size, in which a shell line puts korvan (`echo $$ > GROUP/cgroup.procs`); where
// the machine does not let the test make one (no such controller mounted at
// /sys/fs/cgroup/memory, or not root), it says why and the case skips.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace memory_group {

// The folder of this process's own group of cgroup v1's memory controller; empty where it has
// none there.
inline std::string OwnMemoryGroup() {
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        if (line.substr(first + 1, second - first - 1) != "memory") continue;
        const std::filesystem::path folder = "/sys/fs/cgroup/memory" + line.substr(second + 1);
        if (std::filesystem::exists(folder / "memory.limit_in_bytes")) return folder.string();
    }
    return {};
}

// A group of the test's own below this process's, limited to `bytes`, removed with the object;
// `why` says why it could not be made.
struct MemoryGroup {
    explicit MemoryGroup(long long bytes, const std::string& parent = OwnMemoryGroup())
        : path(parent + "/xandrel-test-" + std::to_string(getpid())) {
        if (parent.empty()) {
            why = "no group of the memory controller (cgroup v1) to make one in";
            return;
        }
        if (mkdir(path.c_str(), 0755) != 0) {
            why = "cannot make a group in " + parent + ": " + std::strerror(errno);
            return;
        }
        made = true;
        std::ofstream limit(path + "/memory.limit_in_bytes");
        if (!(limit << bytes << std::flush)) why = "cannot limit the group " + path;
    }
    ~MemoryGroup() {
        if (made) rmdir(path.c_str());
    }
    MemoryGroup(const MemoryGroup&) = delete;
    MemoryGroup& operator=(const MemoryGroup&) = delete;
    // The bytes of the group's file cache that the kernel counts as read more than once
    // (memory.stat's total_active_file); 0 where it does not say.
    unsigned long long ActiveFileCache() const {
        std::ifstream stat(path + "/memory.stat");
        std::string name;
        for (unsigned long long bytes = 0; stat >> name >> bytes;) {
            if (name == "total_active_file") return bytes;
        }
        return 0;
    }
    // The most memory the group has been charged with (memory.max_usage_in_bytes); 0 where it
    // does not say.
    unsigned long long PeakBytes() const {
        unsigned long long bytes = 0;
        std::ifstream(path + "/memory.max_usage_in_bytes") >> bytes;
        return bytes;
    }
    // The start of a shell line that moves the shell, and what it runs, into the group.
    std::string Enter() const { return "echo $$ > '" + path + "/cgroup.procs' && "; }
    // Runs the shell words `words` in the group, in `folder`, and ends when they end: a setup step
    // of its own, so that a case checks what it set up (the group's cache, say) before the run it
    // sets up, which may take it back. True where every word succeeded.
    bool Run(const std::string& folder, const std::string& words) const {
        return std::system((Enter() + "cd '" + folder + "' && " + words).c_str()) == 0;
    }
    std::string path;
    bool made = false;
    std::string why;
};

}  // namespace memory_group
