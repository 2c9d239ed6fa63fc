// The ways a run ends that once left files behind: a reader of the report that goes (korvan ends by
// SIGPIPE, as the convention has it, its picture library removed first), a store written into a
// pipe whose reader goes (not written, and said), an interrupt while the import reads a drawing's
// pictures into its folder, and a convert whose output folder is moved away while a drawing is
// written (its temporary file removed where it lies, the folder said to be gone).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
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

// korvan started as a shell starts it, with TMPDIR set to `temporary`, its standard output and its
// errors the test's descriptors `output` and `errors`.
pid_t SpawnKorvan(const std::vector<std::string>& arguments, const std::string& temporary, int output, int errors) {
    const std::string out = "/dev/fd/" + std::to_string(output), err = "/dev/fd/" + std::to_string(errors);
    return korvan_program::Spawn(arguments, out.c_str(), err.c_str(), nullptr, {"TMPDIR=" + temporary});
}

// Everything below a folder, by path.
std::vector<std::string> Below(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) found.push_back(entry.path().string());
    return found;
}

class KorvanLeftBehind : public KorvanFolder {
protected:
    // A drawing of `inserts` inserts of a block whose text places a linked picture, its path.
    std::string PictureDrawing(const std::string& name, int inserts) {
        const std::string picture = Path("plan.bmp");
        jwtest::WriteBytes(picture, jwtest::BitmapFile(4, 4, 1));
        jwtest::JwwFixture file;
        file.Count(DWORD(inserts));
        for (int i = 0; i < inserts; ++i) file.Insert(1, 100.0 * (i % 50), 100.0 * (i / 50));
        file.Count(1).Definition(1, "pictures", 1);
        const std::string link = "^@BM" + Win32UnmapPath(picture) + ",20,20";
        file.Text(link.c_str(), 0, 0);
        const std::string drawing = Path(name);
        jwtest::WriteBytes(drawing, jwtest::Joined(file.Get(), jwtest::ImageSection({})));
        return drawing;
    }
    // A temporary folder of the run's own, which only the user may enter.
    std::string TemporaryFolder(const std::string& name) {
        const std::string folder = Folder(name);
        fs::permissions(folder, fs::perms::owner_all);
        return folder;
    }
};

// `korvan import ... | head -1`: the reader goes after the first line. korvan ends by SIGPIPE, as a
// program the signal ends does (a shell says 141), without a word, and its picture library is gone
// from the temporary folder (the old korvan, ended by the signal itself, left it there).
TEST_F(KorvanLeftBehind, AReaderOfTheReportThatGoesEndsKorvanBySigpipeWithNothingLeft) {
    const std::string drawing = PictureDrawing("placed.jww", 20);
    const std::string temporary = TemporaryFolder("tmp");
    const std::string errors = Path("errors.txt");
    std::vector<std::string> arguments = {"import"};
    for (int i = 0; i < 200; ++i) arguments.push_back(drawing);
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const int said = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t korvan = SpawnKorvan(arguments, temporary, report[1], said);
    close(report[1]);
    close(said);
    ASSERT_NE(korvan, 0);
    // The first line, as head -1 reads it, then the reader goes.
    std::string line;
    for (char c = 0; line.find('\n') == std::string::npos && read(report[0], &c, 1) == 1;) line += c;
    close(report[0]);
    EXPECT_EQ(line, drawing + ":\n");
    int status = 0;
    ASSERT_EQ(waitpid(korvan, &status, 0), korvan);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
    EXPECT_EQ(korvan_folder::ReadFile(errors), "");
    EXPECT_EQ(Below(temporary), std::vector<std::string>{});
}

// --save or --svg into a pipe whose reader reads 100 bytes and goes: the output is not written,
// korvan says so and why, and ends with status 1 (the old korvan ended by SIGPIPE without a word).
TEST_F(KorvanLeftBehind, AStoreIntoAPipeWhoseReaderGoesIsSaidNotWritten) {
    const std::string drawing = PictureDrawing("placed.jww", 2000);
    const std::string temporary = TemporaryFolder("tmp");
    const std::string fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& [option, what] : {std::pair{"--save", "the store"}, std::pair{"--svg", "the drawing"}}) {
        const std::string output = Path(std::string("output") + option);
        const int written = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t korvan = SpawnKorvan({"import", drawing, option, fifo}, temporary, written, written);
        close(written);
        ASSERT_NE(korvan, 0);
        const int reader = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        char bytes[100];
        for (size_t got = 0; got < sizeof bytes;) {
            const ssize_t n = read(reader, bytes + got, sizeof bytes - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        close(reader);
        int status = 0;
        ASSERT_EQ(waitpid(korvan, &status, 0), korvan);
        const std::string said = korvan_folder::ReadFile(output);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << option << " " << status << "\n" << said;
        EXPECT_NE(said.find(std::string("korvan: cannot write ") + what + " " + fifo + ": broken pipe: " + fifo + "\n"),
                  std::string::npos)
            << said;
        EXPECT_EQ(Below(temporary), std::vector<std::string>{}) << option;
    }
}

// SIGTERM or SIGHUP while the import reads the pictures of a drawing into its pictures folder
// ("jwi*.tmp.d"), the import going on to make its next picture there as the watcher removes the
// folder (a library of the test holds the removal until then, signal_while_pictures_are_read.cc):
// the temporary folder holds nothing at korvan's end (the old korvan left the folder with the
// pictures made after it had emptied it).
TEST_F(KorvanLeftBehind, AnInterruptWhileTheImportReadsItsPicturesLeavesNoPicturesFolder) {
    const std::string linked = PictureDrawing("linked.jww", 200);
    const auto [converted, convertStatus] =
        korvan_program::Run("convert " + Quoted(linked) + " " + Quoted(Folder("in")));
    ASSERT_EQ(convertStatus, 0) << converted;
    const std::string embedded = Path("in/linked.jww");
    for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"}}) {
        const std::string temporary = TemporaryFolder(std::string("tmp-") + name);
        const std::string hook = "TMPDIR=" + Quoted(temporary) + " KORVAN_TEST_SIGNAL=" + std::to_string(signal) +
                                 " LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_signal_while_pictures_are_read.so ";
        const auto [output, status] = korvan_program::Run("import " + Quoted(embedded), hook);
        EXPECT_EQ(status, 3) << name << "\n" << output;
        EXPECT_NE(output.find(std::string("korvan: interrupted (") + name + ")"), std::string::npos) << output;
        EXPECT_EQ(Below(temporary), std::vector<std::string>{}) << name;
    }
}

// A convert whose output folder is moved away as the export writes its first drawing there (a
// library of the test moves it as the export makes its temporary file, move_folder_at_temp_file.cc):
// the first drawing is written whole into the folder the walk reached, where it now lies, with no
// temporary file beside it, and said written; the second is not written because the folder is gone.
TEST_F(KorvanLeftBehind, AConvertWhoseOutputFolderIsMovedAwayWritesIntoTheFolderWalkedAndSaysTheNextIsGone) {
    const std::string first = Copy("Test2.jww", "in/b1.jww");
    const std::string second = Copy("Test3.jww", "in/b2.jww");
    const std::string out = Folder("out");
    const std::string moved = Path("out-moved");
    const std::string hook =
        "KORVAN_TEST_MOVED=" + Quoted(moved) + " LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_move_folder_at_temp_file.so ";
    const auto [output, status] =
        korvan_program::Run("convert " + Quoted(first) + " " + Quoted(second) + " " + Quoted(out), hook);
    EXPECT_EQ(status, 1) << output;
    ASSERT_TRUE(fs::is_directory(moved)) << output;
    EXPECT_EQ(Below(moved), std::vector<std::string>{moved + "/b1.jww"});
    const std::string written =
        out + "/b1.jww: written, " + std::to_string(fs::file_size(moved + "/b1.jww")) + " bytes\n";
    EXPECT_NE(output.find(written), std::string::npos) << output;
    EXPECT_NE(output.find(out + "/b2.jww: not written: no such folder: " + out + "\n"), std::string::npos) << output;
}

}  // namespace
