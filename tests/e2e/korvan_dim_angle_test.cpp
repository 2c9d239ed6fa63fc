// korvan's angular and arc-length dimensions as a user runs them on a saved drawing: each joins
// the drawing as one group, in the saved store and in the SVG; lines that do not meet and picks of
// the wrong kind end with one line that says why.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "korvan_edit_store.h"
#include "korvan_program.h"
#include "svg_picture.h"

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;

using korvan_edit_store::Loaded;

constexpr double kPi = 3.141592653589793;

std::string TempPath(const std::string& name) { return korvan_edit_store::TempPath("dim-angle", name); }

template <typename Make>
std::string SavedStore(const std::string& name, Make make) {
    return korvan_edit_store::SavedStore("dim-angle", name, make);
}

std::vector<const uint8_t*> OfType(const Loaded& loaded, uint16_t type) {
    std::vector<const uint8_t*> found;
    for (const uint8_t* r : loaded.records) {
        if (hr::Type(r) == type) found.push_back(r);
    }
    return found;
}

GeoPoint At(double radius, double degrees) {
    return {radius * std::cos(degrees * kPi / 180), radius * std::sin(degrees * kPi / 180)};
}

// Two lines at a right angle: the dimension arc through the given point about their crossing and
// the text of 90 degrees, as a group of dimension type 3.
TEST(KorvanDimAngle, AngularDimensionOfTwoLinesInStoreAndPicture) {
    const std::string store = SavedStore("lines.json", [] {
        HostAddLine({0, 0}, {20, 0});
        HostAddLine({0, 0}, {0, 20});
    });
    const std::string saved = TempPath("angular.json"), svg = TempPath("angular.svg");
    const auto [output, status] = korvan_program::Run(
        "dim angular --load " + store + " --pick 15,0 --second 0,15 --at 6,8 --save " + saved + " --svg " + svg);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("angular dimension made: 90"), std::string::npos) << output;
    const Loaded result(saved);
    const std::vector<const uint8_t*> groups = OfType(result, kHostGroupType);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(hr::Get<uint16_t>(groups[0], 32), 3);  // an angular dimension
    ASSERT_EQ(result.arcs.size(), 1u);
    EXPECT_NEAR(hr::Get<double>(result.arcs[0], hr::kRadius), 10, 1e-9);
    const std::vector<const uint8_t*> texts = OfType(result, hr::kText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(std::string(hr::Text(texts[0])).rfind("90", 0), 0u);

    const svg_picture::Picture picture = svg_picture::Render(svg, 800);
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    const GeoPoint onArc = At(10, 20);
    EXPECT_TRUE(picture.DrawnNear(onArc.x, onArc.y, 255));
    fs::remove(saved);
    fs::remove(svg);
    fs::remove(store);
}

// Ends at 350 and 10 degrees on a circle of radius 100: the length of 20 degrees of arc, 34.9
// (the settings give no decimals), the extension lines along the radii and the dimension arc through
// the given point.
TEST(KorvanDimAngle, ArcLengthOfACircleInStoreAndPicture) {
    const std::string store = SavedStore("circle.json", [] { HostAddCircle({0, 0}, 100); });
    const GeoPoint p1 = At(100, 350), p2 = At(100, 10);
    const std::string saved = TempPath("arc.json"), svg = TempPath("arc.svg");
    const auto [output, status] =
        korvan_program::Run("dim arc-length --load " + store + " --pick " + std::to_string(p1.x) + "," +
                            std::to_string(p1.y) + " --second " + std::to_string(p2.x) + "," + std::to_string(p2.y) +
                            " --at 150,0 --save " + saved + " --svg " + svg);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("arc-length dimension made: 35"), std::string::npos) << output;
    const Loaded result(saved);
    ASSERT_EQ(OfType(result, kHostGroupType).size(), 1u);
    const std::vector<const uint8_t*> texts = OfType(result, hr::kText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(std::string(hr::Text(texts[0])).rfind("35", 0), 0u);
    ASSERT_EQ(result.arcs.size(), 1u);  // the dimension arc (the circle is no arc)
    EXPECT_NEAR(hr::Get<double>(result.arcs[0], hr::kRadius), 150, 1e-9);
    EXPECT_EQ(hr::Get<uint16_t>(result.arcs[0], hr::kKind), 182);
    EXPECT_EQ(result.lines.size(), 2u);  // the extension lines

    const svg_picture::Picture picture = svg_picture::Render(svg, 800);
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    const GeoPoint onExtension = At(130, 350);
    EXPECT_TRUE(picture.DrawnNear(onExtension.x, onExtension.y, 255));
    fs::remove(saved);
    fs::remove(svg);
    fs::remove(store);
}

TEST(KorvanDimAngle, BadInputAndNoDimensionEndWithOneLineThatSaysWhy) {
    const std::string store = SavedStore("bad.json", [] {
        HostAddLine({0, 0}, {10, 0});
        HostAddLine({0, 5}, {10, 5});
        HostAddCircle({100, 0}, 10);
    });
    const std::string base = "dim angular --load " + store;
    korvan_program::ExpectRefusals({
        {base + " --pick 5,0", "--second"},
        {base + " --pick 5,0 --second 5,5 --at 5,2", "the two lines do not meet"},
        {base + " --pick 5,0 --second 110,0", "no line"},
        {base + " --pick 5,0 --second 5,0", "same line"},
        {base + " --pick 5,0 --second 5,5 --variant 4", "--variant"},
        {"dim arc-length --load " + store + " --pick 5,0 --second 5,5", "no circle or arc"},
        {"dim arc-length --load " + store + " --pick 110,0 --second 100,10 --variant 3", "--variant"},
        {"dim arc-length --load " + store + " --pick 110,0 --second 100,10 --variant 2 --at 100.5,0",
         "misses the dimension arc"},
    });
    fs::remove(store);
}

}  // namespace
