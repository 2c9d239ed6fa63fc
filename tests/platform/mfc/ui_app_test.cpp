// The application object and module state: which application is current, the instance and
// resource handles, and the application's message box.
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace {

// Counts InitInstance calls, so that a test can tell whether a call through the base pointer from
// AfxGetApp reached this override.
class CNamedApp : public CWinApp {
public:
    explicit CNamedApp(LPCSTR name) : CWinApp(name) {}
    int m_inits = 0;
    BOOL InitInstance() override {
        ++m_inits;
        return TRUE;
    }
};

TEST(AppStateTest, LatestLiveApplicationIsCurrent) {
    EXPECT_EQ(AfxGetApp(), nullptr);
    {
        // Constructing an application makes it current and destroying it gives the place back to
        // the one before. The nested blocks fix that order: host, plugin, host, none.
        CNamedApp host("host");
        EXPECT_EQ(AfxGetApp(), &host);
        {
            CNamedApp plugin("extrcmd.dll");
            EXPECT_EQ(AfxGetApp(), &plugin);
            EXPECT_STREQ(AfxGetAppName(), "extrcmd.dll");
            // The macro switches the module state until the end of this block. The current
            // application must still be plugin under the switched state.
            AFX_MANAGE_STATE(AfxGetStaticModuleState());
            EXPECT_EQ(AfxGetApp(), &plugin);
            EXPECT_TRUE(AfxGetApp()->InitInstance());
            EXPECT_EQ(plugin.m_inits, 1);
        }
        EXPECT_EQ(AfxGetApp(), &host);  // back to the one still alive
        EXPECT_STREQ(AfxGetAppName(), "host");
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_STREQ(AfxGetAppName(), "");
}

TEST(AppStateTest, ResourceHandleFallsBackToTheInstance) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x1000);
    HINSTANCE resources = reinterpret_cast<HINSTANCE>(0x2000);
    CNamedApp app("app");
    // Records the instance handle for the module and in the live application object, which is why
    // app has to exist before this call.
    ASSERT_TRUE(AfxWinInit(instance, nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(AfxGetInstanceHandle(), instance);
    EXPECT_EQ(AfxGetResourceHandle(), instance);
    EXPECT_EQ(app.m_hInstance, instance);
    AfxSetResourceHandle(resources);
    EXPECT_EQ(AfxGetResourceHandle(), resources);
    // A null resource handle does not mean "no resources": it removes the override, and the
    // instance handle 0x1000 answers again.
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(AfxGetResourceHandle(), instance);
    // Clears the shared handles, so that later tests do not see the made-up values.
    AfxWinInit(nullptr, nullptr, nullptr, 0);
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(AfxGetResourceHandle(), nullptr);
}

TEST(AppStateTest, MessageBoxIsCaptionedWithTheApplicationName) {
    CNamedApp app("Xandrel");
    // The record of message boxes is shared between tests, and the count of one below holds only
    // from an empty list.
    Win32ClearMessageBoxes();
    // MB_DEFBUTTON2 makes the second button of the OK and Cancel pair the default, and the test
    // expects that button as the answer.
    EXPECT_EQ(AfxMessageBox("text", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    ASSERT_EQ(Win32MessageBoxes().size(), 1u);
    EXPECT_EQ(Win32MessageBoxes()[0].caption, "Xandrel");
    EXPECT_EQ(Win32MessageBoxes()[0].text, "text");
    EXPECT_EQ(Win32MessageBoxes()[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_DEFBUTTON2));
}

}  // namespace
