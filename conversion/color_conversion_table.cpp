// The colour part of the pen conversion table: building from a JW header or the host drawing,
// registering pen colours in the host, the nearest-colour searches and the lookups.
#include "conversion/color_conversion_table.h"

#include <cmath>
#include <cstdlib>

#include "conversion/extr_cmd_dll.h"
#include "conversion/pen_error.h"
#include "host/host_drawings.h"
#include "host/host_record_limits.h"
#include "host/host_style_tables.h"
#include "jw/jw_header.h"

int ConvReadColorThreshold(const char* section, const CString& iniPath) {
    const uint16_t value =
        static_cast<uint16_t>(::GetPrivateProfileIntA(section, "RESEMBLECOLORTHRESHOLD", 0xFFFF, iniPath));
    if (value != 0xFFFF) {
        return value;
    }
    ::WritePrivateProfileStringA(section, "RESEMBLECOLORTHRESHOLD", "60", iniPath);
    return 60;
}

ColorConversionTable::ColorConversionTable() {
    for (int i = 0; i < kColorCount; ++i) {
        m_values[i] = 0x00FF00;
        m_map[i] = 4;
    }
}

// Absolute channel differences; unless all three are equal, red weighs 8, green 4, blue 2.
int ColorConversionTable::ColorDistance(uint32_t a, uint32_t b) {
    long d[3];
    for (int c = 0; c < 3; ++c) {
        d[c] = std::labs(static_cast<long>((b >> (8 * c)) & 0xFF) - static_cast<long>((a >> (8 * c)) & 0xFF));
    }
    if (!(d[0] == d[1] && d[1] == d[2])) {
        d[0] *= 8;
        d[1] *= 4;
        d[2] *= 2;
    }
    return static_cast<int>(std::sqrt(static_cast<double>(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])));
}

void ColorConversionTable::BuildFromJw(const CJwHeader& header) {
    const CExtrCmdDLL* app = ConvGetApp();
    if (app == nullptr) {
        return;
    }
    const CImportTransRuleCtl& rules = const_cast<CExtrCmdDLL*>(app)->GetImportRules();
    if (m_formatFlag) {
        const int autoConvert = rules.GetJwwAutoConvert();
        for (int i = autoConvert ? 0 : 100; i < kColorCount; ++i) {
            m_values[i] = header.GetPenColor(i);
        }
        for (int n = 1; !autoConvert && n <= 9; ++n) {
            m_map[n] = static_cast<uint16_t>(rules.GetJwwColor(n - 1));
        }
        return;
    }
    uint16_t builtIn[6];
    rules.GetJwcDefaultColors(builtIn);
    for (int n = 1; n <= 6; ++n) {
        m_map[n] = rules.GetJwcAutoConvert() ? builtIn[n - 1] : static_cast<uint16_t>(rules.GetJwcColor(n - 1));
    }
}

void ColorConversionTable::RegisterInHost(uint64_t drawing) {
    uint16_t count = 0;
    const CExtrCmdDLL* app = ConvGetApp();
    if (app == nullptr || !HostGetColorCount(drawing, &count)) {
        return;
    }
    const uint32_t background = HostGetBackgroundColor();
    const int threshold = ConvReadColorThreshold("JWCADIN", app->GetRuleIniPath());
    const int autoConvert = const_cast<CExtrCmdDLL*>(app)->GetImportRules().GetJwwAutoConvert();
    // Most SXF pens of a file hold the value of the pen before them: such a pen takes that pen's
    // index at once, as the lookup of the registered values would give it.
    bool previousKnown = false;
    for (int i = autoConvert ? 0 : 100; i < kColorCount; ++i) {
        if (i == 0 || (i >= 10 && i <= 99)) {
            m_map[i] = 4;
            previousKnown = false;
            continue;
        }
        if (previousKnown && m_values[i] == m_values[i - 1]) {
            m_map[i] = m_map[i - 1];
            continue;
        }
        const uint16_t index = RegisterOne(drawing, m_values[i], background, count, threshold);
        previousKnown = index != kNone;
        if (previousKnown) {
            m_map[i] = index;
        }
    }
}

// The host index of one pen colour value: an equal entry (black and white swapped on a
// background of the same colour), a new entry while the table has room, else the nearest.
uint16_t ColorConversionTable::RegisterOne(uint64_t drawing, uint32_t colour, uint32_t background, uint16_t& count,
                                           int threshold) {
    const auto known = m_registered.find(colour);
    if (known != m_registered.end()) {
        return known->second;
    }
    // A value with a high byte is no colour a drawing's table holds (korvan's store would not load
    // it): said, and the pen keeps the fallback index.
    if (!host_record::HeldColourValue(colour)) {
        ConvReportPenError(ConversionErrorCode::BadColor);
        return kNone;
    }
    uint32_t wanted = colour;
    if (background == 0x000000 && colour == 0x000000) {
        wanted = 0xFFFFFF;
    } else if (background == 0xFFFFFF && colour == 0xFFFFFF) {
        wanted = 0x000000;
    }
    int16_t index = 0;
    uint16_t result = kNone;
    if (HostFindColor(drawing, static_cast<int32_t>(wanted), &index)) {
        result = static_cast<uint16_t>(index);
    } else if (count >= 256) {
        const uint16_t nearest = NearestInCache(drawing, colour, threshold);
        result = nearest == kNone ? 4 : nearest;
    } else if (HostAddColor(drawing, static_cast<int32_t>(colour), &index) == 0) {
        result = static_cast<uint16_t>(index);
        ++count;
    } else {
        return kNone;
    }
    m_registered[colour] = result;
    return result;
}

// The nearest search over the host's entries, read from the host once per table.
uint16_t ColorConversionTable::NearestInCache(uint64_t drawing, uint32_t colour, int threshold) {
    if (!m_hostEntriesRead) {
        m_hostEntriesRead = true;
        ReadHostEntries(drawing, m_hostOrder, m_hostEntries);
    }
    return NearestAmong(m_hostOrder, m_hostEntries, colour, threshold);
}

uint16_t ColorConversionTable::FindNearestHostColor(uint64_t drawing, uint32_t colour, int threshold) const {
    std::vector<uint16_t> order;
    std::unordered_map<uint16_t, uint32_t> entries;
    if (!ReadHostEntries(drawing, order, entries)) {
        return kNone;
    }
    return NearestAmong(order, entries, colour, threshold);
}

// The in-use entries of the host's colour table (mode 0), in index order.
bool ColorConversionTable::ReadHostEntries(uint64_t drawing, std::vector<uint16_t>& order,
                                           std::unordered_map<uint16_t, uint32_t>& entries) {
    uint16_t count = 0;
    if (!HostGetColorCount(drawing, &count)) {
        return false;
    }
    for (uint16_t k = 0; k < count; ++k) {
        uint32_t value = 0;
        uint8_t inUse = 0;
        if (HostGetColorEntry(drawing, k, 0, &value, &inUse) && inUse) {
            order.push_back(k);
            entries[k] = value;
        }
    }
    return true;
}

// With threshold 0 the first equal entry; else the entry of least distance, the first on a tie.
uint16_t ColorConversionTable::NearestAmong(const std::vector<uint16_t>& order,
                                            const std::unordered_map<uint16_t, uint32_t>& entries, uint32_t colour,
                                            int threshold) {
    uint16_t best = kNone;
    int bestDistance = 0;
    for (uint16_t k : order) {
        const uint32_t value = entries.at(k);
        if (threshold == 0) {
            if (value == colour) {
                return k;
            }
            continue;
        }
        const int d = ColorDistance(colour, value);
        if (best == kNone || d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

// A colour above 999 is a host colour index plus 1000; any other outside the table is refused.
int ColorConversionTable::HostColorOutside(int jwColor) const {
    if (jwColor > 999) {
        return jwColor - 1000;
    }
    if (jwColor < 0 || jwColor >= kColorCount) {
        ConvReportPenError(ConversionErrorCode::BadColor);
        return 4;
    }
    return m_map[jwColor];  // not reached from GetHostColor
}
