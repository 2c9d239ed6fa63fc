// CTime: local date and time fields, the day of the week, strftime formatting, ordering, and
// the current time taken from the process clock.
#include <afx.h>

#include <gtest/gtest.h>

TEST(CoreTime, FieldsComeBackAsGiven) {
    struct Case {
        int y, mo, d, h, mi, s, dayOfWeek;
    } cases[] = {
        {2026, 12, 13, 7, 5, 9, 1},    // a Sunday
        {2024, 2, 29, 23, 59, 58, 5},  // a leap day, a Thursday
        {1999, 1, 1, 0, 0, 0, 6},      // a Friday
        {2038, 1, 19, 12, 0, 0, 3},    // past the 32-bit second count in some zones
    };
    for (const Case& c : cases) {
        CTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.GetYear(), c.y);
        EXPECT_EQ(t.GetMonth(), c.mo);
        EXPECT_EQ(t.GetDay(), c.d);
        EXPECT_EQ(t.GetHour(), c.h);
        EXPECT_EQ(t.GetMinute(), c.mi);
        EXPECT_EQ(t.GetSecond(), c.s);
        EXPECT_EQ(t.GetDayOfWeek(), c.dayOfWeek) << c.y << "-" << c.mo << "-" << c.d;
    }
}

TEST(CoreTime, FormatsInLocalTime) {
    CTime t(2026, 3, 4, 5, 6, 7);
    EXPECT_STREQ(t.Format("%Y/%m/%d %H:%M:%S"), "2026/03/04 05:06:07");
    EXPECT_STREQ(t.Format("%y%m%d"), "260304");
    EXPECT_STREQ(t.Format(""), "");
}

TEST(CoreTime, OrdersBySeconds) {
    CTime a(static_cast<time_t>(100)), b(static_cast<time_t>(101));
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(b >= a);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == CTime(static_cast<time_t>(100)));
    EXPECT_EQ(CTime().GetTime(), 0);
    EXPECT_EQ(CTime(2026, 1, 1, 0, 0, 1).GetTime() - CTime(2026, 1, 1, 0, 0, 0).GetTime(), 1);
}

TEST(CoreTime, CurrentTimeFollowsTheProcessClock) {
    SYSTEMTIME start = {};
    start.wYear = 2025;
    start.wMonth = 6;
    start.wDay = 30;
    start.wHour = 23;
    start.wMinute = 59;
    start.wSecond = 30;
    Win32UseManualClock(&start);
    CTime now = CTime::GetCurrentTime();
    EXPECT_EQ(now.GetYear(), 2025);
    EXPECT_EQ(now.GetMonth(), 6);
    EXPECT_EQ(now.GetDay(), 30);
    EXPECT_EQ(now.GetSecond(), 30);
    Win32AdvanceClock(45 * 1000);
    CTime later = CTime::GetCurrentTime();
    EXPECT_EQ(later.GetTime() - now.GetTime(), 45);
    EXPECT_EQ(later.GetMonth(), 7);
    EXPECT_EQ(later.GetMinute(), 0);
    Win32UseRealClock();
}
