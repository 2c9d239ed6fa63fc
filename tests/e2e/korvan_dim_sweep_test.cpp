// A radius or diameter dimension of an arc aimed outside the arc's sweep, as a user makes it on
// Test3 (1:200) with `korvan dim`: the dimension carries the arc on from its nearer end to the
// leader's end by an auxiliary arc that the saved store holds in the dimension's group and the
// picture draws, so that no arrow points at empty paper.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "host/host_entity_record.h"
#include "hostsim/sim_groups.h"
#include "korvan_edit_store.h"
#include "korvan_program.h"
#include "svg_picture.h"

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;

using korvan_edit_store::Loaded;

constexpr double kPi = std::numbers::pi;

std::string TempPath(const std::string& name) { return korvan_edit_store::TempPath("dim-sweep", name); }

// Test3's quarter arc from 90 to 180 degrees, 25 mm on the sheet.
const GeoPoint kCentre{-19921.025751180172, 15.444239318139807};
constexpr double kRadius = 5000.0002135641325;

GeoPoint Polar(double degrees, double r = kRadius) {
    return {kCentre.x + r * std::cos(degrees * kPi / 180), kCentre.y + r * std::sin(degrees * kPi / 180)};
}
double Distance(GeoPoint p, GeoPoint q) { return std::hypot(p.x - q.x, p.y - q.y); }
std::string PointText(GeoPoint p) {
    char text[80];
    std::snprintf(text, sizeof text, "%.17g,%.17g", p.x, p.y);
    return text;
}

// Whether the counter-clockwise sweep from `start` to `end` (degrees) holds `degrees`.
bool InSweep(double degrees, double start, double end) {
    const double sweep = std::fmod(end - start + 720, 360), at = std::fmod(degrees - start + 720, 360);
    return at <= sweep;
}

TEST(KorvanDimSweep, ALeaderAimedOutsideAQuarterArcGetsTheArcCarriedOnToIt) {
    const std::string store = TempPath("test3.json"), plain = TempPath("test3.svg");
    auto [output, status] = korvan_program::Run("import " + std::string(XANDREL_SAMPLES_DIR) + "/jww/Test3.jww" +
                                                " --save " + store + " --svg " + plain);
    ASSERT_EQ(status, 0) << output;
    const size_t before = Loaded(store).records.size();
    const svg_picture::Picture empty = svg_picture::Render(plain, 1600);
    ASSERT_EQ(empty.error, "");
    struct Case {
        std::string kind;
        double towards;               // the direction of --at, degrees
        std::string text;             // what the run says it made
        std::vector<double> outside;  // the directions of the arrows outside the sweep
    };
    const Case cases[] = {
        {"radius", 270, "radius dimension made: R5000", {270}},
        {"diameter", 45, "diameter dimension made: ", {45, 225}},  // both ends miss the quarter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string saved = TempPath(c.kind + ".json"), svg = TempPath(c.kind + ".svg");
        std::tie(output, status) =
            korvan_program::Run("dim " + c.kind + " --load " + store + " --pick -23456.5,3551 --at " +
                                PointText(Polar(c.towards, 1.2 * kRadius)) + " --save " + saved + " --svg " + svg);
        ASSERT_EQ(status, 0) << output;
        EXPECT_NE(output.find(c.text), std::string::npos) << output;
        Loaded loaded(saved);
        std::vector<const uint8_t*> arcs;
        std::vector<GeoPoint> arrows;
        for (size_t i = before; i < loaded.records.size(); ++i) {
            const uint8_t* r = loaded.records[i];
            if (hr::Type(r) == hr::kArc) {
                arcs.push_back(r);
                EXPECT_NE(loaded.host.Groups().OwnerOf(reinterpret_cast<uint64_t>(r)), 0u)
                    << "in the dimension's group";
            }
            if (hr::Type(r) == hr::kLine && r[hr::kEndLineEnd] != 0) arrows.push_back(hr::Point(r, hr::kLineEnd));
        }
        const svg_picture::Picture picture = svg_picture::Render(svg, 1600);
        ASSERT_EQ(picture.error, "");
        ASSERT_EQ(arrows.size(), c.outside.size());
        ASSERT_EQ(arcs.size(), c.outside.size()) << "one auxiliary arc for each arrow outside the sweep";
        for (double towards : c.outside) {
            SCOPED_TRACE("the arrow towards " + std::to_string(towards));
            // The arrow stands on the circle in its direction, and an arc on that circle runs from
            // near the nearer end of the quarter (within 2 mm of it on the sheet) over it.
            bool arrow = false;
            for (GeoPoint p : arrows) arrow = arrow || Distance(p, Polar(towards)) < 1e-6;
            EXPECT_TRUE(arrow);
            const double nearer = std::fabs(towards - 90) < std::fabs(towards - 180) ? 90 : 180;
            bool carried = false;
            for (const uint8_t* arc : arcs) {
                const GeoPoint s = hr::Point(arc, hr::kArcStartCos), e = hr::Point(arc, hr::kArcEndCos);
                const double start = std::atan2(s.y, s.x) * 180 / kPi, end = std::atan2(e.y, e.x) * 180 / kPi;
                const bool fromEnd =
                    Distance(Polar(start), Polar(nearer)) < 400 || Distance(Polar(end), Polar(nearer)) < 400;
                carried = carried || (Distance(hr::Point(arc, hr::kCentre), kCentre) < 1e-6 &&
                                      std::fabs(hr::Double(arc, hr::kRadius) - kRadius) < 1e-6 && fromEnd &&
                                      InSweep(towards, start, end));
            }
            EXPECT_TRUE(carried) << "no arc carried on from " << nearer << " degrees to the arrow";
            // Half way between the quarter's end and the arrow the picture was empty paper; now the
            // arc is drawn there (the picture is in the drawing's units, Test3's group 0).
            const GeoPoint between = Polar((towards + nearer) / 2);
            EXPECT_FALSE(empty.DrawnNear(between.x, between.y, 255));
            EXPECT_TRUE(picture.DrawnNear(between.x, between.y, 255));
        }
        fs::remove(saved);
        fs::remove(svg);
    }
    fs::remove(store);
    fs::remove(plain);
}

}  // namespace
