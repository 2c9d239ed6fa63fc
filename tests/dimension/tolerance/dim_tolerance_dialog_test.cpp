// The tolerance dialog bridge driven through the user driver: the tables, settings and value text
// handed to the dialog, fit-class lookups answered from table 1, the user's result kept (and
// stored in the attribute set only for result kinds 0 and 1), the plus-minus form leaving the
// choice alone, the one-time value text, the input method state, and the comma test.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/dim_test_support.h"
#include "dimension/tolerance/dim_fit_table.h"
#include "dimension/tolerance/dim_tolerance_dialog.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "graventh.h"
#include "host/host_ui_support.h"
#include "hostsim/sim_input.h"
#include "platform/win32/step_driver.h"
#include "win32/ui_driver.h"

namespace {

using namespace dim_set;

// The dialog runs its own loop inside DimOpenToleranceDialog, so each test queues the user's steps
// with Then first and opens the dialog afterwards; the call returns once a step has closed it.
// What went in is then read from GraventhLastSettings, and what came out from the kept texts, the
// choice and the host's attribute blocks. Two tests need no window: one calls the dialog's
// callback directly with a lookup block and a result, the other checks the comma test on plain
// strings.
class DimToleranceDialog : public DimTest {
protected:
    DimToleranceDialog() {
        Drawing().settings.scale = 1;
        WriteFile(SystemData("TolerDim.dat"), "FitToler 2 4 H7 h6 3 6 6 10 12 0 15 0 0 -8 0 -9");
        // Flag 2 shows the upper deviation only, and "H7" with its terminator fills the 3-byte
        // class field. Tests compare against this start to tell whether a result was stored.
        Set<uint16_t>(HostBlock228(), kFlagWord, 2);
        std::memcpy(HostBlock228() + kFitClassText, "H7", 3);
    }

    // One step a turn of the dialog's loop.
    void Then(std::function<void(HWND)> step) { driver_.Add(std::move(step)); }
    // This helper and the two after it are static, so steps written as lambdas without a capture
    // can call them.
    static void Type(HWND dialog, int id, const char* text) { Win32Type(::GetDlgItem(dialog, id), text); }
    static void Click(HWND dialog, int id) { Win32Click(::GetDlgItem(dialog, id)); }
    static std::string Text(HWND dialog, int id) { return Win32GetText(::GetDlgItem(dialog, id)); }
    struct Texts {
        std::string fitClass, upper, lower;
    };
    // Copies the kept texts into strings, so a later opening that resets them does not change what
    // a test already holds.
    static Texts Kept() {
        char fitClass[12], upper[16], lower[16];
        DimGetToleranceDialogTexts(fitClass, upper, lower);
        return {fitClass, upper, lower};
    }

    win32test::StepDriver driver_;
};

TEST_F(DimToleranceDialog, ALookupAndOkAreKeptAndStored) {
    // Filled from inside a step, because the dialog's fields can no longer be read once the
    // opening call has returned.
    std::string upper, lower;
    Then([](HWND dialog) {
        Type(dialog, kGrvFitClass, "h6");
        Click(dialog, kGrvLookup);
    });
    // A step of its own, so the fields are read a turn after the lookup was clicked. Size 8 lies
    // above 6 and up to 10, where h6 has 0 and -9 thousandths.
    Then([&](HWND dialog) {
        upper = Text(dialog, kGrvUpper);
        lower = Text(dialog, kGrvLower);
        Click(dialog, kGrvSecondTable);
        Click(dialog, kGrvOneSided);
        Click(dialog, kGrvShowLower);
        Click(dialog, kGrvPlusMinus);
        Click(dialog, kGrvClassDisplay);
        Click(dialog, IDOK);
    });
    EXPECT_EQ(DimOpenToleranceDialog(nullptr, 3, 8, 0, 17), 1);
    EXPECT_EQ(upper, " 0");
    EXPECT_EQ(lower, "-0.009");
    const GraventhSettings given = GraventhLastSettings();
    // The dialog was handed the class of the attribute set; the "h6" typed by the user shows up
    // only in the result.
    EXPECT_EQ(given.fitClass, "H7");
    EXPECT_EQ(given.table.substr(given.table.size() - 20), "sysdata\\TolerDim.dat");
    EXPECT_EQ(given.secondTable.substr(given.secondTable.size() - 12), "USERTOL1.DAT");
    // Only the first flag is on, from the 2 that the constructor put in the flag word.
    EXPECT_EQ((std::vector<int>(given.flags, given.flags + 4)), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(given.request.kind, 3);
    EXPECT_EQ(given.request.last, 17);
    EXPECT_EQ(given.request.angle, 0);

    const Texts kept = Kept();
    EXPECT_EQ(kept.fitClass, "h6");
    EXPECT_EQ(kept.upper, " 0");
    EXPECT_EQ(kept.lower, "-0.009");
    EXPECT_EQ(DimGetToleranceDialogChoice(), 0);  // the plus-minus form leaves the choice at 0
    EXPECT_EQ(DimGetToleranceDialogValue(), 1);   // the second table was chosen
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostBlock228() + kFitClassText)), "h6");
    // The 2 was there before, the 4 comes from showing the lower deviation and 0x4000 from the
    // plus-minus form.
    EXPECT_EQ(Get<uint16_t>(HostBlock228(), kFlagWord), 2 | 4 | 0x4000);
    EXPECT_EQ(Get<int16_t>(HostBlock102(), kFitClassShown), 1);
}

TEST_F(DimToleranceDialog, ThisTimeOnlyLeavesTheSettingsAndTheClass) {
    Then([](HWND dialog) {
        Click(dialog, kGrvClassDisplay);
        Type(dialog, kGrvUpper, "+0.1");
        Type(dialog, kGrvLower, "U");
        Click(dialog, kGrvOneSided);
        Click(dialog, kGrvThisTimeOnly);
    });
    EXPECT_EQ(DimOpenToleranceDialog(nullptr, 0, 8, 1, 0), 1);
    // An angle swaps the second table: ANGLETOL.DAT here, where the length dimension of the test
    // above got USERTOL1.DAT.
    EXPECT_EQ(GraventhLastSettings().angle, 1);
    EXPECT_EQ(GraventhLastSettings().secondTable.substr(GraventhLastSettings().secondTable.size() - 12),
              "ANGLETOL.DAT");
    const Texts kept = Kept();
    EXPECT_EQ(kept.fitClass, "");
    EXPECT_EQ(kept.upper, "+0.1");
    EXPECT_EQ(kept.lower, "U");
    // The one-sided form gives choice 1 when the plus-minus form is not clicked as well; with
    // both, as in the test above, it stays 0.
    EXPECT_EQ(DimGetToleranceDialogChoice(), 1);
    // The class display was clicked too, yet the flag word and the display field keep their old
    // values: a result for this time only reaches the kept texts and not the attribute set.
    EXPECT_EQ(Get<uint16_t>(HostBlock228(), kFlagWord), 2);
    EXPECT_EQ(Get<int16_t>(HostBlock102(), kFitClassShown), 0);

    // The next opening resets the choice and the deviation texts; cancelling keeps them reset
    // while the class survives.
    Then([](HWND dialog) { Click(dialog, IDCANCEL); });
    EXPECT_EQ(DimOpenToleranceDialog(nullptr, 0, 8, 0, 0), 0);
    EXPECT_EQ(DimGetToleranceDialogChoice(), 0);
    EXPECT_EQ(Kept().upper, "");
    EXPECT_EQ(Kept().lower, "");
}

TEST_F(DimToleranceDialog, AFailedLookupEmptiesTheBlocksTexts) {
    DimFitLookupBlock block{};
    DimGetFitTablePath(1, block.path);
    std::strcpy(block.fitClass, "g6");
    block.size = 5;
    // Filled beforehand so that a failed lookup which left the texts alone would be noticed.
    std::strcpy(block.upperText, "old");
    std::strcpy(block.lowerText, "old");
    // The callback has its own codes: a class missing from the table gives 2 here, while
    // DimLookupFitClass itself answers 3.
    EXPECT_EQ(DimToleranceDialogCallback(1, reinterpret_cast<intptr_t>(&block)), 2);
    EXPECT_STREQ(block.upperText, "");
    EXPECT_STREQ(block.lowerText, "");
    std::strcpy(block.fitClass, "H7");
    EXPECT_EQ(DimToleranceDialogCallback(1, reinterpret_cast<intptr_t>(&block)), 0);
    // The block keeps its path and its size 5 from the failed call; 5 lies in the range above 3
    // and up to 6, where H7 has 12 thousandths as its upper deviation.
    EXPECT_STREQ(block.upperText, "+0.012");
    // An unknown request code is answered with 0, and the null argument must not be read as a
    // block.
    EXPECT_EQ(DimToleranceDialogCallback(9, 0), 0);

    // Result texts that fill their fields without a terminator are cut to the kept sizes.
    GrvResult result{};
    // Kind 2 is kept for the caller but not stored in the attribute set, so this part touches only
    // the kept texts.
    result.kind = 2;
    std::memset(result.upperText, '1', sizeof result.upperText);
    std::memset(result.lowerText, '2', sizeof result.lowerText);
    EXPECT_EQ(DimToleranceDialogCallback(2, reinterpret_cast<intptr_t>(&result)), 0);
    // The kept texts have room for 16 bytes, so 15 characters and the terminator remain.
    EXPECT_EQ(Kept().upper, std::string(15, '1'));
    EXPECT_EQ(Kept().lower, std::string(15, '2'));
}

TEST_F(DimToleranceDialog, TheValueTextOverrideServesOneOpening) {
    std::vector<std::string> shown;
    // One step for each of the two openings below; each notes the value text it sees and cancels,
    // so nothing is stored between them.
    for (int i = 0; i < 2; ++i) {
        Then([&](HWND dialog) {
            shown.push_back(Text(dialog, kGrvValueText));
            Click(dialog, IDCANCEL);
        });
    }
    // One decimal, so the size 12.5 can be shown in full when the second opening formats it
    // itself.
    HostBlock102()[kPrecision] = 1;
    DimSetToleranceValueText("R8 (typed)");
    DimOpenToleranceDialog(nullptr, 0, 12.5, 0, 0);
    DimOpenToleranceDialog(nullptr, 0, 12.5, 0, 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "R8 (typed)");
    // Only the number is looked for, so the formatted text may carry more around it.
    EXPECT_NE(shown[1].find("12.5"), std::string::npos);
}

TEST_F(DimToleranceDialog, TheInputMethodStateFollowsTheHost) {
    hostsim::InteractionOf(host.Host()).imeState = 1;
    // Starts at a value that is no valid state, so a step that never ran would fail the check
    // below.
    int32_t openInDialog = -1;
    Then([&](HWND dialog) {
        openInDialog = HostGetImeStatus(dialog);
        HostSetImeOpen(dialog, 0);  // the user switches it off
        Click(dialog, IDCANCEL);
    });
    DimOpenToleranceDialog(nullptr, 0, 1, 0, 0);
    EXPECT_EQ(openInDialog, 1);
    // The change made inside the dialog is carried back: the host started with 1 and ends with 0.
    EXPECT_EQ(hostsim::InteractionOf(host.Host()).imeState, 0);
}

TEST_F(DimToleranceDialog, CommaRightAfterASingleByteFirstCharacter) {
    // The comma must be the second byte and follow a single-byte character. In "\x82\x50,5" the
    // first character takes two bytes, so the comma is the second character but the third byte,
    // and the answer is 0.
    const std::pair<const char*, int32_t> cases[] = {
        {"1,25", 1}, {"125", 0}, {"12,5", 0}, {",5", 0}, {"\x82\x50,5", 0}, {"", 0},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(DimCommaIsSecondChar(text), expected) << text;
}

}  // namespace
