// The console's control events over the process's interrupts: one watcher thread waits for SIGINT,
// SIGTERM and SIGHUP with sigwait and runs the handlers as ordinary code, outside a signal handler.
#include "sys_internal.h"

#include <windows.h>
#include "win32/wininterrupts.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// The routines in the order added. A change makes a new list, so that the watcher takes the one
// it runs without copying it: it allocates nothing, and memory refused on its thread cannot stop
// an event.
using Routines = std::vector<PHANDLER_ROUTINE>;

struct Handlers {
    std::mutex mutex;
    std::shared_ptr<const Routines> routines = std::make_shared<const Routines>();
    bool watching = false;
};

// Never destroyed: the watcher may run a handler while the process ends.
Handlers& Registered() {
    static Handlers* handlers = new Handlers;
    return *handlers;
}

// Ends the process as the signal does when nobody handles it.
[[noreturn]] void EndBySignal(int number) {
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(number, &byDefault, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, number);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(number);
    _exit(128 + number);
}

// A handler that throws (memory refused on this thread) has not taken the event: the next one is
// asked, as when it returns FALSE, and the process never ends by an abort.
bool Handled(PHANDLER_ROUTINE routine, DWORD event) {
    try {
        return routine(event) != FALSE;
    } catch (...) {
        return false;
    }
}

void Deliver(int number) {
    std::shared_ptr<const Routines> routines;
    {
        std::lock_guard lock(Registered().mutex);
        routines = Registered().routines;
    }
    const DWORD event = number == SIGINT ? CTRL_C_EVENT : CTRL_CLOSE_EVENT;
    bool taken = false;
    for (auto it = routines->rbegin(); it != routines->rend() && !taken; ++it) taken = Handled(*it, event);
    if (!taken || event == CTRL_CLOSE_EVENT) EndBySignal(number);
}

// False when the system gives no thread (no room for its stack under an address-space limit, or
// no memory for its start): the interrupts are then left as they were, unblocked, so that they
// still end the process.
bool StartWatcher() {
    const sigset_t signals = Win32InterruptsTaken();
    if (sigisemptyset(&signals)) return true;  // all ignored: nothing to watch
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &signals, &before);
    if (!Win32StartInterruptWatcher(signals, Deliver)) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return false;
    }
    return true;
}

// Writes what the stream holds when its lock is free; never waits for another thread's.
void FlushIfFree(FILE* stream) {
    if (ftrylockfile(stream) != 0) return;
    fflush_unlocked(stream);
    funlockfile(stream);
}

}  // namespace

BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
    if (!handler) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    Handlers& h = Registered();
    std::lock_guard lock(h.mutex);
    try {
        auto routines = std::make_shared<Routines>(*h.routines);
        if (!add) {
            const auto it = std::find(routines->rbegin(), routines->rend(), handler);
            if (it == routines->rend()) return win32sys::Fail(ERROR_INVALID_PARAMETER);
            routines->erase(std::next(it).base());
        } else {
            if (!h.watching && !StartWatcher()) return win32sys::Fail(ERROR_NOT_ENOUGH_MEMORY);
            h.watching = true;
            routines->push_back(handler);
        }
        h.routines = std::move(routines);
    } catch (const std::bad_alloc&) {
        return win32sys::Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    return TRUE;
}

void WINAPI ExitProcess(UINT exitCode) {
    FlushIfFree(stdout);
    FlushIfFree(stderr);
    _exit(static_cast<int>(exitCode));
}
