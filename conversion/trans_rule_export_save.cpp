// The export rules' page saves (taking a page's values, and writing its keys of JWCADOUT in
// their order), the resets to the standard or SXF set, and the range-checked accessors.
#include "conversion/export_trans_rule_ctl.h"
#include "conversion/trans_rule_ini.h"

namespace {

// Takes over the values of one export page at a time, writes them to the settings file on request,
// puts built-in values back and hands out single values. Each save replaces the controller's copy
// of its group before it tests write, so a save with write 0 still takes effect in memory. The
// common, line-type and colour saves also refresh the m_sheet copies, some of which the resets
// read later. Reset changes the groups in memory without writing a key, then passes one page's
// values to its window through FillPage.
const char kSection[] = "JWCADOUT";

// A negative index, or one at or past N, gives fallback, so the accessors below can pass on an
// index they have not checked. T is deduced from both the array and fallback, so the two must have
// exactly the same type.
template <typename T, size_t N>
T Element(const std::array<T, N>& values, int index, T fallback) {
    return index >= 0 && index < static_cast<int>(N) ? values[index] : fallback;
}

// Keys count from 1 while the row counts from 0: with LINETYPE_%d, row[0] goes to LINETYPE_1.
template <typename T, size_t N>
void WriteRow(const TransRuleIni& ini, const char* format, const std::array<T, N>& row) {
    for (size_t i = 0; i < N; ++i) {
        ini.WriteNumbered(format, static_cast<int>(i + 1), static_cast<int>(row[i]));
    }
}

// Widths are stored as whole hundredths, so 0.18 in row[0] is written as 18 under the key numbered
// 1.
template <size_t N>
void WriteRowMm(const TransRuleIni& ini, const char* format, const std::array<double, N>& row) {
    for (size_t i = 0; i < N; ++i) {
        ini.WriteNumberedMm(format, static_cast<int>(i + 1), row[i]);
    }
}

}  // namespace

void CExportTransRuleCtl::SaveCommon(const ExportCommonRules& page, int write) {
    // The order must match the indexes of page.modes, because the loop below pairs kModeKeys[i]
    // with modes[i]; swapping two names would store each mode under the other's key.
    static const char* const kModeKeys[8] = {"CONVERTREGIONMODE", "TARGETLAYEROFMAXOVER", "CONVERTDRAWFRAMEMODE",
                                             "DRAWFRAMEBLOCK",    "DRAWFRAMELAYER",       "CONVERTMARKUPMODE",
                                             "MARKUPBLOCK",       "MARKUPLAYER"};
    m_common = page;
    // The sheet copies follow the saved page, so colours set earlier through
    // SetSheetColorForWhiteBg or SetSheetColorForBlackBg are replaced here.
    m_sheetWhite = page.whiteBgColors;
    m_sheetBlack = page.blackBgColors;
    m_sheetIsWhiteBgUsed = page.isWhiteBgUsed;
    if (!write) {
        return;
    }
    const TransRuleIni ini(kSection, m_iniPath);
    ini.Write("OUTPUTINSIDEBLUEFRAME", page.outputInsideBlueFrame);
    ini.Write("NOTOUTPUTHIDDENLAYER", page.notOutputHiddenLayer);
    ini.Write("CHANGEONEBYTETOTWOBYTES", page.changeOneByteToTwoBytes);
    ini.Write("CONVERTDIMMENSIONMODE", page.convertDimensionMode);
    ini.WriteText("ALTERNATIVEFONT", page.alternativeFont);
    ini.Write("CONVERTXCDFMODE", page.convertXcdfMode);
    ini.Write("ABSOLUTEPATH", page.absolutePath);
    for (int i = 0; i < 8; ++i) {
        ini.Write(kModeKeys[i], page.modes[i]);
    }
    WriteRow(ini, "COLORFORWHITEBG_%d", page.whiteBgColors);
    WriteRow(ini, "COLORFORBLACKBG_%d", page.blackBgColors);
    WriteRowMm(ini, "PRINTLINEWIDTH_%d", page.printWidths);
    ini.Write("ISWHITEBGUSED", page.isWhiteBgUsed);
}

void CExportTransRuleCtl::SaveLineTypes(const ExportLineTypeRules& page, int write) {
    m_lineTypes = page;
    // Reset puts this copy back into m_lineTypes.autoConvert, so a line-type reset takes the
    // switch from here and not from a built-in default.
    m_sheetAutoConvertLineType = page.autoConvert;
    if (!write) {
        return;
    }
    const TransRuleIni ini(kSection, m_iniPath);
    WriteRow(ini, "LINETYPE_%d", page.lineTypes);
    ini.Write("AUTOCONVERTLINETYPE", page.autoConvert);
    ini.Write("NOTDEFINEDLINETYPE", page.notDefined);
    ini.Write("OUTPUTSUBLINE", page.outputSubline);
    ini.Write("CONVERTTOSUBLINE", page.convertToSubline);
}

void CExportTransRuleCtl::SaveLineEnds(const ExportLineEndRules& page, int write) {
    m_lineEnds = page;
    if (!write) {
        return;
    }
    const TransRuleIni ini(kSection, m_iniPath);
    ini.WriteMm("ARROWLENGTH", page.arrowLength);
    // The angle goes through the same scaling as the lengths: 15.0 is stored as 1500.
    ini.WriteMm("ARROWANGLE", page.arrowAngle);
    ini.WriteMm("DOTDIAMETER", page.dotDiameter);
}

void CExportTransRuleCtl::SaveLineWidths(const ExportLineWidthRules& page, int write) {
    m_lineWidths = page;
    if (!write) {
        return;
    }
    const TransRuleIni ini(kSection, m_iniPath);
    WriteRowMm(ini, "LINEWIDTH_%d", page.widths);
    ini.Write("CONVERTWITHCOLORSETTING", page.convertWithColorSetting);
}

void CExportTransRuleCtl::SaveColors(const ExportColorRules& page, int write) {
    m_colors = page;
    m_sheetAutoConvertColor = page.autoConvert;
    if (!write) {
        return;
    }
    const TransRuleIni ini(kSection, m_iniPath);
    // The two keys of a colour are written in pairs, COLOR_1, COLOR_NO_1, COLOR_2 and so on, with
    // key n holding element n - 1.
    for (int n = 1; n <= 256; ++n) {
        ini.WriteNumbered("COLOR_%d", n, static_cast<int>(page.colors[n - 1]));
        ini.WriteNumbered("COLOR_NO_%d", n, page.colorNos[n - 1]);
    }
    ini.Write("AUTOCONVERTCOLOR", page.autoConvert);
}

// With part 0 the whole common group returns to its defaults; otherwise only the two colour
// tables, the print widths and the background choice are set, and the other common rules keep
// their values.
void CExportTransRuleCtl::ResetCommon(int part) {
    if (!part) {
        m_useActiveBinder = 1;
        m_useOutputRange = 0;
        m_common = ExportCommonRules{};
        m_common.alternativeFont = m_builtInFont;
        m_sheetIsWhiteBgUsed = 1;
    }
    m_common.whiteBgColors = m_builtInWhite;
    m_common.blackBgColors = m_builtInBlack;
    for (int i = 0; i < 8; ++i) {
        // The built-in widths are whole hundredths, so 18 becomes 0.18.
        m_common.printWidths[i] = m_builtInPrintWidths[i] / 100.0;
    }
    m_sheetWhite = m_builtInWhite;
    m_sheetBlack = m_builtInBlack;
    m_common.isWhiteBgUsed = 1;
}

void CExportTransRuleCtl::ResetColors(int sxf) {
    for (int k = 0; k < 256; ++k) {
        if (sxf) {
            m_colors.colorNos[k] = m_builtInSxfColorNos[k];
            // SXF colour numbers start at 101, so number 103 takes entry 2 of the value table. The
            // built-in numbers index it unchecked and must stay within its range.
            m_colors.colors[k] = m_sxfColorValues[m_colors.colorNos[k] - 101];
        } else {
            m_colors.colorNos[k] = m_builtInColorNos[k];
            // Standard colour numbers start at 1, so number 1 takes entry 0. The table follows the
            // sheet's background choice, but its colours are the built-in ones, not those edited
            // on the sheet.
            const auto& table = m_sheetIsWhiteBgUsed ? m_builtInWhite : m_builtInBlack;
            m_colors.colors[k] = table[m_colors.colorNos[k] - 1];
        }
    }
    m_colors.autoConvert = m_sheetAutoConvertColor;
}

void CExportTransRuleCtl::Reset(int allPages, int page, CObject* pageWindow, int part, int sxf) {
    // The common page has to come first: with part 0 it sets m_sheetIsWhiteBgUsed to 1, which
    // ResetColors reads further down, so a full standard reset takes its colours from the
    // white-background table.
    if (allPages || page == 0) {
        ResetCommon(part);
    }
    if (allPages || page == 1) {
        m_lineTypes.lineTypes = sxf ? m_builtInSxfLineTypes : m_builtInLineTypes;
        m_lineTypes.autoConvert = m_sheetAutoConvertLineType;
        // Undefined line types fall back to the first SXF line type, 31, or to standard type 1.
        m_lineTypes.notDefined = static_cast<int16_t>(sxf ? 31 : 1);
        m_lineTypes.outputSubline = 0;
        m_lineTypes.convertToSubline = 0;
    }
    if (allPages || page == 2) {
        m_lineEnds = ExportLineEndRules{};
    }
    if (allPages || page == 3) {
        for (int i = 0; i < 16; ++i) {
            m_lineWidths.widths[i] = m_builtInLineWidths[i] / 100.0;
        }
        m_lineWidths.convertWithColorSetting = 0;
    }
    if (allPages || page == 4) {
        ResetColors(sxf);
    }
    // Even when all groups were reset, only the page named by page is refreshed; the objects of
    // the other pages are not touched here.
    FillPage(page, pageWindow, part);
}

int CExportTransRuleCtl::GetConvertXcdfMode() const {
    return m_common.convertXcdfMode >= 0 && m_common.convertXcdfMode <= 2 ? m_common.convertXcdfMode : 0;
}

// which indexes modes directly and must be a valid Mode. The target layer may be 0 to 255 and the
// frame and markup blocks and layers 0 to 15; anything outside becomes 0, so a markup layer of 16
// gives 0. The remaining modes are returned as stored.
int CExportTransRuleCtl::GetMode(Mode which) const {
    const int value = m_common.modes[which];
    switch (which) {
        case kTargetLayer:
            return value >= 0 && value <= 255 ? value : 0;
        case kDrawFrameBlock:
        case kDrawFrameLayer:
        case kMarkupBlock:
        case kMarkupLayer:
            return value >= 0 && value <= 15 ? value : 0;
        default:
            return value;
    }
}

uint32_t CExportTransRuleCtl::GetColorForWhiteBg(int index) const { return Element(m_common.whiteBgColors, index, 0u); }
uint32_t CExportTransRuleCtl::GetColorForBlackBg(int index) const { return Element(m_common.blackBgColors, index, 0u); }
// 0.18 stands in only for an index outside the table; a stored width is returned without a check
// of its value.
double CExportTransRuleCtl::GetPrintLineWidth(int index) const { return Element(m_common.printWidths, index, 0.18); }
double CExportTransRuleCtl::GetLineWidth(int hostWidth) const { return Element(m_lineWidths.widths, hostWidth, 0.18); }
uint32_t CExportTransRuleCtl::GetColor(int hostColor) const { return Element(m_colors.colors, hostColor, 0u); }
uint32_t CExportTransRuleCtl::GetSxfColorValue(int index) const { return Element(m_sxfColorValues, index, 0u); }

// 0 means no usable line type: it is the result both for an index outside the table and for a
// stored type outside 1 to 62.
int CExportTransRuleCtl::GetLineType(int hostLineType) const {
    const int type = Element(m_lineTypes.lineTypes, hostLineType, uint16_t{0});
    return type >= 1 && type <= 62 ? type : 0;
}

int CExportTransRuleCtl::GetColorNo(int hostColor) const {
    // Colour 2 replaces a missing entry here and, on the next line, a number that ConvIsJwColor
    // rejects.
    const int colour = Element(m_colors.colorNos, hostColor, uint16_t{2});
    return ConvIsJwColor(colour) ? colour : 2;
}

// Unlike GetLineType, this never gives 0: a stored value outside 1 to 62 becomes line type 1.
int CExportTransRuleCtl::GetNotDefinedLineType() const {
    return m_lineTypes.notDefined >= 1 && m_lineTypes.notDefined <= 62 ? m_lineTypes.notDefined : 1;
}

// Changes the sheet's copy only; m_common keeps its colour. An index outside 0 to 8 is ignored.
void CExportTransRuleCtl::SetSheetColorForWhiteBg(int index, uint32_t colour) {
    if (index >= 0 && index < 9) {
        m_sheetWhite[index] = colour;
    }
}

uint32_t CExportTransRuleCtl::GetSheetColorForWhiteBg(int index) const { return Element(m_sheetWhite, index, 0u); }

void CExportTransRuleCtl::SetSheetColorForBlackBg(int index, uint32_t colour) {
    if (index >= 0 && index < 9) {
        m_sheetBlack[index] = colour;
    }
}

uint32_t CExportTransRuleCtl::GetSheetColorForBlackBg(int index) const { return Element(m_sheetBlack, index, 0u); }
