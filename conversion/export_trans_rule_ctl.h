// The export conversion rules (section JWCADOUT of "sysdata\Xandrel.ini"): output options,
// the system definitions (pen colours for a white or black background, print widths), the
// line-type, line-end, line-width and colour tables, their built-in standard and SXF sets and
// the sheet copies that the rule pages share while the sheet is open.
#pragma once

#include <afx.h>

#include <array>
#include <cstdint>

// The values of the export rule sheet's five pages, as the saves take them and the copies give.
struct ExportCommonRules {
    int32_t outputInsideBlueFrame = 0;
    int32_t notOutputHiddenLayer = 0;
    int32_t changeOneByteToTwoBytes = 0;
    int16_t convertDimensionMode = 0;
    CString alternativeFont;
    int16_t convertXcdfMode = 0;
    int32_t absolutePath = 0;
    // CONVERTREGIONMODE, TARGETLAYEROFMAXOVER, CONVERTDRAWFRAMEMODE, DRAWFRAMEBLOCK,
    // DRAWFRAMELAYER, CONVERTMARKUPMODE, MARKUPBLOCK, MARKUPLAYER
    std::array<int16_t, 8> modes{};
    std::array<uint32_t, 9> whiteBgColors{};
    std::array<uint32_t, 9> blackBgColors{};
    std::array<double, 8> printWidths{};  // mm
    int32_t isWhiteBgUsed = 1;
};
struct ExportLineTypeRules {
    std::array<uint16_t, 32> lineTypes{};
    int32_t autoConvert = 1;
    int16_t notDefined = 1;
    int32_t outputSubline = 0;
    int32_t convertToSubline = 0;
};
struct ExportLineEndRules {
    double arrowLength = 1.6;  // mm
    double arrowAngle = 15.0;  // degrees
    double dotDiameter = 0.8;  // mm
};
struct ExportLineWidthRules {
    std::array<double, 16> widths{};  // mm
    int32_t convertWithColorSetting = 0;
};
struct ExportColorRules {
    std::array<uint32_t, 256> colors{};
    std::array<uint16_t, 256> colorNos{};
    int32_t autoConvert = 1;
};

class CExTransRuleCommon;
class CExTransRuleLineType;
class CExTransRuleLineTerm;
class CExTransRuleLineWidth;
class CExTransRuleColor;

class CExportTransRuleCtl : public CObject {
public:
    enum Mode {
        kRegion,
        kTargetLayer,
        kDrawFrameMode,
        kDrawFrameBlock,
        kDrawFrameLayer,
        kMarkupMode,
        kMarkupBlock,
        kMarkupLayer
    };

    CExportTransRuleCtl();
    ~CExportTransRuleCtl() override = default;

    void SetDefaults();      // built-in tables (from the current host drawing) and the path
    void Load();             // defaults, then the keys of JWCADOUT when the settings file exists
    void LoadFromIniPath();  // the keys of the current path (SetIniPath), defaults kept
    // Pages 0 common, 1 line types, 2 line ends, 3 line widths, 4 colours; part set keeps the
    // common options; sxf set takes the SXF line types and colours. The page object of that page
    // number (when given) receives the values reset (with the part set only the system definitions).
    void Reset(int allPages, int page, CObject* pageWindow, int part, int sxf);

    // The rule sheet's pages: copied into and saved from their values.
    void SaveCommon(const CExTransRuleCommon& page, int write);
    void SaveLineTypes(const CExTransRuleLineType& page, int write);
    void SaveLineEnds(const CExTransRuleLineTerm& page, int write);
    void SaveLineWidths(const CExTransRuleLineWidth& page, int write);
    void SaveColors(const CExTransRuleColor& page, int write);
    void CopyCommonToPage(CExTransRuleCommon& page) const;
    void CopyLineTypesToPage(CExTransRuleLineType& page) const;
    void CopyLineEndsToPage(CExTransRuleLineTerm& page) const;
    void CopyLineWidthsToPage(CExTransRuleLineWidth& page) const;
    void CopyColorsToPage(CExTransRuleColor& page) const;

    void SaveCommon(const ExportCommonRules& page, int write);
    void SaveLineTypes(const ExportLineTypeRules& page, int write);
    void SaveLineEnds(const ExportLineEndRules& page, int write);
    void SaveLineWidths(const ExportLineWidthRules& page, int write);
    void SaveColors(const ExportColorRules& page, int write);
    ExportCommonRules CopyCommonToPage() const { return m_common; }
    ExportLineTypeRules CopyLineTypesToPage() const { return m_lineTypes; }
    ExportLineEndRules CopyLineEndsToPage() const { return m_lineEnds; }
    ExportLineWidthRules CopyLineWidthsToPage() const { return m_lineWidths; }
    ExportColorRules CopyColorsToPage() const { return m_colors; }

    int GetUseActiveBinder() const { return m_useActiveBinder; }
    void SetUseActiveBinder(int value) { m_useActiveBinder = value; }
    int GetUseOutputRange() const { return m_useOutputRange; }
    void SetUseOutputRange(int value) { m_useOutputRange = value; }
    CString GetIniPath() const { return m_iniPath; }
    void SetIniPath(const CString& path) { m_iniPath = path; }  // for a settings file elsewhere
    CString GetIniDrive() const;

    // Output options. Values used as indexes are checked here: a JW layer outside 0 .. 255, a
    // group or layer outside 0 .. 15 or an image mode outside 0 .. 2 gives 0.
    int GetOutputInsideBlueFrame() const { return m_common.outputInsideBlueFrame; }
    int GetNotOutputHiddenLayer() const { return m_common.notOutputHiddenLayer; }
    int GetChangeOneByteToTwoBytes() const { return m_common.changeOneByteToTwoBytes; }
    // The text export switches the widening off for one text and back (image and dimension texts).
    void SetChangeOneByteToTwoBytes(int value) { m_common.changeOneByteToTwoBytes = value; }
    int GetConvertDimensionMode() const { return m_common.convertDimensionMode; }
    CString GetAlternativeFont() const { return m_common.alternativeFont; }
    int GetConvertXcdfMode() const;
    int GetAbsolutePath() const { return m_common.absolutePath; }
    int GetMode(Mode which) const;  // the eight 16-bit values, range-checked where they index
    // The layer rules of the export converter; targets are JW layer indexes (group x 16 + layer).
    int GetTargetLayerOfMaxOver() const { return GetMode(kTargetLayer); }
    int GetDrawFrameMode() const { return GetMode(kDrawFrameMode); }
    int GetDrawFrameTarget() const { return GetMode(kDrawFrameBlock) * 16 + GetMode(kDrawFrameLayer); }
    int GetMarkupMode() const { return GetMode(kMarkupMode); }
    int GetMarkupTarget() const { return GetMode(kMarkupBlock) * 16 + GetMode(kMarkupLayer); }
    int GetOutputSubline() const { return m_lineTypes.outputSubline; }
    double GetArrowLength() const { return m_lineEnds.arrowLength; }
    double GetArrowAngle() const { return m_lineEnds.arrowAngle; }
    double GetDotDiameter() const { return m_lineEnds.dotDiameter; }

    // By index, outside the range the fallback; a stored JW line type outside 1 .. 62 or JW
    // colour outside 1 .. 9 and 101 .. 356 gives the fallback too.
    uint32_t GetColorForWhiteBg(int index) const;  // 0 .. 8, fallback 0
    uint32_t GetColorForBlackBg(int index) const;  // 0 .. 8, fallback 0
    double GetPrintLineWidth(int index) const;     // 0 .. 7, fallback 0.18
    int GetLineType(int hostLineType) const;       // 0 .. 31, fallback 0
    double GetLineWidth(int hostWidth) const;      // 0 .. 15, fallback 0.18
    uint32_t GetColor(int hostColor) const;        // 0 .. 255, fallback 0
    int GetColorNo(int hostColor) const;           // 0 .. 255, fallback 2
    uint32_t GetSxfColorValue(int index) const;    // 0 .. 255 for SXF 101 .. 356, fallback 0

    int GetIsWhiteBgUsed() const { return m_common.isWhiteBgUsed; }
    int GetAutoConvertLineType() const { return m_lineTypes.autoConvert; }
    int GetNotDefinedLineType() const;  // 1 when the stored value is outside 1 .. 62
    int GetConvertToSubline() const { return m_lineTypes.convertToSubline; }
    int GetConvertWithColorSetting() const { return m_lineWidths.convertWithColorSetting; }
    int GetAutoConvertColor() const { return m_colors.autoConvert; }

    // Sheet copies.
    void SetSheetColorForWhiteBg(int index, uint32_t colour);
    uint32_t GetSheetColorForWhiteBg(int index) const;
    void SetSheetColorForBlackBg(int index, uint32_t colour);
    uint32_t GetSheetColorForBlackBg(int index) const;
    int GetSheetIsWhiteBgUsed() const { return m_sheetIsWhiteBgUsed; }
    void SetSheetIsWhiteBgUsed(int value) { m_sheetIsWhiteBgUsed = value; }
    int GetSheetAutoConvertLineType() const { return m_sheetAutoConvertLineType; }
    void SetSheetAutoConvertLineType(int value) { m_sheetAutoConvertLineType = value; }
    int GetSheetAutoConvertColor() const { return m_sheetAutoConvertColor; }
    void SetSheetAutoConvertColor(int value) { m_sheetAutoConvertColor = value; }

private:
    void SetBuiltInTables();
    void SetHostBuiltIns();
    void ReadCommonKeys();
    void ReadTableKeys();
    void ResetCommon(int part);
    void ResetColors(int sxf);
    void FillPage(int page, CObject* pageWindow, int part) const;

    int32_t m_useActiveBinder = 0;
    int32_t m_useOutputRange = 0;
    CString m_iniPath;
    CString m_builtInFont;
    std::array<uint32_t, 9> m_builtInWhite{};
    std::array<uint32_t, 9> m_builtInBlack{};
    std::array<uint16_t, 8> m_builtInPrintWidths{};
    std::array<uint16_t, 32> m_builtInLineTypes{};
    std::array<uint16_t, 32> m_builtInSxfLineTypes{};
    std::array<uint16_t, 16> m_builtInLineWidths{};
    std::array<uint32_t, 256> m_builtInColors{};
    std::array<uint16_t, 256> m_builtInColorNos{};
    std::array<uint32_t, 256> m_sxfColorValues{};
    std::array<uint16_t, 256> m_builtInSxfColorNos{};
    ExportCommonRules m_common;
    ExportLineTypeRules m_lineTypes;
    ExportLineEndRules m_lineEnds;
    ExportLineWidthRules m_lineWidths;
    ExportColorRules m_colors;
    int32_t m_sheetIsWhiteBgUsed = 1;
    int32_t m_sheetAutoConvertLineType = 1;
    int32_t m_sheetAutoConvertColor = 1;
    std::array<uint32_t, 9> m_sheetWhite{};
    std::array<uint32_t, 9> m_sheetBlack{};
};

// True for the JW colours a rule may name: 1 .. 9 and 101 .. 356.
bool ConvIsJwColor(int colour);
