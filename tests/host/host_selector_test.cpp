// Data exchange with the selector controls: loading sets the control's value, saving reads back
// only its low 16 bits; a missing control sends nothing.
#include <gtest/gtest.h>

#include <afxwin.h>

#include "host/host_selector.h"
#include "hostsim/selector_controls.h"
#include "hostsim/test_host.h"

namespace {

// Gives every test a real parent window holding one selector control, and lends the parent's
// handle to a CWnd so that a CDataExchange can be built on it. Loading and saving then find the
// control by its id among the parent's children.
class HostSelector : public ::testing::Test {
protected:
    void SetUp() override {
        dialog =
            CreateWindowExA(0, "KORVANVIEW", "rules", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        control = CreateWindowExA(0, "CSelectLineType", "", WS_CHILD, 0, 0, 40, 20, dialog,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(kControlId)), nullptr, nullptr);
        window.m_hWnd = dialog;
    }
    void TearDown() override {
        // The CWnd only borrows the handle. Its destructor would destroy a window it still holds,
        // so the handle is cleared before the fixture destroys the dialog, which takes the child
        // control with it.
        window.m_hWnd = nullptr;
        DestroyWindow(dialog);
    }
    static constexpr int kControlId = 1201;
    hostsim::TestHost host;
    HWND dialog = nullptr;
    HWND control = nullptr;
    CWnd window;
};

TEST_F(HostSelector, LoadingSetsTheControlAndSavingReadsItBack) {
    ASSERT_NE(control, nullptr);
    uint16_t value = 7;
    CDataExchange load(&window, FALSE);
    EXPECT_EQ(HostExchangeSelectorValue(&load, kControlId, &value), 1);
    EXPECT_EQ(SendMessageA(control, WM_USER, 10, 0), 7);
    // The control is changed behind the exchange's back: `value` still holds 7, so only the save
    // can bring 31 into it.
    SendMessageA(control, WM_USER, 1, 31);
    CDataExchange save(&window, TRUE);
    EXPECT_EQ(HostExchangeSelectorValue(&save, kControlId, &value), 31);
    EXPECT_EQ(value, 31);
    EXPECT_TRUE(host.Trace().Entries().empty()) << "nothing goes to the host window";
}

// Answers WM_USER with bits set in both halves, whatever the parameters ask, so that cutting to 16
// bits becomes visible.
LRESULT CALLBACK WideAnswer(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return message == WM_USER ? 0x7FFF0005 : DefWindowProcA(window, message, wparam, lparam);
}

TEST_F(HostSelector, SavingStoresOnlyTheLow16BitsOfTheAnswer) {
    hostsim::RegisterWindowClassOnce("WideSelector", WideAnswer);
    CreateWindowExA(0, "WideSelector", "", WS_CHILD, 0, 0, 40, 20, dialog,
                    reinterpret_cast<HMENU>(static_cast<intptr_t>(77)), nullptr, nullptr);
    uint16_t value = 0;
    CDataExchange save(&window, TRUE);
    // The return value is the whole answer, while the stored value keeps 0x0005 of it.
    EXPECT_EQ(HostExchangeSelectorValue(&save, 77, &value), 0x7FFF0005);
    EXPECT_EQ(value, 5);
}

TEST_F(HostSelector, AMissingControlOrValueSendsNothing) {
    uint16_t value = 3;
    CDataExchange load(&window, FALSE);
    EXPECT_EQ(HostExchangeSelectorValue(&load, 999, &value), 0);
    EXPECT_EQ(HostExchangeSelectorValue(&load, kControlId, nullptr), 0);
    EXPECT_EQ(SendMessageA(control, WM_USER, 10, 0), 0);
}

}  // namespace
