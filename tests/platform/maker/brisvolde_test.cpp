// The file-dialog library driven as a person would: typed names taken relative to the folder
// with the default extension, several quoted names, patterns and missing files keeping the open
// dialog open, the reports in their order, the custom and rule buttons, and Cancel.
#include "brisvolde.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/step_driver.h"
#include "win32/ui_driver.h"

namespace {

// Runs the file dialog through queued steps and compares the codes and texts it hands to its
// callback. The callback is a plain function pointer without a context argument, so Record writes
// to this global, which SetUp empties before installing it. Steps go into driver_ before the call
// that opens the dialog, because that call returns once the dialog has closed: 1 after OK, 0 after
// Cancel. The tests then look at the reports, the message boxes and the last settings.
std::vector<std::pair<int, std::string>> g_reports;

int Record(int code, const char* text) {
    // The text of code 152 is replaced by a fixed word so that expected lists can be written out.
    // A null text becomes "(null)", since a std::string must not be built from a null pointer.
    g_reports.emplace_back(code, code == 152 ? std::string("window") : text != nullptr ? text : "(null)");
    return 0;
}

class BrisvoldeTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/brisvolde_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // Two names match the patterns of RunOpen, one of them in the other letter case, and c.txt
        // matches neither, so the list shows both the filter and its indifference to case.
        for (const char* name : {"a.jww", "b.JWC", "c.txt"}) std::ofstream(root_ / name) << "x";
        folder_ = Win32UnmapPath(root_.string());
        g_reports.clear();
        Win32ClearMessageBoxes();
        BrisvoldeClearSettings();
        fdlgSetCallBackProc(&Record);
        // The 7 given here comes back as commandId in the last settings.
        fdlgSetTitleString(7, "title");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    // The second argument of the create call is 1 for the open dialog; the save tests pass 0.
    int RunOpen(int multiple) {
        fdlgSetFolderPos(folder_.c_str());
        fdlgSetMultiSelectFile(multiple);
        return fdlgCreateBrisvolde(nullptr, 1, "jww", "*.jww", 0, "Jw_cad Files (*.jww;*.jwc)|*.jww; *.jwc||");
    }
    // One action per turn of the dialog's loop, in order.
    win32test::StepDriver driver_;
    std::filesystem::path root_;
    std::string folder_;
};

TEST_F(BrisvoldeTest, SeveralQuotedNamesAreReportedInTurnAfterOk) {
    std::vector<std::string> listed;
    driver_.Add([&](HWND dialog) {
        HWND list = ::GetDlgItem(dialog, kFdlgFileList);
        for (int i = 0; i < ::SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
            // LB_GETTEXT copies without a limit, so the names in the folder must stay below 64
            // bytes with their NUL.
            char name[64] = {};
            ::SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
            listed.push_back(name);
        }
        // The first name has no extension and gets the default one, giving a.jww; the second keeps
        // its own.
        Win32Type(::GetDlgItem(dialog, kFdlgFileName), "\"a\" \"b.JWC\"");
        Win32Click(::GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(RunOpen(1), 1);
    EXPECT_EQ(listed, (std::vector<std::string>{"a.jww", "b.JWC"}));
    // For each chosen file a 110 with its index from 0 comes before the 100 with its full path.
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "(null)"}, {108, "1"}, {110, "0"}, {100, folder_ + "\\a.jww"}, {110, "1"}, {100, folder_ + "\\b.JWC"}};
    EXPECT_EQ(g_reports, expected);
    const BrisvoldeSettings settings = BrisvoldeLastSettings();
    EXPECT_EQ(settings.commandId, 7);
    EXPECT_EQ(settings.folder, folder_);
    EXPECT_EQ(settings.multiple, 1);
}

// A folder whose name ends in a character whose second byte is that of a backslash (表, ソ, 十)
// gets a separator of its own before a typed name: the name lies inside it and is found there.
TEST_F(BrisvoldeTest, ANameTypedLiesInsideAFolderEndingInTheByteOfABackslash) {
    driver_.SetIdle([](HWND dialog) {  // a name not found keeps the dialog open: give up
        Win32Click(::GetDlgItem(dialog, IDCANCEL));
        return true;
    });
    // In Shift-JIS ソ is 0x83 0x5C, and 0x5C alone is the backslash. Looking at the last byte alone
    // would take the separator as present and join folder and name into "ソa.jww".
    for (const char* name : {"ソフト表", "ソ", "十"}) {
        const std::filesystem::path sub = root_ / name;
        std::filesystem::create_directory(sub);
        std::ofstream(sub / "a.jww") << "x";
        const std::string folder = Win32UnmapPath(sub.string());
        // The rounds share one test, so reports and message boxes of the folder before must go
        // first.
        g_reports.clear();
        Win32ClearMessageBoxes();
        driver_.Add([](HWND dialog) {
            Win32Type(::GetDlgItem(dialog, kFdlgFileName), "a");
            Win32Click(::GetDlgItem(dialog, IDOK));
        });
        fdlgSetFolderPos(folder.c_str());
        fdlgSetMultiSelectFile(0);
        EXPECT_EQ(fdlgCreateBrisvolde(nullptr, 1, "jww", "*.jww", 0, "Jw_cad Files (*.jww)|*.jww||"), 1) << name;
        EXPECT_TRUE(Win32MessageBoxes().empty()) << name;
        EXPECT_EQ(g_reports.back(), std::make_pair(100, folder + "\\a.jww")) << name;
    }
}

// The pattern leaves neither a report nor a message box, and the missing name one message box with
// the default extension added. Four steps run shows that the dialog outlived both.
TEST_F(BrisvoldeTest, PatternsAndMissingFilesKeepTheOpenDialogOpen) {
    driver_.Add([](HWND dialog) {
        Win32Type(::GetDlgItem(dialog, kFdlgFileName), "*.jww");
        Win32Click(::GetDlgItem(dialog, IDOK));
    });
    driver_.Add([](HWND dialog) {
        Win32Type(::GetDlgItem(dialog, kFdlgFileName), "missing");
        Win32Click(::GetDlgItem(dialog, IDOK));
    });
    driver_.Add([](HWND dialog) { Win32Click(::GetDlgItem(dialog, kFdlgRuleButton)); });
    driver_.Add([](HWND dialog) { Win32Click(::GetDlgItem(dialog, IDCANCEL)); });
    EXPECT_EQ(RunOpen(0), 0);
    EXPECT_EQ(driver_.StepsRun(), 4u);
    ASSERT_EQ(Win32MessageBoxes().size(), 1u);
    EXPECT_NE(Win32MessageBoxes()[0].text.find(folder_ + "\\missing.jww"), std::string::npos);
    EXPECT_EQ(g_reports, (std::vector<std::pair<int, std::string>>{{152, "window"}, {2, "(null)"}}));
}

TEST_F(BrisvoldeTest, TheSaveDialogShowsItsCustomButtonAndReportsItsState) {
    FdlgCustomButtons buttons{};
    buttons.count = 1;
    // The id is the control's id and also the code under which its state is reported, hence {201,
    // "1"} after one click.
    buttons.buttons[0].id = 201;
    buttons.buttons[0].style = 0xF0000003;
    std::strcpy(buttons.buttons[0].text, "range");
    fdlgSetCustomButton(&buttons);
    fdlgSetFolderPos(folder_.c_str());
    std::string caption;
    driver_.Add([&](HWND dialog) {
        caption = Win32GetText(::GetDlgItem(dialog, 201));
        Win32Click(::GetDlgItem(dialog, 201));
        Win32Type(::GetDlgItem(dialog, kFdlgFileName), "new");
        Win32Click(::GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(fdlgCreateBrisvolde(nullptr, 0, "jww", "*.jww", 0, "Jw_cad Files (*.jww)|*.jww||"), 1);
    EXPECT_EQ(caption, "range");
    const std::vector<std::pair<int, std::string>> expected = {
        {201, "1"}, {1, "(null)"}, {113, "0"}, {114, "1"}, {101, folder_ + "\\new.jww"}};
    EXPECT_EQ(g_reports, expected);
    // The buttons served that dialog only.
    EXPECT_EQ(BrisvoldeLastSettings().buttons.size(), 1u);
    // No buttons are set before this second dialog, so looking up 201 must give null.
    driver_.Add([](HWND dialog) {
        EXPECT_EQ(::GetDlgItem(dialog, 201), nullptr);
        Win32Click(::GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(fdlgCreateBrisvolde(nullptr, 0, "jww", "*.jww", 0, "Jw_cad Files (*.jww)|*.jww||"), 0);
}

}  // namespace
