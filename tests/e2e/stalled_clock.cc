// A library the dialog tests load into korvan before everything else (LD_PRELOAD): every reading
// of the monotonic clock lies 150 ms after the one before, as on a machine so busy that each look
// at the clock comes a stall later. A timer of 100 ms is then due at the first look after it was
// set: the progress dialog's run starts before its loop ever waits for anything.
#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdint>

namespace {

constexpr int64_t kStallNs = 150'000'000;

std::atomic<int64_t> g_stalls{0};

}  // namespace

extern "C" int clock_gettime(clockid_t clock, struct timespec* time) {
    using ClockGetTime = int (*)(clockid_t, struct timespec*);
    static const auto real = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int read = real(clock, time);
    if (read != 0 || (clock != CLOCK_MONOTONIC && clock != CLOCK_MONOTONIC_RAW)) {
        return read;
    }
    const int64_t ns = time->tv_nsec + (g_stalls.fetch_add(1) + 1) * kStallNs;
    time->tv_sec += ns / 1'000'000'000;
    time->tv_nsec = ns % 1'000'000'000;
    return read;
}
