// The selector controls the host registers: each keeps a 16-bit value, set with WM_USER wparam 1
// and read with WM_USER wparam 10.
#include <gtest/gtest.h>

#include <windows.h>

#include "hostsim/sim_host.h"

namespace {

class SelectorControl : public ::testing::TestWithParam<const char*> {};

TEST_P(SelectorControl, KeepsA16BitValue) {
    hostsim::SimHost host;
    HWND control = CreateWindowExA(0, GetParam(), "", WS_CHILD, 0, 0, 40, 20, host.Window(), nullptr, nullptr, nullptr);
    ASSERT_NE(control, nullptr) << GetParam() << " is registered by the host";
    EXPECT_EQ(SendMessageA(control, WM_USER, 10, 0), 0);
    EXPECT_EQ(SendMessageA(control, WM_USER, 1, 12), 1);
    EXPECT_EQ(SendMessageA(control, WM_USER, 10, 0), 12);
    SendMessageA(control, WM_USER, 1, 0x12345);
    EXPECT_EQ(SendMessageA(control, WM_USER, 10, 0), 0x2345);
    DestroyWindow(control);
}

INSTANTIATE_TEST_SUITE_P(Classes, SelectorControl,
                         ::testing::Values("CSelectColor", "CSelectLineType", "CSelectLineWidth"));

}  // namespace
