// Names as korvan's user meets them: a drawing whose name Shift-JIS cannot hold is skipped in a
// batch while the others are converted; a folder of such a name is refused as an input and still
// serves as the temporary folder; and everything korvan prints is UTF-8.
#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/host_entity_ops.h"
#include "korvan_edit_store.h"
#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string Unheld(const std::string& path) {
    return "a name Shift-JIS cannot hold, which the plug-in cannot open: " + path;
}

// The README: "a name Shift-JIS cannot hold is refused with one line naming it (in a batch, that
// drawing is skipped with that line and the others go on)".
TEST_F(KorvanFolder, ABatchGoesOnPastANameShiftJisCannotHold) {
    const std::string first = Copy("Test2.jww", "a.jww");
    const std::string house = Copy("Test3.jww", "図面🏠.jww");
    const std::string third = Copy("Test4.jww", "c.jww");
    const std::string out = Folder("out");
    const auto [converted, status] =
        korvan_program::Run("convert " + Quoted(first) + " " + Quoted(house) + " " + Quoted(third) + " " + Quoted(out));
    EXPECT_EQ(status, 1) << converted;
    const size_t skipped = converted.find("skipped: " + Unheld(house) + "\n");
    ASSERT_NE(skipped, std::string::npos) << converted;
    EXPECT_LT(converted.find(out + "/a.jww: written, "), skipped) << "in the batch's order";
    EXPECT_GT(converted.find(out + "/c.jww: written, "), skipped) << converted;
    EXPECT_EQ(converted.find("図面🏠.jww: not written"), std::string::npos) << "one line for the file\n" << converted;
    EXPECT_TRUE(fs::exists(out + "/a.jww"));
    EXPECT_TRUE(fs::exists(out + "/c.jww"));

    const auto [imported, importStatus] = korvan_program::Run("import " + Quoted(house) + " " + Quoted(first));
    EXPECT_EQ(importStatus, 1) << imported;
    EXPECT_NE(imported.find("skipped: " + Unheld(house) + "\n" + first + ":\n  drawing \"a\""), std::string::npos)
        << imported;

    // With no drawing left to run there is nothing to do: status 2, one line per drawing.
    const std::string face = Copy("Test5.jww", "😀.jww");
    const auto [refused, refusedStatus] =
        korvan_program::Run("convert " + Quoted(house) + " " + Quoted(face) + " " + Quoted(out));
    EXPECT_EQ(refusedStatus, 2) << refused;
    EXPECT_EQ(refused, "korvan: " + Unheld(house) + "\nkorvan: " + Unheld(face) + "\n");
}

// A folder whose name Shift-JIS cannot hold ("ü" is the UTF-8 0xC3 0xBC, which Shift-JIS reads as
// the half-width "ﾃｼ"): a drawing in it is refused with one line, while as the temporary folder,
// where korvan puts the plug-in with the rules of the run, and as the current folder it works:
// the rules given are the rules the import reads.
TEST_F(KorvanFolder, AFolderShiftJisCannotHoldIsRefusedAsAnInputAndServesAsTheTemporaryFolder) {
    const std::string jurgen = Folder("jürgen");
    const std::string inside = Copy("Test5.jww", "jürgen/plan.jww");
    const auto [refused, refusedStatus] = korvan_program::Run("import " + Quoted(inside));
    EXPECT_EQ(refusedStatus, 2) << refused;
    EXPECT_EQ(refused, "korvan: " + Unheld(inside) + "\n");

    const std::string drawing = Copy("Test5.jww", "plan.jww");
    std::string rules = "[JWCADIN]\r\nJWWAUTOCONVERT=0\r\n";
    for (int pen = 1; pen <= 16; ++pen) rules += "JWWCOLOR_" + std::to_string(pen) + "=5\r\n";
    const std::string rulesFile = Write("rules.ini", rules);
    const std::string store = Path("plan.json");
    const auto [output, status] =
        korvan_program::Run("import " + Quoted(drawing) + " --rules " + Quoted(rulesFile) + " --save " + Quoted(store),
                            "cd " + Quoted(jurgen) + " && TMPDIR=" + Quoted(jurgen) + " ");
    ASSERT_EQ(status, 0) << output;
    const std::string saved = korvan_folder::ReadFile(store);
    EXPECT_NE(saved.find("\"colour\": 5,"), std::string::npos) << "every pen became colour 5";
    EXPECT_EQ(saved.find("\"colour\": 10,"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(jurgen)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("korvan-rules-")) << "the run's folder is gone";
    }
}

// Whether the text is UTF-8 throughout: iconv reads it as UTF-8 to its end.
bool IsUtf8(std::string text) {
    iconv_t reader = iconv_open("UTF-32", "UTF-8");
    std::string out(text.size() * 4 + 8, '\0');
    char* in = text.data();
    char* to = out.data();
    size_t left = text.size(), room = out.size();
    const bool read = iconv(reader, &in, &left, &to, &room) != static_cast<size_t>(-1) && left == 0;
    iconv_close(reader);
    return read;
}

// The dimension texts come from the library in Shift-JIS: the diameter's sign "φ" (0x83 0xD3)
// reaches the terminal as UTF-8, as do the reports of drawings, layers and errors.
TEST_F(KorvanFolder, EverythingKorvanPrintsIsUtf8) {
    const std::string circle = korvan_edit_store::SavedStore("names", "circle.json", [] { HostAddCircle({0, 0}, 10); });
    const auto [dimension, dimensionStatus] =
        korvan_program::Run("dim diameter --load " + circle + " --pick 0,10 --at 30,0 --variant 3");
    fs::remove(circle);
    EXPECT_EQ(dimensionStatus, 0) << dimension;
    EXPECT_NE(dimension.find("diameter dimension made: φ20"), std::string::npos) << dimension;
    EXPECT_TRUE(IsUtf8(dimension)) << dimension;

    const std::string drawing = Copy("Test1.jww", "図面.jww");
    const std::string cut = Write("壊れた.jww", korvan_folder::ReadFile(drawing).substr(0, 3000));
    // The rules file holds its texts in Shift-JIS: "ＭＳ 明朝".
    const std::string rules = Write("rules.ini", "[JWCADOUT]\r\nALTERNATIVEFONT=\x82\x6c\x82\x72 \x96\xbe\x92\xa9\r\n");
    const std::vector<std::string> runs = {
        "import " + Quoted(drawing) + " " + Quoted(cut),
        "convert " + Quoted(drawing) + " " + Quoted(Folder("出力")),
        "rules export --rules " + Quoted(rules),
    };
    for (const std::string& run : runs) {
        const auto [output, status] = korvan_program::Run(run);
        EXPECT_LE(status, 1) << run << "\n" << output;
        EXPECT_TRUE(IsUtf8(output)) << run << "\n" << output;
    }
}

}  // namespace
