// The progress dialog driven on the manual clock: the first tick runs the file, the closing
// rules, Skip and Stop through the user driver, the question on a file-level error (asked once,
// then followed), log mode without questions, and exceptions of the run turned into codes.
#include "conversion/process_ctl_dlg.h"
#include "host/host_messages.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/conversion_strings.h"
#include "conversion/extr_cmd_dll.h"
#include "hostsim/test_host.h"
#include "temp_folder.h"
#include "win32/ui_driver.h"

namespace {

std::function<void()> g_run;
int g_runs = 0;

int TestRun() {
    ++g_runs;
    if (g_run) {
        g_run();
    }
    return 1;
}

std::string Sjis(const char* utf8) { return Win32Utf8ToSjis(utf8); }

// A fresh application object for each test (the error list and the remembered answers live as
// long as it), a substitute host, the manual clock and a driver that acts through `act`.
class ProgressDialogTest : public testing::Test {
protected:
    void SetUp() override {
        Win32UseManualClock();
        app_ = std::make_unique<CExtrCmdDLL>();
        ConvSetApp(app_.get());
        CProcessCtlDlg::SetRunners(&TestRun, &TestRun);
        g_runs = 0;
        g_run = nullptr;
        previousDriver_ = Win32SetUserDriver(&driver_);
        Win32ClearMessageBoxes();
        App().SetCurrentFilePath("C:\\work\\a.jww");
    }
    void TearDown() override {
        Win32SetUserDriver(previousDriver_);
        CProcessCtlDlg::SetRunners(nullptr, nullptr);
        g_run = nullptr;
        ConvSetApp(ConvGetModuleApp());
        app_.reset();
        Win32UseRealClock();
    }

    CExtrCmdDLL& App() { return *app_; }

    // One file's dialog as a command runs it: flags cleared as the command clears them.
    INT_PTR RunFile() {
        if (App().IsSkipRequested()) {
            App().SetSkip(0);
            App().SetStopRequested(0);
        }
        App().BeginProgress(0, 0);
        g_runs = 0;
        dialog_ = std::make_unique<CProcessCtlDlg>(CWnd::FromHandle(host_->Window()));
        return dialog_->DoModal();
    }
    static HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }

    hostsim::TestHost host_;
    std::unique_ptr<CExtrCmdDLL> app_;
    std::unique_ptr<CProcessCtlDlg> dialog_;
    std::function<bool(HWND)> act_;
    // A person waits until the conversion of the file has started before acting.
    Win32FunctionDriver driver_{[this](HWND w) { return g_runs > 0 && act_ ? act_(w) : false; }};
    Win32UserDriver* previousDriver_ = nullptr;
};

TEST_F(ProgressDialogTest, TheFirstTickRunsTheFileOnceAndAnErrorFreeFileClosesByItself) {
    const DWORD start = ::GetTickCount();
    g_run = [this] {
        App().BeginProgress(200, 0);
        App().StepProgress(100, 0);
        App().StepProgress(100, 0);
        App().SetConversionDone(1);
    };
    EXPECT_EQ(RunFile(), IDOK);
    EXPECT_EQ(g_runs, 1);
    EXPECT_GE(::GetTickCount() - start, 600u);  // the first tick after 100 ms, then 500 ms
    EXPECT_EQ(App().GetPercent(), 100);
    EXPECT_EQ(host_.Trace().Of(kMsgNotifyConversionEnd).size(), 1u);
    EXPECT_EQ(std::string(App().GetPhaseText()), Sjis("処理を終了しました。"));
    EXPECT_TRUE(Win32MessageBoxes().empty());
}

// A run longer than the timer's period leaves a tick due when the dialog finishes: the finish
// pumps messages before it stops the timer, and that tick must not finish the file again.
TEST_F(ProgressDialogTest, ARunLongerThanATickFinishesTheFileOnce) {
    g_run = [this] {
        App().BeginProgress(100, 0);
        ::Sleep(350);  // three periods of the timer go by inside the run
        App().StepProgress(100, 0);
        App().SetConversionDone(1);
    };
    EXPECT_EQ(RunFile(), IDOK);
    EXPECT_EQ(g_runs, 1);
    EXPECT_EQ(host_.Trace().Of(kMsgNotifyConversionEnd).size(), 1u);
}

TEST_F(ProgressDialogTest, IsBuiltFromTemplate3000InJapanese) {
    struct Seen {
        std::string caption, skip, log, stop;
        bool skipEnabled = true, logVisible = true, logEnabled = true, stopEnabled = false;
        bool bar = false, percent = false, list = false, fileText = false;
    } seen;
    g_run = [this, &seen] {
        HWND d = dialog_->GetSafeHwnd();
        seen.caption = Win32GetText(d);
        seen.skip = Win32GetText(Item(d, kIdcSkip));
        seen.log = Win32GetText(Item(d, kIdcSaveLog));
        seen.stop = Win32GetText(Item(d, IDCANCEL));
        seen.skipEnabled = ::IsWindowEnabled(Item(d, kIdcSkip));
        seen.logVisible = ::IsWindowVisible(Item(d, kIdcSaveLog));
        seen.logEnabled = ::IsWindowEnabled(Item(d, kIdcSaveLog));
        seen.stopEnabled = ::IsWindowEnabled(Item(d, IDCANCEL));
        seen.bar = Item(d, kIdcBar) != nullptr;
        seen.percent = Item(d, kIdcPercent) != nullptr;
        seen.list = Item(d, kIdcErrorList) != nullptr;
        seen.fileText = Item(d, kIdcFileText) != nullptr;
        App().SetConversionDone(1);
    };
    EXPECT_EQ(RunFile(), IDOK);
    EXPECT_EQ(seen.caption, Sjis("変換進捗表示"));
    EXPECT_EQ(seen.skip, Sjis("スキップして続行"));
    EXPECT_EQ(seen.log, Sjis("ログ"));
    EXPECT_EQ(seen.stop, Sjis("処理を中止"));
    EXPECT_FALSE(seen.skipEnabled);
    EXPECT_FALSE(seen.logVisible);
    EXPECT_FALSE(seen.logEnabled);
    EXPECT_TRUE(seen.stopEnabled);
    EXPECT_TRUE(seen.bar && seen.percent && seen.list && seen.fileText);
}

TEST_F(ProgressDialogTest, AHostLanguageWithoutTheTemplateGetsNoDialog) {
    host_->Command().uiLanguage = 1033;
    EXPECT_EQ(RunFile(), -1);
    EXPECT_EQ(g_runs, 0);
    ASSERT_EQ(Win32MessageBoxes().size(), 1u);
    EXPECT_EQ(Win32MessageBoxes()[0].text, "Dialog does not find.");
    EXPECT_EQ(Win32MessageBoxes()[0].caption, "Multilingual");
    EXPECT_TRUE(ConvLoadString(kStrErrorCaption).IsEmpty());
}

struct ClosingCase {
    int logMode;
    int severalFiles;
    int lastFile;
    bool earlierError;   // the error list already holds an entry
    INT_PTR closesWith;  // IDOK when it closes by itself; 0 when it stays with the list
};

class ProgressDialogClosing : public ProgressDialogTest, public testing::WithParamInterface<ClosingCase> {};

TEST_P(ProgressDialogClosing, FollowsTheClosingRules) {
    const ClosingCase& c = GetParam();
    App().SetLogMode(c.logMode);
    App().SetSeveralFiles(c.severalFiles);
    App().SetLastFile(c.lastFile);
    if (c.earlierError) {
        App().ReportError(205);
    }
    g_run = [this] { App().SetConversionDone(1); };
    bool stayed = false;
    act_ = [&stayed](HWND dialog) {
        stayed = true;
        return Win32Click(::GetDlgItem(dialog, IDCANCEL)) != FALSE;
    };
    const INT_PTR result = RunFile();
    EXPECT_EQ(stayed, c.closesWith == 0);
    EXPECT_EQ(result, c.closesWith == 0 ? IDCANCEL : c.closesWith);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressDialogClosing,
                         testing::Values(ClosingCase{0, 0, 0, false, IDOK},  // the only file, no errors
                                         ClosingCase{0, 0, 0, true, 0},      // the only file, errors: the list stays
                                         ClosingCase{1, 0, 0, true, IDOK},   // log mode closes anyway
                                         ClosingCase{0, 1, 0, true, IDOK},   // one of several, not the last
                                         ClosingCase{0, 1, 1, true, 0},      // the last of several, with errors
                                         ClosingCase{0, 1, 1, false, IDOK}));

TEST_F(ProgressDialogTest, TheErrorListShowsEveryCodeAndEnterDoesNotEndIt) {
    App().SetCurrentFilePath("C:\\a,b\\one.jww");
    App().ReportError(205);
    App().ReportError(216);
    g_run = [this] { App().SetConversionDone(1); };
    std::string caption, stopText, firstText;
    int rows = 0;
    int acts = 0;
    act_ = [&](HWND dialog) {
        if (++acts == 1) {
            return Win32PressEnter() != FALSE;
        }
        caption = Win32GetText(dialog);
        stopText = Win32GetText(Item(dialog, IDCANCEL));
        CListCtrl* list = static_cast<CListCtrl*>(CWnd::FromHandle(Item(dialog, kIdcErrorList)));
        rows = list->GetItemCount();
        firstText = std::string(list->GetItemText(1, 1));
        return Win32Click(Item(dialog, IDCANCEL)) != FALSE;
    };
    EXPECT_EQ(RunFile(), IDCANCEL);
    EXPECT_EQ(acts, 2);
    EXPECT_EQ(caption, Sjis("エラー内容一覧"));
    EXPECT_EQ(stopText, Sjis("終了"));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(firstText, Sjis("ユーザー定義線種数の上限に達しました。\n"
                              "登録できない線種を未定義線種で置き換えました。"));
    EXPECT_EQ(App().IsStopRequested(), 1);
}

TEST_F(ProgressDialogTest, StopDuringTheRunEndsTheDialogAndTheRunSeesTheFlag) {
    int polls = 0;
    g_run = [this, &polls] {
        HWND dialog = dialog_->GetSafeHwnd();
        App().BeginProgress(1000, 0);
        for (int i = 0; i < 1000 && !App().IsStopRequested(); ++i, ++polls) {
            if (i == 10) {
                Win32Click(Item(dialog, IDCANCEL));
            }
            App().StepProgress(1, 0);
        }
    };
    EXPECT_EQ(RunFile(), IDCANCEL);
    EXPECT_GT(polls, 10);  // the click arrives with the pumping of the next redraws
    EXPECT_LT(polls, 100);
    EXPECT_EQ(App().IsStopRequested(), 1);
    EXPECT_EQ(App().IsSkipRequested(), 0);
    EXPECT_TRUE(host_.Trace().Of(kMsgNotifyConversionEnd).empty());  // the run never finished
}

// A batch whose first file meets a file-level error: the question is asked once; the answer
// (Skip or Stop, clicked by the driver) is then followed without asking for the next files.
struct AnswerCase {
    int answerButton;  // kIdcSkip or IDCANCEL
    int alwaysAsk;     // ALWAYSASKHOWTOPROC
    int secondSkip;    // skip flag after the second file
    int boxes;         // message boxes over both files
};

class ProgressDialogQuestion : public ProgressDialogTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(ProgressDialogQuestion, IsAskedOnceAndThenFollowed) {
    const AnswerCase& c = GetParam();
    App().GetImportRules().SetAlwaysAskHowToProc(c.alwaysAsk);
    App().SetSeveralFiles(1);
    g_run = [this] { App().ReportError(101); };
    bool skipWasEnabled = false;
    act_ = [&](HWND dialog) {
        skipWasEnabled = ::IsWindowEnabled(Item(dialog, kIdcSkip)) != FALSE;
        return Win32Click(Item(dialog, c.answerButton)) != FALSE;
    };
    EXPECT_EQ(RunFile(), IDCANCEL);
    EXPECT_TRUE(skipWasEnabled);
    ASSERT_EQ(Win32MessageBoxes().size(), 1u);
    EXPECT_EQ(Win32MessageBoxes()[0].text, Sjis("指定したファイルが破損しています。"));
    EXPECT_EQ(Win32MessageBoxes()[0].caption, Sjis("エラー"));
    EXPECT_EQ(Win32MessageBoxes()[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    const int firstSkip = App().IsSkipRequested();
    EXPECT_EQ(firstSkip, c.answerButton == kIdcSkip ? 1 : 0);
    if (!firstSkip) {
        App().SetStopRequested(0);  // a stop ends the command; a later command starts afresh
    }
    g_run = [this] { App().ReportError(102); };
    EXPECT_EQ(RunFile(), IDCANCEL);
    EXPECT_EQ(static_cast<int>(Win32MessageBoxes().size()), c.boxes);
    EXPECT_EQ(App().IsSkipRequested(), c.secondSkip);
    EXPECT_EQ(App().IsStopRequested(), 1);
    EXPECT_EQ(App().GetErrorInfoCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressDialogQuestion,
                         testing::Values(AnswerCase{kIdcSkip, 0, 1, 1},    // skipped: later files are skipped
                                         AnswerCase{IDCANCEL, 0, 0, 1},    // stopped: later errors stop
                                         AnswerCase{kIdcSkip, 1, 1, 2}));  // asked again every time

TEST_F(ProgressDialogTest, AFileLevelErrorOfASingleFileShowsItsTextAndEnds) {
    App().SetReadVersion(800);
    HWND dialog = nullptr;
    g_run = [this, &dialog] {
        dialog = dialog_->GetSafeHwnd();
        App().ReportError(104);
    };
    EXPECT_EQ(RunFile(), IDCANCEL);
    ASSERT_EQ(Win32MessageBoxes().size(), 1u);
    EXPECT_EQ(Win32MessageBoxes()[0].text, Sjis("JWWの当バージョン（8.00）は、未対応です。"));
    EXPECT_EQ(Win32MessageBoxes()[0].owner, dialog);
}

TEST_F(ProgressDialogTest, ARecordLevelErrorNeitherAsksNorInterrupts) {
    g_run = [this] {
        App().ReportError(205);
        App().SetConversionDone(1);
    };
    act_ = [](HWND dialog) { return Win32Click(::GetDlgItem(dialog, IDCANCEL)) != FALSE; };
    EXPECT_EQ(RunFile(), IDCANCEL);  // the list stays open until the user ends it
    EXPECT_TRUE(Win32MessageBoxes().empty());
    EXPECT_EQ(host_.Trace().Of(kMsgNotifyConversionEnd).size(), 1u);
}

struct ThrowCase {
    std::function<void()> raise;
    const char* text;    // the message box
    const char* traced;  // the debug output
};

class ProgressDialogExceptions : public ProgressDialogTest, public testing::WithParamInterface<ThrowCase> {};

TEST_P(ProgressDialogExceptions, AreReportedAsFileErrorsAndNeverEscape) {
    g_run = GetParam().raise;
    INT_PTR result = 0;
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(result = RunFile());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("Xandrel: the file run stopped: ") + GetParam().traced + "\n");
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(Win32MessageBoxes().size(), 1u);
    EXPECT_EQ(Win32MessageBoxes()[0].text, Sjis(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressDialogExceptions,
    testing::Values(ThrowCase{[] { AfxThrowFileException(CFileException::fileNotFound, -1, "x.jww"); },
                              "指定したファイルが開けません。", "CFileException: File not found: x.jww"},
                    ThrowCase{[] { AfxThrowFileException(CFileException::endOfFile, -1, "x.jww"); },
                              "指定したファイルが破損しています。", "CFileException: Unexpected end of file: x.jww"},
                    ThrowCase{[] { AfxThrowArchiveException(CArchiveException::badIndex, "x.jww"); },
                              "指定したファイルが破損しています。",
                              "CArchiveException: Invalid archive index: x.jww"}));

// Only the class library's file and archive exceptions speak of the file; any other exception,
// and a dialog that waits for a person no driver stands in for, leave the dialog unreported.
TEST_F(ProgressDialogTest, OtherExceptionsLeaveTheDialogWithoutAFileError) {
    g_run = [] { throw std::runtime_error("a fault of the run itself"); };
    EXPECT_THROW(RunFile(), std::runtime_error);
    EXPECT_EQ(App().GetErrorInfoCount(), 0);
    EXPECT_TRUE(Win32MessageBoxes().empty());

    g_run = [this] {
        App().ReportError(205);
        App().SetConversionDone(1);
    };
    Win32SetUserDriver(nullptr);  // nobody closes the error list
    testing::internal::CaptureStderr();
    EXPECT_THROW(RunFile(), Win32NoInputError);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("dialog template 3000"), std::string::npos);
    EXPECT_EQ(App().GetErrorInfoCount(), 1);
    EXPECT_TRUE(Win32MessageBoxes().empty());
}

TEST_F(ProgressDialogTest, LogModeShowsTheNoteAndSkipsWithoutAQuestion) {
    App().SetLogMode(1);
    App().SetLogFolder("C:\\JwTransLog");
    App().SetSeveralFiles(1);
    std::string note;
    g_run = [this, &note] {
        note = Win32GetText(Item(dialog_->GetSafeHwnd(), kIdcFileText));
        App().ReportError(205);
        App().ReportError(103);
    };
    EXPECT_EQ(RunFile(), IDCANCEL);
    EXPECT_TRUE(Win32MessageBoxes().empty());
    EXPECT_EQ(App().IsSkipRequested(), 1);
    EXPECT_EQ(note, Sjis("エラーが発生した場合は C:\\JwTransLog 以下にログファイルを出力します。"));
}

TEST_F(ProgressDialogTest, LogModeWritesTheWholeListAsCsvAfterTheFile) {
    TempFolder folder;
    App().SetLogMode(1);
    App().SetCurrentFilePath("C:\\in,put\\a.jww");
    g_run = [this] {
        App().ReportError(205);
        App().ReportError(216);
        App().ReportError(101);
    };
    EXPECT_EQ(RunFile(), IDCANCEL);
    const CString log = folder.Windows("JwTransLog\\JwImport_260307.csv");
    dialog_->WriteErrorLog(nullptr, &log);
    EXPECT_TRUE(Win32MessageBoxes().empty());
    const std::string quotedPath = "\"C:\\in,put\\a.jww\",";
    EXPECT_EQ(folder.Read("JwTransLog/JwImport_260307.csv"),
              quotedPath + Sjis("直線のパラメータが異常です。") + "\r\n" + quotedPath +
                  Sjis("ユーザー定義線種数の上限に達しました。登録できない線種を未定義線種で置き換えました。") +
                  "\r\n" + quotedPath + Sjis("指定したファイルが破損しています。") + "\r\n");
}

// The rows (code and path) that a progress dialog's list holds when the dialog goes.
std::vector<std::string> g_rowsAtClose;

LRESULT CALLBACK KeepRowsAtClose(int code, WPARAM wparam, LPARAM lparam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
    HWND list = sent && sent->message == WM_DESTROY ? ::GetDlgItem(sent->hwnd, kIdcErrorList) : nullptr;
    const auto rows = list ? static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
    for (int row = 0; row < rows; ++row) {
        std::string text;
        for (int column : {0, 2}) {
            char cell[256] = {};
            LVITEMA item{};
            item.iSubItem = column;
            item.pszText = cell;
            item.cchTextMax = sizeof cell;
            ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
            // Appended: GCC 12 falsely reports a literal put before a temporary string as an
            // overlapping copy (-Wrestrict).
            if (!text.empty()) text += ' ';
            text += cell;
        }
        g_rowsAtClose.push_back(text);
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

// A batch in log mode appends after each file what no earlier file's log took, so every error
// stands once in the log however many files follow (the list itself keeps every entry); and as
// each dialog closes, its list shows the errors its log is about to take.
TEST_F(ProgressDialogTest, LogModeAppendsEachErrorOnceAndListsItAsTheDialogCloses) {
    TempFolder folder;
    const CString log = folder.Windows("JwTransLog\\JwImport_260307.csv");
    App().SetLogMode(1);
    App().SetSeveralFiles(1);
    HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, KeepRowsAtClose, nullptr, 0);
    struct File {
        const char* path;
        std::vector<UINT> codes;
        std::vector<std::string> rows;  // as the dialog closes
    };
    const File files[] = {
        {"C:\\a.jww", {205, 216}, {"205 C:\\a.jww", "216 C:\\a.jww"}},
        {"C:\\b.jww", {}, {}},
        {"C:\\c.jww", {101}, {"101 C:\\c.jww"}},
        {"C:\\d.jww", {}, {}},
    };
    for (const File& file : files) {
        App().SetCurrentFilePath(file.path);
        g_run = [this, &file] {
            for (UINT code : file.codes) {
                App().ReportError(code);
            }
            App().SetConversionDone(1);
        };
        g_rowsAtClose.clear();
        RunFile();
        dialog_->WriteErrorLog(nullptr, &log);
        EXPECT_EQ(g_rowsAtClose, file.rows) << file.path;
    }
    ::UnhookWindowsHookEx(hook);
    EXPECT_EQ(App().GetErrorInfoCount(), 2);
    EXPECT_EQ(folder.Read("JwTransLog/JwImport_260307.csv"),
              "C:\\a.jww," + Sjis("直線のパラメータが異常です。") + "\r\nC:\\a.jww," +
                  Sjis("ユーザー定義線種数の上限に達しました。登録できない線種を未定義線種で置き換えました。") +
                  "\r\nC:\\c.jww," + Sjis("指定したファイルが破損しています。") + "\r\n");
}

// An export whose list is shown: the log button asks for a file with the save dialog and
// appends the list to it; a cancelled dialog writes nothing.
class ProgressDialogExportLog : public ProgressDialogTest, public testing::WithParamInterface<bool> {};

TEST_P(ProgressDialogExportLog, WritesToTheChosenFileOnly) {
    const bool choose = GetParam();
    TempFolder folder;
    App().SetImportRun(0);
    App().SetCurrentFilePath("C:\\out.jww");
    g_run = [this] {
        App().ReportError(225);
        App().SetConversionDone(1);
    };
    const CString target = folder.Windows("chosen.csv");
    int acts = 0;
    bool logShown = false, skipHidden = false;
    std::string stopText;
    act_ = [&](HWND w) {
        if (::GetDlgItem(w, 1152) != nullptr) {  // the save dialog
            Win32Type(::GetDlgItem(w, 1152), target);
            return Win32Click(::GetDlgItem(w, choose ? IDOK : IDCANCEL)) != FALSE;
        }
        if (++acts == 1) {
            logShown = ::IsWindowVisible(Item(w, kIdcSaveLog)) && ::IsWindowEnabled(Item(w, kIdcSaveLog));
            skipHidden = !::IsWindowVisible(Item(w, kIdcSkip));
            stopText = Win32GetText(Item(w, IDCANCEL));
            return Win32Click(Item(w, kIdcSaveLog)) != FALSE;
        }
        return Win32Click(Item(w, IDCANCEL)) != FALSE;
    };
    EXPECT_EQ(RunFile(), IDCANCEL);
    EXPECT_TRUE(logShown);
    EXPECT_TRUE(skipHidden);
    EXPECT_EQ(stopText, Sjis("完了"));
    EXPECT_EQ(std::filesystem::exists(folder.Path("chosen.csv")), choose);
    if (choose) {
        EXPECT_EQ(folder.Read("chosen.csv"), "C:\\out.jww," + Sjis("要素形状が異常です。") + "\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressDialogExportLog, testing::Bool());

TEST_F(ProgressDialogTest, TheBarIsFilledUpToThePercentAndEveryDrawingObjectIsGivenBack) {
    const int liveObjects = Win32LiveGdiObjects();
    COLORREF done = 0, rest = 0;
    std::string percent;
    g_run = [&] {
        HWND bar = Item(dialog_->GetSafeHwnd(), kIdcBar);
        App().BeginProgress(4, 0);
        App().StepProgress(1, 0);
        App().StepProgress(1, 0);
        RECT r{};
        ::GetClientRect(bar, &r);
        done = Win32ReadPixel(bar, r.right / 8, 3);  // clear of the centred phase text
        rest = Win32ReadPixel(bar, r.right * 7 / 8, 3);
        percent = std::string(App().GetPercentText());
        App().SetConversionDone(1);
    };
    EXPECT_EQ(RunFile(), IDOK);
    EXPECT_EQ(done, ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(rest, RGB(255, 255, 255));
    EXPECT_EQ(percent, Sjis("50%変換済"));
    dialog_.reset();
    EXPECT_EQ(Win32LiveGdiObjects(), liveObjects);
}

TEST_F(ProgressDialogTest, TheDialogForgetsItselfWhenItsWindowGoes) {
    g_run = [this] { App().SetConversionDone(1); };
    EXPECT_EQ(RunFile(), IDOK);
    EXPECT_EQ(App().GetProgressInfo().GetDialog(), nullptr);
    App().ReportError(101);  // no dialog: recorded only
    EXPECT_TRUE(Win32MessageBoxes().empty());
}

}  // namespace
