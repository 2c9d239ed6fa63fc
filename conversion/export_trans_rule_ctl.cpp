// The export rules: built-in standard and SXF sets, loading from section JWCADOUT, resets and
// the range-checked accessors. The page saves are in trans_rule_export_save.cpp.
#include "conversion/export_trans_rule_ctl.h"

#include <algorithm>

#include "conversion/conversion_strings.h"
#include "conversion/extr_cmd_dll.h"
#include "conversion/import_trans_rule_ctl.h"
#include "conversion/trans_rule_ini.h"
#include "host/host_drawings.h"
#include "host/host_language.h"
#include "host/host_style_tables.h"

namespace {

const char kSection[] = "JWCADOUT";
// The built-in font: its string in the host's language, empty when there is none.
CString LoadBuiltInFont() {
    // The buffer is zero-filled, so it already holds an empty string before the host call.
    char font[256] = {};
    HostLoadLangString(ConvGetResourceModule(), kStrBuiltInFont, font, sizeof font);
    return font;
}

// Entry k belongs to SXF colour number 101 + k, so the 16 entries cover 101 to 116; numbers from
// 117 up come from the host drawing.
const std::array<uint32_t, 16> kSxfStandardColors = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF,
                                                     0xFFFF00, 0xFFFFFF, 0x8000C0, 0x4080C0, 0x0080FF, 0x80C080,
                                                     0xFF8000, 0xFF4080, 0xC0C0C0, 0x808080};

}  // namespace

// Numbers 10 to 100 lie between the two ranges and are refused, as are 0 and negative values. The
// upper range holds 256 numbers, one for each index of the SXF colour table (number - 101).
bool ConvIsJwColor(int colour) { return (colour >= 1 && colour <= 9) || (colour >= 101 && colour <= 356); }

// Only the fixed tables are filled here. Values that follow the host drawing, the font and the
// settings path wait for SetDefaults.
CExportTransRuleCtl::CExportTransRuleCtl() {
    // The built-in font comes with the defaults: the string table is not there yet while the
    // application object is made.
    SetBuiltInTables();
    Reset(1, 0, nullptr, 0, 0);  // the standard set until the first load
    m_useActiveBinder = 0;
}

// Widths in these tables are whole hundredths of a millimetre, the unit of the settings file; the
// read methods divide by 100, so 13 becomes 0.13 mm.
void CExportTransRuleCtl::SetBuiltInTables() {
    m_builtInWhite = {0xC0C000, 0x000000, 0x00C000, 0x00C0C0, 0xC000C0, 0xFF0000, 0x808000, 0x8000FF, 0xC0C0C0};
    m_builtInBlack = {0xFFFF00, 0xFFFFFF, 0x00FF00, 0x00FFFF, 0xC000C0, 0xFF2020, 0x808000, 0x0000A0, 0x808080};
    m_builtInPrintWidths = {13, 18, 25, 35, 50, 70, 100, 140};
    // The fill covers all 32 entries first; the copies below then replace the first 16, so line
    // types 16 to 31 keep 1 in the standard set and 31 in the SXF set.
    m_builtInLineTypes.fill(1);
    m_builtInSxfLineTypes.fill(31);
    const uint16_t standard[16] = {1, 2, 3, 4, 4, 5, 6, 7, 8, 8, 5, 5, 7, 8, 8, 9};
    const uint16_t sxf[16] = {31, 32, 33, 32, 37, 38, 34, 39, 35, 36, 40, 41, 42, 43, 44, 45};
    std::copy(standard, standard + 16, m_builtInLineTypes.begin());
    std::copy(sxf, sxf + 16, m_builtInSxfLineTypes.begin());
    m_builtInLineWidths = {13, 18, 25, 35, 50, 70, 100, 140, 200, 18, 18, 18, 18, 18, 18, 18};
    const uint16_t colorNos[16] = {2, 6, 8, 5, 3, 1, 4, 2, 2, 7, 8, 5, 3, 4, 8, 2};
    const uint16_t sxfNos[16] = {101, 104, 102, 106, 103, 107, 105, 108, 115, 113, 109, 114, 112, 110, 111, 116};
    for (int k = 0; k < 256; ++k) {
        m_builtInColorNos[k] = k < 16 ? colorNos[k] : 1;
        // Colour numbers count from 1 and the table from 0. For k = 2 the number is 8, which takes
        // m_builtInWhite[7] = 0x8000FF; from k = 16 on the number is 1 and the colour 0xC0C000.
        // The standard numbers must stay within 1 to 9 for this lookup.
        m_builtInColors[k] = m_builtInWhite[m_builtInColorNos[k] - 1];
        // From k = 16 the SXF numbers simply run on: 16 gives 117 and 255 gives 356.
        m_builtInSxfColorNos[k] = static_cast<uint16_t>(k < 16 ? sxfNos[k] : k + 101);
    }
    std::copy(kSxfStandardColors.begin(), kSxfStandardColors.end(), m_sxfColorValues.begin());
}

// The widths and SXF colour values that follow the current host drawing.
void CExportTransRuleCtl::SetHostBuiltIns() {
    // Without a current drawing the tables keep what they held before.
    const uint64_t drawing = HostGetCurrentDrawing();
    if (drawing == 0) {
        return;
    }
    for (int k = 0; k < 16; ++k) {
        uint8_t inUse = 0;
        double width = 0;
        int32_t value = 0;
        if (HostGetLineWidthEntry(drawing, static_cast<uint8_t>(k), &inUse, &width, &value) && inUse) {
            // The cast drops the fraction, so the width is rounded before it. A slot the host does
            // not report as in use keeps its built-in width.
            m_builtInLineWidths[k] = static_cast<uint16_t>(ConvRoundDecimals(width, 3));
        }
    }
    // Starting at 117 leaves the 16 standard SXF colours at indexes 0 to 15 untouched; 117 writes
    // index 16 and 356 writes index 255.
    for (int sxf = 117; sxf <= 356; ++sxf) {
        uint32_t colour = 0;
        uint8_t inUse = 0;
        if (HostGetColorEntry(drawing, static_cast<uint16_t>(sxf - 101), 1, &colour, &inUse)) {
            m_sxfColorValues[sxf - 101] = colour;
        }
    }
}

// The order matters: the host values overwrite the fixed tables, and the sheet copies are taken
// from the finished ones.
void CExportTransRuleCtl::SetDefaults() {
    SetBuiltInTables();
    SetHostBuiltIns();
    m_builtInFont = LoadBuiltInFont();
    m_sheetWhite = m_builtInWhite;
    m_sheetBlack = m_builtInBlack;
    // This replaces a path given by SetIniPath, so rules from another file are read with
    // SetIniPath followed by LoadFromIniPath, not with Load.
    m_iniPath = ConvBuildRuleIniPath();
}

void CExportTransRuleCtl::Load() {
    SetDefaults();
    LoadFromIniPath();
}

void CExportTransRuleCtl::LoadFromIniPath() {
    // With no settings file all pages take the standard set and no key is read.
    if (::GetFileAttributesA(m_iniPath) == INVALID_FILE_ATTRIBUTES) {
        Reset(1, 0, nullptr, 0, 0);
        return;
    }
    ReadCommonKeys();
    ReadTableKeys();
}

void CExportTransRuleCtl::ReadCommonKeys() {
    static const char* const kModeKeys[8] = {"CONVERTREGIONMODE", "TARGETLAYEROFMAXOVER", "CONVERTDRAWFRAMEMODE",
                                             "DRAWFRAMEBLOCK",    "DRAWFRAMELAYER",       "CONVERTMARKUPMODE",
                                             "MARKUPBLOCK",       "MARKUPLAYER"};
    const TransRuleIni ini(kSection, m_iniPath);
    ExportCommonRules& c = m_common;
    m_useActiveBinder = ini.Read("USEACTIVEBINDER", 0);
    m_useOutputRange = ini.Read("USEOUTPUTRANGE", 0);
    c.outputInsideBlueFrame = ini.Read("OUTPUTINSIDEBLUEFRAME", 0);
    c.notOutputHiddenLayer = ini.Read("NOTOUTPUTHIDDENLAYER", 0);
    c.changeOneByteToTwoBytes = ini.Read("CHANGEONEBYTETOTWOBYTES", 0);
    c.convertDimensionMode = static_cast<int16_t>(ini.Read("CONVERTDIMMENSIONMODE", 0));
    c.alternativeFont = ini.ReadText("ALTERNATIVEFONT", m_builtInFont, 32);
    c.convertXcdfMode = static_cast<int16_t>(ini.Read("CONVERTXCDFMODE", 0));
    // The default -1 marks a missing ABSOLUTEPATH key.
    const int absolutePath = ini.Read("ABSOLUTEPATH", -1);
    for (int i = 0; i < 8; ++i) {
        c.modes[i] = static_cast<int16_t>(ini.Read(kModeKeys[i], 0));
    }
    if (absolutePath == -1) {
        // Without that key a stored mode 1 is taken as 2 and the path option is 0; with
        // ABSOLUTEPATH=0 in the file, mode 1 stays 1.
        c.convertXcdfMode = c.convertXcdfMode == 1 ? 2 : c.convertXcdfMode;
        c.absolutePath = 0;
    } else {
        c.absolutePath = absolutePath;
    }
    // The whole tables are copied first because the keys cover only colours 1 to 8; colour 9 keeps
    // its built-in value, 0xC0C0C0 on white and 0x808080 on black.
    c.whiteBgColors = m_builtInWhite;
    c.blackBgColors = m_builtInBlack;
    for (int n = 1; n <= 8; ++n) {
        c.whiteBgColors[n - 1] =
            static_cast<uint32_t>(ini.ReadNumbered("COLORFORWHITEBG_%d", n, static_cast<int>(m_builtInWhite[n - 1])));
        c.blackBgColors[n - 1] =
            static_cast<uint32_t>(ini.ReadNumbered("COLORFORBLACKBG_%d", n, static_cast<int>(m_builtInBlack[n - 1])));
    }
    // The sheet copies must match the loaded colours, or the pages would start from the built-in
    // ones set by SetDefaults.
    m_sheetWhite = c.whiteBgColors;
    m_sheetBlack = c.blackBgColors;
    for (int n = 1; n <= 8; ++n) {
        c.printWidths[n - 1] = ini.ReadNumberedSaturated("PRINTLINEWIDTH_%d", n, m_builtInPrintWidths[n - 1]) / 100.0;
    }
    c.isWhiteBgUsed = ini.Read("ISWHITEBGUSED", 1);
    m_sheetIsWhiteBgUsed = c.isWhiteBgUsed;
}

// Numbers are stored as read, narrowed to the field's type; the range checks belong to the
// accessors.
void CExportTransRuleCtl::ReadTableKeys() {
    const TransRuleIni ini(kSection, m_iniPath);
    ExportLineTypeRules& t = m_lineTypes;
    for (int n = 1; n <= 32; ++n) {
        // Keys count from 1 and host line types from 0, so LINETYPE_1 fills the entry of host line
        // type 0.
        t.lineTypes[n - 1] = static_cast<uint16_t>(ini.ReadNumbered("LINETYPE_%d", n, m_builtInLineTypes[n - 1]));
    }
    t.autoConvert = ini.Read("AUTOCONVERTLINETYPE", 1);
    m_sheetAutoConvertLineType = t.autoConvert;
    t.notDefined = static_cast<int16_t>(ini.Read("NOTDEFINEDLINETYPE", 1));
    t.outputSubline = ini.Read("OUTPUTSUBLINE", 0);
    t.convertToSubline = ini.Read("CONVERTTOSUBLINE", 0);
    // The file holds hundredths here too: the defaults give 1.6 mm, 15 degrees and 0.8 mm.
    m_lineEnds.arrowLength = ini.Read("ARROWLENGTH", 160) / 100.0;
    m_lineEnds.arrowAngle = ini.Read("ARROWANGLE", 1500) / 100.0;
    m_lineEnds.dotDiameter = ini.Read("DOTDIAMETER", 80) / 100.0;
    for (int n = 1; n <= 16; ++n) {
        m_lineWidths.widths[n - 1] = ini.ReadNumberedSaturated("LINEWIDTH_%d", n, m_builtInLineWidths[n - 1]) / 100.0;
    }
    m_lineWidths.convertWithColorSetting = ini.Read("CONVERTWITHCOLORSETTING", 0);
    for (int n = 1; n <= 256; ++n) {
        // The colour and its number are read independently, each with its own default, so a file
        // that sets only COLOR_NO_n leaves the built-in RGB beside the new number.
        m_colors.colors[n - 1] =
            static_cast<uint32_t>(ini.ReadNumbered("COLOR_%d", n, static_cast<int>(m_builtInColors[n - 1])));
        m_colors.colorNos[n - 1] = static_cast<uint16_t>(ini.ReadNumbered("COLOR_NO_%d", n, m_builtInColorNos[n - 1]));
    }
    m_colors.autoConvert = ini.Read("AUTOCONVERTCOLOR", 1);
    m_sheetAutoConvertColor = m_colors.autoConvert;
}

CString CExportTransRuleCtl::GetIniDrive() const { return ConvIniDrive(m_iniPath); }
