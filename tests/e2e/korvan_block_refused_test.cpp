// A block insert refused inside a block definition (a scale of 0, a turn that is no number: 212)
// costs only itself: korvan imports the drawing's other blocks whole, says 212 alone, and places
// the pictures of the image section that follows the blocks, in a block and outside. The
// definition had stayed open, the next one was read as its members, and the import said "errors:
// 2 / 101 / 212" and never read the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"
#include "tests/jw/jw_image_fixture.h"
#include "tests/jw/jww_fixture.h"

namespace {

using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

class KorvanBlockRefused : public KorvanFolder {};

// Three definitions inserted once each: a square of four lines, one holding only the refused
// insert, and two lines with a picture; a picture outside them.
TEST_F(KorvanBlockRefused, AnInsertRefusedInADefinitionCostsOnlyItself) {
    const jwtest::Bytes bitmap = jwtest::BitmapFile(5, 3, 41);
    const struct {
        const char* name;
        double scale, angle;
    } refusals[] = {{"scale0", 0, 0}, {"nan-angle", 1, std::nan("")}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        jwtest::JwwFixture file;
        file.Count(4).Insert(1, 0, 0).Insert(2, 50, 0).Insert(3, 100, 0).Text("^@BM%temp%a_bmp.bmp,40,30", 0, 50);
        file.Count(3).Definition(1, "square", 4).Line(0, 0, 10, 0).Line(10, 0, 10, 10).Line(10, 10, 0, 10);
        file.Line(0, 10, 0, 0);
        file.Definition(2, "refused", 1).Insert(1, 0, 0, r.scale, 1, r.angle);
        file.Definition(3, "pictured", 3).Line(0, 0, 10, 0).Line(0, 0, 0, 10).Text("^@BM%temp%a_bmp.bmp,20,15", 2, 2);
        const std::string drawing = Path(std::string(r.name) + ".jww");
        jwtest::WriteBytes(
            drawing, jwtest::Joined(file.Get(), jwtest::ImageSection({{"a_bmp.bmp.gz", jwtest::GzipMember(bitmap)}})));
        const std::string svg = Path(std::string(r.name) + ".svg");
        const auto [report, status] = korvan_program::Run("import " + Quoted(drawing) + " --svg " + Quoted(svg));
        EXPECT_EQ(status, 1) << report;
        EXPECT_NE(report.find("entities: 10 (2 composite, 2 image, 6 line)"), std::string::npos)
            << "the square's group and its four lines, the pictured block's group, its two lines and its "
               "picture, and the picture outside\n"
            << report;
        EXPECT_NE(report.find("  errors: 1\n    212 "), std::string::npos) << report;
        const std::vector<jwtest::SvgPicture> pictures = jwtest::PicturesOf(korvan_folder::ReadFile(svg));
        ASSERT_EQ(pictures.size(), 2u) << report;
        for (const jwtest::SvgPicture& picture : pictures) EXPECT_EQ(picture.data, bitmap);
    }
}

}  // namespace
