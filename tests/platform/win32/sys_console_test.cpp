// The console's control events: SIGINT is Ctrl+C and SIGTERM the console's closing, handed to the
// handlers on the watcher thread, the last added first; a Ctrl+C that a handler takes goes no
// further, one that none takes and every close end the process as the signal does. Each case runs
// in a child process of its own, where the signal cannot reach the test's other threads.
#include <windows.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> g_calls{0};
std::atomic<DWORD> g_event{99};
std::atomic<bool> g_taken{true};

BOOL WINAPI FirstAdded(DWORD) {
    g_calls += 10;
    return g_taken ? TRUE : FALSE;
}

BOOL WINAPI LastAdded(DWORD event) {
    g_event = event;
    ++g_calls;
    return g_taken ? TRUE : FALSE;
}

// Runs in a child: adds the handlers, sends the signal to its own process and tells by its exit
// status what the handlers saw: 10 * calls + event; a process ended by the signal has no status.
int InChild(int signal, bool taken) {
    const pid_t child = fork();
    if (child == 0) {
        g_taken = taken;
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

TEST(ConsoleControl, HandlersAreAddedAndRemovedByName) {
    EXPECT_FALSE(SetConsoleCtrlHandler(nullptr, TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetConsoleCtrlHandler(&LastAdded, FALSE)) << "never added";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
