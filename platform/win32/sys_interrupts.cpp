// Which interrupts the process takes: each of SIGINT, SIGTERM and SIGHUP that it was not started
// ignoring (win32/wininterrupts.h).
#include "win32/wininterrupts.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <new>

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

constexpr size_t kWatcherStack = size_t{1} << 20;

struct Watch {
    sigset_t signals;
    void (*deliver)(int);
};

// The watcher's loop; the watch is the process's for as long as it runs.
void* WaitForInterrupts(void* given) {
    const Watch& watch = *static_cast<const Watch*>(given);
    for (;;) {
        int number = 0;
        if (sigwait(&watch.signals, &number) == 0) watch.deliver(number);
    }
}

}  // namespace

// Through a system call alone: the C library's sigaction may not be ready yet. The system's
// action begins with its handler.
bool Win32SignalIgnored(int signal) noexcept {
    struct SystemAction {
        void (*handler)(int);
        unsigned long flags;
        void (*restorer)();
        uint64_t mask;
    } action{};
    return syscall(SYS_rt_sigaction, signal, nullptr, &action, sizeof action.mask) == 0 && action.handler == SIG_IGN;
}

uint64_t Win32InterruptsTakenMask() noexcept {
    uint64_t taken = 0;
    for (const int signal : kInterrupts) {
        taken |= Win32SignalIgnored(signal) ? 0 : uint64_t{1} << (signal - 1);
    }
    return taken;
}

sigset_t Win32InterruptsTaken() noexcept {
    const uint64_t taken = Win32InterruptsTakenMask();
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kInterrupts) {
        if ((taken & (uint64_t{1} << (signal - 1))) != 0) sigaddset(&signals, signal);
    }
    return signals;
}

bool Win32StartInterruptWatcher(const sigset_t& signals, void (*deliver)(int)) noexcept {
    Watch* watch = new (std::nothrow) Watch{signals, deliver};
    if (watch == nullptr) return false;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        delete watch;
        return false;
    }
    pthread_t thread;
    const bool started = pthread_attr_setstacksize(&attributes, kWatcherStack) == 0 &&
                         pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
                         pthread_create(&thread, &attributes, WaitForInterrupts, watch) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) delete watch;
    return started;
}
