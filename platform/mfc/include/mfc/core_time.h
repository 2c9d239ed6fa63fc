// CTime: a point in time as seconds since 1970-01-01 00:00 UTC, with fields and formatting in
// local time.
#pragma once

#include "mfc/core_string.h"

#include <ctime>

class CTime {
public:
    CTime() = default;
    CTime(time_t time) : m_time(static_cast<int64_t>(time)) {}
    // Local date and time; nDST < 0 lets the time zone decide about summer time.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    CTime(const SYSTEMTIME& st, int nDST = -1);

    static CTime GetCurrentTime();  // from the process clock of the Windows layer

    time_t GetTime() const { return static_cast<time_t>(m_time); }
    int GetYear() const;
    int GetMonth() const;  // 1-12
    int GetDay() const;    // 1-31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday .. 7 = Saturday

    CString Format(LPCSTR pszFormat) const;  // strftime forms, local time

    bool operator==(const CTime& t) const { return m_time == t.m_time; }
    bool operator!=(const CTime& t) const { return m_time != t.m_time; }
    bool operator<(const CTime& t) const { return m_time < t.m_time; }
    bool operator>(const CTime& t) const { return m_time > t.m_time; }
    bool operator<=(const CTime& t) const { return m_time <= t.m_time; }
    bool operator>=(const CTime& t) const { return m_time >= t.m_time; }

private:
    bool LocalFields(struct tm& out) const;
    int LocalField(int tm::*field, int offset) const;  // 0 when the time has no local form

    int64_t m_time = 0;
};
