// korvan's fillet verb as a user runs it on a saved drawing: the two picked elements come back
// trimmed and the arc joins the drawing, in the saved store and in the SVG; bad input ends with
// one line that says why; a fillet the host refuses is not reported as built.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "hostsim/korvan_fillet.h"
#include "hostsim/sim_host.h"
#include "hostsim/test_host.h"
#include "korvan_edit_store.h"
#include "korvan_program.h"
#include "svg_picture.h"

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;

using korvan_edit_store::Loaded;

std::string TempPath(const std::string& name) { return korvan_edit_store::TempPath("fillet", name); }

template <typename Make>
std::string SavedStore(const std::string& name, Make make) {
    return korvan_edit_store::SavedStore("fillet", name, make);
}

// The drawing of `store` as the fillet of `picks` (its picks and radius) leaves it, saved to `saved`
// and loaded back.
std::unique_ptr<Loaded> Filleted(const std::string& store, const std::string& picks, const std::string& saved) {
    const auto [output, status] = korvan_program::Run("fillet --load " + store + " " + picks + " --save " + saved);
    EXPECT_EQ(status, 0) << output;
    return std::make_unique<Loaded>(saved);
}

TEST(KorvanFillet, TwoLinesComeBackTrimmedWithTheArcInStoreAndPicture) {
    const std::string store = SavedStore("lines.json", [] {
        HostAddLine({0, 0}, {10, 0});
        HostAddLine({0, 0}, {0, 10});
    });
    const std::string saved = TempPath("lines-out.json");
    const std::string svg = TempPath("lines-out.svg");
    const auto [output, status] = korvan_program::Run(
        "fillet --load " + store + " --pick 5,0 --pick 0,5 --radius 2 --save " + saved + " --svg " + svg);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("fillet built"), std::string::npos) << output;
    const Loaded result(saved);
    ASSERT_EQ(result.lines.size(), 2u);
    ASSERT_EQ(result.arcs.size(), 1u);
    EXPECT_NEAR(hr::Point(result.lines[0], hr::kLineStart).x, 2, 1e-9);
    EXPECT_NEAR(hr::Point(result.lines[1], hr::kLineStart).y, 2, 1e-9);
    const uint8_t* arc = result.arcs[0];
    EXPECT_NEAR(hr::Point(arc, hr::kCentre).x, 2, 1e-9);
    EXPECT_NEAR(hr::Point(arc, hr::kCentre).y, 2, 1e-9);
    EXPECT_EQ(hr::Double(arc, hr::kRadius), 2);
    EXPECT_EQ(hr::Get<uint16_t>(arc, hr::kCommandId), 4760);

    // The picture shows the arc's middle and no longer the corner.
    const svg_picture::Picture picture = svg_picture::Render(svg, 800);
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    const double middle = 2 - std::sqrt(2.0);
    EXPECT_TRUE(picture.DrawnNear(middle, middle, 255));
    EXPECT_FALSE(picture.DrawnNear(0, 0, 255, 1));
    EXPECT_TRUE(picture.DrawnNear(8, 0, 255));
    fs::remove(store);
    fs::remove(saved);
    fs::remove(svg);
}

// A line and a circle that do not meet: the arc joins them tangent, and the line keeps the part
// its pick is on, from the touching point to 10000. The old fillet kept -10000 to the touching
// point, the part that runs into the arc head-on.
TEST(KorvanFillet, ALineThatMissesACircleKeepsThePickedPart) {
    const std::string store = SavedStore("missing.json", [] {
        HostAddLine({-10000, 0}, {10000, 0});
        HostAddCircle({0, 3000}, 2000);
    });
    const std::string saved = TempPath("missing-out.json");
    const std::unique_ptr<Loaded> filleted = Filleted(store, "--pick 5000,0 --pick 1732,2000 --radius 1000", saved);
    const Loaded& result = *filleted;
    ASSERT_EQ(result.lines.size(), 1u);
    ASSERT_EQ(result.arcs.size(), 1u);
    const double touch = std::sqrt(5.0) * 1000;
    EXPECT_NEAR(hr::Point(result.arcs[0], hr::kCentre).x, touch, 1e-6);
    EXPECT_NEAR(hr::Point(result.arcs[0], hr::kCentre).y, 1000, 1e-6);
    EXPECT_NEAR(hr::Point(result.lines[0], hr::kLineStart).x, touch, 1e-6);
    EXPECT_EQ(hr::Point(result.lines[0], hr::kLineEnd).x, 10000);
    fs::remove(store);
    fs::remove(saved);
}

TEST(KorvanFillet, ALineAndASplineComeBackWithTheSplineReplaced) {
    static const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    static const GeoPoint points[4] = {{0, 0}, {4, 2}, {8, 2}, {12, 0}};
    const std::string store = SavedStore("spline.json", [] {
        HostAddLine({6, -5}, {6, 10});
        HostAddSpline(-1, 3, 8, 4, 1, 0, 0, 0, 1, knots, nullptr, points);
    });
    const std::string saved = TempPath("spline-out.json");
    const std::unique_ptr<Loaded> filleted = Filleted(store, "--pick 6,6 --pick 9.6,0.96 --radius 1", saved);
    const Loaded& result = *filleted;
    ASSERT_EQ(result.arcs.size(), 1u);
    ASSERT_EQ(result.splines.size(), 1u);
    ASSERT_EQ(result.lines.size(), 1u);
    const GeoPoint centre = hr::Point(result.arcs[0], hr::kCentre);
    EXPECT_NEAR(centre.x, 7, 1e-7);  // at the radius from the line, on the spline's pick side
    EXPECT_NEAR(hr::Point(result.lines[0], hr::kLineStart).y, centre.y, 1e-7);  // trimmed at the touch
    // The spline begins where the arc touches it: its first control point lies at the radius.
    const auto* first = reinterpret_cast<const GeoPoint*>(hr::Get<uint64_t>(result.splines[0], hr::kControlPoints));
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(std::hypot(first->x - centre.x, first->y - centre.y), 1, 1e-7);
    fs::remove(store);
    fs::remove(saved);
}

TEST(KorvanFillet, BadInputAndNoFilletEndWithOneLineThatSaysWhy) {
    const std::string store = SavedStore("bad.json", [] {
        HostAddLine({0, 0}, {10, 0});
        HostAddLine({0, 1}, {10, 1});
    });
    struct Case {
        std::string arguments;
        const char* reason;
    };
    const Case cases[] = {
        {"fillet --pick 1,0 --pick 2,1 --radius 1", "--load"},
        {"fillet --load " + store + " --pick 1,0 --radius 1", "two picks"},
        {"fillet --load " + store + " --pick 50,50 --pick 2,1 --radius 1", "no element at 50,50"},
        {"fillet --load " + store + " --pick 1,0 --pick 2,0 --radius 1", "same element"},
        {"fillet --load " + store + " --pick 1,0 --pick 2,1 --radius 1", "the two lines do not cross"},
        {"fillet --load " + store + " --pick 1,0 --pick 2,1 --radius -1", "the radius must be a number above 0"},
    };
    for (const Case& c : cases) {
        const auto [output, status] = korvan_program::Run(c.arguments);
        EXPECT_NE(status, 0) << c.arguments;
        EXPECT_NE(output.find(c.reason), std::string::npos) << c.arguments << "\n" << output;
    }
    fs::remove(store);
}

// A fillet the host does not take is no fillet built: the run says what the host refused, and a
// refused arc leaves both elements as they were.
TEST(KorvanFillet, WhatTheHostRefusesIsNotReportedAsBuilt) {
    hostsim::TestHost host;
    host->Drawings().Create("fillet");
    const uint64_t first = HostAddLine({0, 0}, {10, 0});
    HostAddLine({0, 0}, {0, 10});
    host->SetAnswer(kMsgAddEntity, 0);  // the host refuses every new entity from here on
    const hostsim::KorvanFilletResult r = hostsim::RunKorvanFillet(host.Host(), {5, 0}, {0, 5}, 1);
    EXPECT_EQ(r.status, 1) << r.message;
    EXPECT_EQ(r.message, "fillet not stored: the host refused to add the arc");
    EXPECT_EQ(hr::Point(host->Entities().Record(first), hr::kLineStart).x, 0);
    EXPECT_EQ(host->Entities().Handles(host->Drawings().Current()).size(), 2u);
}

}  // namespace
