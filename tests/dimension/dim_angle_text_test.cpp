// Angles as text: decimal degrees, degrees-minutes-seconds with the zero parts left out or shown,
// radians; an unknown mode.
#include <windows.h>

#include <string>

#include "dim_test_support.h"
#include "dimension/dim_angle_text.h"
#include "dimension/dim_settings_files.h"
#include "host/host_language.h"

namespace {

// Each test reads the three angle signs from the resource library, so the expected texts carry the
// bytes the library supplies and not literals.
class DimAngleText : public DimTest {
protected:
    DimAngleText() {
        HMODULE library = DimLoadResourceLibrary();
        EXPECT_NE(library, nullptr);
        char sign[6] = {};
        for (int i = 0; i < 3; ++i) {
            // A load that writes nothing then gives an empty sign, not a repeat of the previous
            // one.
            sign[0] = '\0';
            HostLoadLangString(library, static_cast<uint16_t>(102 + i), sign, sizeof sign);
            signs_[i] = sign;
        }
        FreeLibrary(library);
    }
    // "d", "m" and "s" in a pattern stand for the degree, minute and second signs.
    std::string Expand(const std::string& pattern) const {
        std::string out;
        for (char c : pattern) {
            const size_t at = std::string("dms").find(c);
            // The position in "dms" is also the index into signs_, so "30d15m" becomes 30,
            // signs_[0], 15, signs_[1].
            out += at == std::string::npos ? std::string(1, c) : signs_[at];
        }
        return out;
    }
    std::string signs_[3];
};

TEST_F(DimAngleText, TextsOfEachMode) {
    struct Case {
        int32_t mode;
        double degrees;
        int32_t precision;
        int32_t display;
        const char* expected;
    };
    // 29.99999 degrees is 29 degrees, 59 minutes and 59.964 seconds; rounding the seconds to 60
    // carries through to 30 degrees. With display 1, zero minutes still appear when seconds
    // follow, as in 10.0025.
    const Case cases[] = {
        {0, 45.5, 1, 3, "45.5d"},     {1, 30.25, 0, 1, "30d15m"},     {1, 30.25, 0, 0, "30d15m0s"},
        {1, 29.99999, 0, 1, "30d"},   {1, 29.99999, 0, 0, "30d0m0s"}, {1, 10.0025, 0, 1, "10d0m9s"},
        {1, -12.5, 0, 1, "-12d-30m"}, {2, 180, 4, 0, "3.1416"},       {5, 180, 4, 0, ""},
    };
    for (const Case& c : cases) {
        // The junk shows that unknown mode 5 empties the buffer, although the call still returns
        // nonzero.
        char text[256] = "junk";
        EXPECT_NE(DimFormatAngle(c.mode, c.degrees, text, c.precision, c.display), 0);
        EXPECT_EQ(std::string(text), Expand(c.expected)) << c.mode << " " << c.degrees << " " << c.display;
    }
}

}  // namespace
