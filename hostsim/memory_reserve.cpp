// The memory reserve and the new-handler that gives it back. The reserve is a private mapping of
// its own, never touched: it counts against an address-space limit and the system's commit charge
// as any allocation does, and giving it back returns both, whatever malloc keeps for itself.
#include "hostsim/memory_reserve.h"

#include <alloca.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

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

}  // namespace

bool MemoryReserveTake(size_t bytes) {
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
    char text[64] = {};
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd >= 0 ? read(fd, text, sizeof text - 1) : -1;
    if (fd >= 0) close(fd);
    if (got <= 0) {
        void* probe = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (probe == MAP_FAILED) {
            return false;
        }
        munmap(probe, bytes);
        return true;
    }
    const size_t mapped = std::strtoull(text, nullptr, 10) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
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
