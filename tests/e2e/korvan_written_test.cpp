// What korvan says of an exported drawing is what the put-in-place of that drawing did for its own
// target, told by the step itself: "written" with the size of the drawing put in place, whatever
// happens to the name afterwards (the user's link put there, the folder's owner writing over it,
// another run's drawing put over it), and "not written" with its cause where it was not put in
// place, never another file's size found under the name later. Each change is made at korvan's or
// the plug-in's own step by a library of the test (at_drawing_steps.cc), and two runs are
// interleaved by one of them running the other to its end at such a step.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;
using korvan_folder::ReadFile;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The shell's words that load the library and have it do `what` at `step`.
std::string AtStep(const std::string& step, const std::string& what) {
    return "KORVAN_TEST_AT=" + Quoted(step) + " KORVAN_TEST_DO=" + Quoted(what) +
           " LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_at_drawing_steps.so ";
}

std::string Written(const std::string& shown, uintmax_t size) {
    return shown + ": written, " + std::to_string(size) + " bytes\n";
}

using KorvanWritten = KorvanFolder;

// The user's own link out/b.jww to out/a.jww made right after a's drawing is put in place, and b's
// drawing refused by the file size limit: b is not written, with its cause, and a still holds a's
// drawing. The old korvan looked at b's name afterwards, found a's drawing through the link and
// said "out/b.jww: written" with a's size beside the error 101.
TEST_F(KorvanWritten, ADrawingRefusedIsNotWrittenWhateverItsNameLeadsToLater) {
    const std::string a = Copy("Test4.jww", "in/a.jww");
    const std::string b = Copy("Test7.jww", "in/b.jww");
    const std::string out = Folder("out");
    const std::string step = AtStep("placed:a.jww", "link:" + out + "/b.jww=a.jww");
    const auto [output, status] =
        korvan_program::Run("convert " + Quoted(a) + " " + Quoted(b) + " " + Quoted(out), "ulimit -f 100 && " + step);
    EXPECT_EQ(status, 1) << output;
    ASSERT_TRUE(fs::is_regular_file(out + "/a.jww")) << output;
    const uintmax_t size = fs::file_size(out + "/a.jww");
    EXPECT_NE(output.find(Written(out + "/a.jww", size)), std::string::npos) << output;
    EXPECT_NE(output.find(out + "/b.jww: not written: file too large: over the file size limit of this process\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find(out + "/b.jww: written"), std::string::npos) << output;
    EXPECT_TRUE(fs::is_symlink(out + "/b.jww")) << output;
    EXPECT_EQ(fs::file_size(out + "/a.jww"), size);
}

// The folder's owner writes 14 bytes of their own over the drawing right after it is put in place:
// the export, a convert and the save dialog's export each say the drawing written with the size it
// was put in place with (as the same run without the change writes it), never 14 bytes. The old
// korvan said "written, 14 bytes": it took the file under the name afterwards for its drawing.
TEST_F(KorvanWritten, ADrawingWrittenSaysTheSizeItWasPutInPlaceWith) {
    const std::string drawing = Copy("Test4.jww", "in/plan.jww");
    const std::string store = korvan_folder::ImportedStore(drawing, Path("in/plan.json"));
    struct Case {
        const char* what;
        std::string arguments;  // before the target
    };
    const Case cases[] = {
        {"export", "export --load " + Quoted(store) + " "},
        {"convert", "convert " + Quoted(drawing) + " "},
        {"the save dialog", "export --load " + Quoted(store) + " --answer name="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string plain = Path("plain.jww");
        const std::string target = Path("out.jww");
        fs::remove(plain);
        fs::remove(target);
        const auto [before, plainStatus] = korvan_program::Run(c.arguments + Quoted(plain));
        ASSERT_EQ(plainStatus, 0) << before;
        const uintmax_t size = fs::file_size(plain);
        const auto [output, status] =
            korvan_program::Run(c.arguments + Quoted(target), AtStep("placed:out.jww", "overwrite:" + target));
        EXPECT_EQ(status, 0) << output;
        EXPECT_EQ(ReadFile(target), "their own file");
        EXPECT_NE(output.find(Written(target, size)), std::string::npos) << output;
        EXPECT_EQ(output.find("written, 14 bytes"), std::string::npos) << output;
    }
}

// The user's own folder d and their link l to the folder e exchanged after korvan judged the target
// d/x.jww and before the plug-in walks to it: the drawing lands where the plug-in's walk led (e),
// and korvan says it written with its size there. The old korvan looked for it in the folder its
// own walk had reached and said "not written: the plug-in wrote nothing", "errors: 0".
TEST_F(KorvanWritten, ADrawingIsWrittenWhereThePlugInsWalkLed) {
    const std::string store = korvan_folder::ImportedStore(Copy("Test2.jww", "in/plan.jww"), Path("in/plan.json"));
    Folder("d");
    const std::string e = Folder("e");
    fs::create_symlink(e, Path("l"));
    const std::string target = Path("d/x.jww");
    const auto [output, status] =
        korvan_program::Run("export " + Quoted(target) + " --load " + Quoted(store),
                            AtStep("opened:" XANDREL_BIN_DIR "/", "exchange:" + Path("d") + "=" + Path("l")));
    EXPECT_EQ(status, 0) << output;
    ASSERT_TRUE(fs::is_symlink(Path("d"))) << output;
    ASSERT_TRUE(fs::is_regular_file(e + "/x.jww")) << output;
    EXPECT_NE(output.find(Written(target, fs::file_size(e + "/x.jww"))), std::string::npos) << output;
    EXPECT_EQ(output.find("not written"), std::string::npos) << output;
}

// Two runs converting the same drawing into one folder, the second run made to its end at a step of
// the first: right after the first put its drawing in place (the second's then put over it), and
// right after the first's look found the target's name free (the second's drawing then put there
// before the first's). The first says its drawing written, with its size, each time. The old korvan
// said "not written: the plug-in wrote nothing" for the drawing it wrote in the first interleaving,
// and in the second refused the target as "the folder holds out/Test4.jww, which the plug-in takes
// for the same file", naming the target's own spelling.
TEST_F(KorvanWritten, TwoRunsIntoOneFolderEachSayWhatTheyWrote) {
    const std::string drawing = Copy("Test4.jww", "in/Test4.jww");
    const std::string out = Folder("out");
    const std::string target = out + "/Test4.jww";
    const std::string convert = "convert " + Quoted(drawing) + " " + Quoted(out);
    const std::string second = std::string(XANDREL_BIN_DIR) + "/korvan " + convert + " >/dev/null 2>&1";
    for (const std::string& step : {std::string("placed:Test4.jww"), "missing:" + target}) {
        SCOPED_TRACE(step);
        fs::remove(target);
        const auto [output, status] =
            korvan_program::Run(convert, "KORVAN_TEST_LOOK=3 " + AtStep(step, "run:" + second));
        EXPECT_EQ(status, 0) << output;
        ASSERT_TRUE(fs::is_regular_file(target)) << output;
        EXPECT_NE(output.find(Written(target, fs::file_size(target))), std::string::npos) << output;
        EXPECT_EQ(output.find("not written"), std::string::npos) << output;
    }
}

}  // namespace
