// korvan's progress dialog on the jumping clock: its 100 ms timer, the run on the first tick and
// the half-second wait before it closes itself come in the same order and at the same clock
// readings as on a hand-advanced clock, while the time waited is not slept through.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "hostsim/korvan_session.h"
#include "hostsim/sim_host.h"
#include "win32/ui_driver.h"
#include "win32/winunwatched.h"

namespace {

constexpr int32_t kImportCommand = 4756;
constexpr int kBarId = 1169;
constexpr int kErrorListId = 1004;

struct DialogEvent {
    UINT message;
    DWORD at;  // clock ms since the dialog was initialised
};

struct DialogWatch {
    std::vector<DialogEvent> events;
    DWORD startTick = 0;
    std::chrono::steady_clock::time_point startWall;
    double wallSeconds = 0;  // from the dialog's initialisation to its destruction
};

DialogWatch* g_watch = nullptr;

LRESULT CALLBACK WatchDialog(int code, WPARAM wparam, LPARAM lparam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
    const bool progress = GetDlgItem(sent->hwnd, kBarId) && GetDlgItem(sent->hwnd, kErrorListId);
    const UINT m = sent->message;
    if (g_watch && progress && (m == WM_INITDIALOG || m == WM_TIMER || m == WM_DESTROY)) {
        if (m == WM_INITDIALOG) {
            g_watch->startTick = GetTickCount();
            g_watch->startWall = std::chrono::steady_clock::now();
        }
        if (m == WM_DESTROY) {
            const auto wall = std::chrono::steady_clock::now() - g_watch->startWall;
            g_watch->wallSeconds = std::chrono::duration<double>(wall).count();
        }
        g_watch->events.push_back({m, GetTickCount() - g_watch->startTick});
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Imports one sample drawing as korvan does and watches its progress dialog.
DialogWatch ImportWatched() {
    const std::string file = std::string(XANDREL_SAMPLES_DIR) + "/jww/Test4.jww";
    hostsim::SimHost host;
    hostsim::KorvanCommandOptions options;
    options.fileNames = {"Test4.jww"};
    options.filePaths = {hostsim::KorvanWindowsPath(file)};
    DialogWatch watch;
    g_watch = &watch;
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchDialog, nullptr, 0);
    const hostsim::KorvanCommandResult result =
        hostsim::RunKorvanCommand(host, kImportCommand, options.filePaths[0], options);
    UnhookWindowsHookEx(hook);
    g_watch = nullptr;
    EXPECT_TRUE(result.stoppedBy.empty()) << result.stoppedBy;
    EXPECT_TRUE(result.errors.empty());
    return watch;
}

std::vector<UINT> Messages(const DialogWatch& watch) {
    std::vector<UINT> messages;
    for (const DialogEvent& e : watch.events) messages.push_back(e.message);
    return messages;
}

// The run goes on the first tick. On the jumping clock the run takes its own time besides, so a
// run longer than the timer's period lets further ticks through its message pumping, as on the
// machine's clock; none comes after the run.
TEST(KorvanClock, TheProgressDialogTicksAndClosesAsOnAHandAdvancedClockWithoutSleeping) {
    Win32UseManualClock();
    const DialogWatch manual = ImportWatched();
    Win32UseRealClock();
    const DialogWatch jumping = ImportWatched();
    EXPECT_FALSE(Win32ClockJumps()) << "korvan gives the machine's clock back after the command";

    ASSERT_EQ(Messages(manual), (std::vector<UINT>{WM_INITDIALOG, WM_TIMER, WM_DESTROY}));
    EXPECT_EQ(manual.events[1].at, 100u);
    EXPECT_EQ(manual.events[2].at, 600u) << "the run takes no time on the hand-advanced clock";

    const std::vector<UINT> seen = Messages(jumping);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), UINT(WM_INITDIALOG));
    EXPECT_EQ(seen.back(), UINT(WM_DESTROY));
    for (size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i], UINT(WM_TIMER)) << i;
    EXPECT_GE(jumping.events[1].at, 100u);
    EXPECT_GE(jumping.events.back().at, jumping.events[seen.size() - 2].at + 500);
    const double clockSeconds = jumping.events.back().at / 1000.0;
    EXPECT_GT(clockSeconds - jumping.wallSeconds, 0.5) << "the 600 ms of waiting went by without being slept";
}

}  // namespace
