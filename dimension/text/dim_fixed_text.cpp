// Writing and reading fixed-width fields of the stored records: every field is printed into a
// buffer large enough for any value and then cut to its width, so no field spills into the next;
// a piece read past the end of a short record is empty.
#include "dimension/text/dim_fixed_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

std::string Piece(const std::string& data, size_t from, long to) {
    if (from >= data.size()) return {};
    const size_t end = to < 0 ? data.size() : std::min(data.size(), static_cast<size_t>(to));
    return end > from ? data.substr(from, end - from) : std::string();
}

}  // namespace

void DimFormatFixedDouble(std::string& text, double value, int width) {
    const double magnitude = std::fabs(value);
    if (!(magnitude < 999999999) || magnitude <= 1e-12) value = 0;
    char printed[64];
    std::snprintf(printed, sizeof printed, "%0.*f", width, value);
    text.append(std::string(printed).substr(0, static_cast<size_t>(width)));
}

void DimFormatFixedInt(std::string& text, int64_t value, int width) {
    char printed[64];
    std::snprintf(printed, sizeof printed, "%*lld", width, static_cast<long long>(value));
    text.append(std::string(printed).substr(0, static_cast<size_t>(width)));
}

void DimFormatFixedText(std::string& text, const char* value, int width) {
    std::string field(value != nullptr ? value : "");
    field.resize(static_cast<size_t>(width), ' ');
    text.append(field);
}

double DimParseFixedDouble(const std::string& data, size_t from, long to) {
    return std::atof(Piece(data, from, to).c_str());
}

int32_t DimParseFixedInt(const std::string& data, size_t from, long to) {
    return static_cast<int32_t>(std::atol(Piece(data, from, to).c_str()));
}

std::string DimParseFixedText(const std::string& data, size_t from, long to) {
    std::string piece = Piece(data, from, to), out;
    for (char c : piece) {
        if (c != ' ') out += c;
    }
    return out;
}
