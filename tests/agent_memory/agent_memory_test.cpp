// Memory refused on threads other than the run's: HarbinexAgent's new-handler (the room it keeps
// to throw with, given back at the first refusal) serves threads refused at the same moment, each
// with std::bad_alloc, and the console's watcher, refused memory while it hands an interrupt to
// the agent and runs the agent's cleanup, never ends the agent by an abort.
#include "common/memory_before_main.h"
#include "updater/agent_interrupt.h"
#include "updater/check_update.h"
#include "updater/installer_file.h"
#include "agent_memory/refused_memory.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 4;
std::atomic<int*> g_kept{nullptr};

// Threads refused memory at the same moment each get std::bad_alloc; the room is given back once
// (a second free is an abort under the address checker), and none ends the run as one refused with
// no room kept would. Many rounds, so that the refusals overlap. Ends the process with 0 when so.
[[noreturn]] void RefuseSeveralThreadsAtOnce() {
    for (int round = 0; round < 50; ++round) {
        EndRunsRefusedMemoryWith("HarbinexAgent: refused\n", 1);
        KeepRoomToThrow(4096);
        std::atomic<int> ready{0};
        std::atomic<int> threw{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&] {
                RefuseMemoryOnThisThread(true);
                for (++ready; ready < kThreads;) std::this_thread::yield();
                try {
                    delete g_kept.exchange(new int(1));  // kept, so that no compiler leaves the allocation out
                } catch (const std::bad_alloc&) {
                    ++threw;
                }
                RefuseMemoryOnThisThread(false);
            });
        for (std::thread& thread : threads) thread.join();
        if (threw != kThreads) _exit(2);
    }
    _exit(0);
}

// Each case runs in a process of its own, started afresh: the new-handler is the whole process's,
// and a fork of this process would hold no console watcher once an earlier case started one.
TEST(AgentMemory, ThreadsRefusedAtOnceEachThrowAndTheRoomIsGivenBackOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RefuseSeveralThreadsAtOnce(), ::testing::ExitedWithCode(0), "");
}

// The watcher refuses every allocation from the first interrupt on (a handler of the test's, asked
// before the agent's, makes it so).
BOOL WINAPI RefuseOnTheWatcher(DWORD) {
    RefuseMemoryOnThisThread(true);
    return FALSE;
}

// A Ctrl+C, then the console's closing while the run waits for the user: the close is handed to
// the agent without an allocation, and the agent's cleanup, refused memory on the watcher, still
// ends the process as stopped.
[[noreturn]] void InterruptAWatcherRefusedMemory() {
    EndRunsRefusedMemoryWith("HarbinexAgent: refused\n", 1);
    KeepRoomToThrow(64 << 10);
    const AgentInterruptWatch watch;
    if (!watch.Taken() || !SetConsoleCtrlHandler(&RefuseOnTheWatcher, TRUE)) _exit(10);
    const AgentInterruptCleanup cleanup([] { DeleteFileA("C:\\harbinex_x\\setup.exe"); });  // maps the path: allocates
    kill(getpid(), SIGINT);
    const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!AgentInterrupted() && std::chrono::steady_clock::now() < due)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!AgentInterrupted()) _exit(11);
    kill(getpid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::seconds(60));  // the question left open
    _exit(12);
}

TEST(AgentMemory, MemoryRefusedOnTheInterruptWatcherNeverAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(InterruptAWatcherRefusedMemory(), ::testing::ExitedWithCode(kExitStopped), "");
}

}  // namespace
