// The process clock and its timers: the manual clock moves only when advanced or slept on,
// timers tick once when due, and a waiting loop jumps to the next tick; the jumping clock runs
// the same timers and waits in the same order without sleeping through them.
#include "window_test_support.h"
#include "win32/winunwatched.h"

#include <chrono>

using namespace win32test;

namespace {

std::vector<std::pair<HWND, UINT_PTR>> g_procTicks;
void CALLBACK RecordTick(HWND hwnd, UINT message, UINT_PTR id, DWORD) {
    if (message == WM_TIMER) g_procTicks.push_back({hwnd, id});
}

bool TakeTimer(MSG* msg) { return PeekMessageA(msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE); }

// A run shaped like a progress dialog's: a 100 ms timer ticks until the work is done (at the
// third tick), then the timer is killed, the window waits half a second and closes itself.
struct RunEvent {
    UINT message;
    DWORD at;  // ms since the run began
    bool operator==(const RunEvent&) const = default;
};
std::vector<RunEvent> g_run;
DWORD g_runStart = 0;
int g_ticks = 0;

LRESULT CALLBACK ClosingRunProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER || message == WM_CLOSE || message == WM_DESTROY)
        g_run.push_back({message, GetTickCount() - g_runStart});
    if (message == WM_TIMER && ++g_ticks == 3) {
        KillTimer(hwnd, 1);
        Sleep(500);
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return message == WM_TIMER ? 0 : DefWindowProcA(hwnd, message, wParam, lParam);
}

std::vector<RunEvent> RunToClose() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ClosingRunProc;
    wc.lpszClassName = "ClosingRun";
    RegisterClassA(&wc);  // the first run registers it
    g_run.clear();
    g_ticks = 0;
    g_runStart = GetTickCount();
    HWND w = CreateWindowExA(0, "ClosingRun", "run", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    SetTimer(w, 1, 100, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    return g_run;
}

}  // namespace

TEST_F(WindowTest, TheManualClockMovesOnlyWhenAdvancedOrSleptOn) {
    DWORD start = GetTickCount();
    EXPECT_EQ(GetTickCount(), start);
    Win32AdvanceClock(250);
    EXPECT_EQ(GetTickCount(), start + 250);
    Sleep(500);
    EXPECT_EQ(GetTickCount(), start + 750);
    EXPECT_TRUE(Win32ClockIsManual());
}

TEST_F(WindowTest, CalendarTimeFollowsTheManualClockAcrossMidnight) {
    SYSTEMTIME late{2026, 12, 0, 31, 23, 59, 59, 900};
    Win32UseManualClock(&late);
    SYSTEMTIME t;
    GetLocalTime(&t);
    EXPECT_EQ(t.wYear, 2026);
    EXPECT_EQ(t.wDayOfWeek, 4) << "31 December 2026 is a Thursday";
    EXPECT_EQ(t.wMilliseconds, 900);
    Win32AdvanceClock(150);
    GetLocalTime(&t);
    EXPECT_EQ(t.wYear, 2027);
    EXPECT_EQ(t.wMonth, 1);
    EXPECT_EQ(t.wDay, 1);
    EXPECT_EQ(t.wHour, 0);
    EXPECT_EQ(t.wSecond, 0);
    EXPECT_EQ(t.wMilliseconds, 50);
    EXPECT_EQ(t.wDayOfWeek, 5);
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    EXPECT_EQ(utc.wMilliseconds, 50);
}

TEST_F(WindowTest, TheTickCountNeverGoesBackAcrossClockSwitches) {
    Win32AdvanceClock(100000);
    DWORD manual = GetTickCount();
    Win32UseRealClock();
    EXPECT_GE(GetTickCount(), manual);
    Win32UseManualClock();
    DWORD again = GetTickCount();
    EXPECT_GE(again, manual);
    EXPECT_EQ(GetTickCount(), again);
}

TEST_F(WindowTest, ATimerTicksOnceWhenDueHoweverLateItIsTaken) {
    HWND w = MakeTop();
    EXPECT_EQ(SetTimer(w, 5, 100, nullptr), 5u);
    MSG msg;
    Win32AdvanceClock(99);
    EXPECT_FALSE(TakeTimer(&msg));
    Win32AdvanceClock(1);
    ASSERT_TRUE(TakeTimer(&msg));
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(TakeTimer(&msg));
    Win32AdvanceClock(350);
    EXPECT_TRUE(TakeTimer(&msg));
    EXPECT_FALSE(TakeTimer(&msg)) << "missed periods do not pile up";
    Win32AdvanceClock(99);
    EXPECT_FALSE(TakeTimer(&msg)) << "the next period counts from the tick taken";
    Win32AdvanceClock(1);
    EXPECT_TRUE(TakeTimer(&msg));
}

TEST_F(WindowTest, PostedMessagesGoBeforeDueTimers) {
    HWND w = MakeTop();
    SetTimer(w, 1, 10, nullptr);
    Win32AdvanceClock(10);
    PostMessageA(w, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_USER);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_TIMER);
}

TEST_F(WindowTest, WaitingForMessagesJumpsTheManualClockToTheNextTick) {
    HWND w = MakeTop();
    SetTimer(w, 1, 500, nullptr);
    SetTimer(w, 2, 100, nullptr);
    DWORD start = GetTickCount();
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_EQ(GetTickCount(), start + 100);
    std::vector<WPARAM> ids;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
        ids.push_back(msg.wParam);
    }
    EXPECT_EQ(ids, (std::vector<WPARAM>{2, 2, 2, 1, 2})) << "at 500 both are due, the older timer first";
    EXPECT_EQ(GetTickCount(), start + 500);
}

TEST_F(WindowTest, TheJumpingClockRunsTimersAndWaitsInOrderWithoutSleeping) {
    const std::vector<RunEvent> manual = RunToClose();
    ASSERT_EQ(manual, (std::vector<RunEvent>{
                          {WM_TIMER, 100}, {WM_TIMER, 200}, {WM_TIMER, 300}, {WM_CLOSE, 800}, {WM_DESTROY, 800}}));

    Win32UseJumpingClock();
    EXPECT_TRUE(Win32ClockJumps());
    EXPECT_FALSE(Win32ClockIsManual());
    // The jumping clock is the machine's clock plus every wait jumped over. Runs that slept through
    // their waits would take 6.4 s however fast the machine, and a Sleep jumped over moves the
    // clock by all of it while no time goes by.
    const auto wallStart = std::chrono::steady_clock::now();
    std::vector<RunEvent> jumping;
    for (int run = 0; run < 8; ++run) jumping = RunToClose();  // 6.4 s of waiting
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const DWORD beforeSleep = GetTickCount();
    const auto sleepStart = std::chrono::steady_clock::now();
    Sleep(4000);
    const double sleepWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - sleepStart).count();
    const DWORD slept = GetTickCount() - beforeSleep;  // around the wall time

    ASSERT_EQ(jumping.size(), manual.size());
    for (size_t i = 0; i < manual.size(); ++i) {
        EXPECT_EQ(jumping[i].message, manual[i].message) << i;
        // The clock also runs with the work done between the waits, here next to nothing.
        EXPECT_GE(jumping[i].at, manual[i].at) << i;
        EXPECT_LE(jumping[i].at, manual[i].at + wall * 1000 + 1) << i;
    }
    EXPECT_GE(slept, 4000u);
    EXPECT_LT(wall, 6.4) << "the runs' 6.4 s of the clock's time went by without being slept through";
    EXPECT_GT(slept / 1000.0 - sleepWall, 3.99) << "the Sleep's 4 s were jumped over, not slept";
    Win32UseRealClock();
    EXPECT_FALSE(Win32ClockJumps());
    EXPECT_GE(GetTickCount(), beforeSleep + slept) << "the tick count does not go back";
}

TEST_F(WindowTest, SettingATimerAgainRestartsItAndKillingStopsIt) {
    HWND w = MakeTop();
    SetTimer(w, 1, 100, nullptr);
    Win32AdvanceClock(60);
    SetTimer(w, 1, 100, nullptr);
    Win32AdvanceClock(60);
    MSG msg;
    EXPECT_FALSE(TakeTimer(&msg)) << "restarted at 60";
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_FALSE(KillTimer(w, 1));
    Win32AdvanceClock(1000);
    EXPECT_FALSE(TakeTimer(&msg));
    EXPECT_EQ(SetTimer((HWND)(INT_PTR)0x4444, 1, 10, nullptr), 0u) << "an unknown window";
}

TEST_F(WindowTest, TimersDieWithTheirWindow) {
    HWND w = MakeTop();
    HWND child = MakeChild(w, 1);
    SetTimer(child, 1, 10, nullptr);
    DestroyWindow(w);
    Win32AdvanceClock(100);
    MSG msg;
    EXPECT_FALSE(TakeTimer(&msg));
}

TEST_F(WindowTest, ATimerProcedureIsCalledByDispatchInsteadOfTheWindow) {
    HWND w = MakeTop();
    g_procTicks.clear();
    SetTimer(w, 9, 50, RecordTick);
    UINT_PTR threadTimer = SetTimer(nullptr, 0, 70, RecordTick);
    UINT_PTR otherThreadTimer = SetTimer(nullptr, 0, 70, RecordTick);
    EXPECT_NE(threadTimer, 0u);
    EXPECT_NE(threadTimer, otherThreadTimer) << "timers without a window get fresh ids";
    KillTimer(nullptr, otherThreadTimer);
    Log().clear();
    MSG msg;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(g_procTicks, (std::vector<std::pair<HWND, UINT_PTR>>{{w, 9}, {nullptr, threadTimer}}));
    EXPECT_TRUE(WindowsThatGot(WM_TIMER).empty());
    KillTimer(nullptr, threadTimer);
}
