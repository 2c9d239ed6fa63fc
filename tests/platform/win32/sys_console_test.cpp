// The console's control events: SIGINT is Ctrl+C, SIGTERM and SIGHUP the console's closing, handed
// to the handlers on the watcher thread, the last added first; a Ctrl+C that a handler takes goes
// no further, one that none takes and every close end the process as the signal does. A watcher
// the system has no room for fails the call and leaves the signals as they were. Each case runs
// in a child process of its own, where the signal cannot reach the test's other threads.
#include <windows.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

std::atomic<int> g_calls{0};
std::atomic<DWORD> g_event{99};
std::atomic<bool> g_taken{true};
std::atomic<bool> g_endInHandler{false};  // the handler ends the process itself: 50 + event

BOOL WINAPI FirstAdded(DWORD) {
    g_calls += 10;
    return g_taken ? TRUE : FALSE;
}

BOOL WINAPI LastAdded(DWORD event) {
    if (g_endInHandler) _exit(50 + static_cast<int>(event));
    g_event = event;
    ++g_calls;
    return g_taken ? TRUE : FALSE;
}

// Runs in a child: adds the handlers, sends the signal to its own process and tells by its exit
// status what the handlers saw: 10 * calls + event; a process ended by the signal has no status.
int InChild(int signal, bool taken, bool endInHandler = false) {
    const pid_t child = fork();
    if (child == 0) {
        g_taken = taken;
        g_endInHandler = endInHandler;
        SetConsoleCtrlHandler(&FirstAdded, TRUE);
        SetConsoleCtrlHandler(&LastAdded, TRUE);
        kill(getpid(), signal);
        for (int wait = 0; wait < 2000 && g_calls == 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a default action would come now
        _exit(static_cast<int>(g_calls * 10 + g_event));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(ConsoleControl, SignalsReachTheHandlersAsConsoleEvents) {
    EXPECT_EQ(10 + CTRL_C_EVENT, InChild(SIGINT, true)) << "taken by the last added: the process goes on";
    EXPECT_EQ(-SIGINT, InChild(SIGINT, false)) << "not taken: ended as by the signal";
    EXPECT_EQ(-SIGTERM, InChild(SIGTERM, true)) << "the console's closing ends the process after its handlers";
}

// A handler sees the close (it ends the process itself here, as a handler may): a closed terminal
// (SIGHUP) is the console's closing as SIGTERM is, never the signal's own end unseen.
TEST(ConsoleControl, TerminationAndHangUpAreTheConsolesClosing) {
    for (const int signal : {SIGTERM, SIGHUP})
        EXPECT_EQ(50 + CTRL_CLOSE_EVENT, InChild(signal, true, true)) << strsignal(signal);
}

// Under an address-space limit that leaves no room for the watcher's stack, the first handler is
// not added: the call fails with ERROR_NOT_ENOUGH_MEMORY, and the signals, not blocked, still end
// the process. The child's exit status says which step went wrong.
TEST(ConsoleControl, WatcherWithoutRoomFailsTheCallAndLeavesTheSignalsAsTheyWere) {
    const pid_t child = fork();
    if (child == 0) {
        size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        pthread_attr_t stack;  // a thread's stack: 64 MB, whatever the stack limit
        pthread_attr_init(&stack);
        pthread_attr_setstacksize(&stack, size_t(64) << 20);
        pthread_setattr_default_np(&stack);
        const rlimit limit = {used + (2u << 20), used + (2u << 20)};  // less than a thread's stack
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(1);
        if (SetConsoleCtrlHandler(&LastAdded, TRUE)) _exit(2);
        if (GetLastError() != ERROR_NOT_ENOUGH_MEMORY) _exit(3);
        kill(getpid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        _exit(4);  // the signal stayed blocked
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(-SIGTERM, WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
}

TEST(ConsoleControl, HandlersAreAddedAndRemovedByName) {
    EXPECT_FALSE(SetConsoleCtrlHandler(nullptr, TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetConsoleCtrlHandler(&LastAdded, FALSE)) << "never added";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
