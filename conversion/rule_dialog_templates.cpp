// Dialog templates 3001 to 3011 of the import and export rule dialogs, registered in the plug-in's
// resource module in Japanese: the pages of both rule sheets, the Jw_cad system-definition
// dialog and the line-type and colour pickers.
#include <afxwin.h>

#include <string>
#include <vector>

#include "mfc/ui_dlgtemplate.h"

#include "conversion/conversion_strings.h"
#include "conversion/rule_dialog_templates.h"

namespace {

// Describes each rule dialog as a list of controls with fixed positions and turns it into a dialog
// resource. One function per template fills a local Builder, whose helpers supply class, style and
// height, and finally calls Register. ConvRegisterRuleTemplates runs these functions one after
// another. Repeated controls get their ids by adding the loop index to a base, so the number of
// rows, the id bases and the code that addresses the controls must change together. The order of
// the calls matters as well, because it decides which radio buttons form a group.
constexpr int kNone = 0xFFFF;  // controls that nothing addresses

// A template under construction: controls are added in creation order (the tab and group order).
class Builder {
public:
    // A page is a child window without a frame of its own, since the property sheet holds it and
    // uses the caption as the tab's text. The other form is a framed popup that stands alone.
    Builder(const char* caption, int cx, int cy, bool page) {
        t_.caption = caption;
        t_.style = page ? (WS_CHILD | DS_CONTROL) : (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
        t_.cx = cx;
        t_.cy = cy;
    }
    void Add(const char* cls, const char* text, int id, DWORD style, int x, int y, int cx, int cy) {
        t_.items.push_back(AfxDialogItem(cls, text, id, style, x, y, cx, cy));
    }
    // Every helper except Radio sets WS_GROUP unconditionally, so a run of radio buttons ends at
    // the next control of another kind. The box itself is only a drawing and does not group the
    // radios placed inside it.
    void Group(const char* text, int x, int y, int cx, int cy) {
        Add("BUTTON", text, kNone, BS_GROUPBOX | WS_GROUP, x, y, cx, cy);
    }
    // The text is moved down by 2 so that its height of 8 is centred beside a control of height
    // 12. For y = 16 the label covers 18 to 26 and the control 16 to 28.
    void Label(const char* text, int x, int y, int cx, int id = kNone) {
        Add("STATIC", text, id, SS_LEFT | WS_GROUP, x, y + 2, cx, 8);
    }
    void Check(int id, const char* text, int x, int y, int cx) {
        Add("BUTTON", text, id, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, x, y, cx, 10);
    }
    // The first radio of a group carries WS_GROUP.
    void Radio(int id, const char* text, int x, int y, int cx, bool first, bool pushLike = false) {
        // The system clears the other automatic radio buttons of the same group when one is
        // chosen. The group starts at the button with WS_GROUP, so exactly the first one of a set
        // must pass true for `first`. It also gets the tab stop, and the arrow keys move on from
        // there.
        DWORD style = BS_AUTORADIOBUTTON | (pushLike ? BS_PUSHLIKE : 0);
        if (first) style |= WS_GROUP | WS_TABSTOP;
        Add("BUTTON", text, id, style, x, y, cx, pushLike ? 13 : 10);
    }
    void Combo(int id, int x, int y, int cx) {
        // The height of 120 includes the dropped-down list, not just the closed field.
        Add("COMBOBOX", "", id, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, x, y, cx, 120);
    }
    void Button(int id, const char* text, int x, int y, int cx) {
        Add("BUTTON", text, id, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, x, y, cx, 14);
    }
    void Edit(int id, int x, int y, int cx, DWORD extra = 0) {
        Add("EDIT", "", id, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP | extra, x, y, cx, 12);
    }
    void Swatch(int id, int x, int y, int cx, int cy) {
        // SS_OWNERDRAW makes the parent paint the control, and SS_NOTIFY makes clicks on it reach
        // the parent.
        Add("STATIC", "", id, SS_OWNERDRAW | SS_NOTIFY | WS_GROUP, x, y, cx, cy);
    }
    void Selector(const char* cls, int id, int x, int y, int cx, DWORD extra = 0) {
        // `cls` names a custom window class, which must be registered before a dialog with such a
        // control is created, or the creation of the dialog fails.
        Add(cls, "", id, WS_TABSTOP | WS_GROUP | extra, x, y, cx, 12);
    }
    void Scroll(int id, int x, int y, int cy) { Add("SCROLLBAR", "", id, SBS_VERT | WS_GROUP, x, y, 10, cy); }
    // Changes the control added last, so it must directly follow that control's Add or helper call
    // and needs at least one control in the list.
    void DisableLast() { t_.items.back().style |= WS_DISABLED; }
    void Register(HMODULE module, UINT id) const {
        // The bytes are built from the controls added so far, so Register comes last in each
        // function.
        const std::vector<BYTE> bytes = ::Win32BuildDialogTemplate(t_);
        ::Win32AddResource(module, RT_DIALOG, MAKEINTRESOURCE(id), kLanguageJapanese, bytes.data(),
                           static_cast<DWORD>(bytes.size()));
    }

private:
    Win32DialogTemplate t_;
};

// Numbered("線色", 3) gives "線色3". Callers pass c_str() of the returned temporary, a pointer that is
// valid only until the call it is passed to returns.
std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

void ImportCommon(HMODULE module) {
    Builder b("全般", 300, 200, true);
    b.Check(kIdcCheck1, "変換元ファイルが異常な場合の処理方法を毎回選択する", 10, 10, 280);
    b.Button(kIdcDefaults, "初期値", 240, 178, 50);
    b.Register(module, kTplImportCommon);
}

// The ids form adjoining blocks: colour frames 1007 to 1012, colour selectors 1013 to 1018,
// line-type frames 1019 to 1026 and line-type selectors 1027 to 1034. The captions use 1119 to
// 1124 and 1125 to 1132. One more row in either table would run into the next block, so the bases
// after it would have to move.
void ImportJwc(HMODULE module) {
    Builder b("JWC線色・線種", 300, 200, true);
    b.Label("JWC", 50, 4, 40);
    b.Label("本システム", 100, 4, 60);
    for (int k = 0; k < 6; ++k) {
        const int y = 16 + 14 * k;
        b.Label(Numbered("ペン色", k + 1).c_str(), 8, y, 40, 1119 + k);
        b.Add("STATIC", "", 1007 + k, SS_BLACKFRAME | WS_GROUP, 50, y, 40, 12);
        b.Selector("CSelectColor", 1013 + k, 100, y, 60);
    }
    // Several names repeat, so a row is told apart by its index and id, not by its text.
    const char* names[8] = {"実　線", "点　線", "点　線", "点　線", "１点鎖", "１点鎖", "２点鎖", "２点鎖"};
    for (int k = 0; k < 8; ++k) {
        const int y = 16 + 14 * k;
        b.Label(names[k], 170, y, 30, 1125 + k);
        b.Add("STATIC", "", 1019 + k, SS_BLACKFRAME | WS_GROUP, 200, y, 40, 12);
        b.Selector("CSelectLineType", 1027 + k, 244, y, 50);
    }
    b.Label("補助線", 8, 134, 40);
    b.Check(kIdcCheck1, "本システムの補助線に変換", 50, 134, 150);
    b.Check(kIdcCheck2, "線スタイルを自動変換する", 8, 150, 150);
    b.Button(kIdcDefaults, "初期値", 240, 178, 50);
    b.Register(module, kTplImportJwc);
}

// Colour selectors take 1007 to 1015, line types 1016 to 1023, the undefined line type 1024 and
// the widths 1025 to 1040, without a gap. Row captions use 1119 to 1127 and 1128 to 1135. These
// numbers differ from those of the JWC page, so an id has a meaning only together with its page.
void ImportJww(HMODULE module) {
    Builder b("JWW線色・線種・線幅", 330, 220, true);
    for (int k = 0; k < 9; ++k) {
        const int y = 8 + 14 * k;
        // The ninth row, k = 8, is the auxiliary line colour and has a name instead of a number.
        b.Label(k < 8 ? Numbered("線色", k + 1).c_str() : "補助線色", 8, y, 40, 1119 + k);
        b.Selector("CSelectColor", 1007 + k, 50, y, 60);
    }
    for (int k = 0; k < 8; ++k) {
        const int y = 8 + 14 * k;
        b.Label(Numbered("線種", k + 1).c_str(), 118, y, 30, 1128 + k);
        b.Selector("CSelectLineType", 1016 + k, 150, y, 60);
    }
    b.Label("未定義線種", 118, 120, 60);
    b.Selector("CSelectLineType", 1024, 150, 132, 60);
    b.Group("Dot 線幅設定", 218, 4, 108, 176);
    for (int k = 0; k < 16; ++k) {
        const int y = 16 + 10 * k;
        b.Label(std::to_string(k + 1).c_str(), 224, y, 14);
        b.Selector("CSelectLineWidth", 1025 + k, 240, y, 80);
    }
    b.Label("補助線", 8, 150, 40);
    b.Check(kIdcCheck1, "本システムの補助線に変換", 50, 150, 150);
    b.Check(kIdcCheck2, "線スタイルを自動変換する", 8, 166, 150);
    b.Button(kIdcDefaults, "初期値", 270, 198, 50);
    b.Register(module, kTplImportJww);
}

void ExportCommon(HMODULE module) {
    Builder b("全般", 330, 250, true);
    b.Group("出力", 4, 2, 160, 50);
    b.Check(kIdcCheck1, "青枠内要素のみ出力する", 10, 12, 150);
    b.Check(kIdcCheck2, "非表示レイヤーを出力しない", 10, 24, 150);
    b.Check(kIdcCheck3, "半角文字を全角文字に変換して出力する", 10, 36, 150);
    // Must stay directly after the third check box, because the next Group call would become the
    // control that is disabled.
    b.DisableLast();
    b.Group("寸法", 4, 54, 160, 40);
    // Each set of radio buttons on this page starts with true and is followed by a label or a box,
    // which keeps the choices of the sets independent.
    b.Radio(kIdcDimRadio, "全てブロックとして出力する", 10, 64, 150, true);
    b.Radio(kIdcDimRadio + 1, "互換性の高い寸法のみ寸法図形として出力する。その他はブロックとして出力する", 10, 76, 150,
            false);
    b.Group("フォント", 4, 96, 160, 36);
    b.Label("QUORELゴシックフォントの代替フォント", 10, 104, 150);
    b.Combo(kIdcFontList, 10, 116, 150);
    b.Group("ラスターデータ、外部データ", 4, 134, 160, 60);
    b.Radio(kIdcImageRadio, "埋込形式で出力する(BMP形式)", 10, 144, 150, true);
    b.Radio(kIdcImageRadio + 1, "リンク形式で出力する(BMP形式)", 10, 156, 150, false);
    b.Radio(kIdcImageRadio + 2, "出力しない", 10, 168, 150, false);
    b.Label("パスの種類", 10, 180, 40);
    b.Combo(kIdcPathKind, 54, 178, 80);
    b.Group("塗潰し図形", 4, 196, 160, 34);
    b.Radio(kIdcSolidRadio, "ソリッド図形として出力する", 10, 206, 150, true);
    b.Radio(kIdcSolidRadio + 1, "出力しない", 10, 218, 150, false);
    b.Group("17B01L以降のレイヤー", 168, 2, 158, 40);
    b.Label("変換先レイヤー", 174, 12, 60);
    b.Label("グループ", 174, 26, 30);
    b.Combo(kIdcTargetGroup, 204, 24, 40);
    b.Label("レイヤー", 248, 26, 30);
    b.Combo(kIdcTargetGroup + 1, 280, 24, 40);
    const char* boxes[2] = {"図枠", "朱書き"};
    // Both boxes have the same layout, 64 units apart. For g = 0 the top is 44 and the combos are
    // kIdcTargetGroup + 2 and + 3; for g = 1 the top is 108 and they are + 4 and + 5. Offsets 0
    // and 1 belong to the layer box above. Each radio base needs three consecutive ids.
    for (int g = 0; g < 2; ++g) {
        const int top = 44 + 64 * g;
        const int radio = g == 0 ? kIdcFrameRadio : kIdcMarkupRadio;
        b.Group(boxes[g], 168, top, 158, 60);
        b.Radio(radio, "出力する", 174, top + 10, 60, true);
        b.Radio(radio + 1, "表示に従う", 174, top + 22, 60, false);
        b.Radio(radio + 2, "出力しない", 174, top + 34, 60, false);
        b.Label("グループ", 240, top + 10, 30);
        b.Combo(kIdcTargetGroup + 2 + 2 * g, 276, top + 8, 44);
        b.Label("レイヤー", 240, top + 26, 30);
        b.Combo(kIdcTargetGroup + 3 + 2 * g, 276, top + 24, 44);
    }
    b.Group("Jw_cadシステム定義", 168, 174, 158, 30);
    b.Button(kIdcDefaults, "基本設定", 174, 184, 60);
    b.Button(kIdcSecond, "初期値", 270, 230, 50);
    b.Register(module, kTplExportCommon);
}

// The 15 rows are fixed windows on the page beside a vertical scroll bar. Their captions are
// created empty and their selectors disabled, so the template alone shows no line-type names and
// accepts no choice in these rows.
void ExportLineType(HMODULE module) {
    Builder b("線種", 300, 260, true);
    b.Label("本システム", 8, 2, 60);
    b.Label("Jw_cad", 190, 2, 60);
    for (int i = 0; i < 15; ++i) {
        const int y = 14 + 13 * i;
        b.Label("", 8, y, 70, kIdcFirstRowCaption + i);
        b.Selector("CSelectLineType", kIdcFirstSelector + i, 80, y, 80, WS_DISABLED);
        b.Add("STATIC", ">>", kNone, SS_CENTER | WS_GROUP, 164, y + 2, 16, 8);
        b.Swatch(kIdcFirstSample + i, 182, y, 90, 12);
    }
    // The bar spans the rows exactly: they start at 14 and the last, at 14 + 13 * 14 = 196 with a
    // height of 12, ends at 208, which is 14 + 194.
    b.Scroll(kIdcScrollLeft, 276, 14, 194);
    b.Label("未定義線種", 100, 212, 60);
    b.Swatch(kIdcUndefinedSample, 182, 212, 90, 12);
    b.Check(kIdcCheck1, "線種を自動変換する", 8, 228, 120);
    b.Check(kIdcCheck2, "補助線を出力する", 8, 240, 120);
    b.Check(kIdcCheck3, "補助線をJw_cadの補助線に変換する", 130, 240, 160);
    b.Button(kIdcDefaults, "初期値", 190, 226, 44);
    b.Button(kIdcSecond, "SXF", 240, 226, 44);
    b.Register(module, kTplExportLineType);
}

void ExportLineTerm(HMODULE module) {
    Builder b("線端", 300, 200, true);
    const char* labels[3] = {"矢印長さ", "矢印角度", "黒丸直径"};
    for (int i = 0; i < 3; ++i) {
        b.Label(labels[i], 10, 12 + 18 * i, 50);
        // The three edits have consecutive ids from kIdcArrowLength in the order of the labels:
        // length, angle, dot diameter.
        b.Edit(kIdcArrowLength + i, 64, 10 + 18 * i, 60);
    }
    b.Swatch(kIdcArrowSample, 140, 10, 140, 20);
    b.Swatch(kIdcDotSample, 140, 40, 140, 20);
    // This hint has an id of its own, unlike the plain labels, so that code can reach it.
    b.Label("[0.] にすると点出力になります。", 10, 70, 200, 1122);
    b.Button(kIdcDefaults, "システム設定値", 150, 178, 80);
    b.Button(kIdcSecond, "初期値", 240, 178, 50);
    b.Register(module, kTplExportLineTerm);
}

void ExportLineWidth(HMODULE module) {
    Builder b("線幅", 300, 250, true);
    b.Label("本システム", 50, 2, 60);
    b.Label("Jw_cad", 170, 2, 60);
    for (int i = 0; i < 16; ++i) {
        const int y = 14 + 13 * i;
        // Rows 0 to 9 show the bare number, and rows 10 to 15 put the user-defined prefix before
        // it, as in "ユーザー定義10".
        b.Label(i < 10 ? std::to_string(i).c_str() : Numbered("ユーザー定義", i).c_str(), 4, y, 56);
        // Row 9 has text in place of both edits, so kIdcFirstHostWidth + 9 and kIdcFirstJwWidth +
        // 9 are not created here. Code that walks all 16 rows must expect these two to be missing.
        // The ids after it still match the row index, so row 10 uses offset 10.
        if (i == 9) {
            b.Label("未定義", 64, y, 60);
            b.Label("未定義", 170, y, 60);
            continue;
        }
        // The width on the left is for display only; the one in the right column can be edited.
        b.Edit(kIdcFirstHostWidth + i, 64, y, 60, ES_READONLY);
        b.Label("mm", 128, y, 14);
        b.Edit(kIdcFirstJwWidth + i, 170, y, 60);
        b.Label("mm", 234, y, 14);
    }
    b.Check(kIdcCheck1, "Jw_cadの線色設定に基づく線幅で変換する", 4, 228, 200);
    b.Button(kIdcDefaults, "初期値", 240, 226, 50);
    b.Register(module, kTplExportLineWidth);
}

// Two grids of 56 cells stand side by side, selectors on the left and swatches on the right, and
// cell i has the same row and column in both. Each grid needs 56 consecutive ids from its base.
void ExportColor(HMODULE module) {
    Builder b("色", 320, 270, true);
    b.Group("本システム", 2, 2, 140, 236);
    b.Group("システム定義色", 6, 12, 132, 64);
    b.Group("ユーザー定義色", 6, 78, 132, 156);
    b.Group("Jw_cad", 168, 2, 150, 236);
    b.Group("システム定義線色", 172, 12, 132, 64);
    b.Group("ユーザー定義線色", 172, 78, 132, 156);
    b.Add("STATIC", ">>", kNone, SS_CENTER | WS_GROUP, 146, 40, 18, 8);
    b.Add("STATIC", ">>", kNone, SS_CENTER | WS_GROUP, 146, 150, 18, 8);
    for (int i = 0; i < 56; ++i) {
        const int row = i / 4;
        // Four cells make a row, and cells from 16 on move down by 8 to clear the border between
        // the two boxes. Cell 15 is in row 3 at y = 61 and x = 94; cell 16 starts row 4 at y = 82
        // and x = 10.
        const int y = (i < 16 ? 22 : 30) + 13 * row;
        const int x = 10 + 28 * (i % 4);
        b.Selector("CSelectColor", kIdcFirstSelector + i, x, y, 26);
    }
    b.Scroll(kIdcScrollLeft, 124, 88, 140);
    for (int i = 0; i < 56; ++i) {
        const int row = i / 4;
        // The same formula as for the selectors, which keeps both grids level; only x differs, by
        // 166. Change the two loops together.
        const int y = (i < 16 ? 22 : 30) + 13 * row;
        const int x = 176 + 28 * (i % 4);
        b.Swatch(kIdcFirstSwatch + i, x, y, 26, 11);
    }
    b.Scroll(kIdcScrollRight, 290, 88, 140);
    b.Check(kIdcCheck1, "色を自動変換する", 4, 242, 100);
    b.Button(kIdcAllColors, "一括変更", 110, 240, 50);
    b.Button(kIdcDefaults, "初期値", 200, 240, 50);
    b.Button(kIdcSecond, "SXF", 260, 240, 50);
    b.Register(module, kTplExportColor);
}

// This is a popup and not a page, so it brings its own IDOK and IDCANCEL buttons, which a property
// sheet would otherwise provide.
void ExportSystem(HMODULE module) {
    Builder b("Jw_cadシステム定義　基本設定", 260, 190, false);
    b.Label("背景色：白", 50, 4, 50);
    b.Label("背景色：黒", 110, 4, 50);
    b.Label("印刷幅", 170, 4, 50);
    const char* names[8] = {"線色１", "線色２", "線色３", "線色４", "線色５", "線色６", "線色７", "線色８"};
    for (int i = 0; i < 8; ++i) {
        const int y = 16 + 14 * i;
        b.Label(names[i], 6, y, 40);
        // The two swatch columns use 1007 to 1014 and 1016 to 1023; id 1015 stays free between
        // them.
        b.Swatch(1007 + i, 50, y, 50, 12);
        b.Swatch(1016 + i, 110, y, 50, 12);
        b.Edit(kIdcFirstWidthEdit + i, 170, y, 50);
        b.Label("mm", 224, y, 14);
    }
    b.Radio(kIdcFirstPickRadio, "背景色：白を反映する", 6, 134, 110, true);
    b.Radio(kIdcFirstPickRadio + 1, "背景色：黒を反映する", 120, 134, 110, false);
    b.Button(kIdcDefaults, "初期値", 6, 168, 50);
    // Added directly because Button creates plain push buttons, while BS_DEFPUSHBUTTON lets the
    // Enter key press this one.
    b.Add("BUTTON", "完了", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 146, 168, 50, 14);
    b.Button(IDCANCEL, "取消", 202, 168, 50);
    b.Register(module, kTplExportSystem);
}

// All 24 radio buttons form one group across both boxes, so choosing a line type in one box clears
// a choice in the other. This works because both boxes are created first and only the very first
// radio starts a group.
void SelLineType(HMODULE module) {
    Builder b("線種選択", 250, 200, false);
    b.Group("システム定義線種", 4, 2, 100, 170);
    b.Group("SXF既定義線種", 108, 2, 138, 170);
    const char* sxf[15] = {"実線",         "破線",       "跳び破線",     "一点長鎖線", "二点長鎖線",
                           "三点長鎖線",   "点線",       "一点鎖線",     "二点鎖線",   "一点短鎖線",
                           "一点二短鎖線", "二点短鎖線", "二点二短鎖線", "三点短鎖線", "三点二短鎖線"};
    for (int i = 0; i < 9; ++i) {
        b.Radio(kIdcFirstPickRadio + i, i < 8 ? Numbered("線種", i + 1).c_str() : "補助線種", 10, 12 + 15 * i, 88,
                i == 0, true);
    }
    for (int i = 0; i < 15; ++i) {
        // The second list uses ids 1186 to 1200 and passes false even for its first button, so
        // that it continues the group of the first list.
        b.Radio(1186 + i, sxf[i], 114, 12 + 10 * i, 126, false, true);
    }
    b.Add("BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 140, 180, 50, 14);
    b.Button(IDCANCEL, "キャンセル", 196, 180, 50);
    b.Register(module, kTplSelLineType);
}

void SelColor(HMODULE module) {
    Builder b("色選択", 250, 200, false);
    b.Group("システム定義線色", 4, 2, 100, 130);
    b.Group("SXF既定義線色", 108, 2, 138, 176);
    const char* sxf[16] = {"black",     "red",      "green",     "blue",    "yellow", "magenta",
                           "cyan",      "white",    "deeppink",  "brown",   "orange", "lightgreen",
                           "lightblue", "lavender", "lightgray", "darkgray"};
    for (int i = 0; i < 8; ++i) {
        b.Radio(kIdcFirstPickRadio + i, Numbered("線色", i + 1).c_str(), 10, 12 + 15 * i, 56, i == 0, true);
    }
    for (int i = 0; i < 16; ++i) {
        b.Radio(1186 + i, sxf[i], 114, 12 + 10 * i, 70, false, true);
    }
    // The swatches come after all radios because each carries WS_GROUP: one created between two
    // radios would split the single group, and two colours could then be chosen at once. The eight
    // here take 1023 to 1030, directly after the 1007 to 1022 of the sixteen on the right.
    for (int i = 0; i < 8; ++i) b.Swatch(1023 + i, 70, 12 + 15 * i, 30, 13);
    for (int i = 0; i < 16; ++i) b.Swatch(1007 + i, 188, 12 + 10 * i, 52, 9);
    b.Add("BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 140, 182, 50, 14);
    b.Button(IDCANCEL, "キャンセル", 196, 182, 50);
    b.Register(module, kTplSelColor);
}

}  // namespace

// Each function builds its own template and shares nothing with the others. A new dialog needs its
// own function and a call here.
void ConvRegisterRuleTemplates(HMODULE module) {
    ImportCommon(module);
    ImportJwc(module);
    ImportJww(module);
    ExportCommon(module);
    ExportLineType(module);
    ExportLineTerm(module);
    ExportLineWidth(module);
    ExportColor(module);
    ExportSystem(module);
    SelLineType(module);
    SelColor(module);
}
