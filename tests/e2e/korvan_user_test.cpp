// korvan as a Jw_cad user runs it from a shell: drawings under Japanese names (copies of the
// samples in a folder of the test's own), the exit statuses of the table in the README, a batch
// with a broken file, a failed import that must not replace a saved store, an interrupted
// convert, and pictures whose Japanese texts a viewer renders.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "hostsim/store_json.h"
#include "hostsim/test_host.h"
#include "korvan_folder.h"
#include "korvan_program.h"
#include "svg_picture.h"

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;

using korvan_folder::kSamples;
using korvan_folder::ReadFile;

// A folder of the test's own, removed at the end; the samples are copied into it under new names.
class UserFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kSamples / "Test1.jww")) << "the sample drawings are expected in " << kSamples;
        folder_ = fs::temp_directory_path() / ("korvan-user-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A writable copy of a sample under `name`, its path.
    std::string Copy(const std::string& sample, const std::string& name) {
        return korvan_folder::CopySample(sample, folder_ / name);
    }
    // A drawing cut after `bytes` bytes.
    std::string Cut(const std::string& sample, size_t bytes, const std::string& name) {
        std::ofstream(folder_ / name, std::ios::binary) << ReadFile(kSamples / sample).substr(0, bytes);
        return (folder_ / name).string();
    }
    std::string Folder(const std::string& name) {
        fs::create_directories(folder_ / name);
        return (folder_ / name).string();
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

// The lines of the report of one file: from its first line to the next line that starts a file.
std::string ReportOf(const std::string& output, const std::string& path) {
    const size_t start = output.find(path + ":");
    if (start == std::string::npos) return {};
    size_t end = output.find('\n', start);
    while (end != std::string::npos && end + 1 < output.size() && output[end + 1] == ' ') {
        end = output.find('\n', end + 1);
    }
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Names in kana, kanji, full-width letters, and characters whose Shift-JIS or UTF-8 bytes look like
// separators or lead bytes (表 and ソ end in 0x5C in Shift-JIS, 例 ends in 0x8B in UTF-8).
TEST_F(UserFolder, DrawingsUnderJapaneseNamesImportConvertAndImportAgainTheSame) {
    const std::vector<std::pair<std::string, std::string>> names = {{"Test1.jww", "ひらがなとカタカナ.jww"},
                                                                    {"Test2.jww", "図面.jww"},
                                                                    {"Test3.jww", "ＡＢＣ１２３.jww"},
                                                                    {"Test4.jww", "表.jww"},
                                                                    {"Test5.jww", "例.jww"},
                                                                    {"Test6.jww", "ソ.jww"}};
    std::string files;
    std::vector<std::string> paths;
    for (const auto& [sample, name] : names) {
        paths.push_back(Copy(sample, name));
        files += " '" + paths.back() + "'";
    }
    const auto [imported, importStatus] = korvan_program::Run("import" + files);
    ASSERT_EQ(importStatus, 0) << imported;
    for (const std::string& path : paths) {
        const std::string title = fs::path(path).stem().string();
        EXPECT_NE(ReportOf(imported, path).find("  drawing \"" + title + "\""), std::string::npos) << path << "\n"
                                                                                                   << imported;
    }
    // Converted with rules that keep auxiliary lines and temporary points, the drawings read back
    // say what the first import said, after each file's own path; without them, the export says
    // what it leaves out.
    const std::string rules = Path("規則.ini");
    std::ofstream(rules, std::ios::binary) << "[JWCADOUT]\r\nOUTPUTSUBLINE=1\r\n";
    const std::string out = Folder("出力 フォルダ");
    const std::vector<std::string> tricky(paths.begin() + 3, paths.end());
    const std::string some = " '" + tricky[0] + "' '" + tricky[1] + "' '" + tricky[2] + "'";
    const auto [converted, convertStatus] =
        korvan_program::Run("convert" + some + " '" + out + "' --rules '" + rules + "'");
    ASSERT_EQ(convertStatus, 0) << converted;
    EXPECT_EQ(converted.find("left out"), std::string::npos) << converted;
    std::string again;
    for (const std::string& path : tricky) {
        const std::string target = (fs::path(out) / fs::path(path).filename()).string();
        EXPECT_NE(converted.find(target + ": written, "), std::string::npos) << target << "\n" << converted;
        again += " '" + target + "'";
    }
    const auto [reread, rereadStatus] = korvan_program::Run("import" + again);
    ASSERT_EQ(rereadStatus, 0) << reread;
    for (const std::string& path : tricky) {
        const std::string first = ReportOf(imported, path);
        const std::string second = ReportOf(reread, (fs::path(out) / fs::path(path).filename()).string());
        ASSERT_FALSE(second.empty()) << path << "\n" << reread;
        EXPECT_EQ(second.substr(second.find('\n')), first.substr(first.find('\n'))) << path;
    }
    const auto [plain, plainStatus] = korvan_program::Run("convert '" + tricky[0] + "' '" + out + "'");
    EXPECT_EQ(plainStatus, 0) << plain;
    EXPECT_NE(plain.find("  9 temporary points left out: OUTPUTSUBLINE=0\n"), std::string::npos) << plain;
}

TEST_F(UserFolder, ANameShiftJisCannotHoldIsRefusedInOneLine) {
    const std::string file = Copy("Test1.jww", "plan-😀.jww");
    const auto [output, status] = korvan_program::Run("import '" + file + "'");
    EXPECT_EQ(status, 2) << output;
    EXPECT_EQ(output, "korvan: a name Shift-JIS cannot hold, which the plug-in cannot open: " + file + "\n");
}

// The exit statuses: 0 all done, 1 errors reported (what could be made is written), 2 a usage
// error or an unreadable input, 3 stopped. Each refusal is one line.
TEST_F(UserFolder, ExitStatusesFollowTheTable) {
    const std::string good = Copy("Test1.jww", "good.jww");
    const std::string cut = Cut("Test7.jww", ReadFile(kSamples / "Test7.jww").size() / 2, "half.jww");
    const std::string stub = Cut("Test1.jww", 3000, "stub.jww");
    struct Case {
        std::string arguments;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"import '" + good + "'", 0, "errors: 0"},
        {"--help", 0, "import"},
        {"import '" + cut + "'", 1, "errors: 1"},
        {"import '" + stub + "'", 1, "no drawing was made"},
        {"frobnicate", 2, "korvan: unknown verb: frobnicate"},
        {"import", 2, "korvan: import needs drawings to import"},
        {"import '" + folder_.string() + "'", 2, "korvan: a folder, not a drawing: "},
        {"import '" + Path("none.jww") + "'", 2, "korvan: no such file: "},
        {"import '" + good + "' --bogus", 2, "korvan: unknown argument to import: --bogus"},
        {"dim radius --load x.json", 2, "korvan: --pick is required"},
        {"export", 2, "korvan: no drawing to export"},
        {"run --plugin korvan_boundary_plugin --command 4756 --data list", 3, "korvan: command 4756 stopped: "},
    };
    for (const Case& c : cases) {
        const auto [output, status] = korvan_program::Run(c.arguments);
        EXPECT_EQ(status, c.status) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << c.arguments << "\n" << output;
        if (c.status == 2) {
            EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << c.arguments << "\n" << output;
        }
    }
}

// A failed import leaves the saved store and picture as they were, and no temporary file beside
// them; a good one replaces them whole.
TEST_F(UserFolder, AFailedImportOverwritesNothing) {
    const std::string good = Copy("Test1.jww", "図面.jww");
    const std::string stub = Cut("Test1.jww", 3000, "壊れた.jww");
    const std::string store = Path("保存.json");
    const std::string svg = Path("保存.svg");
    std::ofstream(store) << "the user's store";
    std::ofstream(svg) << "the user's picture";
    const auto [failed, failedStatus] =
        korvan_program::Run("import '" + stub + "' --save '" + store + "' --svg '" + svg + "'");
    EXPECT_EQ(failedStatus, 1) << failed;
    EXPECT_NE(failed.find(store + ": not written, nothing was made"), std::string::npos) << failed;
    EXPECT_EQ(failed.find("store saved"), std::string::npos) << failed;
    EXPECT_EQ(ReadFile(store), "the user's store");
    EXPECT_EQ(ReadFile(svg), "the user's picture");
    const auto [saved, savedStatus] =
        korvan_program::Run("import '" + good + "' --save '" + store + "' --svg '" + svg + "'");
    EXPECT_EQ(savedStatus, 0) << saved;
    EXPECT_EQ(ReadFile(store).rfind("{", 0), 0u);
    EXPECT_NE(ReadFile(svg).find("</svg>"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().filename().string().find(".korvan-"), std::string::npos) << entry.path();
    }
}

// A batch with a broken file in the middle: the good files are written, the broken one says why
// in one line, each report follows its file, and the status says errors were reported.
TEST_F(UserFolder, ABatchWithABrokenFileFinishes) {
    const std::string first = Copy("Test2.jww", "一.jww");
    const std::string broken = Cut("Test1.jww", 3000, "二.jww");
    const std::string third = Copy("Test3.jww", "三.jww");
    const std::string out = Folder("OUT");
    const auto [output, status] =
        korvan_program::Run("convert '" + first + "' '" + broken + "' '" + third + "' '" + out + "'");
    EXPECT_EQ(status, 1) << output;
    const std::string written1 = out + "/一.jww: written, ";
    const std::string refused = out + "/二.jww: not written: ";
    const std::string written3 = out + "/三.jww: written, ";
    ASSERT_NE(output.find(written1), std::string::npos) << output;
    ASSERT_NE(output.find(refused), std::string::npos) << output;
    ASSERT_NE(output.find(written3), std::string::npos) << output;
    EXPECT_LT(output.find(written1), output.find(broken + ":")) << "the first file is reported before the second";
    EXPECT_LT(output.find(refused), output.find(third + ":"));
    // The export of the first file leaves no log mode behind: the broken file's error is listed,
    // not passed over as it would be in a batch that logs its errors.
    EXPECT_NE(output.find(broken + ": no drawing was made\n  errors: 1\n    101 "), std::string::npos) << output;
    EXPECT_NE(output.find(refused + "指定したファイルが破損しています。"), std::string::npos) << output;
    EXPECT_TRUE(fs::exists(out + "/一.jww"));
    EXPECT_FALSE(fs::exists(out + "/二.jww"));
    EXPECT_TRUE(fs::exists(out + "/三.jww"));
}

// A file of the folder whose name starts and ends so.
bool HasFile(const fs::path& folder, const std::string& start, const std::string& end) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(start) && name.ends_with(end)) return true;
    }
    return false;
}

bool HasExportTemporary(const fs::path& folder) { return HasFile(folder, "jww", ".tmp"); }

// SIGINT or SIGTERM in the middle of a convert: korvan ends with status 3, the outputs written
// before stay and read back clean, and no half-written temporary file is left.
TEST_F(UserFolder, AnInterruptedConvertKeepsWhatWasFinishedAndRemovesTemporaries) {
    for (const int signal : {SIGINT, SIGTERM}) {
        std::vector<std::string> arguments = {"convert"};
        for (int round = 0; round < 2; ++round) {
            for (const char* sample : {"Test1.jww", "Test4.jww", "Test7.jww", "Test6.jww"}) {
                arguments.push_back(Copy(sample, std::to_string(round) + "-" + sample));
            }
        }
        const fs::path out = Folder("OUT-" + std::to_string(signal));
        arguments.push_back(out.string());
        const pid_t child = korvan_program::Spawn(arguments);
        ASSERT_NE(child, 0);
        // Interrupt once a file is finished, while a later export writes its temporary file: the
        // wait ends at that or at the convert's end, however long either takes.
        int status = 0;
        bool ended = false;
        bool finished = false;
        while (!ended) {
            finished = finished || HasFile(out, "", ".jww");
            if (finished && HasExportTemporary(out)) break;
            ended = waitpid(child, &status, WNOHANG) == child;
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        ASSERT_FALSE(ended) << "the convert ended before it could be interrupted";
        kill(child, signal);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << signal;
        EXPECT_EQ(WEXITSTATUS(status), 3) << "signal " << signal;
        EXPECT_FALSE(HasExportTemporary(out)) << "signal " << signal;
        std::string written;
        for (const auto& entry : fs::directory_iterator(out)) written += " '" + entry.path().string() + "'";
        ASSERT_FALSE(written.empty());
        const auto [read, readStatus] = korvan_program::Run("import" + written);
        EXPECT_EQ(readStatus, 0) << read;
    }
}

// Ink pixels inside a drawing-space box of a rendered picture.
int InkIn(const svg_picture::Picture& picture, double x0, double y0, double x1, double y1) {
    int ink = 0;
    int px0 = 0, py0 = 0, px1 = 0, py1 = 0;
    picture.PixelOf(x0, y1, px0, py0);
    picture.PixelOf(x1, y0, px1, py1);
    for (int py = std::max(py0, 0); py <= std::min(py1, picture.height - 1); ++py) {
        for (int px = std::max(px0, 0); px <= std::min(px1, picture.width - 1); ++px) {
            ink += picture.IsBackground(px, py, 255) ? 0 : 1;
        }
    }
    return ink;
}

// Japanese texts are drawn in a Japanese font: the one stroke of "一" leaves far less ink than the
// many strokes of "驚" (a missing glyph would be drawn as two alike boxes).
TEST_F(UserFolder, JapaneseTextsRenderInTheirOwnGlyphs) {
    const std::string store = Path("文字.json");
    {
        hostsim::TestHost host;
        host.Host().Drawings().Create("\x95\xb6\x8e\x9a");  // 文字
        hr::Set<double>(host.Host().Attributes().text, hr::kHeight - hr::kTextAttributes, 40.0);
        hr::Set<double>(host.Host().Attributes().text, hr::kBaseCos - hr::kTextAttributes, 1.0);
        hr::Set<double>(host.Host().Attributes().text, hr::kWidthFactor - hr::kTextAttributes, 1.0);
        HostAddText("\x88\xea", {0, 0});         // 一
        HostAddText("\x8b\xc1", {200, 0});       // 驚
        HostAddLine({-100, -100}, {300, -100});  // below them, for the view box
        std::ofstream(store) << hostsim::StoreJsonText(host.Host());
    }
    const std::string svg = Path("文字.svg");
    const auto [output, status] = korvan_program::Run("show '" + store + "' --svg '" + svg + "'");
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(ReadFile(svg).find(">驚</text>"), std::string::npos);
    const svg_picture::Picture picture = svg_picture::Render(svg, 800);
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    const int one = InkIn(picture, -50, -50, 90, 90);
    const int many = InkIn(picture, 150, -50, 290, 90);
    EXPECT_GT(one, 0) << "the text is drawn";
    EXPECT_GT(many, 3 * one) << "drawn in a font that has the characters";
}

}  // namespace
