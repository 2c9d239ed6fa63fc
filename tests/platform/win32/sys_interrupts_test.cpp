// The interrupts a program takes: each of SIGINT, SIGTERM and SIGHUP whose action is not to ignore
// it, as the mask and as the set, whatever else the action is; and the thread that watches for
// them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "win32/wininterrupts.h"

namespace {

void Handler(int) {}

// Sets the signals' actions for its life and gives back those before.
class Actions {
public:
    explicit Actions(const std::vector<std::pair<int, void (*)(int)>>& actions) {
        for (const auto& [signal, handler] : actions) {
            struct sigaction action = {}, before = {};
            action.sa_handler = handler;
            sigaction(signal, &action, &before);
            before_.push_back({signal, before});
        }
    }
    Actions(const Actions&) = delete;
    Actions& operator=(const Actions&) = delete;
    ~Actions() {
        for (const auto& [signal, before] : before_) sigaction(signal, &before, nullptr);
    }

private:
    std::vector<std::pair<int, struct sigaction>> before_;
};

uint64_t Bit(int signal) { return uint64_t{1} << (signal - 1); }

TEST(Interrupts, ASignalIgnoredIsNotTakenAndEveryOtherActionIs) {
    struct Case {
        void (*interrupt)(int);
        void (*terminate)(int);
        void (*hangUp)(int);
        uint64_t taken;
    };
    const Case cases[] = {
        {SIG_DFL, SIG_DFL, SIG_DFL, Bit(SIGINT) | Bit(SIGTERM) | Bit(SIGHUP)},
        {SIG_DFL, SIG_DFL, SIG_IGN, Bit(SIGINT) | Bit(SIGTERM)},  // nohup
        {SIG_IGN, Handler, SIG_DFL, Bit(SIGTERM) | Bit(SIGHUP)},  // a background job
        {Handler, SIG_IGN, Handler, Bit(SIGINT) | Bit(SIGHUP)},
        {SIG_IGN, SIG_IGN, SIG_IGN, 0},
    };
    for (const Case& c : cases) {
        const Actions actions({{SIGINT, c.interrupt}, {SIGTERM, c.terminate}, {SIGHUP, c.hangUp}});
        EXPECT_EQ(Win32InterruptsTakenMask(), c.taken) << std::hex << c.taken;
        const sigset_t set = Win32InterruptsTaken();
        for (int signal = 1; signal < 64; ++signal) {
            EXPECT_EQ(sigismember(&set, signal) == 1, (c.taken & Bit(signal)) != 0)
                << signal << std::hex << " " << c.taken;
        }
    }
}

// What the process maps (/proc/self/statm), in bytes.
size_t MappedBytes() {
    size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * size_t(sysconf(_SC_PAGESIZE));
}

int g_delivered[2];

void Delivered(int signal) {
    const char number = char(signal);
    if (write(g_delivered[1], &number, 1) != 1) _exit(4);
}

// The watcher hands each signal that comes to its function, and holds a megabyte of the address
// space for its stack, not the stack limit's 8 MB: address space held untouched is room an
// address-space limit takes, and korvan bounds its address space so in a control group. In a
// child, which ends with what went wrong.
TEST(Interrupts, TheWatcherHandsOnWhatComesAndHoldsAMegabyteOfTheAddressSpace) {
    ASSERT_EQ(pipe(g_delivered), 0);
    const pid_t child = fork();
    if (child == 0) {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        const size_t before = MappedBytes();
        if (!Win32StartInterruptWatcher(signals, Delivered)) _exit(1);
        const size_t grown = MappedBytes() - before;
        if (grown > (size_t{1} << 20) + (size_t{256} << 10)) _exit(2);
        kill(getpid(), SIGUSR1);
        char number = 0;
        _exit(read(g_delivered[0], &number, 1) == 1 && number == SIGUSR1 ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(g_delivered[0]);
    close(g_delivered[1]);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no thread, 2: more than a megabyte, 3: not handed on";
}

}  // namespace
