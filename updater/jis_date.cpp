// Dates of the machine-parts notice: OLE automation dates from calendar parts and back, the
// HTTP date form (RFC 1123) and local time to UTC.
#include "updater/jis_notice.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date; months and days beyond their range roll
// over, as the conversion back shows.
long long DaysFromCivil(long long y, long long m, long long d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr long long kOleEpochDays = -25569;  // 1899-12-30 from 1970-01-01

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int MonthNumber(const std::string& name) {
    for (int i = 0; i < 12; ++i)
        if (strcasecmp(name.c_str(), kMonths[i]) == 0) return i + 1;
    return 0;
}

// A field read as atoi reads it (blanks, a sign, the digits up to the first other character), in
// 64 bits and saturated instead of overflowing: a date comes from a plain-HTTP page.
long long FieldValue(const std::string& token) { return std::strtoll(token.c_str(), nullptr, 10); }

bool FitsInInt(long long value) { return value >= INT_MIN && value <= INT_MAX; }

// strtok-like: the next token after skipping delimiters; false when none is left.
bool NextToken(const std::string& text, size_t& pos, const char* delimiters, std::string& token) {
    const size_t start = text.find_first_not_of(delimiters, pos);
    if (start == std::string::npos) return false;
    const size_t end = text.find_first_of(delimiters, start);
    token = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    pos = end == std::string::npos ? text.size() : end + 1;
    return true;
}

}  // namespace

JisDate JisDateFromParts(int year, int month, int day, int hour, int minute, int second) {
    JisDate date;
    // Parts outside their ranges never convert back to themselves; refusing them first keeps
    // every sum below small.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59) {
        date.status = JisDate::Status::invalid;
        return date;
    }
    const long long days = DaysFromCivil(year, month, day) - kOleEpochDays;
    const long long seconds = static_cast<long long>(hour) * 3600 + static_cast<long long>(minute) * 60 + second;
    date.value = static_cast<double>(days) + static_cast<double>(seconds) / 86400.0;
    const long long total = days * 86400 + seconds;
    const long long backDays = (total >= 0 ? total : total - 86399) / 86400;
    const long long rest = total - backDays * 86400;
    int y = 0, m = 0, d = 0;
    CivilFromDays(backDays + kOleEpochDays, y, m, d);
    const bool same =
        y == year && m == month && d == day && rest / 3600 == hour && rest / 60 % 60 == minute && rest % 60 == second;
    date.status = same ? JisDate::Status::valid : JisDate::Status::invalid;
    return date;
}

JisDate ParseHttpDate(LPCSTR text) {
    const std::string copy = text ? text : "";
    std::vector<std::string> tokens(7);
    size_t pos = 0;
    for (int i = 0; i < 7; ++i)
        if (!NextToken(copy, pos, i < 4 ? ", " : ",: ", tokens[i])) return JisDate();
    const int month = MonthNumber(tokens[2]);
    if (month == 0) return JisDate();
    long long parts[7] = {};
    for (int i : {1, 3, 4, 5, 6}) {
        parts[i] = FieldValue(tokens[i]);
        if (!FitsInInt(parts[i])) {
            JisDate date;
            date.status = JisDate::Status::invalid;
            return date;
        }
    }
    return JisDateFromParts(int(parts[3]), month, int(parts[1]), int(parts[4]), int(parts[5]), int(parts[6]));
}

double LocalToUtc(double localDate) {
    tzset();
    return localDate + static_cast<double>(timezone) / 86400.0;
}
