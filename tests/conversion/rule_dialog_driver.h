// Helpers of the rule-dialog tests: the shared step driver, controls found by id anywhere below a window, and an
// application object in export or import mode whose rules live in a settings file of the test.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "conversion/extr_cmd_dll.h"
#include "hostsim/test_host.h"
#include "platform/win32/step_driver.h"
#include "temp_folder.h"
#include "win32/ui_driver.h"

namespace rule_dialog_test {

using StepDriver = win32test::StepDriver;

// The first shown window with that control id below `root` (depth first), or null.
inline HWND Find(HWND root, int id) {
    for (HWND child = ::GetWindow(root, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child)) continue;  // a page not shown: its controls are out of reach
        if (::GetDlgCtrlID(child) == id) return child;
        if (HWND below = Find(child, id)) return below;
    }
    return nullptr;
}

inline std::string Text(HWND root, int id) { return Win32SjisToUtf8(Win32GetText(Find(root, id))); }
// The text of the selected entry of a drop-down list.
inline std::string SelectedText(HWND root, int id) {
    HWND list = Find(root, id);
    const LRESULT selected = ::SendMessageA(list, CB_GETCURSEL, 0, 0);
    char text[256] = {};
    if (selected >= 0)
        ::SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
    return Win32SjisToUtf8(text);
}
inline bool Checked(HWND root, int id) { return ::SendMessageA(Find(root, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
inline bool Enabled(HWND root, int id) { return ::IsWindowEnabled(Find(root, id)) != FALSE; }
inline void Click(HWND root, int id) { EXPECT_TRUE(Win32Click(Find(root, id))) << "control " << id; }
inline void Type(HWND root, int id, const char* text) { EXPECT_TRUE(Win32Type(Find(root, id), text)) << id; }
inline void Choose(HWND root, int id, int index) { EXPECT_TRUE(Win32Select(Find(root, id), index)) << id; }
// Changes the sheet's page through its tab control.
inline void ShowPage(HWND sheet, int page) { EXPECT_TRUE(Win32Select(Find(sheet, 0x3020), page)); }

// An application object of the test whose rules read and write `Xandrel.ini` of a folder of the
// test; the keys given are written first.
class RuleFixture : public testing::Test {
protected:
    void UseApp(int mode, const std::vector<std::pair<std::string, std::string>>& keys) {
        app_ = std::make_unique<CExtrCmdDLL>();
        ConvSetApp(app_.get());
        app_->SetMode(mode);
        const char* section = mode == 1 ? "JWCADOUT" : "JWCADIN";
        for (const auto& [key, value] : keys) {
            ::WritePrivateProfileStringA(section, key.c_str(), Win32Utf8ToSjis(value).c_str(), Ini());
        }
        if (mode == 1) {
            app_->GetExportRules().SetIniPath(Ini());
            app_->GetExportRules().LoadFromIniPath();
        } else {
            app_->GetImportRules().SetIniPath(Ini());
            app_->GetImportRules().LoadFromIniPath();
        }
        before_ = folder_.Read("Xandrel.ini");
        Win32ClearMessageBoxes();
    }
    void TearDown() override { ConvSetApp(ConvGetModuleApp()); }

    CString Ini() const { return folder_.Windows("Xandrel.ini"); }
    std::string IniText() const { return folder_.Read("Xandrel.ini"); }
    CExtrCmdDLL& App() { return *app_; }

    hostsim::TestHost host_;
    TempFolder folder_;
    std::unique_ptr<CExtrCmdDLL> app_;
    std::string before_;  // the settings file when the test began
    StepDriver driver_;
};

}  // namespace rule_dialog_test
