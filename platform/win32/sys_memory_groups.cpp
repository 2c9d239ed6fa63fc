// The memory the process's control groups leave it: the groups of the memory controller it is in
// (/proc/self/cgroup), found where their hierarchy is mounted (/proc/self/mountinfo), each read
// from the process's own group up to the hierarchy's top, since a group above can hold less room
// than the process's own.
#include <windows.h>

#include "win32/wingroups.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A limit this high is none: cgroup v1 writes "no limit" as the largest count of pages.
constexpr DWORDLONG kNoLimit = DWORDLONG{1} << 62;

// A hierarchy of the memory controller: where it is mounted, the group it shows at its mount
// point, and the group the process is in there.
struct Hierarchy {
    bool v2 = false;
    std::string mountPoint;
    std::string mountRoot;
    std::string group;
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// mountinfo writes a space, a tab, a newline and a backslash of a path as \ and three octal digits.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (size_t at = 0; at < field.size(); ++at) {
        const bool octal = field[at] == '\\' && at + 3 < field.size() &&
                           field.substr(at + 1, 3).find_first_not_of("01234567") == std::string::npos;
        if (octal) {
            text.push_back(char(std::stoi(field.substr(at + 1, 3), nullptr, 8)));
            at += 3;
        } else {
            text.push_back(field[at]);
        }
    }
    return text;
}

bool HasOption(const std::string& options, const std::string& option) {
    const std::vector<std::string> all = Split(options, ',');
    return std::find(all.begin(), all.end(), option) != all.end();
}

// The mounts of the memory controller's hierarchies: cgroup v1 mounts with the option "memory",
// and the cgroup v2 mount.
std::vector<Hierarchy> MountedHierarchies(const std::string& root) {
    std::vector<Hierarchy> mounts;
    std::ifstream mountinfo(root + "/proc/self/mountinfo");
    for (std::string line; std::getline(mountinfo, line);) {
        const std::vector<std::string> fields = Split(line, ' ');
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || fields.end() - dash < 4) continue;
        const std::string& type = dash[1];
        if ((type == "cgroup" && HasOption(dash[3], "memory")) || type == "cgroup2") {
            mounts.push_back({type == "cgroup2", Unescaped(fields[4]), Unescaped(fields[3]), {}});
        }
    }
    return mounts;
}

// The process's groups: its v1 memory group and its v2 group, by the lines of /proc/self/cgroup
// ("ID:CONTROLLERS:PATH"; v2's is "0::PATH").
void FindGroups(const std::string& root, std::vector<Hierarchy>& mounts) {
    std::ifstream groups(root + "/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const bool v2 = line.substr(0, first) == "0" && controllers.empty();
        if (!v2 && !HasOption(controllers, "memory")) continue;
        for (Hierarchy& mount : mounts) {
            if (mount.v2 == v2) mount.group = line.substr(second + 1);
        }
    }
}

// A value of a group's file: a number of bytes, or "max" (v2's no limit); false where there is
// no such file or it holds neither.
bool ReadValue(const std::string& path, DWORDLONG* value) {
    std::ifstream file(path);
    std::string text;
    if (!(file >> text)) return false;
    if (text == "max") {
        *value = kNoLimit;
        return true;
    }
    if (text.find_first_not_of("0123456789") != std::string::npos) return false;
    try {
        *value = std::stoull(text);
    } catch (const std::out_of_range&) {
        *value = kNoLimit;
    }
    return true;
}

// The bytes of the group's file cache (of the group and the groups below it: memory.stat's
// "total_active_file" and "total_inactive_file" in v1, "active_file" and "inactive_file" in v2),
// read once or often: the kernel takes back file pages of either list before it refuses the group
// memory. Not v2's "file", which holds tmpfs and shared memory too: their pages lie on the
// anonymous lists and are not given back without swap. 0 where the file cannot be read or does
// not tell it.
DWORDLONG FileCache(const std::string& folder, bool v2) {
    std::ifstream stat(folder + "/memory.stat");
    DWORDLONG listed = 0;
    std::string name;
    for (unsigned long long bytes = 0; stat >> name >> bytes;) {
        if (name == (v2 ? "active_file" : "total_active_file") ||
            name == (v2 ? "inactive_file" : "total_inactive_file")) {
            listed += bytes;
        }
    }
    return listed;
}

// The room a group's limit leaves as the kernel would give it: its limit less what it uses and
// cannot reclaim (its file cache left out); false where it has no limit.
bool GroupRoom(const std::string& folder, bool v2, DWORDLONG* room) {
    DWORDLONG limit = 0, usage = 0;
    if (!ReadValue(folder + (v2 ? "/memory.max" : "/memory.limit_in_bytes"), &limit) || limit >= kNoLimit ||
        !ReadValue(folder + (v2 ? "/memory.current" : "/memory.usage_in_bytes"), &usage)) {
        return false;
    }
    const DWORDLONG held = usage - std::min(usage, FileCache(folder, v2));
    *room = limit > held ? limit - held : 0;
    return true;
}

// The group's path below the mount's root ("/a/b" under the root "/a" is "/b"); false where the
// mount does not show the group.
bool PathBelowMount(const Hierarchy& mount, std::string* path) {
    if (mount.group.empty() || mount.group[0] != '/') return false;
    if (mount.mountRoot == "/") {
        *path = mount.group;
        return true;
    }
    if (mount.group != mount.mountRoot && !mount.group.starts_with(mount.mountRoot + "/")) return false;
    *path = mount.group.substr(mount.mountRoot.size());
    return true;
}

}  // namespace

bool Win32ControlGroupRoom(const char* root, ULONGLONG* room) {
    const std::string base = root == nullptr ? "" : root;
    std::vector<Hierarchy> mounts = MountedHierarchies(base);
    FindGroups(base, mounts);
    bool limited = false;
    DWORDLONG tightest = kNoLimit;
    for (const Hierarchy& mount : mounts) {
        std::string path;
        if (!PathBelowMount(mount, &path)) continue;
        while (path.ends_with('/')) path.pop_back();
        // From the process's own group up to the top of the hierarchy, the mount point's group.
        for (;;) {
            DWORDLONG left = 0;
            if (GroupRoom(base + mount.mountPoint + path, mount.v2, &left)) {
                tightest = std::min(tightest, left);
                limited = true;
            }
            if (path.empty()) break;
            path.erase(path.find_last_of('/'));
        }
    }
    if (limited) *room = tightest;
    return limited;
}
