// The import rules: loaded from section JWCADIN, saved page by page, reset to the built-in
// tables, and read through range-checked accessors.
#include "conversion/import_trans_rule_ctl.h"

#include <algorithm>

#include "conversion/trans_rule_ini.h"

namespace {

const char kSection[] = "JWCADIN";

// The index counts from 0. A bad index or a stored value above top gives the fallback; the value
// is not clamped. With top 255 and fallback 4, a stored 300 gives 4, not 255.
template <size_t N>
int Element(const std::array<uint16_t, N>& values, int index, int top, int fallback) {
    if (index < 0 || index >= static_cast<int>(N) || values[index] > top) {
        return fallback;
    }
    return values[index];
}

// Keys count from 1 while elements count from 0, so JWCCOLOR_1 fills row[0]. No range check
// happens here: a value of -1 would be stored as 65535, which Element later turns into its
// fallback.
template <size_t N>
void ReadRow(const TransRuleIni& ini, const char* format, std::array<uint16_t, N>& row,
             const std::array<uint16_t, N>& defaults) {
    for (size_t i = 0; i < N; ++i) {
        row[i] = static_cast<uint16_t>(ini.ReadNumbered(format, static_cast<int>(i + 1), defaults[i]));
    }
}

template <size_t N>
void WriteRow(const TransRuleIni& ini, const char* format, const std::array<uint16_t, N>& row) {
    for (size_t i = 0; i < N; ++i) {
        ini.WriteNumbered(format, static_cast<int>(i + 1), row[i]);
    }
}

}  // namespace

// Each layer maps to the layer of the same number until the map is changed.
CImportTransRuleCtl::CImportTransRuleCtl() {
    for (size_t i = 0; i < m_layerMap.size(); ++i) {
        m_layerMap[i] = static_cast<uint16_t>(i);
    }
}

// Fills the built-in tables and the path, not the current JWC and JWW rules. ReadKeys takes its
// fallbacks from these tables and Reset copies them, so this has to run before either.
void CImportTransRuleCtl::SetDefaults() {
    m_useActiveBinder = 1;
    m_builtInJwc.colors = {5, 7, 4, 6, 3, 1};
    m_builtInJwc.lineTypes = {0, 4, 2, 3, 5, 6, 7, 8};
    m_builtInJww.colors = {5, 7, 4, 6, 3, 1, 9, 10, 8};
    m_builtInJww.lineTypes = {0, 1, 2, 3, 5, 6, 7, 8};
    m_builtInJww.undefinedLineType = 0;
    m_builtInJww.dotWidths = {0, 1, 2, 3, 3, 4, 4, 5, 5, 5, 6, 6, 6, 6, 6, 7};
    m_iniPath = ConvBuildRuleIniPath();
}

void CImportTransRuleCtl::Load() {
    SetDefaults();
    LoadFromIniPath();
}

// Without a file all three groups get their built-in values, nothing is written, and
// m_useActiveBinder keeps the 1 from SetDefaults. If the file exists but lacks that key, the flag
// becomes 0.
void CImportTransRuleCtl::LoadFromIniPath() {
    if (::GetFileAttributesA(m_iniPath) == INVALID_FILE_ATTRIBUTES) {
        Reset(1, 0, nullptr);
        return;
    }
    ReadKeys();
}

void CImportTransRuleCtl::ReadKeys() {
    const TransRuleIni ini(kSection, m_iniPath);
    m_useActiveBinder = ini.Read("USEACTIVEBINDER", 0);
    m_common.alwaysAsk = ini.Read("ALWAYSASKHOWTOPROC", 0);
    ReadRow(ini, "JWCCOLOR_%d", m_jwc.colors, m_builtInJwc.colors);
    ReadRow(ini, "JWCLINETYPE_%d", m_jwc.lineTypes, m_builtInJwc.lineTypes);
    m_jwc.subLine = ini.Read("JWCSUBLINE", 1);
    m_jwc.autoConvert = ini.Read("JWCAUTOCONVERT", 1);
    ReadRow(ini, "JWWCOLOR_%d", m_jww.colors, m_builtInJww.colors);
    ReadRow(ini, "JWWLINETYPE_%d", m_jww.lineTypes, m_builtInJww.lineTypes);
    m_jww.undefinedLineType = static_cast<uint16_t>(ini.Read("JWWLINETYPE_NOTDEFINED", 0));
    ReadRow(ini, "JWWLINEDOTWIDTH_%d", m_jww.dotWidths, m_builtInJww.dotWidths);
    m_jww.subLine = ini.Read("JWWSUBLINE", 1);
    m_jww.autoConvert = ini.Read("JWWAUTOCONVERT", 1);
}

void CImportTransRuleCtl::SaveCommon(const ImportCommonRules& page, int write) {
    m_common = page;
    if (write) {
        TransRuleIni(kSection, m_iniPath).Write("ALWAYSASKHOWTOPROC", m_common.alwaysAsk);
    }
}

// The rules in memory change even when write is 0; in that case the next Load replaces them with
// what the file holds. USEACTIVEBINDER is not written by this or the other two page saves.
void CImportTransRuleCtl::SaveJwc(const ImportJwcRules& page, int write) {
    m_jwc = page;
    if (!write) {
        return;
    }
    const TransRuleIni ini(kSection, m_iniPath);
    WriteRow(ini, "JWCCOLOR_%d", m_jwc.colors);
    WriteRow(ini, "JWCLINETYPE_%d", m_jwc.lineTypes);
    ini.Write("JWCSUBLINE", m_jwc.subLine);
    ini.Write("JWCAUTOCONVERT", m_jwc.autoConvert);
}

void CImportTransRuleCtl::SaveJww(const ImportJwwRules& page, int write) {
    m_jww = page;
    if (!write) {
        return;
    }
    const TransRuleIni ini(kSection, m_iniPath);
    WriteRow(ini, "JWWCOLOR_%d", m_jww.colors);
    WriteRow(ini, "JWWLINETYPE_%d", m_jww.lineTypes);
    WriteRow(ini, "JWWLINEDOTWIDTH_%d", m_jww.dotWidths);
    ini.Write("JWWLINETYPE_NOTDEFINED", m_jww.undefinedLineType);
    ini.Write("JWWSUBLINE", m_jww.subLine);
    ini.Write("JWWAUTOCONVERT", m_jww.autoConvert);
}

// Changes memory only; the file keeps its values until a page is saved. Reset(0, 1, window)
// touches just the JWC group, while a nonzero allPages resets all three whatever the page number.
void CImportTransRuleCtl::Reset(int allPages, int page, CObject* pageWindow) {
    if (allPages || page == 0) {
        m_common = ImportCommonRules{};
    }
    if (allPages || page == 1) {
        m_jwc = m_builtInJwc;
        // The flags are set after the copy because SetDefaults fills only the tables of the
        // built-in group, and the assignment overwrites the whole structure.
        m_jwc.subLine = 1;
        m_jwc.autoConvert = 1;
    }
    if (allPages || page == 2) {
        m_jww = m_builtInJww;
        m_jww.subLine = 1;
        m_jww.autoConvert = 1;
    }
    // Comes last so that the page is filled from the new values. The window is null when the reset
    // comes from loading without a file.
    FillPage(page, pageWindow);
}

CString CImportTransRuleCtl::GetIniDrive() const { return ConvIniDrive(m_iniPath); }

// Colours may go up to 255, line types up to 31 and dot widths up to 15. Colours fall back to 4,
// the others to 0.
int CImportTransRuleCtl::GetJwcColor(int index) const { return Element(m_jwc.colors, index, 255, 4); }
int CImportTransRuleCtl::GetJwcLineType(int index) const { return Element(m_jwc.lineTypes, index, 31, 0); }
int CImportTransRuleCtl::GetJwwColor(int index) const { return Element(m_jww.colors, index, 255, 4); }
int CImportTransRuleCtl::GetJwwLineType(int index) const { return Element(m_jww.lineTypes, index, 31, 0); }
int CImportTransRuleCtl::GetJwwLineDotWidth(int index) const { return Element(m_jww.dotWidths, index, 15, 0); }

// A single value has no index to check, so only the line type limit of 31 applies.
int CImportTransRuleCtl::GetJwwUndefinedLineType() const {
    return m_jww.undefinedLineType <= 31 ? m_jww.undefinedLineType : 0;
}

// Gives the built-in table, not the edited rules, so it holds the proper colours only once
// SetDefaults has run. The array bound in the parameter isn't enforced; the caller must provide
// room for six values.
void CImportTransRuleCtl::GetJwcDefaultColors(uint16_t colors[6]) const {
    std::copy(m_builtInJwc.colors.begin(), m_builtInJwc.colors.end(), colors);
}

// Works like the colour version, with room needed for eight values.
void CImportTransRuleCtl::GetJwcDefaultLineTypes(uint16_t lineTypes[8]) const {
    std::copy(m_builtInJwc.lineTypes.begin(), m_builtInJwc.lineTypes.end(), lineTypes);
}
