// The memory reserve and the new-handler that gives it back. The reserve is a private mapping of
// its own, never touched: it counts against an address-space limit and the system's commit charge
// as any allocation does, and giving it back returns both, whatever malloc keeps for itself.
//
// In a control group the system does not refuse an allocation past the group's room: it gives the
// addresses and the kernel kills the process when their pages are touched. So each time the
// reserve is taken (at the start and before each command), the address-space limit is lowered to
// what the process maps plus the room its groups leave it (MemoryBoundToGroups): every allocation
// past that room is refused where it is made, as under `ulimit -v`, and met as any refused
// allocation is. Address space is never less than the memory it holds, so the room is never
// overrun through a new mapping.
#include "hostsim/memory_reserve.h"

#include <windows.h>

#include <alloca.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "win32/wingroups.h"

namespace hostsim {

namespace {

constexpr size_t kPage = 4096;

std::atomic<void*> g_reserve{nullptr};
std::atomic<size_t> g_bytes{0};
std::atomic<bool> g_short{false};

// True when there was a reserve to give back.
bool GiveBack() {
    void* reserve = g_reserve.exchange(nullptr);
    if (reserve == nullptr) {
        return false;
    }
    munmap(reserve, g_bytes.load());
    g_short = true;
    return true;
}

// Called by operator new when malloc found no memory: the first time, the reserve goes back and
// the allocation is tried again; without a reserve the allocation fails.
void OnNoMemory() {
    if (!GiveBack()) {
        throw std::bad_alloc();
    }
}

// What the process maps (/proc/self/statm), in bytes; false when it cannot be read.
bool MappedBytes(size_t* bytes) {
    char text[64] = {};
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd >= 0 ? read(fd, text, sizeof text - 1) : -1;
    if (fd >= 0) close(fd);
    if (got <= 0) {
        return false;
    }
    *bytes = std::strtoull(text, nullptr, 10) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return true;
}

// What the process maps of private writable memory and has not touched yet (/proc/self/smaps: each
// such anonymous mapping's size less what of it is resident or swapped): memory the group does
// not count yet, which the process takes without mapping anything new. A sanitized program maps
// its shadow memory so, terabytes it never touches: there it is not weighed (0), and the bound
// holds only what the program maps anew. False when it cannot be read.
bool UntouchedBytes(size_t* bytes) {
#if defined(__SANITIZE_ADDRESS__)
    *bytes = 0;
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    *bytes = 0;
    return true;
#endif
#endif
    FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (smaps == nullptr) {
        return false;
    }
    size_t untouched = 0, size = 0, held = 0;
    bool counted = false;  // the mapping being read is private, writable and anonymous
    const auto close = [&] {
        if (counted && size > held) untouched += size - held;
        size = held = 0;
    };
    char line[512];
    while (std::fgets(line, sizeof line, smaps) != nullptr) {
        char perms[8] = {};
        unsigned long long inode = 0, kilobytes = 0;
        if (std::sscanf(line, "%*x-%*x %7s %*x %*s %llu", perms, &inode) == 2) {
            close();
            counted = perms[1] == 'w' && perms[3] == 'p' && inode == 0;
        } else if (std::sscanf(line, "Size: %llu kB", &kilobytes) == 1) {
            size = kilobytes << 10;
        } else if (std::sscanf(line, "Rss: %llu kB", &kilobytes) == 1 ||
                   std::sscanf(line, "Swap: %llu kB", &kilobytes) == 1) {
            held += kilobytes << 10;
        }
    }
    close();
    const bool read = !std::ferror(smaps);
    std::fclose(smaps);
    *bytes = untouched;
    return read;
}

}  // namespace

bool MemoryBoundToGroups() {
    // The limit the process was started with (the user's `ulimit -v`, or none), read once: the
    // bound never raises the limit past it, and gives it back when the groups leave more.
    static const rlimit started = [] {
        rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
        if (getrlimit(RLIMIT_AS, &limit) != 0) limit = {RLIM_INFINITY, RLIM_INFINITY};
        return limit;
    }();
    rlimit now{};
    if (getrlimit(RLIMIT_AS, &now) != 0) {
        return false;
    }
    rlim_t bound = std::min(started.rlim_cur, now.rlim_max);
    if (ULONGLONG room = 0; Win32ControlGroupRoom("", &room)) {
        // Without what it maps, the room cannot be weighed: no room is taken for granted. What it
        // maps and has not touched takes of the room as it is touched.
        size_t mapped = 0, untouched = 0;
        if (!MappedBytes(&mapped) || !UntouchedBytes(&untouched)) {
            return false;
        }
        room -= std::min<ULONGLONG>(room, untouched);
        bound = std::min<rlim_t>(bound, mapped + std::min<ULONGLONG>(room, RLIM_INFINITY - mapped - 1));
    }
    if (bound != now.rlim_cur) {
        now.rlim_cur = bound;
        if (setrlimit(RLIMIT_AS, &now) != 0) {
            return false;
        }
    }
    return true;
}

bool MemoryReserveTake(size_t bytes) {
    if (!MemoryBoundToGroups()) {
        return false;
    }
    if (g_reserve.load() != nullptr && g_bytes.load() == bytes) {
        return true;
    }
    GiveBack();
    void* reserve = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserve == MAP_FAILED) {
        return false;
    }
    g_bytes = bytes;
    g_reserve = reserve;
    g_short = false;
    std::set_new_handler(OnNoMemory);
    return true;
}

bool MemoryShort() { return g_short.load(); }

void ThrowIfMemoryShort() {
    if (g_short.load()) {
        throw std::bad_alloc();
    }
}

namespace {

// The pages of `bytes` below the caller's frame, written from the top down.
[[gnu::noinline]] void TouchStack(size_t bytes) {
    volatile char* area = static_cast<volatile char*>(alloca(bytes));
    for (size_t at = bytes; at >= kPage; at -= kPage) {
        area[at - 1] = 0;
    }
}

// Whether the process may still map `bytes` of address space: always without a limit; else what
// it maps now (/proc/self/statm) and the limit say. Where that cannot be read (no /proc), a
// mapping of that size, made and given back at once, says it, so that a limit that leaves room is
// never taken for one that does not.
bool RoomToMap(size_t bytes) {
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return true;
    }
    size_t mapped = 0;
    if (!MappedBytes(&mapped)) {
        void* probe = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (probe == MAP_FAILED) {
            return false;
        }
        munmap(probe, bytes);
        return true;
    }
    return limit.rlim_cur > mapped && static_cast<size_t>(limit.rlim_cur) - mapped >= bytes;
}

}  // namespace

bool MemoryStackLaidOut(size_t bytes) {
    struct rlimit stack;
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY) {
        bytes = std::min<size_t>(bytes, stack.rlim_cur / 2);  // the limit holds what lies above too
    }
    if (!RoomToMap(bytes + kPage * 16)) {
        return false;
    }
    TouchStack(bytes);
    return true;
}

void ThrowOutOfMemory() {
    GiveBack();
    throw std::bad_alloc();
}

}  // namespace hostsim
