// The host's picture library over an import that places linked or embedded pictures thousands of
// times: it keeps one file per picture, not one per placement, each image keeps the picture its file held
// when it was placed (a file saved anew between two placements is another picture), and the
// library is gone when korvan ends, also when an interrupt ends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"
#include "tests/jw/jw_image_fixture.h"
#include "tests/jw/jww_fixture.h"
#include "win32/winbase.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

class KorvanPictureLibrary : public KorvanFolder {
protected:
    // A drawing of `inserts` inserts of one block whose texts each place the linked picture of one
    // of `pictures`, in that order.
    std::string PlacingDrawing(const std::string& name, const std::vector<std::string>& pictures, int inserts) {
        jwtest::JwwFixture file;
        file.Count(DWORD(inserts));
        for (int i = 0; i < inserts; ++i) file.Insert(1, 100.0 * (i % 50), 100.0 * (i / 50));
        file.Count(1).Definition(1, "pictures", int(pictures.size()));
        for (size_t k = 0; k < pictures.size(); ++k) {
            const std::string link = "^@BM" + Win32UnmapPath(pictures[k]) + ",20,20";
            file.Text(link.c_str(), 25.0 * double(k), 0);
        }
        const std::string drawing = Path(name);
        jwtest::WriteBytes(drawing, jwtest::Joined(file.Get(), jwtest::ImageSection({})));
        return drawing;
    }
    std::string Picture(const std::string& name, int side, int seed) {
        const std::string picture = Path(name);
        fs::create_directories(fs::path(picture).parent_path());
        jwtest::WriteBytes(picture, jwtest::BitmapFile(side, side, seed));
        return picture;
    }
    // A temporary folder of the run's own, which only the user may enter.
    std::string TemporaryFolder(const std::string& name) {
        const std::string folder = Folder(name);
        fs::permissions(folder, fs::perms::owner_all);
        return folder;
    }
};

// The data URIs of the pictures drawn in an SVG, each with how often it is drawn.
std::map<std::string, int> DrawnPictures(const std::string& svg) {
    std::map<std::string, int> drawn;
    for (size_t at = svg.find("data:image/"); at != std::string::npos; at = svg.find("data:image/", at + 1)) {
        ++drawn[svg.substr(at, svg.find('"', at) - at)];
    }
    return drawn;
}

// A picture's bytes as a text, to count pictures by.
std::string BytesText(const jwtest::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The pictures drawn in an SVG (their bytes), each with how often it is drawn.
std::map<std::string, int> PlacedPictures(const std::string& svg) {
    std::map<std::string, int> placed;
    for (const jwtest::SvgPicture& picture : jwtest::PicturesOf(korvan_folder::ReadFile(svg))) {
        ++placed[BytesText(picture.data)];
    }
    return placed;
}

// 1,500 placements of three files: the library makes a file for each picture as it first meets
// it, three in all (the old host made one per placement), and removes them at the end. The second
// file holds the first's bytes under another name and takes its copy; the third shares the first's
// name in another folder and is a picture of its own. As the library makes its first file, the
// first file is saved anew with another picture (a library file of the test, note_library_files.cc):
// the placements after it show the new picture, the one before it the old. Told apart by size.
TEST_F(KorvanPictureLibrary, APictureTakesOneLibraryFileHoweverOftenItIsPlaced) {
    const std::string first = Picture("a/plan.bmp", 4, 1);
    const std::string same = Path("same.bmp");
    fs::copy_file(first, same);
    const std::string other = Picture("b/plan.bmp", 6, 2);
    const std::string saved = Picture("saved.bmp", 8, 3);
    const std::map<std::string, int> sides = {{first, 4}, {other, 6}, {saved, 8}};
    std::map<int, std::string> uriOfSide;
    for (const auto& [picture, side] : sides) {
        const std::string svg = Path("one" + std::to_string(side) + ".svg");
        const std::string drawing = PlacingDrawing("one" + std::to_string(side) + ".jww", {picture}, 1);
        const auto [output, status] = korvan_program::Run("import " + Quoted(drawing) + " --svg " + Quoted(svg));
        ASSERT_EQ(status, 0) << output;
        const std::map<std::string, int> drawn = DrawnPictures(korvan_folder::ReadFile(svg));
        ASSERT_EQ(drawn.size(), 1u) << output;
        uriOfSide[side] = drawn.begin()->first;
    }

    constexpr int kInserts = 500;
    const std::string drawing = PlacingDrawing("placed.jww", {first, same, other}, kInserts);
    const std::string temporary = TemporaryFolder("tmp");
    const std::string made = Path("made.txt");
    const std::string svg = Path("placed.svg");
    const std::string hook = "TMPDIR=" + Quoted(temporary) + " KORVAN_TEST_MADE=" + Quoted(made) +
                             " KORVAN_TEST_PICTURE=" + Quoted(first) + " KORVAN_TEST_NEW_PICTURE=" + Quoted(saved) +
                             " LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_note_library_files.so ";
    const auto [output, status] = korvan_program::Run("import " + Quoted(drawing) + " --svg " + Quoted(svg), hook);
    ASSERT_EQ(status, 0) << output;
    const std::string placed = std::to_string(kInserts * 3);
    EXPECT_NE(output.find("entities: " + placed + " (" + placed + " image)"), std::string::npos) << output;

    std::istringstream lines(korvan_folder::ReadFile(made));
    std::vector<std::string> files;
    for (std::string line; std::getline(lines, line);) files.push_back(line);
    EXPECT_EQ(files.size(), 3u) << "one library file per picture, not per placement";
    EXPECT_TRUE(fs::is_empty(temporary)) << "the library is removed at the end";

    const std::map<std::string, int> drawn = DrawnPictures(korvan_folder::ReadFile(svg));
    const std::map<std::string, int> expected = {
        {uriOfSide[4], 1 + kInserts},  // the first file's first placement, and every one of its copy's
        {uriOfSide[6], kInserts},      // the picture of the same name in another folder
        {uriOfSide[8], kInserts - 1},  // the first file as it was saved anew
    };
    EXPECT_EQ(drawn, expected);
}

// Embedded pictures placed by the texts of a block inserted 50 times: the library holds one file
// per picture as it is removed at korvan's end (the old host held one per placement besides), and the pictures are
// placed as before: every string with its own picture, and so again after a convert, whose drawing imports back with
// every placement and its picture. One picture, then two and a third entry of the first's bytes under another name,
// which takes the first's file.
TEST_F(KorvanPictureLibrary, AnEmbeddedPictureTakesOneLibraryFileHoweverOftenItIsPlaced) {
    const jwtest::Bytes first = jwtest::BitmapFile(4, 4, 1), second = jwtest::BitmapFile(6, 6, 2);
    constexpr int kInserts = 50;
    const struct {
        const char* name;
        std::vector<jwtest::SectionEntry> pictures;
        const char* held;  // the files the library holds at its end
    } cases[] = {
        {"one", {{"a_bmp.bmp", first}}, "1\n"},
        {"two", {{"a_bmp.bmp", first}, {"b_bmp.bmp", second}, {"c_bmp.bmp", first}}, "2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jwtest::JwwFixture file;
        file.Count(DWORD(kInserts));
        for (int i = 0; i < kInserts; ++i) file.Insert(1, 100.0 * (i % 50), 100.0 * (i / 50));
        file.Count(1).Definition(1, "pictures", int(c.pictures.size()));
        std::vector<jwtest::SectionEntry> section;
        std::map<std::string, int> placed;
        for (size_t k = 0; k < c.pictures.size(); ++k) {
            const std::string string = "^@BM%temp%" + c.pictures[k].name + ",20,20";
            file.Text(string.c_str(), 25.0 * double(k), 0);
            section.push_back({c.pictures[k].name + ".gz", jwtest::GzipMember(c.pictures[k].data)});
            placed[BytesText(c.pictures[k].data)] += kInserts;
        }
        const std::string drawing = Path(std::string(c.name) + ".jww");
        jwtest::WriteBytes(drawing, jwtest::Joined(file.Get(), jwtest::ImageSection(section)));
        const std::string images = std::to_string(kInserts * c.pictures.size());
        const std::string entities = "entities: " + images + " (" + images + " image)";

        const std::string temporary = TemporaryFolder(std::string("tmp-") + c.name);
        const std::string held = Path(std::string(c.name) + "-held.txt"), svg = Path(std::string(c.name) + ".svg");
        const std::string hook = "TMPDIR=" + Quoted(temporary) + " KORVAN_TEST_HELD=" + Quoted(held) +
                                 " LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_note_library_files.so ";
        const auto [output, status] = korvan_program::Run("import " + Quoted(drawing) + " --svg " + Quoted(svg), hook);
        ASSERT_EQ(status, 0) << output;
        EXPECT_NE(output.find(entities), std::string::npos) << output;
        EXPECT_NE(output.find("  errors: 0\n"), std::string::npos) << output;
        EXPECT_EQ(korvan_folder::ReadFile(held), c.held) << "the files the library held as it was removed";
        EXPECT_TRUE(fs::is_empty(temporary)) << "the library is removed at the end";
        EXPECT_EQ(PlacedPictures(svg), placed);

        const std::string out = Folder(std::string("out-") + c.name), back = Path(std::string(c.name) + "-back.svg");
        const auto [converted, convertStatus] = korvan_program::Run("convert " + Quoted(drawing) + " " + Quoted(out));
        ASSERT_EQ(convertStatus, 0) << converted;
        const std::string written = out + "/" + c.name + ".jww";
        const auto [again, againStatus] = korvan_program::Run("import " + Quoted(written) + " --svg " + Quoted(back));
        ASSERT_EQ(againStatus, 0) << again;
        EXPECT_NE(again.find(entities), std::string::npos) << again;
        EXPECT_EQ(PlacedPictures(back), placed) << again;
    }
}

// The lines of a file.
std::vector<std::string> LinesOf(const std::string& path) {
    std::istringstream lines(korvan_folder::ReadFile(path));
    std::vector<std::string> read;
    for (std::string line; std::getline(lines, line);) read.push_back(line);
    return read;
}

// 60 entries of two pictures, an entry per placement as korvan's export writes them, 40 of one
// picture's bytes and 20 of the other's: the import writes each picture out once into its
// pictures folder (the old import wrote each entry to a file of its own, 60) and copies it into
// the host's library once (the old import copied at each placement), and every string still
// places its own entry's picture. Files counted as made by a library of the test
// (note_picture_files.cc).
TEST_F(KorvanPictureLibrary, APictureThatManyEntriesHoldIsWrittenOutOnce) {
    const jwtest::Bytes first = jwtest::BitmapFile(4, 4, 1), second = jwtest::BitmapFile(6, 6, 2);
    constexpr int kEntries = 60;
    jwtest::JwwFixture file;
    file.Count(kEntries);
    std::vector<jwtest::SectionEntry> section;
    std::map<std::string, int> placed;
    for (int i = 0; i < kEntries; ++i) {
        const std::string name = std::string("p").append(std::to_string(i)).append("_bmp.bmp");
        const std::string string = "^@BM%temp%" + name + ",20,20";
        file.Text(string.c_str(), 25.0 * (i % 10), 25.0 * (i / 10));
        const jwtest::Bytes& picture = i % 3 == 2 ? second : first;
        section.push_back({name + ".gz", jwtest::GzipMember(picture)});
        ++placed[BytesText(picture)];
    }
    file.Count(0);
    const std::string drawing = Path("entries.jww");
    jwtest::WriteBytes(drawing, jwtest::Joined(file.Get(), jwtest::ImageSection(section)));

    const std::string temporary = TemporaryFolder("tmp"), made = Path("made.txt"), svg = Path("entries.svg");
    const std::string hook = "TMPDIR=" + Quoted(temporary) + " KORVAN_TEST_MADE=" + Quoted(made) +
                             " LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_note_picture_files.so ";
    const auto [output, status] = korvan_program::Run("import " + Quoted(drawing) + " --svg " + Quoted(svg), hook);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("entities: 60 (60 image)"), std::string::npos) << output;
    EXPECT_NE(output.find("  errors: 0\n"), std::string::npos) << output;
    EXPECT_EQ(PlacedPictures(svg), placed);
    std::vector<std::string> pictures, library;
    for (const std::string& path : LinesOf(made)) {
        (path.find("/library-") != std::string::npos ? library : pictures).push_back(path);
    }
    EXPECT_EQ(pictures.size(), 2u) << "files made in the pictures folder: one per picture";
    // The host makes its file of a picture, and the import's copy over it makes one more.
    EXPECT_LE(library.size(), 4u) << "files made in the library: the copies of two pictures";
    EXPECT_TRUE(fs::is_empty(temporary));
}

// A convert that writes 100 linked pictures beside its drawing names each and copies it there
// without listing the output folder, or its own temporary folder, once for each picture (the old
// export listed both for each name it looked up, which cost the square of the pictures): no folder
// is listed more than a few times (at most 10). The names are as before: a file that another
// spelling of a name already names takes that name ("PLAN(3).BMP" takes "plan(3).bmp", and stays
// as it was). Folders counted as listed by a library of the test (note_picture_files.cc).
TEST_F(KorvanPictureLibrary, AConvertOfManyLinkedPicturesListsNoFolderForEachPicture) {
    constexpr int kInserts = 100;
    const std::string picture = Picture("pictures/plan.bmp", 4, 1);
    Folder("in");
    const std::string drawing = PlacingDrawing("in/plan.jww", {picture}, kInserts);
    const std::string out = Folder("out");
    jwtest::WriteBytes(out + "/PLAN(3).BMP", jwtest::Bytes{'k', 'e', 'p', 't'});
    const std::string rules = Path("rules.ini"), linked = "[JWCADOUT]\r\nCONVERTXCDFMODE=1\r\nABSOLUTEPATH=0\r\n";
    jwtest::WriteBytes(rules, jwtest::Bytes(linked.begin(), linked.end()));
    const std::string temporary = TemporaryFolder("tmp"), listed = Path("listed.txt");
    const std::string hook = "TMPDIR=" + Quoted(temporary) + " KORVAN_TEST_LISTED=" + Quoted(listed) +
                             " LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_note_picture_files.so ";
    const auto [output, status] =
        korvan_program::Run("convert " + Quoted(drawing) + " " + Quoted(out) + " --rules " + Quoted(rules), hook);
    ASSERT_EQ(status, 0) << output;

    std::map<std::string, int> listings;
    for (const std::string& folder : LinesOf(listed)) ++listings[folder];
    for (const auto& [folder, times] : listings) EXPECT_LE(times, 10) << folder << " listed " << times << " times";
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(out)) written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    std::vector<std::string> expected{"PLAN(3).BMP", "plan.bmp", "plan.jww"};
    for (int n = 1; n <= kInserts; ++n) {
        if (n != 3) expected.push_back("plan(" + std::to_string(n) + ").bmp");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
    EXPECT_EQ(korvan_folder::ReadFile(out + "/PLAN(3).BMP"), "kept");
    const auto [read, readStatus] = korvan_program::Run("import " + Quoted(out + "/plan.jww"));
    EXPECT_EQ(readStatus, 0) << read;
    EXPECT_NE(read.find("(100 image)"), std::string::npos) << read;
}

// An import of thousands of placements interrupted, by each signal korvan takes, as the library
// makes its first file (a library of the test sends the signal there and holds the thread until
// korvan's watcher takes over, signal_after_temp_file.cc): korvan ends as an interrupt does, and
// the run's temporary folder holds nothing of the library (the old host left its folder and every
// file it had made), nor of the import's own folder of the pictures it read out of the drawing
// (embedded pictures: the old korvan left that folder and its files).
TEST_F(KorvanPictureLibrary, AnInterruptedImportLeavesNoLibraryBehind) {
    const std::string picture = Picture("plan.bmp", 4, 1);
    const std::string linked = PlacingDrawing("placed.jww", std::vector<std::string>(10, picture), 300);
    // The picture embedded in a drawing, as a convert writes it.
    const std::string few = PlacingDrawing("few.jww", {picture}, 20);
    const auto [converted, convertStatus] = korvan_program::Run("convert " + Quoted(few) + " " + Quoted(Folder("in")));
    ASSERT_EQ(convertStatus, 0) << converted;
    const std::string embedded = Path("in/few.jww");
    const struct {
        int signal;
        const char* name;
    } signals[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};
    for (const std::string& drawing : {linked, embedded}) {
        for (const auto& s : signals) {
            const std::string temporary =
                TemporaryFolder(std::string("tmp-") + s.name + (drawing == linked ? "-linked" : "-embedded"));
            const std::string hook = "TMPDIR=" + Quoted(temporary) + " KORVAN_TEST_SIGNAL=" + std::to_string(s.signal) +
                                     " LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_signal_after_temp_file.so ";
            const auto [output, status] = korvan_program::Run("import " + Quoted(drawing), hook);
            const std::string what = drawing + " " + s.name + "\n" + output;
            EXPECT_EQ(status, 3) << what;
            EXPECT_NE(output.find(std::string("korvan: interrupted (") + s.name + ")"), std::string::npos) << what;
            std::vector<std::string> left;
            for (const auto& entry : fs::recursive_directory_iterator(temporary)) left.push_back(entry.path().string());
            EXPECT_EQ(left, std::vector<std::string>{}) << what;
        }
    }
}

}  // namespace
