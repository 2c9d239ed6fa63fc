// Language resources and dialog support through the substitute host: string-table entries by
// block and entry in the host's language, the failures reported in message boxes, the character
// sets, dialog positions in "dialogposition.ini" (written when a tracked dialog closes and read
// back when it runs again), binder window modes, display colours, the IME state through
// Lingvara, popup menus and the Oberix confirmation boxes.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/host_dialog_position.h"
#include "host/host_language.h"
#include "host/host_messages.h"
#include "host/host_ui_support.h"
#include "hostsim/host_state.h"
#include "hostsim/test_host.h"
#include "win32/ui_driver.h"

namespace {

namespace fs = std::filesystem;
using hostsim::TestHost;

// This address is an invented module handle under which the tests register their string and dialog
// resources. The plug-in's functions then look them up by this handle and the host's language,
// while positions and window modes go to ini files in a folder of the test's own. Message boxes
// and resources outlive a single test, so the fixture clears the boxes before each test and
// removes the resources and the folder after it.
const HMODULE kModule = reinterpret_cast<HMODULE>(uintptr_t{0x7A5000});

// A string block of 16 entries: each a 16-bit length and that many UTF-16 units.
std::vector<uint16_t> Block(const std::vector<std::u16string>& entries) {
    // The format has no index: an entry is reached by stepping over the lengths before it. All 16
    // entries must therefore be present, and those not given are written with length 0.
    std::vector<uint16_t> words;
    for (size_t i = 0; i < 16; ++i) {
        const std::u16string text = i < entries.size() ? entries[i] : u"";
        words.push_back(static_cast<uint16_t>(text.size()));
        words.insert(words.end(), text.begin(), text.end());
    }
    return words;
}

// The resource size is in bytes, two for each 16-bit word. A failed assertion leaves this helper
// only, and the calling test goes on.
void AddBlock(WORD block, WORD language, const std::vector<uint16_t>& words) {
    ASSERT_TRUE(Win32AddResource(kModule, RT_STRING, MAKEINTRESOURCEA(block), language, words.data(),
                                 static_cast<DWORD>(words.size() * 2)));
}

// Opened as binary so that the carriage returns the tests compare are kept.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test its own host, settings folder and command number. The number 4757 is part of the
// keys in the position file, so tests that change the command look for other entries.
class HostLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        Win32ClearMessageBoxes();
        // The process id keeps programs that run at the same time apart, such as the second run of
        // this program started by a test below.
        folder = fs::path(::testing::TempDir()) / ("host_language_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ASSERT_TRUE(host->Settings().UseFolders(folder.string()));
        host->Command().commandId = 4757;
    }
    void TearDown() override {
        // The resources are registered by module, not by host, and would otherwise be found by the
        // next test.
        Win32RemoveModuleResources(kModule);
        fs::remove_all(folder);
    }
    fs::path folder;
    TestHost host;
};

TEST_F(HostLanguage, StringIdsPickTheirBlockAndEntryInTheHostLanguage) {
    // The id 0x0123 is 291, or 18 times 16 plus 3: entry 3 of block 19, as block numbers start at
    // 1.
    AddBlock(19, 1041, Block({u"A", u"", u"BC", u"def"}));
    AddBlock(19, 1033, Block({u"", u"", u"", u"english"}));
    char buffer[16];
    // The fill makes a missing terminator visible in the comparison.
    std::memset(buffer, '*', sizeof buffer);
    EXPECT_EQ(HostLoadLangString(kModule, 0x0123, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "def");
    // Three bytes take two characters and the terminator; the shortened text still returns 1.
    EXPECT_EQ(HostLoadLangString(kModule, 0x0123, buffer, 3), 1);
    EXPECT_STREQ(buffer, "de");
    EXPECT_EQ(HostLoadLangString(kModule, 0x0121, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
    // The same id now finds the block that was added for 1033, so the language is asked at the
    // time of the call.
    host->Command().uiLanguage = 1033;
    EXPECT_EQ(HostLoadLangString(kModule, 0x0123, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "english");
    EXPECT_TRUE(Win32MessageBoxes().empty());
}

TEST_F(HostLanguage, AMissingOrBrokenBlockIsReportedAndLeavesTheBufferAlone) {
    // Entry 0 claims more units than the block holds.
    AddBlock(2, 1041, {40, 'x', 'y'});
    struct Case {
        uint16_t id;
        WORD language;
        const char* text;
    };
    // Block 19 is not added in this test and block 2 exists for 1041 alone, so the first and third
    // case fail in the search and the second one while reading.
    const Case cases[] = {
        {0x0123, 1041, "The location of the specified resource cannot be determined.(QuorelGetCmdString)"},
        {0x0011, 1041, "A handle to the resource cannot be obtained.(QuorelGetCmdString)"},
        {0x0011, 1033, "The location of the specified resource cannot be determined.(QuorelGetCmdString)"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that one box means one report.
        Win32ClearMessageBoxes();
        host->Command().uiLanguage = c.language;
        char buffer[8] = "kept";
        EXPECT_EQ(HostLoadLangString(kModule, c.id, buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, "kept");
        ASSERT_EQ(Win32MessageBoxes().size(), 1u);
        EXPECT_EQ(Win32MessageBoxes()[0].text, c.text);
        EXPECT_EQ(Win32MessageBoxes()[0].caption, "Error in Multilingual");
        EXPECT_EQ(Win32MessageBoxes()[0].owner, host->Window());
    }
}

TEST(HostLanguageCharset, FollowsTheLanguage) {
    // These are the Windows character sets: 128 Shift-JIS, 129 Hangul, 134 GB2312 and 1 the
    // default. English gets the Japanese set as well, and German falls to the default.
    const std::pair<int32_t, int32_t> cases[] = {{1033, 128}, {1041, 128}, {1042, 129}, {2052, 134}, {1031, 1}};
    for (const auto& [language, charset] : cases) {
        TestHost host;
        host->Command().uiLanguage = language;
        EXPECT_EQ(HostGetLangCharset(), charset) << language;
    }
}

TEST_F(HostLanguage, PositionsAreKeptByIdNameOrCommandInTheDataFolder) {
    // The key is chosen in this order: a non-zero id, then a name, then the command alone. The
    // command is in all three forms, as in POS_3000_4757_X.
    HostDialogTrack byId{};
    byId.id = 3000;
    HostDialogTrack byName{};
    std::strcpy(byName.name, "Rules");
    HostDialogTrack byCommand{};
    EXPECT_EQ(HostWriteDialogPosition(120, 80, &byId), 1);
    EXPECT_EQ(HostWriteDialogPosition(-5, 7, &byName), 1);
    EXPECT_EQ(HostWriteDialogPosition(1, 2, &byCommand), 1);
    EXPECT_EQ(HostWriteDialogPosition(1, 2, nullptr), 0);
    EXPECT_EQ(ReadFile(folder / "sysdata" / "dialogposition.ini"),
              "[DIALOG_POSINFO]\r\nPOS_3000_4757_X=120\r\nPOS_3000_4757_Y=80\r\nPOS_Rules_4757_X=-5\r\n"
              "POS_Rules_4757_Y=7\r\nPOS_4757_X=1\r\nPOS_4757_Y=2\r\n");
    int32_t x = 0, y = 0;
    // With a last argument of 1 the pointer is not an address but the id itself; with 0 it is a
    // name.
    HostReadDialogPosition(&x, &y, reinterpret_cast<const void*>(uintptr_t{3000}), 1);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(120, 80));
    HostReadDialogPosition(&x, &y, "Rules", 0);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(-5, 7));
    HostReadDialogPosition(&x, &y, "", 0);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(1, 2));
    // Under another command the same dialog has no entry, and both values come back as -1.
    host->Command().commandId = 4756;
    HostReadDialogPosition(&x, &y, reinterpret_cast<const void*>(uintptr_t{3000}), 1);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(-1, -1));
}

TEST_F(HostLanguage, APlacementMovesTheTemplateUnlessNoPositionIsStored) {
    struct Case {
        const char* name;
        bool extended;
        // Positions are stored in pixels and placed in dialog units, at 7 x 13 pixels per 4 x 8
        // units: 70 * 4 / 7 is 40, 130 * 8 / 13 is 80, and 200 * 8 / 13 is cut to 123. Only -1 in
        // both means none, so an x of -1 beside a stored y is converted too and gives 0.
        int32_t x, y;  // stored; -1, -1 for none
        // The byte offset of x in the template: 10 in the standard form, 18 in the extended one.
        size_t at;
        int16_t dx, dy;
    };
    const Case cases[] = {
        {"nothing stored", false, -1, -1, 10, 1, 2},
        {"standard form", false, 70, 130, 10, 40, 80},
        {"extended form", true, 70, 130, 18, 40, 80},
        {"x absent, y stored", false, -1, 200, 10, 0, 123},
    };
    for (const Case& c : cases) {
        host->Command().commandId = 100;
        HostDialogTrack record{};
        record.id = 55;
        if (c.x != -1 || c.y != -1) {
            HostWriteDialogPosition(c.x, c.y, &record);
        }
        uint8_t bytes[26] = {};
        // The extended form is recognised by version 1 followed by the signature 0xFFFF.
        if (c.extended) {
            bytes[0] = 1;
            bytes[2] = bytes[3] = 0xFF;
        }
        // Non-zero values, so that a template left alone can be told from one placed at 0.
        const int16_t original[2] = {1, 2};
        std::memcpy(bytes + c.at, original, 4);
        EXPECT_EQ(HostPlaceDialogTemplate(bytes, sizeof bytes, kModule, 55, nullptr), 1);
        int16_t placed[2];
        std::memcpy(placed, bytes + c.at, 4);
        EXPECT_EQ(placed[0], c.dx) << c.name;
        EXPECT_EQ(placed[1], c.dy) << c.name;
        // The pending record waits for its dialog; without one it is released with the chain.
        ASSERT_NE(HostPendingDialog(), nullptr);
        EXPECT_TRUE(HostDialogHookInstalled());
        HWND other = CreateWindowExA(0, "static", "", WS_CHILD, 0, 0, 1, 1, host->Window(), nullptr, nullptr, nullptr);
        // The hook is called by hand with a WM_CREATE for a window that is not the awaited dialog.
        CWPSTRUCT created{0, 0, WM_CREATE, other};
        HostSetDialogCreating(true);
        HostDialogCloseHook(0, 0, reinterpret_cast<LPARAM>(&created));
        DestroyWindow(other);
        EXPECT_EQ(HostFirstTrackedDialog(), nullptr);
        EXPECT_FALSE(HostDialogHookInstalled());
        // The cases share one id and one command, and so one key; the file must go before the next
        // case.
        fs::remove(folder / "sysdata" / "dialogposition.ini");
    }
}

// Reports its place through the dialog's result, left times 10000 plus top, so (300, 200) is
// 3000200. A non-zero parameter makes it move first, as a user would. It ends the dialog during
// WM_INITDIALOG, so no input is needed.
INT_PTR CALLBACK ReportPlace(HWND dialog, UINT message, WPARAM, LPARAM parameter) {
    if (message == WM_INITDIALOG) {
        if (parameter != 0) {
            SetWindowPos(dialog, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        RECT rect{};
        GetWindowRect(dialog, &rect);
        EndDialog(dialog, rect.left * 10000 + rect.top);
        return TRUE;
    }
    return FALSE;
}

// A modal dialog the user moved is written where it was when it closed and opens there again
// under the same command.
TEST_F(HostLanguage, ADialogOpensWhereItWasLastClosed) {
    Win32DialogTemplate description;
    description.caption = "Range";
    description.cx = 100;
    description.cy = 60;
    description.fontFace = "Gothic";  // 9 points: 7 x 13 pixels per 4 x 8 dialog units
    const std::vector<BYTE> bytes = Win32BuildDialogTemplate(description);
    ASSERT_TRUE(Win32AddResource(kModule, RT_DIALOG, MAKEINTRESOURCEA(3000), 1041, bytes.data(),
                                 static_cast<DWORD>(bytes.size())));
    // The parameter 1 makes the dialog move itself. The second run passes none, so its place must
    // come from the stored position.
    const INT_PTR first = HostRunLangDialogParam(kModule, MAKEINTRESOURCEA(3000), nullptr, ReportPlace, 1);
    EXPECT_EQ(first, 300 * 10000 + 200);
    EXPECT_EQ(HostFirstTrackedDialog(), nullptr);
    EXPECT_FALSE(HostDialogHookInstalled());
    EXPECT_EQ(ReadFile(folder / "sysdata" / "dialogposition.ini"),
              "[DIALOG_POSINFO]\r\nPOS_3000_4757_X=300\r\nPOS_3000_4757_Y=200\r\n");
    // Placed in dialog units (171, 123), which the 9-point font brings back to within a pixel.
    const INT_PTR again = HostRunLangDialog(kModule, MAKEINTRESOURCEA(3000), nullptr, ReportPlace);
    // 171 units are 299.25 pixels and 123 units are 199.875, so an exact comparison could fail by
    // one.
    EXPECT_NEAR(static_cast<double>(again / 10000), 300, 1);
    EXPECT_NEAR(static_cast<double>(again % 10000), 200, 1);
    // There is no dialog 3001, so the result is -1 and the failure is shown in a message box.
    EXPECT_EQ(HostRunLangDialogParam(kModule, MAKEINTRESOURCEA(3001), nullptr, ReportPlace, 1), -1);
    ASSERT_FALSE(Win32MessageBoxes().empty());
    EXPECT_EQ(Win32MessageBoxes().back().text, "Dialog Not Found.");
    EXPECT_EQ(Win32MessageBoxes().back().caption, "Multilingual");
}

TEST_F(HostLanguage, BinderModesAreOneDigitPerCommand) {
    EXPECT_EQ(HostReadBinderWindowMode(4757), 0);
    // Of 12 only the first digit is kept, so 1 is read back. A command without an entry gave 0
    // just before.
    EXPECT_NE(HostWriteBinderWindowMode(4757, 12), 0);
    EXPECT_NE(HostWriteBinderWindowMode(4756, 3), 0);
    EXPECT_EQ(HostReadBinderWindowMode(4757), 1);
    EXPECT_EQ(HostReadBinderWindowMode(4756), 3);
    EXPECT_EQ(ReadFile(folder / "sysdata" / "ExtInputCmds.ini"), "[InBinderWindowMode]\r\n4757=1\r\n4756=3\r\n");
}

TEST_F(HostLanguage, DisplayColoursComeFromTheUserSettingsByIndex) {
    host->Settings().SetUser("SYSTEMCOLOR", "DECT1", "255");
    host->Settings().SetUser("SYSTEMCOLOR", "GRID2", "65280");
    host.Trace().Clear();
    int32_t value = -7;
    // Index 3 gives the fixed value 10, and 8 and -1 are out of range. None of the three needs a
    // message to the host, which is why the trace was cleared first.
    EXPECT_EQ(HostGetSystemColor(3, &value), 1);
    EXPECT_EQ(value, 10);
    value = -7;
    EXPECT_EQ(HostGetSystemColor(8, &value), 0);
    EXPECT_EQ(HostGetSystemColor(-1, &value), 0);
    EXPECT_EQ(value, -7);
    EXPECT_TRUE(host.Trace().Messages().empty());
    EXPECT_NE(HostGetSystemColor(0, &value), 0);
    EXPECT_EQ(value, 255);
    EXPECT_NE(HostGetSystemColor(7, &value), 0);
    EXPECT_EQ(value, 65280);
    // Index 5 is valid but has no setting here, so the call gives 0 and the earlier value stays.
    EXPECT_EQ(HostGetSystemColor(5, &value), 0);
    EXPECT_EQ(value, 65280);
}

TEST_F(HostLanguage, TheImeStateGoesThroughLingvaraAndTheHostKeepsIt) {
    ASSERT_EQ(HostIsSingleByteSystemFont(), 0);
    const std::string path = HostGetLingvaraPath();
    // The backslash and the file name make 13 characters.
    EXPECT_EQ(path.substr(path.size() - 13), "\\Lingvara.dll");
    HWND window = host->Window();
    EXPECT_EQ(HostSetImeOpen(window, 1), 1);
    EXPECT_EQ(HostGetImeStatus(window), 1);
    // Saving hands the open state to the host and also closes the IME, as the status of 0 below
    // shows; applying brings the saved state back.
    EXPECT_EQ(HostSaveImeState(window), 1);
    EXPECT_EQ(hostsim::InteractionOf(host.Host()).imeState, 1);
    EXPECT_EQ(HostGetImeStatus(window), 0);
    EXPECT_EQ(HostApplyImeState(window), 1);
    EXPECT_EQ(HostGetImeStatus(window), 1);
    EXPECT_EQ(host.Trace().Of(kMsgImeState).size(), 2u);
}

// Lingvara is found beside a program whose file name holds a character whose second byte is that
// of a backslash (ソ 0x83 0x5C): the case above, run again by a second name of this program
// beside it, a shard of none.
TEST_F(HostLanguage, LingvaraIsFoundBesideAProgramWhoseNameHoldsTheByteOfABackslash) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path named = self.parent_path() / ("ソフト-" + std::to_string(getpid()));
    std::error_code error;
    // The second name is in the same folder, so what lies beside the program is the same for both.
    // Where a hard link is refused, the program is copied.
    fs::create_hard_link(self, named, error);
    if (error) fs::copy_file(self, named);
    // The shard variables are unset because the single filtered test could otherwise fall to
    // another shard and not run, and the output variable so that the second run does not write
    // over this run's report.
    const std::string command = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_OUTPUT '" + named.string() +
                                "' --gtest_filter=HostLanguage.TheImeStateGoesThroughLingvaraAndTheHostKeepsIt 2>&1";
    std::string output;
    FILE* run = popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    char buffer[4096];
    // Reads to the end of the output before pclose waits, so the second run cannot stall on a full
    // pipe.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, run)) > 0;) output.append(buffer, n);
    const int status = pclose(run);
    fs::remove(named);
    EXPECT_EQ(status, 0) << output;
    // Google Test also exits with 0 when a filter matches nothing, so the text must say that one
    // test passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

TEST_F(HostLanguage, ADismissedPopupMenuGivesNothingAndNestedRowsBuildSubmenus) {
    // "More" opens a nested menu that holds "Two"; the row without text closes it, and "Three"
    // belongs to the outer menu again.
    const HostMenuRow rows[] = {
        {"One", 11, MF_STRING}, {"More", 0, MF_POPUP},    {"Two", 12, MF_STRING},
        {nullptr, 0, 0},        {"Three", 13, MF_STRING},
    };
    EXPECT_EQ(HostTrackPopupMenu(rows, 5), 0);
    ASSERT_EQ(host.Trace().Of(kMsgViewMode).size(), 1u);
    EXPECT_EQ(host.Trace().Of(kMsgViewMode)[0].wparam, 12u);
    // With no rows the menu is not shown and the host gets no further message.
    EXPECT_EQ(HostTrackPopupMenu(rows, 0), 0);
    EXPECT_EQ(host.Trace().Of(kMsgViewMode).size(), 1u);

    // The nested menu ends at the row without text; the walk goes on after it.
    HMENU menu = CreatePopupMenu();
    // The result is the row index where the walk stopped. From row 0 it takes all 5, and the outer
    // menu has three items: "One", "More" and "Three".
    EXPECT_EQ(HostAppendMenuRows(menu, rows, 0, 5), 5);
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    DestroyMenu(menu);
    menu = CreatePopupMenu();
    // Started inside the nested part, the walk adds "Two" and stops at row 3, the one without
    // text.
    EXPECT_EQ(HostAppendMenuRows(menu, rows, 2, 5), 3);
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    DestroyMenu(menu);
}

TEST_F(HostLanguage, ConfirmationBoxesShowOberixTexts) {
    // The result 1 is IDOK, the answer that the substituted message box gives.
    EXPECT_EQ(HostConfirmBox110(), 1);
    ASSERT_EQ(Win32MessageBoxes().size(), 1u);
    EXPECT_FALSE(Win32MessageBoxes()[0].text.empty());
    EXPECT_FALSE(Win32MessageBoxes()[0].caption.empty());
    EXPECT_EQ(Win32MessageBoxes()[0].flags & MB_OKCANCEL, static_cast<UINT>(MB_OKCANCEL));
    host->Command().uiLanguage = 1033;
    EXPECT_EQ(HostConfirmBox112(), 1);
    // The boxes were not cleared in between, so the second one has index 1.
    EXPECT_EQ(Win32MessageBoxes()[1].caption, "Confirmation");
}

}  // namespace
