// The key access of the rule sections and the decimal rounding of stored millimetre values.
#include "conversion/trans_rule_ini.h"

#include <climits>
#include <cmath>

int ConvRoundDecimals(double x, int n) {
    const double rounded = std::floor((x + 5.0 * std::pow(10.0, -n)) * std::pow(10.0, n - 1));
    // A value no int holds (a drawing's own, not what a control gives) goes to the nearer end.
    if (std::isnan(rounded)) return 0;
    if (rounded <= double(INT_MIN)) return INT_MIN;
    if (rounded >= double(INT_MAX)) return INT_MAX;
    return static_cast<int>(rounded);
}

namespace {

CString NumberedKey(const char* format, int n) {
    CString key;
    key.Format(format, n);
    return key;
}

}  // namespace

int TransRuleIni::Read(const char* key, int fallback) const {
    return static_cast<int>(::GetPrivateProfileIntA(m_section, key, fallback, m_path));
}

int TransRuleIni::ReadNumbered(const char* format, int n, int fallback) const {
    return Read(NumberedKey(format, n), fallback);
}

CString TransRuleIni::ReadText(const char* key, const CString& fallback, int size) const {
    char buffer[256] = {};
    ::GetPrivateProfileStringA(m_section, key, fallback, buffer, static_cast<DWORD>(size), m_path);
    return CString(buffer);
}

void TransRuleIni::Write(const char* key, int value) const {
    CString text;
    text.Format("%d", value);
    ::WritePrivateProfileStringA(m_section, key, text, m_path);
}

void TransRuleIni::WriteNumbered(const char* format, int n, int value) const { Write(NumberedKey(format, n), value); }

void TransRuleIni::WriteText(const char* key, const CString& value) const {
    ::WritePrivateProfileStringA(m_section, key, value, m_path);
}
