// The process clock (the machine's; the machine's with waits jumped over; or a manual one that
// tests advance) and the timers that run on it. The tick count never goes back, including across
// a switch between the clocks.
#include "win32/winunwatched.h"
#include "win32/ui_window_registry.h"
#include "win32/winclock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

using namespace win32ui;

namespace {

using SteadyClock = std::chrono::steady_clock;
using SystemClock = std::chrono::system_clock;

// A single Clock record and one timer list, each a static inside an accessor, hold all the state
// here. Ticks come from NowMs, which reads manualTick or the steady clock, while calendar time
// comes from LocalMs. Nothing fires on its own: a caller polls TakeDueTimer for a WM_TIMER
// message, and can use NextTimerDue and WaitUntil to pass the time until the next one. Each switch
// of clock carries the current tick over, so due times already stored keep their meaning.
struct Clock {
    bool manual = false;
    bool jumping = false;  // the machine's clock, but a wait jumps over its time instead of sleeping
    SteadyClock::time_point realBase = SteadyClock::now();
    uint64_t realOffset = 1000;  // ticks of the real clock = offset + ms since realBase
    int64_t jumpedMs = 0;        // time jumped over since the jumping clock began (calendar time too)
    uint64_t manualTick = 0;
    int64_t manualLocalMs = 0;  // local calendar time at manualTick, as ms since 1970 (no zone)
    uint64_t manualStartTick = 0;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    uint64_t due;
};

Clock& TheClock() {
    static Clock clock;
    return clock;
}

std::vector<Timer>& Timers() {
    static std::vector<Timer> timers;
    return timers;
}

// After a switch from a manual clock at tick 5000, realOffset is 5000 and realBase is that moment,
// so 20 ms later this gives 5020.
uint64_t RealTick() {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - TheClock().realBase);
    return TheClock().realOffset + (uint64_t)elapsed.count();
}

// The zone offset is already inside ms, so gmtime_r merely splits the value; localtime_r would add
// the zone a second time. For example, 1500 gives second 1 and 500 milliseconds.
SYSTEMTIME FromMs(int64_t ms) {
    time_t seconds = (time_t)(ms / 1000);
    tm parts{};
    gmtime_r(&seconds, &parts);
    return SYSTEMTIME{(WORD)(parts.tm_year + 1900), (WORD)(parts.tm_mon + 1), (WORD)parts.tm_wday, (WORD)parts.tm_mday,
                      (WORD)parts.tm_hour,          (WORD)parts.tm_min,       (WORD)parts.tm_sec,  (WORD)(ms % 1000)};
}

// Inverse of FromMs: timegm applies no zone, and wDayOfWeek is not read.
int64_t ToMs(const SYSTEMTIME& t) {
    tm parts{};
    parts.tm_year = t.wYear - 1900;
    parts.tm_mon = t.wMonth - 1;
    parts.tm_mday = t.wDay;
    parts.tm_hour = t.wHour;
    parts.tm_min = t.wMinute;
    parts.tm_sec = t.wSecond;
    return (int64_t)timegm(&parts) * 1000 + t.wMilliseconds;
}

// Local calendar time now, as ms since 1970 with the zone offset added.
int64_t RealLocalMs() {
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(SystemClock::now().time_since_epoch()).count();
    time_t seconds = (time_t)(now / 1000);
    tm parts{};
    localtime_r(&seconds, &parts);
    return now + (int64_t)parts.tm_gmtoff * 1000;
}

// A manual clock started at tick 1000 and advanced to 1250 shows its start time plus 250 ms.
int64_t LocalMs() {
    Clock& c = TheClock();
    if (!c.manual) return RealLocalMs() + c.jumpedMs;
    return c.manualLocalMs + (int64_t)(c.manualTick - c.manualStartTick);
}

int64_t ZoneOffsetMs() {
    time_t seconds = time(nullptr);
    tm parts{};
    localtime_r(&seconds, &parts);
    return (int64_t)parts.tm_gmtoff * 1000;
}

// A null filter accepts every timer, including those without a window; a window as filter accepts
// its own timers and those of its children.
bool TimerMatches(const Timer& t, HWND filter) {
    if (!filter) return true;
    return t.hwnd && (t.hwnd == filter || IsChild(filter, t.hwnd));
}

}  // namespace

namespace win32ui {

uint64_t NowMs() { return TheClock().manual ? TheClock().manualTick : RealTick(); }

// Picks the timer with the earliest due time; on a tie the one set first wins. With remove false
// the timer stays due, so the next call can report it again.
bool TakeDueTimer(HWND filter, MSG* msg, bool remove) {
    uint64_t now = NowMs();
    Timer* best = nullptr;
    for (Timer& t : Timers())
        if (t.due <= now && TimerMatches(t, filter) && (!best || t.due < best->due)) best = &t;
    if (!best) return false;
    *msg = MSG{best->hwnd, WM_TIMER, best->id, (LPARAM)best->proc, (DWORD)now, {0, 0}};
    // The next period counts from now, so missed periods merge into one message: a 100 ms timer
    // due at 1100 but taken at 1350 is next due at 1450.
    if (remove) best->due = now + best->elapse;
    return true;
}

std::optional<uint64_t> NextTimerDue(HWND filter) {
    std::optional<uint64_t> next;
    for (const Timer& t : Timers())
        if (TimerMatches(t, filter) && (!next || t.due < *next)) next = t.due;
    return next;
}

void KillWindowTimers(HWND hwnd) {
    std::erase_if(Timers(), [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

void WaitUntil(uint64_t tick) {
    uint64_t now = NowMs();
    // The cap keeps the difference within a DWORD and below INFINITE. On a manual clock this Sleep
    // advances the time instead of blocking.
    if (tick > now) Sleep((DWORD)std::min<uint64_t>(tick - now, 0xFFFFFFFEu));
}

}  // namespace win32ui

// ---- the clock -----------------------------------------------------------------------------------

void Win32UseManualClock(const SYSTEMTIME* startLocalTime) {
    Clock& c = TheClock();
    // The tick and the calendar time must be read before manual is set and jumpedMs is cleared, or
    // they would come from the wrong clock.
    uint64_t tick = NowMs();
    c.manualLocalMs = startLocalTime ? ToMs(*startLocalTime) : LocalMs();
    c.manual = true;
    c.jumping = false;
    c.jumpedMs = 0;
    c.manualTick = tick;
    c.manualStartTick = tick;
}

void Win32UseRealClock() {
    Clock& c = TheClock();
    c.jumping = false;
    c.jumpedMs = 0;
    // Ticks already jumped over stay in realOffset, so the tick count holds while the calendar
    // returns to the machine's.
    if (!c.manual) return;
    c.realBase = SteadyClock::now();
    c.realOffset = c.manualTick;
    c.manual = false;
}

void Win32UseJumpingClock() {
    // Leaves a manual clock first and clears jumpedMs, so jumped calendar time starts from zero.
    Win32UseRealClock();
    TheClock().jumping = true;
}

bool Win32ClockIsManual() { return TheClock().manual; }

bool Win32ClockJumps() { return TheClock().jumping; }

void Win32AdvanceClock(DWORD milliseconds) {
    if (TheClock().manual) TheClock().manualTick += milliseconds;
}

void Sleep(DWORD milliseconds) {
    Clock& c = TheClock();
    if (c.manual) {
        Win32AdvanceClock(milliseconds);
    } else if (c.jumping) {
        // Both values move together, so ticks and calendar time advance by the same amount.
        c.realOffset += milliseconds;
        c.jumpedMs += milliseconds;
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

// Keeps the low 32 bits, so the value wraps to 0 after about 49.7 days.
DWORD GetTickCount() { return (DWORD)NowMs(); }

ULONGLONG GetTickCount64() { return NowMs(); }

void GetLocalTime(LPSYSTEMTIME time) {
    if (time) *time = FromMs(LocalMs());
}

void GetSystemTime(LPSYSTEMTIME time) {
    if (time) *time = FromMs(LocalMs() - ZoneOffsetMs());
}

// ---- timers --------------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    static UINT_PTR nextThreadTimerId = 0x7FF0;
    if (hwnd && !IsWindow(hwnd)) return 0;
    // A period of 0 would leave a timer due again the moment it was taken.
    UINT elapse = std::max<UINT>(elapseMs, 10);  // the shortest period Windows keeps
    // A timer without a window ignores the caller's id and gets a fresh one, which KillTimer then
    // needs together with a null window.
    if (!hwnd) id = ++nextThreadTimerId;
    // Setting the same window and id again replaces the old timer and restarts its period.
    std::erase_if(Timers(), [&](const Timer& t) { return hwnd && t.hwnd == hwnd && t.id == id; });
    Timers().push_back(Timer{hwnd, id, elapse, proc, NowMs() + elapse});
    // Zero means failure, so a window timer with id 0 reports 1, though it is stored and delivered
    // under 0.
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    size_t removed = std::erase_if(Timers(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return removed ? TRUE : FALSE;
}
