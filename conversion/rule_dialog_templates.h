// The dialog templates of the rule dialogs (3001 to 3011) with their control ids, the strings
// they show, and their registration in the plug-in's resource module.
#pragma once

#include <windows.h>

// Templates.
constexpr UINT kTplImportCommon = 3001;
constexpr UINT kTplImportJwc = 3002;
constexpr UINT kTplImportJww = 3003;
constexpr UINT kTplExportCommon = 3004;
constexpr UINT kTplExportLineType = 3005;
constexpr UINT kTplExportLineTerm = 3006;
constexpr UINT kTplExportLineWidth = 3007;
constexpr UINT kTplExportColor = 3008;
constexpr UINT kTplExportSystem = 3009;
constexpr UINT kTplSelLineType = 3010;
constexpr UINT kTplSelColor = 3011;

// Strings.
constexpr UINT kStrRuleSheetTitle = 2000;    // "変換条件設定"
constexpr UINT kStrButtonDone = 2012;        // "完了"
constexpr UINT kStrButtonCancel = 2013;      // "取消"
constexpr UINT kStrButtonSave = 2014;        // "保存"
constexpr UINT kStrButtonHelp = 2015;        // "ヘルプ"
constexpr UINT kStrOpenTitle = 2024;         // "Jw_cad図面を開く"
constexpr UINT kStrSaveTitle = 2025;         // "Jw_cad図面形式による保存"
constexpr UINT kStrTiltedAxes = 2029;        // "軸傾中です。\n軸傾を解除してください。"
constexpr UINT kStrRangeButton = 2030;       // "出力範囲を指定    "
constexpr UINT kStrRangeTitle = 2031;        // "範囲指定"
constexpr UINT kStrFirstCorner = 2032;       // "始点を指示して下さい"
constexpr UINT kStrSecondCorner = 2033;      // "終点を指示して下さい"
constexpr UINT kStrAllStandard = 2035;       // "標準全初期値"
constexpr UINT kStrAllSxf = 2036;            // "SXF全初期値"
constexpr UINT kStrUserLineType = 2037;      // "ユーザー設定%d"
constexpr UINT kStrSxfLineTypeBase = 2007;   // + 31 .. 45: the SXF line-type names
constexpr UINT kStrJwLineType = 2053;        // "線種%d"
constexpr UINT kStrAuxLineType = 2054;       // "補助線種"
constexpr UINT kStrExportSheetTitle = 2055;  // "要素属性変換表"
constexpr UINT kStrRelativePath = 2056;      // "相対パス"
constexpr UINT kStrAbsolutePath = 2057;      // "絶対パス"

// Controls shared by several pages.
constexpr int kIdcDefaults = 1002;  // "初期値" (export common: "基本設定")
constexpr int kIdcSecond = 1003;    // the second page button ("初期値", "SXF")
constexpr int kIdcCheck1 = 1171;
constexpr int kIdcCheck2 = 1172;
constexpr int kIdcCheck3 = 1173;
constexpr int kIdcResetStandard = 1174;
constexpr int kIdcResetSxf = 1175;
constexpr int kIdcApply = 12321;

// The export common page (3004).
constexpr int kIdcFontList = 1136;
constexpr int kIdcTargetGroup = 1137;  // 1137 .. 1142: group and layer lists
constexpr int kIdcPathKind = 1143;
constexpr int kIdcDimRadio = 1177;
constexpr int kIdcImageRadio = 1179;
constexpr int kIdcSolidRadio = 1182;
constexpr int kIdcFrameRadio = 1185;
constexpr int kIdcMarkupRadio = 1188;

// The colour page (3008), picker (3011) and system dialog (3009).
constexpr int kIdcScrollLeft = 1000;
constexpr int kIdcScrollRight = 1001;
constexpr int kIdcFirstSelector = 1007;
constexpr int kIdcFirstSwatch = 1063;
constexpr int kIdcUserSwatch = 1079;
constexpr int kIdcLastSwatch = 1118;
constexpr int kIdcAllColors = 1176;
constexpr int kIdcFirstPickRadio = 1177;
constexpr int kIdcFirstWidthEdit = 1025;  // system dialog print widths 1025 .. 1032

// The line-type page (3005) and picker (3010), line-end page (3006).
constexpr int kIdcFirstRowCaption = 1119;
constexpr int kIdcFirstSample = 1022;
constexpr int kIdcUndefinedSample = 1037;
constexpr int kIdcArrowLength = 1009;
constexpr int kIdcArrowAngle = 1010;
constexpr int kIdcDotDiameter = 1011;
constexpr int kIdcArrowSample = 1007;
constexpr int kIdcDotSample = 1008;

// The line-width page (3007): host width i in edit 1007 + i, the Jw_cad width in 1023 + i (not 9).
constexpr int kIdcFirstHostWidth = 1007;
constexpr int kIdcFirstJwWidth = 1023;

// Registers templates 3001 to 3011 (Japanese) in a module.
void ConvRegisterRuleTemplates(HMODULE module);
