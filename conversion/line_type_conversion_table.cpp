// The export side of the line-type table: the automatic choice of a JW line type for a host
// line type, the standard-pattern match, the pattern encoding and the in-place rewrite of a
// user line type's records in the written header.
#include "conversion/line_type_conversion_table.h"

#include <cstring>

#include "common/shift_jis.h"
#include "conversion/extr_cmd_dll.h"
#include "conversion/pen_error.h"
#include "conversion/trans_rule_ini.h"
#include "geometry/geo_vector.h"
#include "host/host_drawings.h"
#include "host/host_record_limits.h"
#include "host/host_style_tables.h"
#include "jw/jw_header.h"
#include "conversion/line_type_host_records.h"

int ConvShiftJisCut(const char* text, int length, int limit) {
    int cut = 0;
    while (cut < length) {
        const int step = IsShiftJisLeadByte(static_cast<unsigned char>(text[cut])) && cut + 1 < length ? 2 : 1;
        if (cut + step > limit) {
            break;
        }
        cut += step;
    }
    return cut;
}

void LineTypeConversionTable::AllocRow(int row, int count) {
    if (row >= 0 && row < kRowCount && count > 0) {
        m_rows[row].assign(static_cast<size_t>(count), 0.0);
    }
}

int LineTypeConversionTable::GetRowCount(int row) const {
    return row >= 0 && row < kRowCount ? static_cast<int>(m_rows[row].size()) : 0;
}

void LineTypeConversionTable::SetPitch(int row, int j, double value) {
    if (j >= 0 && j < GetRowCount(row)) {
        m_rows[row][j] = value;
    }
}

const double* LineTypeConversionTable::GetRowPitches(int row) const {
    return GetRowCount(row) > 0 ? m_rows[row].data() : nullptr;
}

void LineTypeConversionTable::FreeRow(int row) {
    if (row >= 0 && row < kRowCount) {
        m_rows[row].clear();
    }
}

void LineTypeConversionTable::FreeRows() {
    for (int row = 0; row < kRowCount; ++row) {
        FreeRow(row);
    }
}

int LineTypeConversionTable::GetJwLineType(CFile& file, CJwHeader& header, int h) {
    CExtrCmdDLL* app = ConvGetApp();
    if (app == nullptr) {
        return 1;
    }
    const CExportTransRuleCtl& rules = app->GetExportRules();
    if (!rules.GetAutoConvertLineType()) {
        return h == 15 && rules.GetConvertToSubline() ? 9 : rules.GetLineType(h);
    }
    if (h >= 0 && h < kRowCount && m_map[h] != 0) {
        return m_map[h];
    }
    const int type = AutomaticLineType(file, header, h);
    if (h >= 0 && h < kRowCount) {
        m_map[h] = static_cast<uint8_t>(type);
    }
    return type;
}

// A host line type defined by one pitch of 0 (a solid type such as korvan's "Solid") has no
// dash pattern: written as a user line type it would be a pattern that no reader takes back (the
// import replaces it with the undefined line type and reports 217), so it goes out as the solid
// line it is.
bool LineTypeConversionTable::HasNoDashes(int h) {
    uint16_t count = 0;
    double pitches[12] = {};
    return ConvReadHostLineType(h, &count, pitches) && count == 1 && pitches[0] == 0.0;
}

int LineTypeConversionTable::AutomaticLineType(CFile& file, CJwHeader& header, int h) {
    const CExportTransRuleCtl& rules = ConvGetApp()->GetExportRules();
    if (h == 0) {
        return 1;
    }
    if (h < 0 || h >= host_record::kExportLineTypeCount) {
        ConvReportPenError(ConversionErrorCode::BadLineType);
        return rules.GetNotDefinedLineType();
    }
    if (h == 15) {
        return rules.GetConvertToSubline() ? 9 : rules.GetLineType(15);
    }
    int type = 0;
    if (MatchStandardPattern(h, &type)) {
        return type;
    }
    if (HasNoDashes(h)) {
        return 1;
    }
    if (WriteUserLineType(file, header, h)) {
        return 46 + m_userCount;
    }
    ConvReportPenError(m_userCount >= kUserLineTypes ? ConversionErrorCode::UserLineTypeLimit
                                                     : ConversionErrorCode::LineTypeReplaced);
    return rules.GetNotDefinedLineType();
}

int LineTypeConversionTable::MatchStandardPattern(int h, int* jwLineType) const {
    static const double kRows[7][6] = {
        {2, 2}, {4, 4}, {6, 2}, {10, 2, 2, 2}, {26, 2, 2, 2}, {8, 2, 1, 2, 1, 2}, {24, 2, 1, 2, 1, 2}};
    uint16_t count = 0;
    double pitches[12] = {};
    if (h < 16 || !ConvReadHostLineType(h, &count, pitches) || count < 1 || count > 8) {
        return 0;
    }
    for (int r = 0; r < 7; ++r) {
        bool equal = true;
        for (int i = 0; i < count && equal; ++i) {
            equal = GeoValuesEqual(pitches[i], i < 6 ? kRows[r][i] : 0.0) != 0;
        }
        if (equal) {
            *jwLineType = r + 2;
            return 1;
        }
    }
    return 0;
}
