#include "dimension/dim_chamfer.h"

#include <gtest/gtest.h>

#include <string>

#include "dim_test_support.h"
#include "dimension/dim_attribute_file.h"
#include "dimension/dim_settings_files.h"
#include "host/host_language.h"

namespace {

constexpr double kPi = 3.141592653589793;

class DimChamfer : public DimTest {
protected:
    DimChamfer() {
        SetSearchTolerance(0.1);
        Drawing().settings.scale = 1;
    }
    static std::string Separator() {
        char separator[256] = {};
        HMODULE library = DimLoadResourceLibrary();
        EXPECT_NE(library, nullptr);
        if (library != nullptr) {
            HostLoadLangString(library, 113, separator, sizeof separator);
            FreeLibrary(library);
        }
        return separator;
    }
    // An L-corner at o cut from o + (x, 0) to o + (0, y): the two legs stop at the cut.
    uint64_t CutCorner(double x, double y, GeoPoint o = {}) {
        NewLine({o.x + x, o.y}, {o.x + 50, o.y});
        NewLine({o.x, o.y + y}, {o.x, o.y + 50});
        return NewLine({o.x + x, o.y}, {o.x, o.y + y});
    }
};

// Equal legs give the sign and one size, unequal ones the smaller size, the separator and the
// larger one; the corner is where the two legs' lines cross.
TEST_F(DimChamfer, TextAndSizeOfCutCorners) {
    struct Case {
        double x, y;
        std::string text;
        double size;
    };
    const Case cases[] = {
        {10, 10, "C10", 10.0},  // a 45-degree cut of length 10 x sqrt 2
        {3, 5, "C3" + Separator() + "5", -1.0},
        {5, 3, "C3" + Separator() + "5", -1.0},  // the smaller size always comes first
    };
    double offset = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        offset += 1000;  // each corner apart from the others
        char text[256] = "stale";
        const double size = DimGetChamferText(CutCorner(c.x, c.y, {offset, 0}), text, 0);
        EXPECT_EQ(std::string(text), c.text);
        EXPECT_NEAR(size, c.size, 1e-9);
        GeoPoint corner{9, 9};
        EXPECT_EQ(DimGetChamferCorner(&corner), &corner);
        EXPECT_NEAR(corner.x, offset, 1e-9);
        EXPECT_NEAR(corner.y, 0, 1e-9);
    }
}

// A cut within 0.001 degrees of 45 has equal legs of |P1 P2| cos 45 and always the sign; a cut
// just outside has its measured legs, which differ by more than 1e-5 though equal within the
// search tolerance, and the sign only as NonChamferSign_Flg says.
TEST_F(DimChamfer, FortyFiveDegreesWithinBounds) {
    struct Case {
        double degrees;
        int32_t nonChamferSign;
        const char* text;
        double size;
    };
    const Case cases[] = {
        {135.0005, 1, "C10", 10.0},
        {135.002, 0, "C10", -1.0},
        {135.002, 1, "10", -1.0},
    };
    double offset = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        offset += 1000;
        DimSetNonChamferSignFlag(c.nonChamferSign);
        const GeoPoint p1{offset + 10, 0};
        const double length = 10 * std::sqrt(2.0), theta = c.degrees * kPi / 180;
        const GeoPoint p2{p1.x + length * std::cos(theta), p1.y + length * std::sin(theta)};
        NewLine(p1, {p1.x + 40, 0});
        NewLine(p2, {p2.x, p2.y + 40});
        char text[256] = {};
        EXPECT_NEAR(DimGetChamferText(NewLine(p1, p2), text, 0), c.size, 1e-9);
        EXPECT_STREQ(text, c.text);
    }
}

// Only lines that cross give the corner: a parallel pair neither fails the search once a crossing
// pair was found nor leaves an undefined corner when it is the only pair.
TEST_F(DimChamfer, CornerFromCrossingPairsOnly) {
    const uint64_t chamfer = CutCorner(10, 10, {500, 500});
    NewLine({510, 500}, {510, 530});  // at P1, parallel to the leg at P2, met last
    char text[256] = {};
    EXPECT_DOUBLE_EQ(DimGetChamferText(chamfer, text, 0), 10.0);
    EXPECT_STREQ(text, "C10");
    GeoPoint corner{};
    DimGetChamferCorner(&corner);
    EXPECT_NEAR(corner.x, 500, 1e-9);
    EXPECT_NEAR(corner.y, 500, 1e-9);

    NewLine({110, 0}, {150, 0});
    NewLine({100, 10}, {140, 10});  // parallel to the line at P1
    EXPECT_EQ(DimGetChamferText(NewLine({110, 0}, {100, 10}), text, 0), 0.0);
    EXPECT_STREQ(text, "");
}

TEST_F(DimChamfer, NoChamferWithoutLineOrNeighbours) {
    char text[256] = {};
    EXPECT_EQ(DimGetChamferText(NewCircle({0, 0}, 5), text, 0), 0.0);
    EXPECT_EQ(DimGetChamferText(NewLine({10, 0}, {0, 10}), text, 0), 0.0);  // nothing at its ends
    EXPECT_EQ(DimSquare(-3), 9);
}

}  // namespace
