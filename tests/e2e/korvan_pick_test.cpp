// What a user meets picking and looking at a drawing through korvan: a pick finds only what the
// drawing shows and an edit changes only what its layers let the user edit, while an export still
// writes what hidden layers hold; an angular dimension measures the one of the four angles of two
// crossing lines in whose sector the user places it; and the picture draws the line ends of a
// dimension (its arrowheads) by the host's line-end definitions, as large on paper at any scale.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "hostsim/store_json.h"
#include "korvan_edit_store.h"
#include "korvan_program.h"
#include "svg_picture.h"

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;

using korvan_edit_store::Loaded;

constexpr double kPi = 3.141592653589793;

std::pair<std::string, int> Korvan(const std::string& arguments) { return korvan_program::Run(arguments); }

std::string TempPath(const std::string& name) { return korvan_edit_store::TempPath("pick", name); }

std::string PointText(GeoPoint p) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f,%.6f", p.x, p.y);
    return text;
}

GeoPoint Polar(GeoPoint centre, double radius, double degrees) {
    return {centre.x + radius * std::cos(degrees * kPi / 180), centre.y + radius * std::sin(degrees * kPi / 180)};
}

double DegreesOf(GeoPoint direction) {
    const double degrees = std::atan2(direction.y, direction.x) * 180 / kPi;
    return degrees < -1e-9 ? degrees + 360 : degrees;
}

// The real drawings imported once: Test6 (layer groups 1, 2, 3, 8 and 13 to 15 hidden) and Test1.
class KorvanPick : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const std::string name : {"Test6", "Test1"}) {
            const std::string store = TempPath(name + ".json");
            const auto [output, status] =
                Korvan("import " + std::string(XANDREL_SAMPLES_DIR) + "/jww/" + name + ".jww --save " + store);
            ASSERT_EQ(status, 0) << "the sample drawings are expected in " << XANDREL_SAMPLES_DIR << "\n" << output;
            stores_[name] = store;
        }
    }
    static void TearDownTestSuite() {
        for (const auto& [name, store] : stores_) fs::remove(store);
    }

    // The Test6 store with layer group 3's layers shown, locked (first) and editable (second), read
    // once for both.
    static std::pair<std::string, std::string> Test6WithGroup3Shown() {
        nlohmann::json store = nlohmann::json::parse(korvan_edit_store::ReadFile(stores_["Test6"]));
        std::pair<std::string, std::string> paths = {TempPath("locked.json"), TempPath("open.json")};
        for (const bool editable : {false, true}) {
            for (const char* table : {"layers", "layerSettings"}) {
                nlohmann::json& layers = store["drawings"][0][table];
                layers["shown"][3] = 0xFFFF;
                layers["editable"][3] = editable ? 0xFFFF : 0;
            }
            std::ofstream(editable ? paths.second : paths.first, std::ios::binary) << store.dump(1) << '\n';
        }
        return paths;
    }

    static inline std::map<std::string, std::string> stores_;
};

// The corner of lines 120 and 125 on layer 3-9 and a circle of radius 2500 on layer 3-8, as picked
// by a user, with layer group 3 hidden as Test6 has it, shown but locked, and shown and editable.
TEST_F(KorvanPick, HiddenLayersHoldNothingToPickAndLockedOnesNothingToEdit) {
    const std::string fillet = " --pick -22363.5,11942.6 --pick -25705.3,13677.5 --radius 500";
    const std::string radius = " --pick " + PointText({-25867.218477 + 2500, 12040.338488}) + " --at -22000,13000";
    const auto [locked, open] = Test6WithGroup3Shown();
    const std::string saved = TempPath("picked.json");
    struct Case {
        std::string arguments;
        int status;
        const char* says;
    } cases[] = {
        {"fillet --load " + stores_["Test6"] + fillet, 2, "no element at -22363.5,11942.6"},
        {"dim radius --load " + stores_["Test6"] + radius, 2, "no element at"},
        {"fillet --load " + locked + fillet, 2,
         "the element at -22363.5,11942.6 lies on a layer that cannot be edited"},
        {"dim radius --load " + locked + radius, 0, "radius dimension made: R2500"},
        {"fillet --load " + open + fillet, 0, "fillet built"},
    };
    for (const Case& c : cases) {
        fs::remove(saved);
        const auto [output, status] = Korvan(c.arguments + " --save " + saved);
        EXPECT_EQ(status, c.status) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << c.arguments << "\n" << output;
        EXPECT_EQ(fs::exists(saved), c.status == 0) << c.arguments;
    }
    // Where the layers let it, the fillet trims both lines back from their corner by the radius.
    const Loaded result(saved);
    int trimmed = 0;
    for (const uint8_t* line : result.lines) {
        const GeoPoint s = hr::Point(line, hr::kLineStart), e = hr::Point(line, hr::kLineEnd);
        trimmed += (std::fabs(s.x + 22363.5375) < 1e-3 && std::fabs(e.y - (13677.4949 - 500)) < 1e-3) ||
                   (std::fabs(s.x - (-22363.5375 - 500)) < 1e-3 && std::fabs(s.y - 13677.4949) < 1e-3);
    }
    EXPECT_EQ(trimmed, 2);
    for (const std::string& path : {locked, open, saved}) fs::remove(path);
}

// An export is no user's pick: the entities of Test6's hidden layers are written and read back.
TEST_F(KorvanPick, AnExportStillWritesWhatHiddenLayersHold) {
    const std::string jww = TempPath("hidden.jww"), back = TempPath("hidden-back.json");
    auto [output, status] = Korvan("export " + jww + " --load " + stores_["Test6"]);
    ASSERT_EQ(status, 0) << output;
    std::tie(output, status) = Korvan("import " + jww + " --save " + back);
    ASSERT_EQ(status, 0) << output;
    auto onGroup3 = [](const std::string& path) {
        const Loaded loaded(path);
        int count = 0;
        for (const uint8_t* r : loaded.records) count += hr::Layer(r) / 16 == 3 ? 1 : 0;
        return count;
    };
    const int before = onGroup3(stores_["Test6"]);
    EXPECT_EQ(before, 50);  // 3-8, 3-9 and 3-10: circles, lines and their texts
    EXPECT_EQ(onGroup3(back), before);
    fs::remove(jww);
    fs::remove(back);
}

// The dimension group's arc about the vertex and its text, of a dimension that korvan made.
struct Angle {
    GeoPoint from{}, to{}, text{};  // the arc's start and end directions (counter-clockwise), the text's origin
    std::string value;
};

Angle AngleOf(const std::string& saved, GeoPoint vertex) {
    const Loaded loaded(saved);
    Angle angle;
    for (const uint8_t* arc : loaded.arcs) {
        const GeoPoint c = hr::Point(arc, hr::kCentre);
        if (std::hypot(c.x - vertex.x, c.y - vertex.y) < 1e-6 && hr::Get<uint16_t>(arc, hr::kArcDirection) == 0) {
            angle.from = {hr::Double(arc, hr::kArcStartCos), hr::Double(arc, hr::kArcStartSin)};
            angle.to = {hr::Double(arc, hr::kArcEndCos), hr::Double(arc, hr::kArcEndSin)};
        }
    }
    for (const uint8_t* r : loaded.records) {
        if (hr::Type(r) == hr::kText) {
            angle.text = hr::Point(r, hr::kOrigin);
            angle.value = hr::Text(r);
        }
    }
    return angle;
}

struct SectorCase {
    double at;          // degrees about the vertex
    const char* value;  // the text the dimension reads
    double from, to;    // the sector its arc spans, counter-clockwise, in degrees
};

// Runs `dim angular` with --at in each sector and checks the value, the arc and the text's side.
void ExpectSectors(const std::string& store, GeoPoint vertex, GeoPoint pick, GeoPoint second, double radius,
                   const std::vector<SectorCase>& cases) {
    const std::string saved = TempPath("angle.json");
    for (const SectorCase& c : cases) {
        const std::string arguments = "dim angular --load " + store + " --pick " + PointText(pick) + " --second " +
                                      PointText(second) + " --at " + PointText(Polar(vertex, radius, c.at)) +
                                      " --save " + saved;
        const auto [output, status] = Korvan(arguments);
        ASSERT_EQ(status, 0) << arguments << "\n" << output;
        EXPECT_NE(output.find(std::string("angular dimension made: ") + c.value + "°"), std::string::npos)
            << arguments << "\n"
            << output;
        const Angle made = AngleOf(saved, vertex);
        EXPECT_NEAR(DegreesOf(made.from), c.from, 1e-3) << arguments;
        EXPECT_NEAR(DegreesOf(made.to), c.to, 1e-3) << arguments;
        // The text stands inside the sector, beside the arc's middle.
        const double text = DegreesOf({made.text.x - vertex.x, made.text.y - vertex.y});
        EXPECT_GT(text, c.from) << arguments;
        EXPECT_LT(text, c.to < c.from ? c.to + 360 : c.to) << arguments;
        EXPECT_EQ(std::string(made.value).rfind(c.value, 0), 0u) << made.value;
    }
    fs::remove(saved);
}

// Test1's vertical line (down from the vertex) and 45-degree line (up to the right from it): the
// angle between them is 135 degrees, its supplement 45; each sector gives its own.
TEST_F(KorvanPick, AnAngularDimensionMeasuresTheSectorItIsPlacedIn) {
    const GeoPoint vertex{-9632.432432432432, -8217.144233379586};
    ExpectSectors(stores_["Test1"], vertex, {vertex.x, -10000}, {-8903.877, -7488.591}, 500,
                  {{-20, "135", 270, 45}, {67.5, "45", 45, 90}, {157, "135", 90, 225}, {247, "45", 225, 270}});
}

// Two lines that cross at both their middles, at 60 degrees: the vertex halves each line.
TEST_F(KorvanPick, LinesCrossingAtTheirMiddlesGiveEachSectorItsAngle) {
    const std::string store = korvan_edit_store::SavedStore("pick", "cross.json", [] {
        HostAddLine({-10, 0}, {10, 0});
        HostAddLine(Polar({0, 0}, 10, 240), Polar({0, 0}, 10, 60));
    });
    ExpectSectors(store, {0, 0}, {5, 0}, Polar({0, 0}, 5, 60), 6,
                  {{30, "60", 0, 60}, {120, "120", 60, 180}, {210, "60", 180, 240}, {300, "120", 240, 0}});
    fs::remove(store);
}

// Two lines at a right angle on a drawing at 1:d; their angle dimensioned with the arc of radius
// 10 mm on paper. korvan's dimensions end in arrows (code 1), which the host defines 3 mm long
// and 1 mm wide: at the arc's start, (10, 0) mm, the arrow runs up along the arc, so its wing
// tips stand at (9.5, 3) and (10.5, 3) mm, off the arc and off everything else.
TEST_F(KorvanPick, DimensionArrowheadsAreDrawnByTheLineEndDefinitions) {
    for (const double d : {1.0, 100.0}) {
        const std::string store = TempPath("arrows.json"), svg = TempPath("arrows.svg");
        {
            hostsim::TestHost host;
            const uint64_t drawing = host->Drawings().Create("arrows");
            host->Drawings().Find(drawing)->settings.scale = 1 / d;
            HostAddLine({0, 0}, {20 * d, 0});
            HostAddLine({0, 0}, {0, 20 * d});
            std::ofstream(store, std::ios::binary) << hostsim::StoreJsonText(host.Host());
        }
        const auto [output, status] =
            Korvan("dim angular --load " + store + " --pick " + PointText({15 * d, 0}) + " --second " +
                   PointText({0, 15 * d}) + " --at " + PointText({6 * d, 8 * d}) + " --svg " + svg);
        ASSERT_EQ(status, 0) << output;
        const svg_picture::Picture picture = svg_picture::Render(svg, 800);
        ASSERT_TRUE(picture.error.empty()) << picture.error;
        EXPECT_TRUE(picture.DrawnNear(10.5 * d, 3 * d, 255, 1)) << "the outer wing at 1:" << d;
        EXPECT_TRUE(picture.DrawnNear(10 * d, 3 * d, 255, 1)) << "the arrow's back at 1:" << d;
        EXPECT_FALSE(picture.DrawnNear(11.5 * d, 3 * d, 255, 1)) << "beside the arrow at 1:" << d;
        EXPECT_FALSE(picture.DrawnNear(10.5 * d, 4.5 * d, 255, 1)) << "behind the arrow at 1:" << d;
        // The arrow at the arc's end, (0, 10) mm, runs back along the arc, to the right.
        EXPECT_TRUE(picture.DrawnNear(3 * d, 10.5 * d, 255, 1)) << "the end's wing at 1:" << d;
        fs::remove(store);
        fs::remove(svg);
    }
}

}  // namespace
