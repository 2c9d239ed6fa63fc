// The console's control events: SIGINT is Ctrl+C, SIGTERM and SIGHUP the console's closing, handed
// to the handlers on the watcher thread, the last added first; a Ctrl+C that a handler takes goes
// no further, one that none takes and every close end the process as the signal does. A watcher
// the system has no room for fails the call and leaves the signals as they were. Each case runs
// in a child process of its own, where the signal cannot reach the test's other threads.
#include <windows.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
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
// A child that the case expects to end (`ends`) waits for its end as long as a very busy machine
// may take to come to it; one that goes on gives a default action a moment to come.
int InChild(int signal, bool taken, bool ends, bool endInHandler = false) {
    const pid_t child = fork();
    if (child == 0) {
        g_taken = taken;
        g_endInHandler = endInHandler;
        SetConsoleCtrlHandler(&FirstAdded, TRUE);
        SetConsoleCtrlHandler(&LastAdded, TRUE);
        kill(getpid(), signal);
        const auto longest = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (g_calls == 0 && std::chrono::steady_clock::now() < longest)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (ends) {
            while (std::chrono::steady_clock::now() < longest)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a default action would come now
        }
        _exit(static_cast<int>(g_calls * 10 + g_event));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(ConsoleControl, SignalsReachTheHandlersAsConsoleEvents) {
    EXPECT_EQ(10 + CTRL_C_EVENT, InChild(SIGINT, true, false)) << "taken by the last added: the process goes on";
    EXPECT_EQ(-SIGINT, InChild(SIGINT, false, true)) << "not taken: ended as by the signal";
    EXPECT_EQ(-SIGTERM, InChild(SIGTERM, true, true)) << "the console's closing ends the process after its handlers";
}

// A handler sees the close (it ends the process itself here, as a handler may): a closed terminal
// (SIGHUP) is the console's closing as SIGTERM is, never the signal's own end unseen.
TEST(ConsoleControl, TerminationAndHangUpAreTheConsolesClosing) {
    for (const int signal : {SIGTERM, SIGHUP})
        EXPECT_EQ(50 + CTRL_CLOSE_EVENT, InChild(signal, true, true, true)) << strsignal(signal);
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
        const rlimit limit = {used + (512u << 10), used + (512u << 10)};  // less than the watcher's stack
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(1);
        if (SetConsoleCtrlHandler(&LastAdded, TRUE)) _exit(2);
        if (GetLastError() != ERROR_NOT_ENOUGH_MEMORY) _exit(3);
        kill(getpid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::minutes(2));  // the signal ends the process
        _exit(4);                                              // the signal stayed blocked
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(-SIGTERM, WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
}

// A signal the process was started ignoring (nohup's SIGHUP, a background job's SIGINT) stays
// ignored: the watcher does not take it. In a child started so, the handler ends the process with
// 50 + the event it sees first: the ignored signal is sent, then another.
TEST(ConsoleControl, ASignalIgnoredAtStartStaysIgnored) {
    const struct {
        int ignored, then;
        DWORD event;  // of `then`
    } cases[] = {{SIGHUP, SIGINT, CTRL_C_EVENT}, {SIGINT, SIGTERM, CTRL_CLOSE_EVENT}};
    for (const auto& c : cases) {
        const pid_t child = fork();
        if (child == 0) {
            std::signal(c.ignored, SIG_IGN);
            g_endInHandler = true;
            SetConsoleCtrlHandler(&LastAdded, TRUE);
            kill(getpid(), c.ignored);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            kill(getpid(), c.then);
            std::this_thread::sleep_for(std::chrono::minutes(2));  // the handler ends the process
            _exit(99);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(50 + static_cast<int>(c.event), WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status))
            << strsignal(c.ignored);
    }
}

// ExitProcess from a handler's thread ends the process while another thread holds the standard
// output's lock (it never waits for it), and writes the output's buffer when the lock is free.
TEST(ConsoleControl, ExitProcessNeverWaitsForTheStandardStreams) {
    char name[] = "/tmp/exit_process_XXXXXX";
    const int file = mkstemp(name);
    ASSERT_GE(file, 0);
    close(file);
    for (const bool locked : {false, true}) {
        const pid_t child = fork();
        if (child == 0) {
            if (!std::freopen(name, "w", stdout)) _exit(1);
            std::fputs("kept", stdout);
            if (locked) flockfile(stdout);
            std::thread([] { ExitProcess(7); }).detach();
            std::this_thread::sleep_for(std::chrono::minutes(2));
            _exit(2);  // ExitProcess waited
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(7, WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status)) << "locked: " << locked;
        std::ifstream in(name);
        const std::string written((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(locked ? "" : "kept", written) << "locked: " << locked;
    }
    unlink(name);
}

TEST(ConsoleControl, HandlersAreAddedAndRemovedByName) {
    EXPECT_FALSE(SetConsoleCtrlHandler(nullptr, TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetConsoleCtrlHandler(&LastAdded, FALSE)) << "never added";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
