// CTime: conversion between the second count and local date and time fields, the current time
// from the process clock, and strftime formatting.
#include <afx.h>

// Keeps a time as one second count and converts through the C library's local time zone. The
// constructors build a struct tm, with years from 1900 and months from 0, and mktime turns it into
// m_time, letting a negative nDST leave daylight saving to the library. The getters and Format go
// back through LocalFields.
CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
    struct tm fields = {};
    fields.tm_year = nYear - 1900;
    fields.tm_mon = nMonth - 1;
    fields.tm_mday = nDay;
    fields.tm_hour = nHour;
    fields.tm_min = nMin;
    fields.tm_sec = nSec;
    fields.tm_isdst = nDST < 0 ? -1 : (nDST > 0 ? 1 : 0);
    m_time = static_cast<int64_t>(mktime(&fields));
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST) {}

CTime CTime::GetCurrentTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return CTime(now);
}

bool CTime::LocalFields(struct tm& out) const {
    time_t t = static_cast<time_t>(m_time);
    return localtime_r(&t, &out) != nullptr;
}

// Adds offset to turn a tm field into the caller's numbering: tm_mon 0 with offset 1 is January as
// 1. A failed conversion gives 0, without the offset.
int CTime::LocalField(int tm::*field, int offset) const {
    struct tm f;
    return LocalFields(f) ? f.*field + offset : 0;
}

int CTime::GetYear() const { return LocalField(&tm::tm_year, 1900); }
int CTime::GetMonth() const { return LocalField(&tm::tm_mon, 1); }
int CTime::GetDay() const { return LocalField(&tm::tm_mday, 0); }
int CTime::GetHour() const { return LocalField(&tm::tm_hour, 0); }
int CTime::GetMinute() const { return LocalField(&tm::tm_min, 0); }
int CTime::GetSecond() const { return LocalField(&tm::tm_sec, 0); }
int CTime::GetDayOfWeek() const { return LocalField(&tm::tm_wday, 1); }

CString CTime::Format(LPCSTR pszFormat) const {
    struct tm f;
    if (!pszFormat || !LocalFields(f)) return CString();
    char text[256];
    // strftime returns 0 when the result and its terminator do not fit in the 256 bytes, which
    // gives an empty string.
    size_t n = strftime(text, sizeof text, pszFormat, &f);
    return CString(text, static_cast<int>(n));
}
