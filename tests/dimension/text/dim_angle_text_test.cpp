// Angles as text: decimal degrees, degrees-minutes-seconds with the zero parts left out or shown,
// radians; an unknown mode.
#include <string>

#include "dimension/text/dim_angle_text.h"
#include "dimension/text/dim_measure_test_support.h"

namespace {

using DimAngleText = DimMeasureTest;  // its Expand stands for the unit signs

TEST_F(DimAngleText, TextsOfEachMode) {
    struct Case {
        int32_t mode;
        double degrees;
        int32_t precision;
        int32_t display;
        const char* expected;
    };
    const Case cases[] = {
        {0, 45.5, 1, 3, "45.5d"},     {1, 30.25, 0, 1, "30d15m"},     {1, 30.25, 0, 0, "30d15m0s"},
        {1, 29.99999, 0, 1, "30d"},   {1, 29.99999, 0, 0, "30d0m0s"}, {1, 10.0025, 0, 1, "10d0m9s"},
        {1, -12.5, 0, 1, "-12d-30m"}, {2, 180, 4, 0, "3.1416"},       {5, 180, 4, 0, ""},
    };
    for (const Case& c : cases) {
        char text[256] = "junk";
        EXPECT_NE(DimFormatAngle(c.mode, c.degrees, text, c.precision, c.display), 0);
        EXPECT_EQ(std::string(text), Expand(c.expected)) << c.mode << " " << c.degrees << " " << c.display;
    }
}

}  // namespace
