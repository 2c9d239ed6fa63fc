// The import side of the line-type table: JW dash patterns decoded into pitch rows, SXF
// standard types mapped, and host line types found or created on first use: under the name the
// file gives a user line type, else (or when another host type has that name) "JwLineType%d".
#include <algorithm>
#include <cstring>
#include <vector>

#include "conversion/extr_cmd_dll.h"
#include "conversion/pen_error.h"
#include "conversion/line_type_conversion_table.h"
#include "host/host_drawings.h"
#include "host/host_record_limits.h"
#include "host/host_style_tables.h"
#include "jw/jw_header.h"

namespace {

const CImportTransRuleCtl* Rules() {
    CExtrCmdDLL* app = ConvGetApp();
    return app != nullptr ? &app->GetImportRules() : nullptr;
}

const DWORD kNormalized[24][3] = {
    {0x10101010, 0x80, 8},        {0x22222222, 0x8, 4},         {0x99999999, 0xC, 4},
    {0xCCCCCCCC, 0xC, 4},         {0xC3C3C3C3, 0xF0, 8},        {0xE7E7E7E7, 0xFC, 8},
    {0xF00FF00F, 0xFF00, 16},     {0xF24FF24F, 0xFF24, 16},     {0xF8FF888F, 0xFF8FF888, 32},
    {0xF99FF99F, 0xFFCC, 16},     {0xF9FF249F, 0xFFCFF924, 32}, {0xFC7FF11F, 0xFFE3FF88, 32},
    {0xFE3FFE3F, 0xFFF8, 16},     {0xFF8421FF, 0xFFFFC210, 32}, {0xFFBBBBFF, 0xFFFFEEEE, 32},
    {0xFFE083FF, 0xFFFFF820, 32}, {0xFFEEEFFF, 0xFFFFFEEE, 32}, {0xFFF24FFF, 0xFFFFFF24, 32},
    {0xFFF6DFFF, 0xFFFFFFB6, 32}, {0xFFF99FFF, 0xFFFFFFCC, 32}, {0xFFFBBFFF, 0xFFFFFFEE, 32},
    {0xFFFDBFFF, 0xFFFFFFF6, 32}, {0xFFFE7FFF, 0xFFFFFFFC, 32}, {0xFE10843F, 0xFFF84210, 32}};

// Segment lengths of the low n bits of a pattern, bit n - 1 first, each bit worth u, written
// into `out` (a bit emits at most two lengths, and only the last bit two); their number.
constexpr int kMostSegments = 33;

int Decode(DWORD pattern, int n, double u, double (&out)[kMostSegments]) {
    int count = 0;
    double lead = 0, dash = 0, blank = 0;
    bool seenOne = false;
    for (int b = n - 1; b >= 0; --b) {
        const bool one = (pattern >> b) & 1u;
        const bool last = b == 0;
        if (one) {
            if (blank > 0) {
                out[count++] = blank;
                blank = 0;
            }
            seenOne = true;
            dash += u;
            if (last) out[count++] = dash;
        } else if (!seenOne) {
            lead += u;
            if (last) out[count++] = 0;
        } else {
            if (dash > 0) {
                out[count++] = dash;
                dash = 0;
            }
            blank += u;
            if (last) out[count++] = lead + blank;
        }
    }
    return count;
}

// Whether a defined line type of the drawing has this name: defining the name again would
// change that type's pattern under the entities that use it.
bool IsLineTypeNamed(uint64_t drawing, const CString& name) {
    for (int j = 0; j < 32; ++j) {
        uint8_t defined = 0;
        char held[kHostLineTypeNameSize] = {};
        if (HostGetLineTypeName(drawing, static_cast<uint8_t>(j), &defined, held) && defined && name == held) {
            return true;
        }
    }
    return false;
}

}  // namespace

int LineTypeConversionTable::NormalizePattern(DWORD in, DWORD* out) {
    for (const auto& row : kNormalized) {
        if (row[0] == in) {
            *out = row[1];
            return static_cast<int>(row[2]);
        }
    }
    *out = in;
    return 32;
}

int LineTypeConversionTable::MapSxfLineType(int i) {
    static const uint8_t kHost[15] = {0, 1, 2, 6, 8, 9, 4, 5, 7, 10, 11, 12, 13, 14, 14};
    if (i < 31 || i > 45) {
        return 0;
    }
    m_map[i] = kHost[i - 31];
    return 1;
}

void LineTypeConversionTable::BuildRow(int i, const CJwHeader& header) {
    if (i < 2 || (i >= 10 && i <= 15) || (i >= 20 && i <= 29) || i > 62) {
        return;
    }
    // The row is gathered here and stored with one allocation.
    double row[kMostSegments];
    int count = 0;
    if (i >= 47) {
        m_userNames[i] = header.GetSxfLineTypeName(i);
        m_userNames[i].TrimRight(' ');
        const DWORD segments = header.GetSxfLineTypeSegmentCount(i);
        for (DWORD j = 0; segments <= 8 && j < segments; ++j) {
            row[count++] = header.GetSxfLineTypePitch(i, static_cast<int>(j));
        }
    } else {
        DWORD pattern = 0;
        const int n = NormalizePattern(header.GetLineTypePattern(i), &pattern);
        count = Decode(pattern, n, header.GetLineTypePitch(i), row);
        if (count == 1 && row[0] == 0) {
            return;
        }
        count -= count % 2;
    }
    m_rows[i].assign(row, row + count);
}

void LineTypeConversionTable::BuildFromJw(const CJwHeader& header) {
    const CImportTransRuleCtl* rules = Rules();
    if (rules == nullptr) {
        return;
    }
    if (!m_formatFlag) {
        uint16_t builtIn[8];
        rules->GetJwcDefaultLineTypes(builtIn);
        for (int n = 1; n <= 8; ++n) {
            m_map[n] = static_cast<uint8_t>(rules->GetJwcAutoConvert() ? builtIn[n - 1] : rules->GetJwcLineType(n - 1));
        }
        return;
    }
    const int autoConvert = rules->GetJwwAutoConvert();
    for (int n = 1; !autoConvert && n <= 8; ++n) {
        m_map[n] = static_cast<uint8_t>(rules->GetJwwLineType(n - 1));
    }
    for (int i = autoConvert ? 0 : 30; i < kRowCount; ++i) {
        if (!MapSxfLineType(i)) {
            BuildRow(i, header);
        }
    }
}

int LineTypeConversionTable::ResolveHostLineType(int t) {
    if (t < 0 || t >= kRowCount) {
        ConvReportPenError(ConversionErrorCode::BadLineType);
        return 0;
    }
    if (t == 9 || t == 30) {
        m_map[t] = kAuxiliaryHostType;
    }
    const CImportTransRuleCtl* rules = Rules();
    if ((!m_formatFlag || (rules != nullptr && !rules->GetJwwAutoConvert())) && t >= 16 && t <= 19) {
        m_map[t] = t == 16 ? 6 : (t == 17 ? 8 : 3);
    }
    if (m_map[t] == 0 && !(t >= 31 && t <= 46) && !m_settled[t]) {
        CreateHostLineType(t);
    }
    return m_map[t];
}

void LineTypeConversionTable::CreateHostLineType(int t) {
    const CImportTransRuleCtl* rules = Rules();
    const uint64_t drawing = HostGetCurrentDrawing();
    uint16_t count = 0;
    if (!m_formatFlag || rules == nullptr) {
        m_settled[t] = true;
        return;
    }
    if (drawing == 0 || !HostGetLineTypeCount(drawing, &count)) {
        return;
    }
    if (!rules->GetJwwAutoConvert() && !((t >= 16 && t <= 19) || t >= 32)) {
        m_settled[t] = true;
        return;
    }
    if (t < 2 || (t >= 10 && t <= 15) || (t >= 20 && t <= 31)) {
        m_map[t] = 0;
        m_settled[t] = true;
        return;
    }
    if (count >= 32) {
        m_map[t] = static_cast<uint8_t>(rules->GetJwwUndefinedLineType());
        ConvReportPenError(ConversionErrorCode::UserLineTypeLimit);
        return;
    }
    const std::vector<double>& row = m_rows[t];
    const size_t n = row.size();
    // A pitch a drawing's line type does not hold (an SXF pitch of the file's, -1 or 1e150) would
    // make a store korvan then refused to load.
    if (n == 0 || n > 8 || (n == 1 && (row[0] == 0 || row[0] == 32)) ||
        !std::all_of(row.begin(), row.end(), host_record::HeldPitch)) {
        m_map[t] = static_cast<uint8_t>(rules->GetJwwUndefinedLineType());
        ConvReportPenError(ConversionErrorCode::LineTypeReplaced);
        return;
    }
    uint8_t record[kHostLinePatternSize] = {};
    std::memcpy(record, row.data(), n * sizeof(double));
    for (uint16_t j = 0; j < count && j < 256; ++j) {
        uint8_t defined = 0;
        uint16_t pitches = 0;
        uint8_t pattern[kHostLinePatternSize] = {};
        if (HostGetLineTypeEntry(drawing, static_cast<uint8_t>(j), &defined, &pitches, pattern) && defined &&
            pitches == n && std::memcmp(pattern, record, n * sizeof(double)) == 0) {
            m_map[t] = static_cast<uint8_t>(j);
            return;
        }
    }
    // The file's own name of a user line type goes with it, so that the export writes it back
    // under that name; "JwLineType%d" named a user type by the number the last export gave it,
    // so its name changed at every trip.
    CString name = m_userNames[t];
    if (name.IsEmpty() || IsLineTypeNamed(drawing, name)) name.Format("JwLineType%d", t);
    uint8_t index = 0;
    if (HostDefineLineType(drawing, static_cast<uint16_t>(n), record, name, &index) == 0) {  // 0: defined
        m_map[t] = index;
    }
}
