// Which interrupts the process takes: each of SIGINT, SIGTERM and SIGHUP that it was not started
// ignoring (win32/wininterrupts.h).
#include "win32/wininterrupts.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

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
