// Our own: the memory a process's control groups leave it, which GlobalMemoryStatusEx gives as
// what is available of the memory and of the page file at most, as Windows tells a process in a
// job object with a memory limit.
#pragma once

#include "win32/wintypes.h"

// The least of the process's control groups' limits less what each uses and the kernel cannot
// reclaim (cgroup v1's memory.limit_in_bytes less memory.usage_in_bytes without the
// total_active_file and total_inactive_file of memory.stat, v2's memory.max less memory.current
// without its active_file and inactive_file: the file cache, read once or often, which the kernel
// drops before it refuses the group memory; not tmpfs and shared memory, which v2's "file" counts
// too and which it cannot drop without swap), of its own group and every group above it, for each hierarchy
// of the memory controller it is in
// (/proc/self/cgroup, where /proc/self/mountinfo says they are mounted); read under the folder
// `root` ("" for the system's own files). FALSE, with `room` untouched, where no group limits it.
bool Win32ControlGroupRoom(const char* root, ULONGLONG* room);
