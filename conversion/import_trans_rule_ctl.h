// The import conversion rules (section JWCADIN of "sysdata\Xandrel.ini"): the settings-file
// path, the ask-on-every-error rule, the JWC and JWW pen tables with their automatic and
// auxiliary-line flags, and the JW-to-host layer map.
#pragma once

#include <afx.h>

#include <array>
#include <cstdint>

// The values of the import rule dialog's three pages, as the saves take them and the copies
// give them.
struct ImportCommonRules {
    int32_t alwaysAsk = 0;
};
struct ImportJwcRules {
    std::array<uint16_t, 6> colors{};
    std::array<uint16_t, 8> lineTypes{};
    int32_t subLine = 1;
    int32_t autoConvert = 1;
};
struct ImportJwwRules {
    std::array<uint16_t, 9> colors{};
    std::array<uint16_t, 8> lineTypes{};
    uint16_t undefinedLineType = 0;
    std::array<uint16_t, 16> dotWidths{};
    int32_t subLine = 1;
    int32_t autoConvert = 1;
};

// The host layer of every JW layer, indexed by group x 16 + layer. No key, load, save or reset
// changes it: JW layer index i always goes to host layer i.
using JwLayerMap = std::array<uint16_t, 256>;

class CInTransRuleCommon;
class CInTransRuleJwcAttribute;
class CInTransRuleJwwAttribute;

class CImportTransRuleCtl : public CObject {
public:
    CImportTransRuleCtl();
    ~CImportTransRuleCtl() override = default;

    void SetDefaults();      // use-active-binder 1, the built-in table and the path; the rules stay
    void Load();             // defaults, then the keys of JWCADIN when the settings file exists
    void LoadFromIniPath();  // the keys of the current path (SetIniPath), defaults kept
    // Pages 0 common, 1 JWC, 2 JWW; the page object of that page number (when given) receives the
    // values reset.
    void Reset(int allPages, int page, CObject* pageWindow);

    // The rule sheet's pages: copied into and saved from their values.
    void SaveCommon(const CInTransRuleCommon& page, int write);
    void SaveJwc(const CInTransRuleJwcAttribute& page, int write);
    void SaveJww(const CInTransRuleJwwAttribute& page, int write);
    void CopyCommonToPage(CInTransRuleCommon& page) const;
    void CopyJwcToPage(CInTransRuleJwcAttribute& page) const;
    void CopyJwwToPage(CInTransRuleJwwAttribute& page) const;

    void SaveCommon(const ImportCommonRules& page, int write);
    void SaveJwc(const ImportJwcRules& page, int write);
    void SaveJww(const ImportJwwRules& page, int write);
    ImportCommonRules CopyCommonToPage() const { return m_common; }
    ImportJwcRules CopyJwcToPage() const { return m_jwc; }
    ImportJwwRules CopyJwwToPage() const { return m_jww; }

    int GetUseActiveBinder() const { return m_useActiveBinder; }
    void SetUseActiveBinder(int value) { m_useActiveBinder = value; }
    CString GetIniPath() const { return m_iniPath; }
    void SetIniPath(const CString& path) { m_iniPath = path; }  // for a settings file elsewhere
    CString GetIniDrive() const;
    int GetAlwaysAskHowToProc() const { return m_common.alwaysAsk; }
    void SetAlwaysAskHowToProc(int value) { m_common.alwaysAsk = value; }
    int GetJwcSubLine() const { return m_jwc.subLine; }
    int GetJwwSubLine() const { return m_jww.subLine; }
    int GetJwcAutoConvert() const { return m_jwc.autoConvert; }
    int GetJwwAutoConvert() const { return m_jww.autoConvert; }

    // By index from 0 (key n is index n - 1). A stored value outside the host's range (colours
    // 0 .. 255, line types 0 .. 31, widths 0 .. 15) gives the fallback like an index outside.
    int GetJwcColor(int index) const;         // 0 .. 5, fallback 4
    int GetJwcLineType(int index) const;      // 0 .. 7, fallback 0
    int GetJwwColor(int index) const;         // 0 .. 8, fallback 4
    int GetJwwLineType(int index) const;      // 0 .. 7, fallback 0
    int GetJwwLineDotWidth(int index) const;  // 0 .. 15, fallback 0
    int GetJwwUndefinedLineType() const;      // fallback 0
    // 0 outside 0 .. 255. Inline: asked for every element.
    int GetHostLayer(int jwLayer) const {
        return jwLayer >= 0 && jwLayer < static_cast<int>(m_layerMap.size()) ? m_layerMap[jwLayer] : 0;
    }
    void GetJwcDefaultColors(uint16_t colors[6]) const;
    void GetJwcDefaultLineTypes(uint16_t lineTypes[8]) const;

private:
    void ReadKeys();
    void FillPage(int page, CObject* pageWindow) const;

    int32_t m_useActiveBinder = 1;
    CString m_iniPath;
    ImportJwcRules m_builtInJwc;
    ImportJwwRules m_builtInJww;
    ImportCommonRules m_common;
    ImportJwcRules m_jwc;
    ImportJwwRules m_jww;
    JwLayerMap m_layerMap{};
};

// The settings-file path of the rules: "sysdata\Xandrel.ini" in the plug-in module's folder
// (shared by both rule objects).
CString ConvBuildRuleIniPath();
// The same path for a given module path, whatever the module's file name.
CString ConvRuleIniPathOf(const CString& modulePath);
// The first two characters of a settings-file path (its drive, "C:"); empty when shorter.
CString ConvIniDrive(const CString& iniPath);
