// The line-width table: import lookups of host width indexes (found, nearest while the host
// table is full, or added by the host) and export widths of the pens and elements.
#include "conversion/line_width_conversion_table.h"

#include <algorithm>
#include <cmath>

#include "conversion/extr_cmd_dll.h"
#include "conversion/pen_error.h"
#include "conversion/trans_rule_ini.h"
#include "host/host_drawings.h"
#include "host/host_style_tables.h"
#include "host/host_tolerance.h"
#include "jw/jw_header.h"

namespace {

// Pens whose width index is always 0.
bool IsWidthlessPen(int c) { return c == 0 || (c >= 9 && c <= 99); }

}  // namespace

LineWidthConversionTable::LineWidthConversionTable() {
    for (int i = 0; i < kColorCount; ++i) {
        m_hostWidths[i] = 0;
        m_zeroKept[i] = IsWidthlessPen(i);
        m_widths[i] = 0.13;
    }
}

void LineWidthConversionTable::SetFormatFlag(int flag) {
    m_formatFlag = flag;
    ForgetKeptZeros();
}

void LineWidthConversionTable::ForgetKeptZeros() {
    for (int i = 0; i < kColorCount; ++i) {
        m_zeroKept[i] = IsWidthlessPen(i);
    }
}

void LineWidthConversionTable::BuildFromJw(const CJwHeader& header) {
    for (int i = 0; m_formatFlag && i < kColorCount; ++i) {
        m_widths[i] = header.GetPenWidth(i) & 0xFF;
    }
    ForgetKeptZeros();
}

int LineWidthConversionTable::ComputeAndKeep(int c) {
    if (c < 0 || c >= kColorCount) {
        ConvReportPenError(ConversionErrorCode::BadLineWidth);
        return 0;
    }
    bool asked = false;
    m_hostWidths[c] = static_cast<uint8_t>(ComputeHostWidth(c, asked));
    // Outside a run (no application) the answer may change once a run starts: not kept.
    m_zeroKept[c] = m_hostWidths[c] == 0 && !asked && ConvGetApp() != nullptr;
    return m_hostWidths[c];
}

int LineWidthConversionTable::ComputeHostWidth(int c, bool& asked) {
    const CExtrCmdDLL* app = ConvGetApp();
    if (!m_formatFlag || app == nullptr || IsWidthlessPen(c)) {
        return 0;
    }
    const int w = static_cast<int>(m_widths[c]);
    if (c <= 8 && w <= 16) {
        return w == 0 ? 0 : const_cast<CExtrCmdDLL*>(app)->GetImportRules().GetJwwLineDotWidth(w - 1);
    }
    asked = true;
    return FindHostWidth(w);
}

// The host's in-use widths (index 9 left out), read once; while the table is full their
// widths are recorded in 1/100 mm for the nearest search.
bool LineWidthConversionTable::ReadHostWidths(uint64_t drawing) {
    if (m_hostRead) {
        return true;
    }
    if (!HostGetLineWidthCount(drawing, &m_hostCount)) {
        return false;
    }
    m_hostRead = true;
    m_hostEntries.clear();
    for (uint16_t k = 0; k < m_hostCount && k < 256; ++k) {
        uint8_t inUse = 0;
        double width = 0;
        int32_t value = 0;
        if (k == 9 || !HostGetLineWidthEntry(drawing, static_cast<uint8_t>(k), &inUse, &width, &value) || !inUse) {
            continue;
        }
        if (m_hostCount >= 16 && k < 16) {
            m_recorded[k] = static_cast<uint16_t>(width * 100);
        }
        m_hostEntries.push_back({k, width});
    }
    return true;
}

int LineWidthConversionTable::FindHostWidth(int w) {
    const uint64_t drawing = HostGetCurrentDrawing();
    if (!m_formatFlag || w == 0 || drawing == 0 || !ReadHostWidths(drawing)) {
        return 0;
    }
    const auto known = m_found.find(w);
    if (known != m_found.end()) {
        return known->second;
    }
    const double d = w / 100.0;
    const double tolerance = HostGetDistanceTolerance();
    int result = -1;
    for (const HostWidth& entry : m_hostEntries) {
        if (std::fabs(d - entry.width) <= tolerance) {
            result = entry.index;
            break;
        }
    }
    if (result < 0 && m_hostCount >= 16) {
        result = NearestHostWidth(w);
    } else if (result < 0) {
        uint8_t index = 0;
        HostFindLineWidth(drawing, d, d >= 1.0 ? 2 : (d >= 0.35 ? 1 : 0), &index);
        result = index;
        m_hostRead = false;  // the host may have added the width
    }
    m_found[w] = result;
    return result;
}

// The largest recorded width not above w (first among equals); else the smallest below 13.
int LineWidthConversionTable::NearestHostWidth(int w) const {
    int best = -1;
    for (int k = 0; k < 16; ++k) {
        const int r = m_recorded[k];
        if (k != 9 && r != 0 && r <= w && (best < 0 || r > m_recorded[best])) {
            best = k;
        }
    }
    for (int k = 0; best < 0 && k < 16; ++k) {
        const int r = m_recorded[k];
        if (k != 9 && r != 0 && r < 13) {
            best = k;
        }
    }
    for (int k = best + 1; best >= 0 && m_recorded[best] > w && k < 16; ++k) {
        const int r = m_recorded[k];
        if (k != 9 && r != 0 && r < m_recorded[best]) {
            best = k;  // the smallest below 13, the first among equals
        }
    }
    return best < 0 ? 0 : best;
}

void LineWidthConversionTable::BuildFromHost(CJwHeader& header) {
    CExtrCmdDLL* app = ConvGetApp();
    for (int c = 0; c < kColorCount; ++c) {
        m_hostWidths[c] = 1;
        m_widths[c] = c >= 1 && c <= 8 && app != nullptr ? app->GetExportRules().GetPrintLineWidth(c - 1) : 0.18;
        header.SetPenWidth(c, 1);
        // A print width of a hand-edited rules file beyond the file's 16 bits is taken at the nearer
        // end, as an element's width is; 0 and below leave the pen's default.
        const int hundredths = std::clamp(ConvRoundDecimals(m_widths[c], 3), 0, kMostJwWidth);
        header.SetPrintPenWidth(c, static_cast<DWORD>(hundredths));
        header.SetPrintPenWidthMm(c, std::min(m_widths[c], kMostJwWidth / 100.0));
    }
    ForgetKeptZeros();
    m_jwWidths.clear();
}

// The JW width of an element: 0 (the pen's own) for pens 1 .. 8 when widths follow the colour,
// else the rule's width of the host width; 18 for a width the host does not define. The host
// is asked once per width index.
int LineWidthConversionTable::GetJwWidth(int c, int w) {
    CExtrCmdDLL* app = ConvGetApp();
    if (app == nullptr) {
        return 18;
    }
    auto known = m_jwWidths.find(w);
    if (known == m_jwWidths.end()) {
        const uint64_t drawing = HostGetCurrentDrawing();
        uint8_t inUse = 0;
        double width = 0;
        int32_t value = 0;
        const bool defined = drawing != 0 && w >= 0 && w <= 255 &&
                             HostGetLineWidthEntry(drawing, static_cast<uint8_t>(w), &inUse, &width, &value);
        // A rule's width beyond what the element's 16 bits hold (a hand-edited rules file: the
        // sheet keeps 0.01 to 5 mm) is taken at the nearer end, 0 or 655.35 mm.
        const int jw =
            defined ? std::clamp(ConvRoundDecimals(app->GetExportRules().GetLineWidth(w), 3), 0, kMostJwWidth) : 18;
        known = m_jwWidths.emplace(w, defined ? jw : -18).first;
    }
    if (known->second < 0) {
        return 18;
    }
    if (app->GetExportRules().GetConvertWithColorSetting() && c >= 1 && c <= 8) {
        return 0;
    }
    return known->second;
}
