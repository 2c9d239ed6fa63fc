// The interrupts a program takes: each of SIGINT, SIGTERM and SIGHUP whose action is not to ignore
// it, as the mask and as the set, whatever else the action is.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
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

}  // namespace
