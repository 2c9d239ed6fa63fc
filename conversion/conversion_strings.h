// The plug-in's string table: the ids of the texts that the run, its progress dialog and its
// error list show, the registration of the Japanese table, and loading a string or a dialog
// template in the host's user-interface language from the plug-in's resource module.
#pragma once

#include <afx.h>

constexpr UINT kStrPercentFormat = 2003;     // "%d%%変換済"
constexpr UINT kStrColumnId = 2004;          // error list column "ID"
constexpr UINT kStrColumnText = 2005;        // error list column "エラー内容"
constexpr UINT kStrColumnPath = 2006;        // error list column "ファイルパス"
constexpr UINT kStrErrorListCaption = 2007;  // "エラー内容一覧"
constexpr UINT kStrErrorCaption = 2008;      // "エラー"
constexpr UINT kStrEndImport = 2010;         // "終了"
constexpr UINT kStrHostGothicFont = 2011;    // the host's own Gothic font name
constexpr UINT kStrFullWidthDot = 2016;      // "・", the full-width middle dot
constexpr UINT kStrHalfWidthDot = 2017;      // "･", the half-width middle dot
constexpr UINT kStrPhaseElements = 2019;     // first of the four phase texts 2019 .. 2022
constexpr UINT kStrLogNote = 2023;           // "エラーが発生した場合は %s 以下に..."
constexpr UINT kStrEndExport = 2026;         // "完了"
constexpr UINT kStrBuiltInFont = 2034;       // the font that stands in for the host's Gothic font

constexpr WORD kLanguageJapanese = 0x0411;

// The host's user-interface language (message 1724); 0 (the neutral search) without a host.
WORD ConvHostLanguage();

// Registers the Japanese string table of the run (error texts and dialog strings) in a module;
// registering again replaces the entries.
void ConvRegisterStrings(HMODULE module);

// Dialog template `id` of the plug-in's resource module in the host's user-interface language;
// null, after the message box "Dialog does not find.", when it is missing.
LPCDLGTEMPLATEA ConvLoadDialogTemplate(UINT id);

// String `id` of the plug-in's resource module in the host's user-interface language, in
// Shift-JIS, cut to maxBytes - 1 bytes (never inside a double-byte character); empty when it is
// missing.
CString ConvLoadString(UINT id, int maxBytes = 512);
