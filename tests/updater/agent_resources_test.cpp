// The agent's resources: templates 102 to 104 item by item (kind, id, text, place in dialog
// units), their captions, sizes, frames and font, and the two manifests under id 1.
#include "updater/agent_resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds the agent's three dialogs to tables written out by hand, one row per control. Each
// template test passes its rows to ExpectItems and its caption, size and frame bits to
// ExpectFrame; both ask AgentDialogTemplate for the template themselves, so the tests hand nothing
// on to one another. The last test registers the resources and reads them back by type, id and
// language through Resource, to tie the registered bytes to those same templates and to tell the
// two manifests apart.
struct ItemRow {
    const char* className;
    DWORD kind;  // the button or static type bits
    int id;
    const char* text;
    int x, y, cx, cy;
};

// Rows are matched by position, so the order of the controls counts as well as their fields.
void ExpectItems(UINT templateId, const std::vector<ItemRow>& rows) {
    const Win32DialogTemplate t = AgentDialogTemplate(templateId);
    // A differing count ends this helper before the loop can index past the shorter list; the
    // caller still goes on to ExpectFrame.
    ASSERT_EQ(rows.size(), t.items.size()) << templateId;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ItemRow& r = rows[i];
        const Win32DialogItem& item = t.items[i];
        EXPECT_EQ(r.className, item.className) << templateId << " item " << i;
        // Only the low five bits, which hold the kind, are compared; window style bits such as
        // WS_BORDER are dropped.
        EXPECT_EQ(r.kind, item.style & 0x1F) << templateId << " item " << i;
        EXPECT_EQ(r.id, item.id) << templateId << " item " << i;
        EXPECT_EQ(r.text, item.text) << templateId << " item " << i;
        EXPECT_EQ((std::vector<int>{r.x, r.y, r.cx, r.cy}), (std::vector<int>{item.x, item.y, item.cx, item.cy}))
            << templateId << " item " << i;
    }
    EXPECT_EQ("ＭＳ Ｐゴシック", t.fontFace);
    EXPECT_EQ(9, t.pointSize);
}

// Caption, size and the frame bits asked for (`frame` within `frameMask`).
void ExpectFrame(UINT templateId, const char* caption, int cx, int cy, DWORD frame, DWORD frameMask) {
    const Win32DialogTemplate t = AgentDialogTemplate(templateId);
    EXPECT_EQ(caption, t.caption) << templateId;
    EXPECT_EQ(cx, t.cx) << templateId;
    EXPECT_EQ(cy, t.cy) << templateId;
    EXPECT_EQ(frame, t.style & frameMask) << templateId;
}

TEST(AgentResources, ConfirmTemplate) {
    ExpectItems(103,
                {
                    {"STATIC", SS_ICON, 1, "", 5, 5, 18, 21},
                    {"STATIC", SS_LEFT, -1, "次のプログラム更新があります", 40, 7, 157, 8},
                    {"STATIC", SS_LEFT, 1006, "", 40, 25, 157, 8},
                    {"STATIC", SS_LEFT, 1007, "", 40, 37, 157, 8},
                    {"STATIC", SS_LEFT, -1, "更新ファイルをダウンロードしてインストールしますか？", 40, 54, 170, 8},
                    {"BUTTON", BS_AUTOCHECKBOX, 1008, "起動時に更新をチェックしない", 40, 75, 155, 10},
                    {"BUTTON", BS_DEFPUSHBUTTON, 6, "更新をダウンロード", 72, 103, 89, 14},
                    {"BUTTON", BS_PUSHBUTTON, 7, "キャンセル", 168, 103, 50, 14},
                });
    ExpectFrame(103, "Valdrisプログラム更新", 226, 124, DS_MODALFRAME | WS_SYSMENU, DS_MODALFRAME | WS_SYSMENU);
}

TEST(AgentResources, NoUpdateTemplate) {
    ExpectItems(104, {
                         {"STATIC", SS_ICON, 1, "", 5, 5, 20, 20},
                         {"STATIC", SS_LEFT, -1, "プログラムは最新の状態です", 41, 7, 178, 8},
                         {"STATIC", SS_LEFT, -1, "インストールすべき更新はありません", 41, 21, 178, 8},
                         {"BUTTON", BS_AUTOCHECKBOX, 1008, "起動時に更新をチェックしない", 40, 43, 179, 10},
                         {"BUTTON", BS_PUSHBUTTON, 8, "閉じる", 169, 61, 50, 14},
                     });
    // WS_SYSMENU is in the mask but not in the expected bits, so this passes only when the dialog
    // has no system menu, unlike 103.
    ExpectFrame(104, "Valdrisプログラム更新", 226, 82, DS_MODALFRAME, DS_MODALFRAME | WS_SYSMENU);
}

TEST(AgentResources, ProgressTemplate) {
    ExpectItems(102, {
                         {PROGRESS_CLASSA, PBS_SMOOTH, 1001, "", 7, 32, 265, 14},
                         {"STATIC", SS_LEFT, 1002, "file name", 7, 7, 265, 8},
                         {"STATIC", SS_RIGHT, 1003, "size", 185, 21, 87, 8},
                         {"STATIC", SS_RIGHT, 1004, "%", 145, 21, 18, 8},
                         {"BUTTON", BS_PUSHBUTTON, 1005, "ｷｬﾝｾﾙ", 222, 50, 50, 14},
                     });
    ExpectFrame(102, "更新をダウンロードしています", 279, 68, WS_VISIBLE | DS_SETFOREGROUND,
                WS_VISIBLE | DS_SETFOREGROUND);
    // The border lies above the five bits ExpectItems compares, so it is checked apart; item 0 is
    // the progress bar.
    EXPECT_TRUE(AgentDialogTemplate(102).items[0].style & WS_BORDER);
}

// Gives an empty string when nothing is registered under that type, id and language.
std::string Resource(LPCSTR type, UINT id, WORD language) {
    HRSRC found = FindResourceExA(nullptr, type, MAKEINTRESOURCE(id), language);
    if (!found) return "";
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    // The length is passed because a dialog template holds zero bytes, at which a plain C string
    // would end.
    return std::string(bytes, SizeofResource(nullptr, found));
}

TEST(AgentResources, TemplatesAndManifestsAreRegistered) {
    AgentRegisterResources();
    for (UINT id : {102u, 103u, 104u}) {
        const std::vector<BYTE> bytes = Win32BuildDialogTemplate(AgentDialogTemplate(id));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Resource(RT_DIALOG, id, 1041)) << id;
    }
    // Type 24 is RT_MANIFEST; both manifests have id 1, and only the language, 1033 or 1041,
    // selects between them.
    const std::string invoker = Resource(MAKEINTRESOURCE(24), 1, 1033);
    EXPECT_NE(std::string::npos, invoker.find("level=\"asInvoker\""));
    EXPECT_NE(std::string::npos, invoker.find(">true</dpiAware>"));
    const std::string admin = Resource(MAKEINTRESOURCE(24), 1, 1041);
    EXPECT_NE(std::string::npos, admin.find("level=\"requireAdministrator\""));
    // An empty result would pass here too; the check before it rules that out.
    EXPECT_EQ(std::string::npos, admin.find("dpiAware"));
}

}  // namespace
