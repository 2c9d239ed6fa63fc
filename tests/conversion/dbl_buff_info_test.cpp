// The double buffer of owner-drawn controls: what Begin makes, what Blit copies, and that Release
// gives every drawing object back, also after Begin twice or on a fresh object.
#include "conversion/dbl_buff_info.h"

#include <gtest/gtest.h>

namespace {

class DblBuffInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The target stands for an item's device context: a colour bitmap, like the screen's.
        ASSERT_TRUE(m_target.CreateCompatibleDC(nullptr));
        HDC screen = ::GetDC(nullptr);
        ASSERT_TRUE(m_targetBitmap.CreateCompatibleBitmap(CDC::FromHandle(screen), 40, 20));
        AfxDeleteTempDC(screen);
        ::ReleaseDC(nullptr, screen);
        m_oldTarget = m_target.SelectObject(&m_targetBitmap);
        m_baseline = Win32LiveGdiObjects();
    }
    void TearDown() override {
        m_target.SelectObject(m_oldTarget);
        m_targetBitmap.DeleteObject();
        m_target.DeleteDC();
    }
    CDC m_target;
    CBitmap m_targetBitmap;
    CBitmap* m_oldTarget = nullptr;
    int m_baseline = 0;
};

TEST_F(DblBuffInfoTest, DrawsOffScreenAndBlitsInOneStep) {
    DblBuffInfo buffer;
    CDC* dc = buffer.Begin(&m_target, CRect(0, 0, 40, 20), 0);
    ASSERT_NE(dc, nullptr);
    EXPECT_NE(dc->m_hDC, m_target.m_hDC);
    dc->FillSolidRect(0, 0, 40, 20, RGB(255, 0, 0));
    EXPECT_NE(m_target.GetPixel(5, 5), RGB(255, 0, 0));  // nothing reached the target yet
    buffer.Blit(&m_target);
    EXPECT_EQ(m_target.GetPixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(m_target.GetPixel(39, 19), RGB(255, 0, 0));
    buffer.Release();
    EXPECT_EQ(Win32LiveGdiObjects(), m_baseline);
}

TEST_F(DblBuffInfoTest, FontSizeInTenthsOfAPointSelectsTheFont) {
    struct Case {
        BYTE size;
        LONG height;  // pixels at 96 dots per inch
    };
    for (Case c : {Case{90, -12}, Case{100, -13}}) {
        DblBuffInfo buffer;
        CDC* dc = buffer.Begin(&m_target, CRect(0, 0, 10, 10), c.size);
        ASSERT_NE(dc, nullptr);
        LOGFONTA lf = {};
        ASSERT_GT(::GetObjectA(::GetCurrentObject(dc->m_hDC, OBJ_FONT), sizeof lf, &lf), 0);
        EXPECT_EQ(lf.lfHeight, c.height);
        EXPECT_STREQ(lf.lfFaceName, "MS UI Gothic");
        EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    }
    EXPECT_EQ(Win32LiveGdiObjects(), m_baseline);
}

TEST_F(DblBuffInfoTest, SizeZeroKeepsTheDefaultFont) {
    CDC plain;
    ASSERT_TRUE(plain.CreateCompatibleDC(&m_target));
    HGDIOBJ defaultFont = ::GetCurrentObject(plain.m_hDC, OBJ_FONT);
    plain.DeleteDC();
    DblBuffInfo buffer;
    CDC* dc = buffer.Begin(&m_target, CRect(0, 0, 10, 10), 0);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(::GetCurrentObject(dc->m_hDC, OBJ_FONT), defaultFont);
}

TEST_F(DblBuffInfoTest, BeginTwiceReleasesTheFirstSetAndReleaseIsSafeToRepeat) {
    DblBuffInfo fresh;
    fresh.Release();  // nothing held: nothing happens
    EXPECT_EQ(Win32LiveGdiObjects(), m_baseline);
    DblBuffInfo buffer;
    ASSERT_NE(buffer.Begin(&m_target, CRect(0, 0, 10, 10), 90), nullptr);
    int afterFirst = Win32LiveGdiObjects();
    ASSERT_NE(buffer.Begin(&m_target, CRect(0, 0, 30, 15), 90), nullptr);
    EXPECT_EQ(Win32LiveGdiObjects(), afterFirst);  // the first set went back
    buffer.Release();
    buffer.Release();
    EXPECT_EQ(Win32LiveGdiObjects(), m_baseline);
    {
        DblBuffInfo scoped;
        scoped.Begin(&m_target, CRect(0, 0, 10, 10), 100);
    }  // the destructor releases
    EXPECT_EQ(Win32LiveGdiObjects(), m_baseline);
}

TEST_F(DblBuffInfoTest, NoTargetGivesNoDeviceContext) {
    DblBuffInfo buffer;
    EXPECT_EQ(buffer.Begin(nullptr, CRect(0, 0, 10, 10), 90), nullptr);
    buffer.Blit(&m_target);  // nothing to copy
    EXPECT_EQ(Win32LiveGdiObjects(), m_baseline);
}

}  // namespace
