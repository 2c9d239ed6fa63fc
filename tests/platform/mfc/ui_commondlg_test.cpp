// The colour and file dialogs answered by the user driver: the chosen colour, a refused colour
// value, a saved name with the default extension, the overwrite question, several names at once.
#include "ui_test_support.h"

#include <afxdlgs.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace mfcui_test;

namespace {

// Gives each test an empty folder of its own and an empty message box record, so that counts and
// file checks do not depend on earlier tests. The folder is deleted with its contents afterwards.
class CommonDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manual clock is process-wide, so TearDown has to return to the real one.
        Win32UseManualClock();
        Win32ClearMessageBoxes();
        // mkdtemp writes the chosen name over the six X characters, so this must be a writable
        // array and m_folder can be set only after the call.
        char pattern[] = "/tmp/mfcui_dlg_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override {
        std::filesystem::remove_all(m_folder);
        // Frees the temporary window wrappers left over from the dialogs.
        AfxDeleteDeadTempObjects();
        Win32UseRealClock();
    }
    // Creates an empty file, or empties an existing one, in the test's folder. A failed ASSERT
    // here leaves only this helper, not the calling test.
    void Touch(const char* name) {
        FILE* f = std::fopen((m_folder + "/" + name).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    std::string m_folder;
};

TEST_F(CommonDialogTest, ColourDialogShowsTheInitialColourAndGivesTheTypedOne) {
    CColorDialog dlg(RGB(1, 2, 3));
    CString shown[3];
    // The steps are handed over before DoModal because that call returns only when the dialog has
    // closed. Reading the fields and typing come in the first step and OK in the second, so the
    // initial colour is captured before it is overwritten.
    StepDriver driver({
        [&](HWND d) {
            // The loop relies on the three field identifiers being consecutive, in the order red,
            // green, blue.
            for (int i = 0; i < 3; ++i) shown[i] = TextOf(d, AFX_IDC_COLOR_RED + i);
            Win32Type(::GetDlgItem(d, AFX_IDC_COLOR_RED), "255");
            Win32Type(::GetDlgItem(d, AFX_IDC_COLOR_GREEN), "0");
            Win32Type(::GetDlgItem(d, AFX_IDC_COLOR_BLUE), "16");
        },
        [&](HWND d) { Win32Click(::GetDlgItem(d, IDOK)); },
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown[0], "1");
    EXPECT_EQ(shown[1], "2");
    EXPECT_EQ(shown[2], "3");
    EXPECT_EQ(dlg.GetColor(), RGB(255, 0, 16));
    EXPECT_TRUE(dlg.m_cc.Flags & CC_RGBINIT);
}

TEST_F(CommonDialogTest, ColourOutOfRangeIsRefusedAndCancelKeepsTheColour) {
    CColorDialog dlg(RGB(9, 9, 9));
    // 300 exceeds the largest component value of 255, so OK raises one message box and leaves the
    // dialog open. The third step can therefore still press Cancel, and the colour passed in
    // stays.
    StepDriver driver({
        [&](HWND d) { Win32Type(::GetDlgItem(d, AFX_IDC_COLOR_RED), "300"); },
        [&](HWND d) { Win32Click(::GetDlgItem(d, IDOK)); },
        [&](HWND d) { Win32Click(::GetDlgItem(d, IDCANCEL)); },
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Win32MessageBoxes().size(), 1u);
    EXPECT_EQ(dlg.GetColor(), RGB(9, 9, 9));
}

TEST_F(CommonDialogTest, SaveDialogAddsTheDefaultExtensionInTheInitialFolder) {
    // FALSE selects the save form. The filter is a list of label and pattern pairs divided by bars
    // and closed by two bars; the one pair here gives the single entry counted in the type box.
    CFileDialog dlg(FALSE, "csv", "*.csv", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, "CSV Files (*.csv)|*.csv||");
    // Only the pointer is stored, so the folder string must stay alive and unchanged until DoModal
    // returns.
    dlg.m_ofn.lpstrInitialDir = m_folder.c_str();
    CString initialName;
    StepDriver driver({
        [&](HWND d) {
            initialName = TextOf(d, AFX_IDC_FILE_NAME);
            EXPECT_EQ(::SendDlgItemMessageA(d, AFX_IDC_FILE_TYPE, CB_GETCOUNT, 0, 0), 1);
            Win32Click(::GetDlgItem(d, IDOK));  // "*.csv" names no file: stays open
        },
        [&](HWND d) { Win32Type(::GetDlgItem(d, AFX_IDC_FILE_NAME), "errors"); },
        [&](HWND d) { Win32Click(::GetDlgItem(d, IDOK)); },
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(initialName, "*.csv");
    // The folder keeps its own slashes and the dialog joins the name with a backslash. Typing
    // "errors" has gained the extension "csv".
    std::string expected = m_folder + "\\errors.csv";
    EXPECT_EQ(std::string(dlg.GetPathName()), expected);
    EXPECT_EQ(dlg.GetFileName(), "errors.csv");
    EXPECT_EQ(dlg.GetFileExt(), "csv");
    EXPECT_EQ(dlg.GetFileTitle(), "errors");
    EXPECT_EQ(std::string(dlg.m_ofn.lpstrFile), expected);
    // OFN_OVERWRITEPROMPT asks nothing here, since no errors.csv exists in the fresh folder.
    EXPECT_TRUE(Win32MessageBoxes().empty());
}

// 表, ソ and 十 end in the byte of "\": a name typed in an initial folder named with one at its end
// lies inside the folder.
TEST_F(CommonDialogTest, ANameTypedInAFolderEndingInTheByteOfABackslashLiesInsideIt) {
    for (const char* name : {"ソフト表", "ソ", "十"}) {
        std::filesystem::create_directory(m_folder + "/" + name);
        // Gives the folder's name in the form the dialog reports. It serves both as the initial
        // folder and as the start of the expected path.
        const std::string folder = Win32UnmapPath(m_folder + "/" + name);
        CFileDialog dlg(FALSE, "csv", nullptr, OFN_HIDEREADONLY, nullptr);
        dlg.m_ofn.lpstrInitialDir = folder.c_str();
        StepDriver driver({
            [&](HWND d) { Win32Type(::GetDlgItem(d, AFX_IDC_FILE_NAME), "errors"); },
            [&](HWND d) { Win32Click(::GetDlgItem(d, IDOK)); },
        });
        EXPECT_EQ(dlg.DoModal(), IDOK) << name;
        // A join that looked only at the last byte would take the trail byte 0x5C for a separator
        // and add none, so the name would run into the folder's name. The expected path has a real
        // backslash after the whole character.
        EXPECT_EQ(std::string(dlg.GetPathName()), folder + "\\errors.csv") << name;
    }
}

TEST_F(CommonDialogTest, OverwriteQuestionAnsweredNoKeepsTheDialogOpen) {
    Touch("log.csv");
    CFileDialog dlg(FALSE, "csv", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, nullptr);
    dlg.m_ofn.lpstrInitialDir = m_folder.c_str();
    // The driver inherits the constructor that takes the steps and changes only the reply to
    // message boxes, so the overwrite question gets No.
    struct NoDriver : StepDriver {
        using StepDriver::StepDriver;
        int AnswerMessageBox(const Win32MessageBoxRecord&) override { return IDNO; }
    } driver({
        [&](HWND d) { Win32Type(::GetDlgItem(d, AFX_IDC_FILE_NAME), "log.csv"); },
        [&](HWND d) { Win32Click(::GetDlgItem(d, IDOK)); },
        [&](HWND d) { Win32Click(::GetDlgItem(d, IDCANCEL)); },
    });
    // After No the dialog is still open, which is what lets the third step cancel it.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(Win32MessageBoxes().size(), 1u);
    // The mask keeps the button bits and drops others such as the icon, so the check concerns only
    // the Yes and No pair.
    EXPECT_EQ(Win32MessageBoxes()[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    // A cancelled dialog reports no path and has no start position for a list of names.
    EXPECT_TRUE(dlg.GetPathName().IsEmpty());
    EXPECT_EQ(dlg.GetStartPosition(), nullptr);
}

TEST_F(CommonDialogTest, OpenDialogTakesSeveralQuotedNamesThatMustExist) {
    Touch("a.jww");
    Touch("b.jww");
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, nullptr);
    dlg.m_ofn.lpstrInitialDir = m_folder.c_str();
    // The first OK fails as a whole because one of the two quoted names does not exist, even
    // though a.jww does. The dialog stays open, and the second pair is accepted.
    StepDriver driver({
        [&](HWND d) { Win32Type(::GetDlgItem(d, AFX_IDC_FILE_NAME), "\"a.jww\" \"missing.jww\""); },
        [&](HWND d) { Win32Click(::GetDlgItem(d, IDOK)); },
        [&](HWND d) { Win32Type(::GetDlgItem(d, AFX_IDC_FILE_NAME), "\"a.jww\" \"b.jww\""); },
        [&](HWND d) { Win32Click(::GetDlgItem(d, IDOK)); },
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(Win32MessageBoxes().size(), 1u);  // the missing file
    std::vector<std::string> paths;
    // GetNextPathName moves pos on and sets it to null after the last name, so the loop has no
    // step of its own.
    for (POSITION pos = dlg.GetStartPosition(); pos != nullptr;) paths.push_back(std::string(dlg.GetNextPathName(pos)));
    EXPECT_EQ(paths, (std::vector<std::string>{m_folder + "\\a.jww", m_folder + "\\b.jww"}));
    // The record's buffer holds the folder, then each name, then an empty name.
    const char* p = dlg.m_ofn.lpstrFile;
    EXPECT_EQ(std::string(p), m_folder);
    // Each part ends in a NUL; its length plus one leads to the start of the next. After b.jww
    // this lands on the extra NUL that closes the list.
    p += std::strlen(p) + 1;
    EXPECT_STREQ(p, "a.jww");
    p += std::strlen(p) + 1;
    EXPECT_STREQ(p, "b.jww");
    p += std::strlen(p) + 1;
    EXPECT_EQ(*p, '\0');
}

}  // namespace
