// korvan's report where it cannot be written, as a user meets it: standard output sent to
// /dev/full, to a full file system, or past the file size limit. The run says so on stderr in one
// line, once, and ends with status 1; the drawings are written all the same, and what the report
// holds is the start of the report a run that can write it gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;
using korvan_folder::ReadFile;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

const std::string kNoSpace = "korvan: cannot write the report: no space left on device\n";
const std::string kTooLarge =
    "korvan: cannot write the report: file too large: over the file size limit of this process\n";

class KorvanReport : public KorvanFolder {
protected:
    // korvan's stderr and status, its standard output sent where `redirect` (a shell redirection
    // of "$@", as a user types it after the command) sends it, from the test's folder.
    std::pair<std::string, int> Korvan(const std::string& arguments, const std::string& redirect,
                                       const std::string& before = "") {
        return korvan_program::Run(
            arguments, "cd " + Quoted(folder_) + " && " + before + "sh -c 'exec \"$@\" " + redirect + "' sh ");
    }
    // Twenty drawings with Japanese names, as a user's folder of them: the arguments of a batch.
    std::string Drawings() {
        std::string arguments;
        for (int i = 0; i < 20; ++i) {
            const char* sample = i % 2 == 0 ? "Test6.jww" : "Test3.jww";
            const std::string name = "図面" + std::to_string(i) + ".jww";
            Copy(sample, "in/" + name);
            arguments += " in/" + name;
        }
        return arguments;
    }
    // The drawings the batch wrote into out/, each whole.
    void ExpectDrawingsWritten(const std::string& arguments) {
        size_t count = 0;
        for (size_t at = arguments.find(" in/"); at != std::string::npos; at = arguments.find(" in/", at + 1)) {
            const size_t end = arguments.find(' ', at + 1);
            const std::string name = arguments.substr(at + 4, end == std::string::npos ? end : end - at - 4);
            EXPECT_EQ(ReadFile(Path("out/" + name)).substr(0, 7), "JwwData") << name;
            ++count;
        }
        EXPECT_EQ(count, 20u);
    }
};

// /dev/full takes no byte: the report of an import, of a batch that still writes every drawing,
// and the help and the version, each say so once; the status is 1.
TEST_F(KorvanReport, AReportSentToAFullDeviceSaysSo) {
    const std::string batch = Drawings();
    Folder("out");
    for (const std::string& arguments : {std::string("import in/図面0.jww"), "convert" + batch + " out/",
                                         std::string("--help"), std::string("--version"), "import" + batch}) {
        const auto [errors, status] = Korvan(arguments, ">/dev/full");
        EXPECT_EQ(status, 1) << arguments << "\n" << errors;
        EXPECT_EQ(errors, kNoSpace) << arguments;
    }
    ExpectDrawingsWritten(batch);

    // Where the report can be written, nothing is said and the status is the run's own.
    const auto [errors, status] = Korvan("convert" + batch + " out/", ">report.txt");
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_NE(ReadFile(Path("report.txt")).find("out/図面19.jww: written, "), std::string::npos);
}

// A file system with 8 KB free, of the test's own where the sandbox lets a user mount one: the
// report of a batch of twenty drawings (written to another disk) does not fit. What it holds is
// the start of the whole report.
TEST_F(KorvanReport, AReportOnAFullDiskSaysSo) {
    if (std::system("unshare -rm sh -c 'mount -t tmpfs -o size=8k tmpfs /tmp' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "this sandbox lets no user mount a small file system; the file size limit stands in for it";
    }
    const std::string batch = Drawings();
    Folder("out");
    const std::string full = Folder("full");
    const auto [whole, wholeStatus] = Korvan("convert" + batch + " out/", ">whole.txt");
    ASSERT_EQ(wholeStatus, 0) << whole;
    const std::string report = ReadFile(Path("whole.txt"));
    ASSERT_GT(report.size(), 8192u) << "a report that fits proves nothing";
    // The full file system lives in the namespace of the run: what the report holds is copied out.
    const std::string mount =
        "unshare -rm sh -c 'mount -t tmpfs -o size=8k tmpfs full && { \"$@\" >full/report.txt; status=$?; "
        "cat full/report.txt >cut.txt; exit $status; }' sh ";
    const auto [errors, status] =
        korvan_program::Run("convert" + batch + " out/", "cd " + Quoted(folder_) + " && " + mount);
    EXPECT_EQ(status, 1) << errors;
    EXPECT_EQ(errors, kNoSpace);
    const std::string cut = ReadFile(Path("cut.txt"));
    EXPECT_LT(cut.size(), report.size());
    EXPECT_EQ(report.substr(0, cut.size()), cut) << "the start of the report";
    ExpectDrawingsWritten(batch);
}

// The file size limit (`ulimit -f`) cuts the report of an import of twenty drawings short: said
// once, in the words of a drawing that outgrows it, status 1; the report holds the start of the
// whole one.
TEST_F(KorvanReport, AReportPastTheFileSizeLimitSaysSo) {
    const std::string batch = Drawings();
    const auto [whole, wholeStatus] = Korvan("import" + batch, ">whole.txt");
    ASSERT_EQ(wholeStatus, 0) << whole;
    const std::string report = ReadFile(Path("whole.txt"));
    const auto [errors, status] = Korvan("import" + batch, ">cut.txt", "ulimit -f 4 && ");
    EXPECT_EQ(status, 1) << errors;
    EXPECT_EQ(errors, kTooLarge);
    const std::string cut = ReadFile(Path("cut.txt"));
    EXPECT_LT(cut.size(), report.size());
    EXPECT_EQ(report.substr(0, cut.size()), cut) << "the start of the report";
}

}  // namespace
