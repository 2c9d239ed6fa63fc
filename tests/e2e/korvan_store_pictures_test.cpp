// A drawing that links picture files, saved as a store: the store keeps each image's frame and
// names but not its picture, so the save says what it leaves out, and saves all the same.
#include <gtest/gtest.h>

#include <string>

#include "korvan_folder.h"
#include "tests/jw/jw_image_fixture.h"
#include "tests/jw/jww_fixture.h"
#include "win32/winbase.h"

namespace {

using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

class KorvanStorePictures : public KorvanFolder {};

TEST_F(KorvanStorePictures, TheSaveSaysTheStoreLeavesThePicturesOut) {
    const std::string picture = Path("plan.bmp");
    jwtest::WriteBytes(picture, jwtest::BitmapFile(4, 4, 1));
    const std::string link = "^@BM" + Win32UnmapPath(picture) + ",40,30";
    const struct {
        int pictures;
        const char* saved;  // the line of the save, after the store's name
    } cases[] = {
        {0, "\n"},
        {1, " (without the pictures of 1 image: the store does not keep pictures)\n"},
        {2, " (without the pictures of 2 images: the store does not keep pictures)\n"},
    };
    for (const auto& c : cases) {
        jwtest::JwwFixture file;
        file.Count(DWORD(c.pictures + 1)).Line(0, 0, 100, 0);
        for (int i = 0; i < c.pictures; ++i) file.Text(link.c_str(), 10, 20 + 50 * i);
        file.Count(0);
        const std::string name = "linked" + std::to_string(c.pictures);
        const std::string drawing = Path(name + ".jww"), store = Path(name + ".json");
        jwtest::WriteBytes(drawing, jwtest::Joined(file.Get(), jwtest::ImageSection({})));

        const auto [imported, status] = korvan_program::Run("import " + Quoted(drawing) + " --save " + Quoted(store));
        EXPECT_EQ(status, 0) << imported;
        EXPECT_NE(imported.find("store saved: " + store + c.saved), std::string::npos) << imported;
        const std::string images = c.pictures == 0 ? "" : std::to_string(c.pictures) + " image, ";
        EXPECT_NE(imported.find("(" + images + "1 line)"), std::string::npos) << "the drawing's images\n" << imported;
        EXPECT_TRUE(std::filesystem::exists(store)) << "the store is saved all the same";
        // A store loaded and saved again holds no picture to leave out.
        const std::string again = Path(name + "-again.json");
        const auto [shown, showStatus] = korvan_program::Run("show " + Quoted(store) + " --save " + Quoted(again));
        EXPECT_EQ(showStatus, 0) << shown;
        EXPECT_NE(shown.find("store saved: " + again + "\n"), std::string::npos) << shown;
    }
}

}  // namespace
