// Solids imported by korvan are drawn filled: a drawing written with our own JW writer holds a
// square, a ring (a disc with a hole) and a red RGB triangle; the SVG shows the square and the
// ring's band filled, the ring's hole empty, the triangle red. Exported again without auxiliary
// elements, the report counts only what the file loses, not the seed point every solid holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "file_bytes.h"
#include "korvan_program.h"
#include "scratch_files.h"
#include "svg_picture.h"
#include "tests/jw/jww_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string TempPath(const std::string& name) { return scratch_files::Path("solids", name); }

TEST(KorvanSolids, ImportedSolidsAreDrawnFilledWithTheirHoles) {
    jwtest::JwwFixture file;
    file.Count(3)
        .Solid(1, {0, 0, 40, 0, 40, 40, 0, 40})
        .Solid(105, {100, 20, 20, 1, 0, 0, 2 * std::numbers::pi, 10})
        .Solid(1, {0, 60, 40, 60, 20, 90, 20, 90}, kJwRgbSolidColour, 0x0000FF)
        .Count(0);
    const jwtest::Bytes bytes = file.Get();
    const std::string jww = TempPath("solids.jww");
    const std::string svg = TempPath("solids.svg");
    std::ofstream(jww, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const auto [output, status] = korvan_program::Run("import " + jww + " --svg " + svg);
    ASSERT_EQ(status, 0) << output;
    const std::string text = file_bytes::ReadFile(svg);
    EXPECT_NE(text.find("fill-rule=\"evenodd\""), std::string::npos) << text;
    const svg_picture::Picture picture = svg_picture::Render(svg, 800);
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    EXPECT_TRUE(picture.DrawnNear(20, 20, 255, 0)) << "inside the square";
    EXPECT_TRUE(picture.DrawnNear(115, 20, 255, 0)) << "on the ring's band";
    EXPECT_FALSE(picture.DrawnNear(100, 20, 255, 3)) << "in the ring's hole";
    EXPECT_FALSE(picture.DrawnNear(70, 20, 255, 3)) << "between the solids";
    int px = 0, py = 0;
    ASSERT_TRUE(picture.PixelOf(20, 70, px, py));
    const unsigned char* red = &picture.rgb[(size_t(py) * picture.width + px) * 3];
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1], 60);
    EXPECT_LT(red[2], 60);
    fs::remove(jww);
    fs::remove(svg);
}

// A plan of two solids, an auxiliary line (pen colour 9) and a temporary point, exported without
// auxiliary elements: the report names the line and the point the file loses. Each solid's seed
// point is no element of the drawing, and is never written, so it is not counted.
TEST(KorvanSolids, TheExportReportCountsOnlyWhatTheFileLoses) {
    CJwLine auxiliary;
    auxiliary.SetStart(0, -20);
    auxiliary.SetEnd(40, -20);
    auxiliary.SetPenColour(9);
    CJwPoint temporary;
    temporary.SetPosition(50, -20);
    temporary.SetTemporary(1);
    jwtest::JwwFixture file;
    file.Count(5)
        .Solid(1, {0, 0, 40, 0, 40, 40, 0, 40})
        .Solid(1, {0, 60, 40, 60, 20, 90, 20, 90})
        .Record(kJwKindLine, auxiliary)
        .Record(kJwKindPoint, temporary)
        .Line(0, -40, 40, -40)
        .Count(0);
    const jwtest::Bytes bytes = file.Get();
    const std::string jww = TempPath("plan.jww");
    const std::string store = TempPath("plan.json");
    const std::string out = TempPath("plan-out.jww");
    std::ofstream(jww, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const auto [imported, importStatus] = korvan_program::Run("import " + jww + " --save " + store);
    ASSERT_EQ(importStatus, 0) << imported;
    const auto [exported, exportStatus] = korvan_program::Run("export " + out + " --load " + store);
    EXPECT_EQ(exportStatus, 0) << exported;
    EXPECT_NE(exported.find("\n  1 auxiliary line and 1 temporary point left out: OUTPUTSUBLINE=0\n"),
              std::string::npos)
        << exported;
    for (const std::string& path : {jww, store, out}) fs::remove(path);
}

}  // namespace
