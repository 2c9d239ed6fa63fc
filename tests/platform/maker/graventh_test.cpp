// The tolerance-dialog library driven as a person would: the settings it was given shown in its
// controls, lookups asked of the callback in the chosen table and their answers shown, the
// result of OK and of "this time only" handed to the callback after the dialog closed, and Cancel.
#include "graventh.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/step_driver.h"
#include "win32/ui_driver.h"

namespace {

// Stands in for the program behind the tolerance dialog and checks what the two exchange. Record
// answers lookups, copies the result and logs the events in these globals, which SetUp empties
// before it installs the callback, the tables and the flags. Each test queues its steps first,
// then makes the call that shows the dialog, and compares the log after it returns. A confirmed
// result comes as event 2, after the 5.
struct Event {
    int event;
    std::string text;  // event 1: path and class; event 3: the value
};
std::vector<Event> g_events;
std::vector<GrvFitLookup> g_lookups;
GrvResult g_result{};

// The data argument changes with the event: a pointer to the lookup block for 1, a pointer to the
// result for 2, a plain number for 3. A lookup answers 0 when the class is found and 2 when it is
// not; here h6 alone is found, whatever the table.
int Record(int event, intptr_t data) {
    if (event == 1) {
        auto* block = reinterpret_cast<GrvFitLookup*>(data);
        // Copied before the answer is written, so g_lookups holds what the dialog asked.
        g_lookups.push_back(*block);
        g_events.push_back({1, std::string(block->path) + "|" + block->fitClass});
        if (std::strcmp(block->fitClass, "h6") != 0) return 2;
        // The answer travels back in the caller's block. The leading space belongs to the text and
        // must reach the field and the result unchanged.
        std::strcpy(block->upperText, " 0");
        std::strcpy(block->lowerText, "-0.009");
        return 0;
    }
    if (event == 2) g_result = *reinterpret_cast<const GrvResult*>(data);
    g_events.push_back({event, event == 3 ? std::to_string(data) : std::string()});
    return 0;
}

class GraventhTest : public testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        g_lookups.clear();
        g_result = GrvResult{};
        dlgSetCallBackProc(&Record);
        dlgSetFitTolerData("C:\\sys\\TolerDim.dat", "H7", "C:\\sys\\USERTOL1.DAT");
        // These four flags show up as the check boxes upper, lower, class display and plus-minus:
        // on, off, on, off.
        dlgSetFitTolerFlag(1, 0, 1, 0);
        request_.value = 8.5;
        // Number and text are separate inputs: the text is shown in the dialog, the number arrives
        // as the size of a lookup.
        std::strcpy(request_.valueText, "8.5");
    }
    static bool Checked(HWND dialog, int id) {
        return ::SendMessageA(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    std::vector<int> Events() const {
        std::vector<int> events;
        for (const Event& e : g_events) events.push_back(e.event);
        return events;
    }

    GrvRequest request_{};
    win32test::StepDriver driver_;
};

TEST_F(GraventhTest, LookupsAndTheConfirmedResultGoToTheCallback) {
    std::string shown, fitClass, upper, lower;
    std::vector<bool> checks;
    bool emptied = false;
    driver_.Add([&](HWND dialog) {
        shown = Win32GetText(::GetDlgItem(dialog, kGrvValueText));
        fitClass = Win32GetText(::GetDlgItem(dialog, kGrvFitClass));
        for (int id : {kGrvShowUpper, kGrvShowLower, kGrvClassDisplay, kGrvPlusMinus}) {
            checks.push_back(Checked(dialog, id));
        }
        // The class field was read above, before this typing replaces the H7 it started with.
        Win32Type(::GetDlgItem(dialog, kGrvFitClass), "h6");
        Win32Click(::GetDlgItem(dialog, kGrvLookup));
    });
    driver_.Add([&](HWND dialog) {
        upper = Win32GetText(::GetDlgItem(dialog, kGrvUpper));
        lower = Win32GetText(::GetDlgItem(dialog, kGrvLower));
        Win32Click(::GetDlgItem(dialog, kGrvSecondTable));
        Win32Type(::GetDlgItem(dialog, kGrvFitClass), "x9");
        Win32Click(::GetDlgItem(dialog, kGrvLookup));  // not found: the fields empty
    });
    driver_.Add([&](HWND dialog) {
        emptied = Win32GetText(::GetDlgItem(dialog, kGrvUpper)).empty();
        // A found class after the failed one shows that the emptied fields fill again.
        Win32Type(::GetDlgItem(dialog, kGrvFitClass), "h6");
        Win32Click(::GetDlgItem(dialog, kGrvLookup));
        Win32Click(::GetDlgItem(dialog, kGrvOneSided));
        Win32Click(::GetDlgItem(dialog, kGrvShowLower));
        Win32Click(::GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(dlgCreateGraventh(nullptr, &request_), 1);
    EXPECT_EQ(shown, "8.5");
    EXPECT_EQ(fitClass, "H7");
    EXPECT_EQ(checks, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(upper, " 0");
    EXPECT_EQ(lower, "-0.009");
    EXPECT_TRUE(emptied);
    // The 3 with value 1 falls between the first two lookups, where the second table is clicked.
    // The last lookup finds h6 as well but has no 3 after it, so a 3 does not announce an answer.
    EXPECT_EQ(Events(), (std::vector<int>{4, 1, 3, 1, 1, 5, 2}));
    EXPECT_EQ(g_events[1].text, "C:\\sys\\TolerDim.dat|h6");
    EXPECT_EQ(g_events[2].text, "1");
    EXPECT_EQ(g_events[3].text, "C:\\sys\\USERTOL1.DAT|x9");
    ASSERT_EQ(g_lookups.size(), 3u);
    EXPECT_EQ(g_lookups[0].size, 8.5);
    EXPECT_EQ(g_result.kind, 0);
    // Against the starting flags 1, 0, 1, 0 the second has turned to 1 through the click on the
    // lower box.
    EXPECT_EQ((std::vector<int32_t>{g_result.showUpper, g_result.showLower, g_result.classDisplay, g_result.plusMinus,
                                    g_result.choice}),
              (std::vector<int32_t>{1, 1, 1, 0, 1}));
    EXPECT_STREQ(g_result.fitClass, "h6");
    EXPECT_STREQ(g_result.upperText, " 0");
    EXPECT_STREQ(g_result.lowerText, "-0.009");
    EXPECT_EQ(GraventhLastSettings().angle, 0);
    EXPECT_EQ(GraventhLastSettings().request.value, 8.5);
}

TEST_F(GraventhTest, ThisTimeOnlyAndCancel) {
    std::string caption;
    driver_.Add([&](HWND dialog) {
        caption = Win32GetText(dialog);
        // Of the 21 characters typed, the result holds the first 14.
        Win32Type(::GetDlgItem(dialog, kGrvUpper), "+0.123456789012345678");  // longer than the field
        Win32Click(::GetDlgItem(dialog, kGrvThisTimeOnly));
    });
    EXPECT_EQ(dlgCreateAngleGraventh(nullptr, &request_), 1);
    // The window text is Shift-JIS while the literal is UTF-8, so the literal is converted before
    // comparing.
    EXPECT_EQ(caption, Win32Utf8ToSjis("角度公差"));
    EXPECT_EQ(g_result.kind, 2);
    EXPECT_STREQ(g_result.upperText, "+0.12345678901");
    EXPECT_EQ(GraventhLastSettings().angle, 1);

    g_events.clear();
    driver_.Add([](HWND dialog) { Win32Click(::GetDlgItem(dialog, IDCANCEL)); });
    EXPECT_EQ(dlgCreateGraventh(nullptr, &request_), 0);
    // Cancel still gives the 4 and the 5 but no 2, so no result is handed over.
    EXPECT_EQ(Events(), (std::vector<int>{4, 5}));
}

}  // namespace
