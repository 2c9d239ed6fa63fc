// The export side of the colour table: the pen colours of the written file, user SXF colours
// for host colours the pens do not hold, and the host-to-JW colour lookup.
#include "conversion/color_conversion_table.h"

#include "conversion/extr_cmd_dll.h"
#include "conversion/pen_error.h"
#include "host/host_drawings.h"
#include "host/host_record_limits.h"
#include "host/host_style_tables.h"
#include "jw/jw_header.h"

namespace {

const uint32_t kSxfStandard[16] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
                                   0x8000C0, 0x4080C0, 0x0080FF, 0x80C080, 0xFF8000, 0xFF4080, 0xC0C0C0, 0x808080};

bool IsCandidate(int jwColor) { return (jwColor >= 1 && jwColor <= 8) || jwColor >= 101; }

}  // namespace

void ColorConversionTable::GiveJwColor(int jwColor, uint32_t colour, CJwHeader* header) {
    m_values[jwColor] = colour;
    if (IsCandidate(jwColor)) {
        m_exact.emplace(colour, static_cast<uint16_t>(jwColor));
    }
    if (header != nullptr) {
        header->SetPenColor(jwColor, colour);
        header->SetPrintPenColor(jwColor, colour);
    }
}

void ColorConversionTable::SetSxfStandardColors(uint32_t values[kColorCount], CJwHeader* header) {
    for (int i = 0; i < 16; ++i) {
        values[101 + i] = kSxfStandard[i];
        if (header != nullptr) {
            header->SetPenColor(101 + i, kSxfStandard[i]);
            header->SetPrintPenColor(101 + i, kSxfStandard[i]);
        }
    }
}

void ColorConversionTable::BuildFromHost(CJwHeader& header) {
    CExtrCmdDLL* app = ConvGetApp();
    const uint64_t drawing = HostGetCurrentDrawing();
    if (app == nullptr || drawing == 0) {
        return;
    }
    const CExportTransRuleCtl& rules = app->GetExportRules();
    for (uint32_t& value : m_values) {
        value = kNotGiven;
    }
    m_exact.clear();
    const int threshold = ConvReadColorThreshold("JWCADOUT", app->GetRuleIniPath());
    const bool white = rules.GetIsWhiteBgUsed() != 0;
    GiveJwColor(0, white ? 0xFFFFFF : 0x000000, &header);
    for (int n = 1; n <= 9; ++n) {
        GiveJwColor(n, white ? rules.GetColorForWhiteBg(n - 1) : rules.GetColorForBlackBg(n - 1), &header);
    }
    for (int i = 0; i < 16; ++i) {
        GiveJwColor(101 + i, kSxfStandard[i], &header);
    }
    m_nextUserColor = 117;
    uint16_t count = 0;
    const int hostCount = rules.GetAutoConvertColor() ? (HostGetColorCount(drawing, &count) ? count : 0) : 256;
    for (int k = 0; k < hostCount && k < 256; ++k) {
        uint32_t value = 0;
        uint8_t inUse = 0;
        if (!HostGetColorEntry(drawing, static_cast<uint16_t>(k), 1, &value, &inUse) || !inUse) {
            continue;
        }
        const int g = rules.GetAutoConvertColor() ? 0 : rules.GetColorNo(k);
        m_map[k] = g != 0 && g <= 116 ? static_cast<uint16_t>(g)
                                      : ColorForValue(g != 0 ? rules.GetColor(k) : value, threshold, header);
    }
}

// The JW colour of a colour value: an equal pen, else a new user SXF colour while any is left,
// else the nearest pen (2 when none).
uint16_t ColorConversionTable::ColorForValue(uint32_t colour, int threshold, CJwHeader& header) {
    if (m_nextUserColor <= 356) {
        const uint16_t equal = FindJwColor(colour, 0);
        if (equal != kNone) {
            return equal;
        }
        GiveJwColor(m_nextUserColor, colour, &header);
        return static_cast<uint16_t>(m_nextUserColor++);
    }
    const uint16_t nearest = FindJwColor(colour, threshold);
    return nearest == kNone ? 2 : nearest;
}

// JW colours 1 .. 8, then 101 up to the first not given: an equal value at once, else with a
// nonzero threshold the nearest, the first on a tie.
uint16_t ColorConversionTable::FindJwColor(uint32_t colour, int threshold) const {
    const auto equal = m_exact.find(colour);
    if (equal != m_exact.end()) {
        return equal->second;
    }
    uint16_t best = kNone;
    int bestDistance = 0;
    for (int c = 1; threshold != 0 && c < kColorCount; c = c == 8 ? 101 : c + 1) {
        if (c >= 101 && m_values[c] == kNotGiven) {
            break;
        }
        const int d = ColorDistance(colour, m_values[c]);
        if (best == kNone || d < bestDistance) {
            best = static_cast<uint16_t>(c);
            bestDistance = d;
        }
    }
    return best;
}

int ColorConversionTable::GetJwColor(int hostColor) const {
    const uint16_t h = static_cast<uint16_t>(hostColor);
    if (h < host_record::kExportColourCount) {
        return m_map[h];
    }
    ConvReportPenError(ConversionErrorCode::BadColor);
    return 0;
}
