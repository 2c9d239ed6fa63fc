// Formatting a value: the whole printed form is made first, however long, then the precision,
// zero suppression, digit grouping and inch mark applied; a result over 255 bytes is refused.
#include "dimension/text/dim_value_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/parts/dim_element_ops.h"
#include "dimension/text/dim_text_state.h"

namespace {

DimTextModuleState::UnitChange& g_unitChange = DimTextModule().unitChange;

// The whole printed form, however long; the caller refuses what does not fit.
std::string Print(double value, int decimals) {
    const int length = std::snprintf(nullptr, 0, "%0.*f", decimals, value);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%0.*f", decimals, value);
    text.resize(static_cast<size_t>(length));
    return text;
}

// Inserts a separator after every third digit of the integer part, counted from its right end.
std::string Group(const std::string& text, char separator) {
    const size_t point = text.find('.');
    const size_t end = point == std::string::npos ? text.size() : point;
    const size_t first = text.find_first_of("0123456789");
    if (first == std::string::npos || first >= end) {
        return text;
    }
    std::string out = text.substr(end);
    size_t run = 0;
    for (size_t i = end; i-- > first;) {
        if (run == 3) {
            out.insert(out.begin(), separator);
            run = 0;
        }
        out.insert(out.begin(), text[i]);
        ++run;
    }
    return text.substr(0, first) + out;
}

}  // namespace

int32_t DimGetPrecisionCode() { return DimReadHostAttributes().block102[dim_set::kPrecision]; }

void DimSetUnitChangeFormatting(int32_t on, int32_t unit) {
    g_unitChange.on = on;
    g_unitChange.inch = unit == 4 ? 1 : 0;
}

int32_t DimFormatValue(double value, char* text, int32_t mode, int32_t precision, int32_t grouping) {
    const DimAttributeSet& set = DimReadHostAttributes();
    int32_t p = precision == -10 ? set.block102[dim_set::kPrecision] : (precision & 0xFF);
    int32_t g = grouping;
    if (grouping == -1) DimGetCommaMode(&g);
    if (g == 9) g = 0;
    int32_t z = dim_set::Get<uint16_t>(set.block102, dim_set::kZeroSuppression);
    if (mode == 3) z = 0;
    if (mode == 4) z = 1;

    text[0] = '\0';
    if (!std::isfinite(value)) {
        return 0;
    }
    std::string printed;
    if (mode == 0) {
        p = 2;
        if (value >= 1e-13 && value <= 0.01) value = 0.01;
        printed = Print(value, 2);
    } else if (p >= 10 && p <= 12) {
        const double unit = p == 10 ? 10 : p == 11 ? 100 : 1000;
        const double rounded = std::atof(Print(value / unit + 1e-11, 0).c_str());
        p = 0;
        printed = Print(rounded * unit, 0);
    } else {
        if (p > 9) p = 9;  // codes above 12 print as many decimals as the largest code
        printed = Print(value + 1e-11, p);
    }
    if (printed.empty()) {
        text[0] = '\0';
        return 0;
    }
    if (z != 0 && p != 0 && printed.find('.') != std::string::npos) {
        size_t removed = 0;
        while (printed.size() > 1 && printed.back() == '0') {
            printed.pop_back();
            ++removed;
        }
        if (removed > 0 && printed.back() == '.') printed.pop_back();
    }
    if (g != 0 || mode == 0 || g_unitChange.on) {
        if (g == 1) printed = Group(printed, ',');
        if (g == 2) printed = Group(printed, ' ');
    }
    if (g_unitChange.on ? g_unitChange.inch == 1 : (mode != 0 && DimGetUnitCode(0) == 4)) {
        printed += '"';
    }
    if (printed.size() >= kDimValueTextSize) {
        return 0;  // a value too large for the text: nothing is written
    }
    std::memcpy(text, printed.c_str(), printed.size() + 1);
    return 1;
}
