// Pictures through korvan as a user meets them. A drawing that places a picture, converted into
// outputs whose folder or file name holds a comma, begins with "%temp%" or holds a "^", the
// picture embedded or linked, imports back with its picture as a picture with its pixels: a comma
// ends a field of a picture's string, the others are the import's markers and caret codes, and the
// picture had come back as the text of its string ("errors: 0"), or linked, not at all (215).
// A bitmap file stored top down is placed as the same picture stored bottom up; it had been
// refused (215), its text kept.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "first_writes.h"
#include "korvan_folder.h"
#include "korvan_program.h"
#include "tests/jw/jw_image_fixture.h"
#include "tests/jw/jww_fixture.h"
#include "tests/platform/image/bitmap_file.h"
#include "win32/winbase.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

class KorvanPictureTrip : public KorvanFolder {
protected:
    // A drawing at `name` of a line and a text that places the picture file at `picture` (a path
    // of this folder) by its full path.
    std::string DrawingPlacing(const std::string& name, const std::string& picture) {
        jwtest::JwwFixture file;
        const std::string string = "^@BM" + Win32UnmapPath(picture) + ",40,30";
        file.Count(2).Line(0, 0, 100, 0).Text(string.c_str(), 10, 20);
        file.Count(0);
        jwtest::WriteBytes(Path(name), jwtest::Joined(file.Get(), jwtest::ImageSection({})));
        return Path(name);
    }
    // korvan run in this folder, so that no picture of the folder korvan was started in is found
    // for one named without a folder.
    std::pair<std::string, int> RunHere(const std::string& arguments) {
        return korvan_program::Run(arguments, "cd " + Quoted(folder_) + " && ");
    }
    // The import of `drawing` with its picture drawn into `svg`: its report, and the picture's
    // bytes as the SVG holds them (none when the SVG has no picture).
    std::pair<std::string, jwtest::Bytes> ImportPicture(const std::string& drawing, const std::string& svg) {
        const auto [report, status] = RunHere("import " + Quoted(drawing) + " --svg " + Quoted(svg));
        EXPECT_EQ(status, 0) << report;
        EXPECT_NE(report.find("entities: 2 (1 image, 1 line)"), std::string::npos) << "a picture and a line\n"
                                                                                   << report;
        EXPECT_NE(report.find("  errors: 0\n"), std::string::npos) << report;
        const std::vector<jwtest::SvgPicture> pictures = jwtest::PicturesOf(korvan_folder::ReadFile(svg));
        EXPECT_EQ(pictures.size(), 1u) << report;
        return {report, pictures.empty() ? jwtest::Bytes() : pictures.front().data};
    }
    // A drawing that places a picture, converted with the picture embedded into out/plan.jww; its
    // path.
    std::string EmbeddedDrawing() {
        const std::string picture = Path("picture.bmp");
        jwtest::WriteBytes(picture, jwtest::BitmapFile(6, 4, 31));
        const std::string drawing = DrawingPlacing("plan.jww", picture);
        const std::string rules = Write("rules.ini", "[JWCADOUT]\r\nCONVERTXCDFMODE=0\r\n");
        Folder("out");
        const auto [converted, status] =
            RunHere("convert " + Quoted(drawing) + " " + Quoted(Path("out/plan.jww")) + " --rules " + Quoted(rules));
        EXPECT_EQ(status, 0) << converted;
        return Path("out/plan.jww");
    }
    // The pixels of a bitmap file's bytes, as the image class loads them.
    std::vector<COLORREF> PixelsOf(const jwtest::Bytes& bytes) {
        const std::string file = Path("pixels.bmp");
        jwtest::WriteBytes(file, bytes);
        return jwtest::Pixels(Win32UnmapPath(file));
    }
};

// The ways a convert writes a picture: its rules, and the way's name.
struct PictureMode {
    const char* rules;
    const char* mode;
};
constexpr PictureMode kPictureModes[] = {
    {"CONVERTXCDFMODE=0\r\n", "embedded"},
    {"CONVERTXCDFMODE=1\r\nABSOLUTEPATH=0\r\n", "linked by name"},
    {"CONVERTXCDFMODE=1\r\nABSOLUTEPATH=1\r\n", "linked by path"},
};

// Each way a case of its own, so that the ways spread over the test program's shards.
class KorvanPictureTripModes : public KorvanPictureTrip, public testing::WithParamInterface<size_t> {};

// Into a folder and into a file named with a comma, into files named beginning with "%temp%", into
// a folder whose name holds "^@BM%temp%" and into a file whose name holds "^u", with the picture
// embedded, linked by its name and linked by its full path: every written drawing imports with its
// picture, whose pixels are the picture's own. A linked picture lies beside its drawing. (A linked string
// "^@BM%temp%.bmp" had read as an embedded picture's, and a name holding "^@BM" or a caret code ("^u") lost it in the
// import: the picture stayed a text, or was not found, with "errors: 0" on the convert.)
TEST_P(KorvanPictureTripModes, APictureComesBackWhateverItsOutputIsCalled) {
    const jwtest::Bytes bitmap = jwtest::BitmapFile(6, 4, 31);
    const std::string picture = Path("picture.bmp");
    jwtest::WriteBytes(picture, bitmap);
    const std::string drawing = DrawingPlacing("plan.jww", picture);
    const std::vector<COLORREF> pixels = PixelsOf(bitmap);
    ASSERT_EQ(pixels.size(), 24u);
    const struct {
        const char* folder;
        const char* output;  // the convert's output in the folder
        const char* written;
        const char* linked;  // the linked picture's file beside it
    } outputs[] = {
        {"out,1", "out,1/", "out,1/plan.jww", "out,1/plan.bmp"},
        {"out2", "out2/plan,2.jww", "out2/plan,2.jww", "out2/plan_2.bmp"},
        {"t1", "t1/%temp%.jww", "t1/%temp%.jww", "t1/_temp_.bmp"},
        {"t2", "t2/%temp%x.jww", "t2/%temp%x.jww", "t2/_temp_x.bmp"},
        {"f^@BM%temp%", "f^@BM%temp%/", "f^@BM%temp%/plan.jww", "f^@BM%temp%/plan.bmp"},
        {"c", "c/a^ub.jww", "c/a^ub.jww", "c/a_ub.bmp"},
    };
    const size_t m = GetParam();
    const std::string rules =
        Write("rules" + std::to_string(m) + ".ini", std::string("[JWCADOUT]\r\n") + kPictureModes[m].rules);
    for (const auto& o : outputs) {
        SCOPED_TRACE(std::string(kPictureModes[m].mode) + " into " + o.output);
        const std::string under = "m" + std::to_string(m) + "/";
        Folder(under + o.folder);
        const auto [converted, status] =
            RunHere("convert " + Quoted(drawing) + " " + Quoted(Path(under + o.output)) + " --rules " + Quoted(rules));
        ASSERT_EQ(status, 0) << converted;
        EXPECT_NE(converted.find(Path(under + o.written) + ": written, "), std::string::npos) << converted;
        EXPECT_EQ(fs::exists(Path(under + o.linked)), m != 0) << "a linked picture lies beside its drawing";
        const auto [report, back] = ImportPicture(Path(under + o.written), Path("back.svg"));
        EXPECT_EQ(PixelsOf(back), pixels) << report;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, KorvanPictureTripModes, testing::Range<size_t>(0, std::size(kPictureModes)),
                         [](const testing::TestParamInfo<size_t>& info) {
                             std::string name = kPictureModes[info.param].mode;
                             for (char& c : name) c = c == ' ' ? '_' : c;
                             return name;
                         });

// A drawing whose name is as long as the system takes (78 and 82 kanji: 234 and 246 bytes of
// UTF-8, with "xx.jww" 240 and 252) is written whole with its embedded picture, which comes back
// with its pixels. The picture's temporary file had been named after the folder's path and the
// drawing's name, a name the system does not take: 220 on the convert, and no picture (219).
TEST_F(KorvanPictureTrip, AnEmbeddedPictureComesBackWithADrawingOfALongName) {
    const jwtest::Bytes bitmap = jwtest::BitmapFile(6, 4, 31);
    const std::string picture = Path("picture.bmp");
    jwtest::WriteBytes(picture, bitmap);
    const std::string drawing = DrawingPlacing("plan.jww", picture);
    const std::string rules = Write("rules.ini", "[JWCADOUT]\r\nCONVERTXCDFMODE=0\r\n");
    Folder("out");
    for (const int kanji : {20, 78, 82}) {
        std::string name;
        for (int i = 0; i < kanji; ++i) name += "図";
        const std::string written = Path("out/" + name + "xx.jww");
        SCOPED_TRACE(std::to_string(kanji) + " kanji");
        const auto [converted, status] =
            RunHere("convert " + Quoted(drawing) + " " + Quoted(written) + " --rules " + Quoted(rules));
        EXPECT_EQ(status, 0) << converted;
        EXPECT_NE(converted.find(written + ": written, "), std::string::npos) << converted;
        EXPECT_NE(converted.find("  errors: 0\n"), std::string::npos) << converted;
        const auto [report, back] = ImportPicture(written, Path("back.svg"));
        EXPECT_EQ(PixelsOf(back), PixelsOf(bitmap)) << report;
    }
}

// A linked picture that cannot be put beside its drawing (its name there is a link into a folder
// that does not exist) cannot come back: the convert says so (223) and ends with status 1. It had
// said "errors: 0", and the import then found no picture (215).
TEST_F(KorvanPictureTrip, ALinkedPictureNotPutBesideItsDrawingIsSaid) {
    const std::string picture = Path("picture.bmp");
    jwtest::WriteBytes(picture, jwtest::BitmapFile(6, 4, 31));
    const std::string drawing = DrawingPlacing("plan.jww", picture);
    const std::string rules = Write("rules.ini", "[JWCADOUT]\r\nCONVERTXCDFMODE=1\r\nABSOLUTEPATH=0\r\n");
    Folder("out");
    fs::create_symlink(Path("missing/plan.bmp"), Path("out/plan.bmp"));
    const auto [converted, status] =
        RunHere("convert " + Quoted(drawing) + " " + Quoted(Path("out")) + " --rules " + Quoted(rules));
    EXPECT_EQ(status, 1) << converted;
    EXPECT_NE(converted.find(Path("out/plan.jww") + ": written, "), std::string::npos) << converted;
    EXPECT_NE(converted.find("  errors: 1\n    223 "), std::string::npos) << converted;
    EXPECT_FALSE(fs::exists(Path("missing")));
}

// The pictures a convert in link mode puts beside its drawing are outputs as the drawing is: under
// umask 022 and 027 each takes a new file's rights (0644, 0640) as the drawing does, and a convert
// again over them keeps what they are. The old convert left each picture 0600, as its private
// temporary file was: a colleague who could open the drawing could not open its pictures.
TEST_F(KorvanPictureTrip, ALinkedPictureTakesTheRightsOfANewFileAsItsDrawingDoes) {
    const std::string picture = Path("picture.bmp");
    jwtest::WriteBytes(picture, jwtest::BitmapFile(6, 4, 31));
    const std::string drawing = DrawingPlacing("plan.jww", picture);
    const std::string rules = Write("rules.ini", "[JWCADOUT]\r\nCONVERTXCDFMODE=1\r\nABSOLUTEPATH=0\r\n");
    const auto modeOf = [](const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
    };
    for (const auto& [umask, mode] : {std::pair<const char*, mode_t>{"022", 0644}, {"027", 0640}}) {
        const std::string out = Folder(std::string("out") + umask);
        ASSERT_EQ(chmod(out.c_str(), 0755), 0);  // a folder others may enter
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(std::string("umask ") + umask + (run == 0 ? ", new files" : ", over them"));
            const auto [converted, status] =
                korvan_program::Run("convert " + Quoted(drawing) + " " + Quoted(out) + " --rules " + Quoted(rules),
                                    std::string("umask ") + umask + " && ");
            ASSERT_EQ(status, 0) << converted;
            EXPECT_EQ(modeOf(out + "/plan.jww"), mode) << std::oct << modeOf(out + "/plan.jww");
            EXPECT_EQ(modeOf(out + "/plan.bmp"), mode) << std::oct << modeOf(out + "/plan.bmp");
        }
    }
}

// 表, ソ and 十 end in the byte of "\": with the temporary folder named with one at its end, the
// file an embedded picture is read into lies in that folder, not beside it. The folder's parent is
// closed to the user who runs korvan (as root, the user nobody), so that a file beside the folder
// could not be made and the picture would be lost.
TEST_F(KorvanPictureTrip, AnEmbeddedPictureImportsThroughATemporaryFolderEndingInTheByteOfABackslash) {
    const std::string embedded = EmbeddedDrawing();
    const std::vector<COLORREF> pixels = PixelsOf(jwtest::BitmapFile(6, 4, 31));
    const korvan_folder::PlainUser user(folder_);
    if (!user.Skip().empty()) GTEST_SKIP() << user.Skip();
    int n = 0;
    for (const char* name : {"ソフト表", "ソ", "十"}) {
        SCOPED_TRACE(name);
        const fs::path parent = Folder("temps" + std::to_string(n++));
        const fs::path temp = parent / name;
        fs::create_directory(temp);
        if (geteuid() == 0) {
            ASSERT_EQ(chown(temp.c_str(), 65534, 65534), 0);
        }
        fs::permissions(temp, fs::perms::owner_all);
        fs::permissions(parent, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        const std::string svg = (temp / "back.svg").string();
        const auto [report, status] =
            user.Run("import " + Quoted(embedded) + " --svg " + Quoted(svg),
                     "cd " + Quoted(temp.string()) + " && TMPDIR=" + Quoted(temp.string()) + " ");
        EXPECT_EQ(status, 0) << report;
        EXPECT_NE(report.find("entities: 2 (1 image, 1 line)"), std::string::npos) << report;
        EXPECT_NE(report.find("  errors: 0\n"), std::string::npos) << report;
        const std::vector<jwtest::SvgPicture> pictures = jwtest::PicturesOf(korvan_folder::ReadFile(svg));
        ASSERT_EQ(pictures.size(), 1u) << report;
        EXPECT_EQ(PixelsOf(pictures.front().data), pixels) << report;
        std::vector<std::string> beside;
        for (const auto& entry : fs::directory_iterator(parent)) beside.push_back(entry.path().filename().string());
        EXPECT_EQ(beside, std::vector<std::string>{name});
    }
}

// A temporary folder another user made or may change is never used. Without TMPDIR the folder is
// the user's own below /tmp ("/tmp/xandrel-UID"): one another user made first (open to all) is
// named with why, and the run is refused before anything is written (status 2); the old korvan
// wrote the drawing without its picture and said "errors: 0". korvan runs as a user no account
// has, which this test process alone takes (by its process number).
TEST_F(KorvanPictureTrip, AnOwnTemporaryFolderAnotherUserMadeFirstIsNotUsed) {
    const std::string embedded = EmbeddedDrawing();
    const korvan_folder::PlainUser user(folder_);
    if (!user.Skip().empty()) GTEST_SKIP() << user.Skip();
    if (geteuid() != 0) GTEST_SKIP() << "another user's folder is made by root";
    uid_t runner = 40000 + uid_t(getpid()) % 25000;
    while (getpwuid(runner) != nullptr) runner = 40000 + (runner - 39999) % 25000;
    const fs::path own = "/tmp/xandrel-" + std::to_string(runner);
    fs::remove_all(own);  // left by an earlier run: only this test makes it
    ASSERT_EQ(mkdir(own.c_str(), 0777), 0);
    ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(own.c_str(), 0777), 0);
    Folder("out2");
    fs::permissions(Path("out2"), fs::perms::all);
    const std::string as = std::to_string(runner);
    const auto [report, status] =
        korvan_program::RunProgram(user.Program(), "convert " + Quoted(embedded) + " " + Quoted(Path("out2")),
                                   "env -u TMPDIR setpriv --reuid=" + as + " --regid=" + as + " --clear-groups ");
    fs::remove_all(own);
    EXPECT_EQ(status, 2) << report;
    EXPECT_NE(report.find("korvan: the temporary folder " + own.string() + " is not used: another user made it\n"),
              std::string::npos)
        << report;
    EXPECT_TRUE(fs::is_empty(Path("out2"))) << report;
}

// TMPDIR a folder another user may change (others may write into it, without the sticky bit): the
// run is refused in one line that names it, before anything is made (status 2). So is TMPDIR a
// folder where nothing can be made: not there, a file, a folder of the user's own it may not write
// into, for a convert and the rules sheet alike; the old korvan converted the drawing without its
// picture (220, status 1) and never named the folder.
TEST_F(KorvanPictureTrip, ATemporaryFolderThatCannotBeUsedIsRefusedBeforeAnyWork) {
    const std::string embedded = EmbeddedDrawing();
    const std::string open = Folder("open");
    fs::permissions(open, fs::perms::all);
    const auto [refused, refusal] = korvan_program::Run(
        "import " + Quoted(embedded) + " --save " + Quoted(Path("s.json")), "TMPDIR=" + Quoted(open) + " ");
    EXPECT_EQ(refusal, 2) << refused;
    EXPECT_EQ(refused, "korvan: the temporary folder " + open + " is not used: " + open +
                           " is a folder others may write into\n");
    EXPECT_FALSE(fs::exists(Path("s.json")));
    EXPECT_TRUE(fs::is_empty(open));

    const korvan_folder::PlainUser user(folder_);
    const std::string closed = Folder("closed");  // the plain user's own, which it may not write into
    if (geteuid() == 0) {
        ASSERT_EQ(chown(closed.c_str(), 65534, 65534), 0);
    }
    fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string out = Folder("out2");
    fs::permissions(out, fs::perms::all);
    const struct {
        std::string folder;
        std::string why;
        bool plainUser;
    } cases[] = {
        {Path("missing"), "no such folder", false},
        {Write("file", "a file\n"), "it is no folder", false},
        {closed, "permission denied: " + closed, true},
    };
    for (const auto& c : cases) {
        if (c.plainUser && !user.Skip().empty()) {
            std::printf("not run as a plain user: %s\n", user.Skip().c_str());
            continue;
        }
        // A drawing's pictures, and the rules sheet's private folder.
        for (const std::string& arguments : {"convert " + Quoted(embedded) + " " + Quoted(out + "/"),
                                             std::string("rules export --set OUTPUTINSIDEBLUEFRAME=1")}) {
            const std::string shell = "TMPDIR=" + Quoted(c.folder) + " ";
            const auto [report, status] =
                c.plainUser ? user.Run(arguments, shell) : korvan_program::Run(arguments, shell);
            EXPECT_EQ(status, 2) << arguments << "\n" << report;
            EXPECT_EQ(report, "korvan: the temporary folder " + c.folder + " is not used: " + c.why + "\n")
                << arguments;
        }
        EXPECT_TRUE(fs::is_empty(out)) << c.folder;
    }
}

// The pictures an import reads out of a drawing are its user's alone while they are written, in a
// shared temporary folder too (1777, as /tmp): each is made 0600 in a folder of its own 0700, and
// so is everything else korvan writes there. The old import made the pictures' folder 0755 and the
// picture 0644: another user read a private drawing's picture while the import ran.
TEST_F(KorvanPictureTrip, PicturesReadOutOfADrawingAreTheUsersAloneWhileWritten) {
    const std::string embedded = EmbeddedDrawing();
    const std::string shared = Folder("shared");
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string log = Path("writes.log");
    const auto [report, status] =
        korvan_program::Run("import " + Quoted(embedded) + " --svg " + Quoted(Path("back.svg")),
                            "umask 022 && TMPDIR=" + Quoted(shared) + " " + first_writes::Noted(log));
    EXPECT_EQ(status, 0) << report;
    int pictures = 0;
    for (const first_writes::FirstWrite& write : first_writes::Below(log, shared)) {
        pictures += write.path.find(".tmp.d/") != std::string::npos ? 1 : 0;
        EXPECT_EQ(write.mode & 077, 0u) << write.path << " was " << std::oct << write.mode;
        EXPECT_EQ(write.folder, 0700u) << write.path << ": its folder was " << std::oct << write.folder;
    }
    EXPECT_EQ(pictures, 1) << report;
}

// A 24-bit bitmap of 2 x 2 pixels stored top down (its height -2), and the same picture stored
// bottom up: each is placed by its text, and a convert and an import back give the same bitmap of
// both, its rows in their order.
TEST_F(KorvanPictureTrip, APictureStoredTopDownIsPlacedAsOneStoredBottomUp) {
    using bitmap_file::Rgb;
    const std::vector<std::vector<Rgb>> rows = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}};
    Folder("out");
    std::vector<jwtest::Bytes> trips;
    for (const bool topDown : {true, false}) {
        SCOPED_TRACE(topDown ? "top down" : "bottom up");
        const std::string name = topDown ? "down" : "up";
        const std::string stored = bitmap_file::Bitmap24(rows, topDown);
        const std::string picture = Write(name + ".bmp", stored);
        const std::string drawing = DrawingPlacing(name + ".jww", picture);
        const auto [report, placed] = ImportPicture(drawing, Path(name + ".svg"));
        EXPECT_EQ(placed, jwtest::Bytes(stored.begin(), stored.end())) << "the picture is the file's";
        const auto [converted, status] = RunHere("convert " + Quoted(drawing) + " " + Quoted(Path("out")));
        ASSERT_EQ(status, 0) << converted;
        trips.push_back(ImportPicture(Path("out/" + name + ".jww"), Path(name + "-back.svg")).second);
    }
    ASSERT_EQ(trips.size(), 2u);
    EXPECT_FALSE(trips[0].empty());
    EXPECT_EQ(trips[0], trips[1]);
    const std::vector<COLORREF> pixels = PixelsOf(trips[0]);
    EXPECT_EQ(pixels, (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)}));
}

}  // namespace
