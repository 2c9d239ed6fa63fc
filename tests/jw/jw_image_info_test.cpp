// Image strings taken apart: the two prefixes, empty fields, numbers and their defaults, and
// what no placement may be built from.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "jw/jw_image_info.h"

namespace {

// Each row of a table goes through the static ParseImageString into a CJwImageInfo, and its
// result, embedded flag, path and six numbers are compared with the row. A second test parses
// twice into one object to tell the fields a parse resets from the scale, which it keeps.
struct Case {
    const char* text;
    int result;
    int embedded;
    const char* path;
    double width, height, cropX, cropY, cropSize, angle;
};

TEST(JwImageInfo, ParsesBothFormsAndKeepsDefaultsForWhatIsMissingOrUnusable) {
    // Rows with result 0 still expect an empty path and the defaults. Only a zero size falls back
    // to 100: a width of -20 stays -20. 1e400 overflows a double, so it counts as unusable like
    // inf and nan.
    const Case cases[] = {
        {"^@BMC:\\w\\a.bmp", 1, 0, "C:\\w\\a.bmp", 100, 100, 0, 0, 1, 0},
        {"^@BMx.bmp,,50,30", 1, 0, "x.bmp", 50, 30, 0, 0, 1, 0},  // a run of commas is one separator
        {"^@BM%temp%C__w_a_bmp.bmp,10,20,0.25,0.5,0.5,-30", 1, 1, "C__w_a_bmp.bmp", 10, 20, 0.25, 0.5, 0.5, -30},
        {"label ^@BM%temp%n.bmp,7", 1, 1, "label n.bmp", 7, 100, 0, 0, 1, 0},  // the prefix anywhere
        {"^@BMa.bmp,1,2,3,4,5,6,7,8", 1, 0, "a.bmp", 1, 2, 3, 4, 5, 6},        // further fields ignored
        {"^@BMa.bmp,abc,0,x,y,0,z", 1, 0, "a.bmp", 100, 100, 0, 0, 1, 0},      // no number, zero size
        {"^@BMa.bmp,inf,nan,nan,-inf,1e400,nan", 1, 0, "a.bmp", 100, 100, 0, 0, 1, 0},
        {"^@BMa.bmp,-20,0.5", 1, 0, "a.bmp", -20, 0.5, 0, 0, 1, 0},
        {"^@BM,,,", 0, 0, "", 100, 100, 0, 0, 1, 0},
        {"^@BM", 0, 0, "", 100, 100, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // A new object per row, so a default seen here can't be left over from the row before.
        CJwImageInfo info;
        ASSERT_EQ(CJwImageInfo::ParseImageString(info, c.text), c.result) << c.text;
        EXPECT_EQ(info.m_embedded, c.embedded) << c.text;
        EXPECT_EQ(std::string(info.m_path), c.path) << c.text;
        // Both arrays must keep the same order, since the failure message gives only the index: 0
        // is the width, 5 the angle.
        const double got[6] = {info.m_width, info.m_height, info.m_cropX, info.m_cropY, info.m_cropSize, info.m_angle};
        const double want[6] = {c.width, c.height, c.cropX, c.cropY, c.cropSize, c.angle};
        for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << c.text << " number " << i;
    }
}

TEST(JwImageInfo, ANewStringStartsFromTheDefaultsAndTheScaleIsAMagnitude) {
    CJwImageInfo info;
    // Set before both parses, so the 2 and 3 expected below also show that parsing leaves the
    // scale alone.
    info.SetScale(-2, 3);
    ASSERT_EQ(CJwImageInfo::ParseImageString(info, "^@BMa.bmp,10,20,0.1,0.2,0.3,40"), 1);
    // This string gives only a width, so the height 20, crop size 0.3 and angle 40 of the first
    // must go back to 100, 1 and 0.
    ASSERT_EQ(CJwImageInfo::ParseImageString(info, "^@BMb.bmp,5"), 1);
    EXPECT_EQ(std::string(info.m_path), "b.bmp");
    EXPECT_DOUBLE_EQ(info.m_width, 5);
    EXPECT_DOUBLE_EQ(info.m_height, 100);
    EXPECT_DOUBLE_EQ(info.m_cropSize, 1);
    EXPECT_DOUBLE_EQ(info.m_angle, 0);
    EXPECT_DOUBLE_EQ(info.m_scaleX, 2);
    EXPECT_DOUBLE_EQ(info.m_scaleY, 3);
    // A later call replaces the scale and doesn't multiply it: 2 followed by 0.5 gives 0.5, not 1.
    info.SetScale(0.5, -0.25);
    EXPECT_DOUBLE_EQ(info.m_scaleX, 0.5);
    EXPECT_DOUBLE_EQ(info.m_scaleY, 0.25);
}

}  // namespace
