// The key access of the rule sections and the decimal rounding of stored millimetre values.
#include "conversion/trans_rule_ini.h"

#include <algorithm>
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

// format must hold exactly one integer conversion: LINEWIDTH_%d with 3 gives LINEWIDTH_3.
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

int TransRuleIni::ReadNumberedSaturated(const char* format, int n, int fallback) const {
    const CString text = ReadText(NumberedKey(format, n), "", 256);
    // Only an absent or empty value gives the fallback; text without leading digits is read as 0.
    if (text.IsEmpty()) {
        return fallback;
    }
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long long value = 0;
    // Stopping once value passes INT_MAX keeps the next multiplication well inside a long long,
    // however many digits follow.
    for (; *p >= '0' && *p <= '9' && value <= INT_MAX; ++p) {
        value = value * 10 + (*p - '0');
    }
    if (*p >= '0' && *p <= '9') {
        value = static_cast<long long>(INT_MAX) + 1;  // more digits: beyond an int in any case
    }
    return static_cast<int>(
        std::clamp(negative ? -value : value, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

// size counts the terminating null and must not exceed the 256 bytes of buffer; longer text is
// cut.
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

// An empty value still leaves the key in place, because a CString never converts to the null
// pointer that would delete it.
void TransRuleIni::WriteText(const char* key, const CString& value) const {
    ::WritePrivateProfileStringA(m_section, key, value, m_path);
}
