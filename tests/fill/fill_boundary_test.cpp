// Boundary element copies and boxes, and splines replaced by arcs: the boxes of every element
// type, the margins of a boundary box, field-by-field copies that leave untouched bytes alone and
// duplicate spline arrays, and the arc counts of splines (too many, too few control points).
#include <vector>

#include "fill/fill_boundary.h"
#include "fill_test_support.h"

namespace {

using namespace fill_test;

class FillBoundary : public FillTest {};

TEST_F(FillBoundary, ElementBoxesCoverEachType) {
    struct Case {
        const char* name;
        HostEntityRecord element;
        GeoPoint least, greatest;
    };
    const Case cases[] = {
        {"line", Line({3, -1}, {-2, 4}), {-2, -1}, {3, 4}},
        {"circle", Circle({1, 1}, 2), {-1, -1}, {3, 3}},
        // From 45 to 135 degrees the arc passes the top point only.
        {"arc", Arc({0, 0}, 2, 45, 135), {-std::sqrt(2.0), std::sqrt(2.0)}, {std::sqrt(2.0), 2}},
        // Clockwise from 45 to 135 degrees: the long way round through three axis points.
        {"clockwise arc", Arc({0, 0}, 2, 45, 135, 1), {-2, -2}, {2, std::sqrt(2.0)}},
        // The whole ellipse's square, also for an arc of it.
        {"elliptic arc", EllipticArc({0, 0}, {0, 3}, 0.5, {1, 0}, {0, 1}), {-3, -3}, {3, 3}},
        {"wide ellipse ratio", Ellipse({0, 0}, {1, 0}, 4), {-4, -4}, {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeoPoint lo{}, hi{};
        ASSERT_EQ(HatchElementBox(&c.element, &lo, &hi), 1);
        EXPECT_NEAR(lo.x, c.least.x, 1e-12);
        EXPECT_NEAR(lo.y, c.least.y, 1e-12);
        EXPECT_NEAR(hi.x, c.greatest.x, 1e-12);
        EXPECT_NEAR(hi.y, c.greatest.y, 1e-12);
    }
    GeoPoint lo{7, 7}, hi{7, 7};
    const HostEntityRecord text = Typed(hr::kText);
    EXPECT_EQ(HatchElementBox(&text, &lo, &hi), 0);
    EXPECT_EQ(lo.x, 7.0);
    const HostEntityRecord spline = Spline(4);
    ASSERT_EQ(HatchElementBox(&spline, &lo, &hi), 1);
    EXPECT_EQ(hi.x, 3.0);  // the control points' box
    EXPECT_EQ(hi.y, 1.0);
}

TEST_F(FillBoundary, BoundaryBoxGrowsByHalfTheMarginDiagonal) {
    const Boundary one{Circle({0, 0}, 1)};
    GeoPoint lo{}, hi{};
    HatchBoundaryBox(1, one.data(), 3, 4, &lo, &hi);
    EXPECT_EQ(lo.x, -3.5);
    EXPECT_EQ(lo.y, -3.5);
    EXPECT_EQ(hi.x, 3.5);
    EXPECT_EQ(hi.y, 3.5);
    // A text among the elements has no box and adds nothing.
    const Boundary mixed{Typed(hr::kText), Line({2, 2}, {4, 3}), Circle({10, 0}, 1)};
    HatchBoundaryBox(3, mixed.data(), 0, 0, &lo, &hi);
    EXPECT_EQ(lo.x, 2.0);
    EXPECT_EQ(lo.y, -1.0);
    EXPECT_EQ(hi.x, 11.0);
    EXPECT_EQ(hi.y, 3.0);
}

TEST_F(FillBoundary, CopiesOnlyTheFieldsOfTheType) {
    HostEntityRecord line = Line({1, 2}, {3, 4});
    hr::Set<uint16_t>(line.bytes, 48, 0x1111);  // words between the points are not copied
    hr::Set<uint16_t>(line.bytes, hr::kColour, 5);
    hr::Set<uint32_t>(line.bytes, hr::kFlags, 0xABCD);
    HostEntityRecord slot{};
    std::memset(slot.bytes, 0xEE, sizeof slot.bytes);
    TileFillCopyElement(&slot, &line);
    EXPECT_EQ(hr::Get<uint32_t>(slot.bytes, hr::kFlags), 0xABCDu);
    EXPECT_EQ(hr::Get<uint16_t>(slot.bytes, hr::kColour), 5);
    EXPECT_EQ(hr::Point(slot.bytes, hr::kLineEnd).y, 4.0);
    EXPECT_EQ(hr::Get<uint16_t>(slot.bytes, 48), 0xEEEE);
    EXPECT_EQ(slot.bytes[100], 0xEE);

    // Other types keep only the header words; bytes 0 to 15 are cleared.
    HostEntityRecord text = Typed(hr::kText);
    hr::Set<uint32_t>(text.bytes, hr::kFlags, 1);
    hr::Set<uint16_t>(text.bytes, hr::kLayer, 9);
    std::memset(slot.bytes, 0xEE, sizeof slot.bytes);
    TileFillCopyElement(&slot, &text);
    EXPECT_EQ(hr::Get<uint32_t>(slot.bytes, hr::kFlags), 0u);
    EXPECT_EQ(hr::Layer(slot.bytes), 9);
    EXPECT_EQ(hr::Get<uint16_t>(slot.bytes, hr::kColour), 0xEEEE);

    const HostEntityRecord spline = Spline(4);
    TileFillCopyElement(&slot, &spline);
    const auto* from = reinterpret_cast<const GeoPoint*>(hr::Get<uint64_t>(spline.bytes, hr::kControlPoints));
    const auto* to = reinterpret_cast<const GeoPoint*>(hr::Get<uint64_t>(slot.bytes, hr::kControlPoints));
    ASSERT_NE(to, nullptr);
    EXPECT_NE(to, from);
    EXPECT_EQ(to[3].x, 3.0);
}

// The array as the hatching hands it over: host memory of count slots.
HostEntityRecord* HostArray(const Boundary& b) {
    auto* array = static_cast<HostEntityRecord*>(HostAllocMemory(b.size() * kFillSlotBytes));
    std::memcpy(array, b.data(), b.size() * kFillSlotBytes);
    return array;
}

TEST_F(FillBoundary, SplinesBecomeFiveArcsPerControlStep) {
    const HostEntityRecord before = Line({0, 5}, {1, 5}), after = Circle({0, 0}, 9);
    HostEntityRecord* array = HostArray({before, Spline(4), after});
    int32_t count = 3;
    ASSERT_EQ(HatchSplinesToArcs(&count, &array), 0);
    ASSERT_EQ(count, 17);
    EXPECT_EQ(hr::Type(FillElement(array, 0)), hr::kLine);
    for (int i = 1; i <= 15; ++i) {
        EXPECT_EQ(hr::Type(FillElement(array, i)), hr::kArc) << i;
    }
    EXPECT_EQ(hr::Type(FillElement(array, 16)), hr::kCircle);
    EXPECT_EQ(hr::Double(FillElement(array, 16), hr::kRadius), 9.0);
    HostFreeMemory(array);
}

TEST_F(FillBoundary, SplinesOfTooManyOrTooFewControlPoints) {
    // 53 control points would need 260 arcs: refused, the array as it was.
    HostEntityRecord* array = HostArray({Line({0, 0}, {1, 0}), Spline(53)});
    int32_t count = 2;
    EXPECT_EQ(HatchSplinesToArcs(&count, &array), 10);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(hr::Type(FillElement(array, 1)), hr::kSpline);
    HostFreeMemory(array);
    // One control point gives no arcs: the spline is removed, the rest closes up.
    array = HostArray({Spline(1), Line({0, 0}, {1, 0}), Spline(1)});
    count = 3;
    EXPECT_EQ(HatchSplinesToArcs(&count, &array), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(hr::Type(FillElement(array, 0)), hr::kLine);
    HostFreeMemory(array);
}

}  // namespace
