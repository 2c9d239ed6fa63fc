// The process clock and its timers: the manual clock moves only when advanced or slept on,
// timers tick once when due, and a waiting loop jumps to the next tick.
#include "window_test_support.h"

using namespace win32test;

namespace {

std::vector<std::pair<HWND, UINT_PTR>> g_procTicks;
void CALLBACK RecordTick(HWND hwnd, UINT message, UINT_PTR id, DWORD) {
    if (message == WM_TIMER) g_procTicks.push_back({hwnd, id});
}

bool TakeTimer(MSG* msg) { return PeekMessageA(msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE); }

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
