// The drawing as SVG: every drawn kind is written in its place with y up and in its colour, hidden
// layers are left out, and a real SVG renderer draws pixels where the drawing's lines are, on a
// white or a black background. A real drawing imported by korvan is summarized, saved losslessly
// and drawn where its lines are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "hostsim/sim_styles.h"
#include "hostsim/store_svg.h"
#include "hostsim/test_host.h"
#include "korvan_program.h"
#include "store_fixture.h"
#include "svg_picture.h"

namespace {

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("korvan-svg-" + std::to_string(getpid()) + "-" + name)).string();
}

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

using file_bytes::ReadFile;

// The lines of the current drawing that a viewer shows: not hidden, on a shown layer.
std::vector<std::pair<std::array<double, 2>, std::array<double, 2>>> ShownLines(const Json& store) {
    const Json& drawing = store.at("drawings").at(store.at("current").get<size_t>());
    const Json& shown = drawing.at("layers").at("shown");
    std::vector<std::pair<std::array<double, 2>, std::array<double, 2>>> lines;
    for (const Json& entity : drawing.at("entities")) {
        const uint16_t layer = entity.at("header").at("layer");
        const bool hidden = (entity.at("header").at("flags").get<uint32_t>() & 0x10000000u) != 0 ||
                            (shown.at(layer / 16).get<uint16_t>() >> (layer % 16) & 1) == 0;
        if (entity.at("type") == "line" && !hidden) {
            lines.push_back({entity.at("body").at("start").get<std::array<double, 2>>(),
                             entity.at("body").at("end").get<std::array<double, 2>>()});
        }
    }
    return lines;
}

TEST(StoreSvg, EveryDrawnKindIsWrittenInItsPlaceAndColourWithYUp) {
    store_fixture::Store store;
    hostsim::SvgDrawn drawn;
    const std::string svg = hostsim::RenderDrawingSvg(store.host.Host(), store.drawing, {}, &drawn);
    const char* const expected[] = {
        "<path d=\"M0,0L100,-50\" stroke=\"#00ff00\"",    // colour 2 of the table, y flipped
        "<circle cx=\"20\" cy=\"-30\" r=",                // the point
        "<circle cx=\"50\" cy=\"-25\" r=\"10\" stroke=",  // the circle
        "<path d=\"M20,0A20,20 0 0,0 1.414744",           // counter-clockwise arc: sweep flag 0
        "<ellipse cx=\"60\" cy=\"-60\" rx=\"8\" ry=\"4\" transform=\"rotate(-28.64788976",
        "<path d=\"M-32,-10A8,4 0 1,1 ",  // clockwise, the long way round
        ">AB 図面</text>",                // Shift-JIS text in UTF-8
        "fill=\"#ffffff\"/>",             // white background
    };
    for (const char* part : expected) {
        EXPECT_NE(svg.find(part), std::string::npos) << part << "\n" << svg;
    }
    EXPECT_EQ(svg.find("-500"), std::string::npos) << "the line on the hidden layer is left out";
    EXPECT_EQ(drawn.shapes, 10u);  // 9 made but the spline, and the two group members
    EXPECT_EQ(drawn.skipped, 2u);  // the spline and the group
    EXPECT_LE(drawn.minX, -48);
    EXPECT_GE(drawn.maxX, 100);
}

// Lines take their dashes from the drawing's own line-type table and their width from its width
// table, both lengths on paper at the drawing's scale; a viewer shows the gaps and the width. A
// width thinner than the hairline, and a solid type, add nothing. The settings texts far below
// the figure are not drawn and leave the view box to the figure.
TEST(StoreSvg, LinesAreDashedAndAsWideAsTheDrawingsTablesSay) {
    namespace hr = host_record;
    hostsim::TestHost host;
    const uint64_t drawing = host.Host().Drawings().Create("types");
    host.Host().Drawings().Find(drawing)->settings.scale = 0.1;  // 1:10
    hostsim::SimStyleTables& styles = *host.Host().StyleTables(drawing);
    const double pitches[2] = {2, 1};  // 2 drawn, 1 left open, on paper
    styles.lineTypes[2].defined = true;
    styles.lineTypes[2].number = 2;
    std::memcpy(styles.lineTypes[2].pattern.data(), pitches, sizeof pitches);
    styles.widths[3] = {true, 1.5, 150};
    const uint64_t dashed = HostAddLine({0, 0}, {300, 0});
    const uint64_t wide = HostAddLine({0, 100}, {300, 100});
    const uint64_t plain = HostAddLine({0, 200}, {300, 200});
    hr::Set<uint8_t>(host.Host().Entities().Record(dashed), hr::kLineType, 2);
    hr::Set<uint8_t>(host.Host().Entities().Record(wide), hr::kLineWidth, 3);
    hr::Set<uint8_t>(host.Host().Entities().Record(plain), hr::kLineWidth, 0);
    for (int i = 0; i < 6; ++i) HostAddText("settings", {0, -10000});
    hostsim::SvgDrawn drawn;
    const std::string svg = hostsim::RenderDrawingSvg(host.Host(), drawing, {}, &drawn);
    EXPECT_EQ(drawn.settingsTexts, 6u);
    EXPECT_EQ(drawn.minY, 0);
    // The element of the line that starts at the point.
    auto element = [&svg](const std::string& start) {
        const size_t at = svg.find("<path d=\"M" + start + "L");
        return at == std::string::npos ? std::string() : svg.substr(at, svg.find("/>", at) - at);
    };
    EXPECT_NE(element("0,0").find(" stroke-dasharray=\"20 10\""), std::string::npos) << svg;
    EXPECT_NE(element("0,-100").find(" stroke-width=\"15\""), std::string::npos) << svg;
    EXPECT_EQ(element("0,-100").find("dasharray"), std::string::npos) << svg;
    EXPECT_EQ(element("0,-200").find("stroke-"), std::string::npos) << svg;
    const std::string path = TempPath("types.svg");
    std::ofstream(path) << svg;
    const svg_picture::Picture picture = svg_picture::Render(path, 600);
    std::filesystem::remove(path);
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    int open = 0;
    for (double x = 5; x < 295; x += 1) {
        open += picture.DrawnNear(x, 0, 255, 0) ? 0 : 1;
    }
    EXPECT_GT(open, 60) << "a third of the dashed line is open";
    EXPECT_LT(open, 130);
    EXPECT_TRUE(picture.DrawnNear(150, 105, 255, 0)) << "the wide line reaches 7.5 above its middle";
    EXPECT_FALSE(picture.DrawnNear(150, 205, 255, 0)) << "the plain line does not";
}

TEST(StoreSvg, AViewerDrawsTheLinesWhereTheyAreOnEitherBackground) {
    store_fixture::Store store;
    for (bool black : {false, true}) {
        hostsim::SvgOptions options;
        options.blackBackground = black;
        const std::string path = TempPath(black ? "black.svg" : "white.svg");
        std::ofstream(path) << hostsim::RenderDrawingSvg(store.host.Host(), store.drawing, options);
        const svg_picture::Picture picture = svg_picture::Render(path, 800);
        std::filesystem::remove(path);
        ASSERT_TRUE(picture.error.empty()) << picture.error;
        const int background = black ? 0 : 255;
        for (double t : {0.2, 0.5, 0.8}) {
            EXPECT_TRUE(picture.DrawnNear(100 * t, 50 * t, background)) << "line at " << t << " black " << black;
        }
        EXPECT_TRUE(picture.DrawnNear(10, 100, background)) << "a group member";
        EXPECT_TRUE(picture.DrawnNear(60, 25, background)) << "the circle's right end";
        EXPECT_FALSE(picture.DrawnNear(80, 0, background)) << "nothing drawn there";
    }
}

TEST(StoreSvg, ARealDrawingImportedByKorvanIsSavedLosslesslyAndDrawnWhereItsLinesAre) {
    const std::string sample = std::string(XANDREL_SAMPLES_DIR) + "/jww/Test1.jww";
    ASSERT_TRUE(fs::exists(sample)) << "the sample drawings are expected in " << XANDREL_SAMPLES_DIR;
    const std::string saved = TempPath("test1.json");
    const std::string again = TempPath("again.json");
    const std::string svg = TempPath("test1.svg");
    const auto [output, status] = korvan_program::Run("import " + sample + " --save " + saved + " --svg " + svg);
    ASSERT_NE(status, 2) << output;
    ASSERT_EQ(output.find("no drawing was made"), std::string::npos) << output;
    EXPECT_NE(output.find(" line"), std::string::npos) << output;
    EXPECT_NE(output.find("layers used: "), std::string::npos) << output;

    const auto [shown, showStatus] = korvan_program::Run("show " + saved + " --save " + again);
    EXPECT_EQ(showStatus, 0) << shown;
    EXPECT_EQ(ReadFile(again), ReadFile(saved)) << "a loaded store saves the same bytes";

    const auto lines = ShownLines(Json::parse(ReadFile(saved)));
    ASSERT_GT(lines.size(), 100u);
    const svg_picture::Picture picture = svg_picture::Render(svg, 1600);
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    size_t drawn = 0, tried = 0;
    for (size_t i = 0; i < lines.size(); i += lines.size() / 50) {
        const auto& [a, b] = lines[i];
        ++tried;
        drawn += picture.DrawnNear((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 255) ? 1 : 0;
    }
    EXPECT_EQ(drawn, tried) << "every sampled line's middle is drawn";
    size_t blank = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            blank += picture.IsBackground(x, y, 255) ? 1 : 0;
        }
    }
    EXPECT_GT(blank, size_t(picture.width) * size_t(picture.height) / 2) << "lines, not a filled picture";
    int px = 0, py = 0;
    EXPECT_TRUE(picture.PixelOf(lines[0].first[0], lines[0].first[1], px, py));
    for (const std::string& path : {saved, again, svg}) {
        fs::remove(path);
    }
}

}  // namespace
