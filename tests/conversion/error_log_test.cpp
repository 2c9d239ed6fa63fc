// The CSV error logs: folder and file names, quoting, the lines of the error list, and appending
// to the file with its folder made when missing.
#include "conversion/error_log.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conversion/error_status.h"
#include "conversion/extr_cmd_dll.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Builds the string from the stored length, so a zero byte inside the text would not hide what
// follows it.
std::string Bytes(const CString& text) {
    return std::string(static_cast<LPCSTR>(text), static_cast<size_t>(text.GetLength()));
}

std::string Sjis(const char* utf8) { return Win32Utf8ToSjis(utf8); }

// The drive letter is put in upper case. Without a drive the folder is still given from a root,
// with the leading backslash.
TEST(ErrorLogNames, TheFolderLiesAtTheRootOfTheSettingsDrive) {
    EXPECT_EQ(Bytes(ConvBuildLogFolder("d:")), "D:\\JwTransLog");
    EXPECT_EQ(Bytes(ConvBuildLogFolder("")), "\\JwTransLog");
}

struct NameCase {
    const char* prefix;
    int year, month, day;
    const char* path;
};

class ErrorLogPaths : public testing::TestWithParam<NameCase> {};

// The name is the prefix, an underscore and two digits each for year, month and day. Only the last
// two digits of the year count, so 2109 gives 09, and March 7 is padded to 0307.
TEST_P(ErrorLogPaths, CarryTheDateOfTheCommand) {
    const NameCase& c = GetParam();
    EXPECT_EQ(Bytes(ConvBuildLogPath("C:\\JwTransLog", c.prefix, c.year, c.month, c.day)), c.path);
}

INSTANTIATE_TEST_SUITE_P(Cases, ErrorLogPaths,
                         testing::Values(NameCase{"JwImport", 2026, 3, 7, "C:\\JwTransLog\\JwImport_260307.csv"},
                                         NameCase{"JwExport", 2000, 12, 31, "C:\\JwTransLog\\JwExport_001231.csv"},
                                         NameCase{"JwImport", 2109, 1, 1, "C:\\JwTransLog\\JwImport_090101.csv"}));

TEST(ErrorLogNames, APathThatWouldNotFitGivesNoLog) {
    // "\JwImport_260102.csv" adds 20 bytes; the path and its zero must fit in MAX_PATH.
    EXPECT_TRUE(ConvBuildLogPath(CString('x', MAX_PATH), "JwImport", 2026, 1, 2).IsEmpty());
    // With MAX_PATH at 260, a folder of 239 bytes and the 20 added make 259, which leaves one byte
    // for the zero. One more byte in the folder gives an empty path, not a shortened one.
    const CString fits = ConvBuildLogPath(CString('x', MAX_PATH - 1 - 20), "JwImport", 2026, 1, 2);
    EXPECT_EQ(fits.GetLength(), MAX_PATH - 1);
    EXPECT_TRUE(ConvBuildLogPath(CString('x', MAX_PATH - 20), "JwImport", 2026, 1, 2).IsEmpty());
}

struct FieldCase {
    const char* text;
    const char* field;
};

class CsvFields : public testing::TestWithParam<FieldCase> {};

// A comma, a quote or a line break brings the quotes, and a quote inside is doubled, so say "x"
// becomes "say ""x""". Backslashes and the empty text stay as they are.
TEST_P(CsvFields, AreQuotedOnlyWhenTheyHoldAStopCharacter) {
    EXPECT_EQ(Bytes(ConvCsvField(GetParam().text)), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvFields,
                         testing::Values(FieldCase{"C:\\a\\b.jww", "C:\\a\\b.jww"}, FieldCase{"", ""},
                                         FieldCase{"C:\\a,b\\c.jww", "\"C:\\a,b\\c.jww\""},
                                         FieldCase{"say \"x\"", "\"say \"\"x\"\"\""},
                                         FieldCase{"two\r\nlines", "\"two\r\nlines\""}, FieldCase{"a\nb", "\"a\nb\""}));

class ErrorLogFile : public testing::Test {
protected:
    // The current file path belongs to the shared application object, so it is saved here and put
    // back in TearDown.
    void SetUp() override { savedPath_ = ConvGetApp()->GetCurrentFilePath(); }
    void TearDown() override { ConvGetApp()->SetCurrentFilePath(savedPath_); }
    CString Windows(const std::string& relative) { return folder_.Windows(relative); }
    std::string Read(const std::string& relative) { return folder_.Read(relative); }

    TempFolder folder_;
    // Has to stay below folder_, because members are initialised in the order of their declaration
    // and this one is made from it.
    const fs::path root_ = folder_.Path("");
    CString savedPath_;
};

TEST_F(ErrorLogFile, ListsEveryCodeAsPathAndTextInShiftJis) {
    CErrorStatusCtl errors;
    ConvGetApp()->SetCurrentFilePath("C:\\in,put\\a.jww");
    errors.Report(216);
    errors.Report(205);
    // Closes the entry of the first file, so that the next report opens a new one and picks up the
    // path set in between.
    errors.ClearCurrentInfo();
    ConvGetApp()->SetCurrentFilePath("C:\\b.jww");
    errors.Report(101);
    // One line per code, with the path repeated on each. The text of 216 holds a line break in the
    // message list; here it is gone, so the field needs no quotes and the record stays on one
    // line.
    const std::string expected =
        "\"C:\\in,put\\a.jww\"," +
        Sjis("ユーザー定義線種数の上限に達しました。登録できない線種を未定義線種で置き換えました。") +
        "\r\n\"C:\\in,put\\a.jww\"," + Sjis("直線のパラメータが異常です。") + "\r\n" + "C:\\b.jww," +
        Sjis("指定したファイルが破損しています。") + "\r\n";
    EXPECT_EQ(Bytes(ConvFormatErrorLog(errors)), expected);
}

TEST_F(ErrorLogFile, AppendsAndMakesTheLastFolderLevel) {
    const CString path = Windows("JwTransLog/JwImport_260307.csv");
    // The first call makes both folder and file; the second finds them and must add to the end
    // without replacing the first line.
    ASSERT_TRUE(ConvAppendErrorLog(path, "a,1\r\n"));
    ASSERT_TRUE(ConvAppendErrorLog(path, "b,2\r\n"));
    EXPECT_EQ(Read("JwTransLog/JwImport_260307.csv"), "a,1\r\nb,2\r\n");
}

TEST_F(ErrorLogFile, IsCreatedEvenWithNothingToWrite) {
    ASSERT_TRUE(ConvAppendErrorLog(Windows("empty.csv"), ""));
    EXPECT_TRUE(fs::exists(root_ / "empty.csv"));
    EXPECT_EQ(fs::file_size(root_ / "empty.csv"), 0u);
}

TEST_F(ErrorLogFile, FailsSilentlyWhereItCannotWrite) {
    // Only the last folder level is ever made, so with two levels missing nothing is created, not
    // even the first.
    EXPECT_FALSE(ConvAppendErrorLog(Windows("one/two/log.csv"), "x\r\n"));
    EXPECT_FALSE(fs::exists(root_ / "one"));
    EXPECT_FALSE(ConvAppendErrorLog("nofolder.csv", "x\r\n"));
    EXPECT_FALSE(ConvAppendErrorLog("", "x\r\n"));
    // A plain file stands where the folder would have to be.
    std::ofstream(root_ / "file") << "x";
    EXPECT_FALSE(ConvAppendErrorLog(Windows("file/log.csv"), "x\r\n"));
}

// An append cut short (the file size limit stands in for a full disk): FALSE, the failure noted
// for the host that tells its user, and the file as it was: an earlier log keeps its whole lines
// without the cut one, and a log the append made is gone.
TEST_F(ErrorLogFile, AnAppendCutShortLeavesTheFileAsItWas) {
    // The file already holds 5 bytes. Under the limit of 8 set below, only 3 of the 9 new bytes
    // fit; the 13 bytes for the new file do not fit either.
    std::ofstream(root_ / "earlier.csv", std::ios::binary) << "a,1\r\n";
    // Drops failures noted before this point, so that the two counted at the end are those of this
    // test.
    Win32TakeFileFailures();
    // By default this signal ends the process; ignored, it lets the write fail with an error that
    // the code can handle.
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, which allows the old value to be set
    // again.
    limited.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const BOOL earlier = ConvAppendErrorLog(Windows("earlier.csv"), "b,22222\r\n");
    const BOOL made = ConvAppendErrorLog(Windows("made.csv"), "c,333333333\r\n");
    // The limit and the signal handler are restored before the first check on the results, so
    // neither a failing check nor its output runs under the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, signal);
    EXPECT_FALSE(earlier);
    EXPECT_EQ(Read("earlier.csv"), "a,1\r\n");
    EXPECT_FALSE(made);
    EXPECT_FALSE(fs::exists(root_ / "made.csv"));
    const std::vector<Win32FileFailure> failures = Win32TakeFileFailures();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].error, DWORD(ERROR_FILE_TOO_LARGE));
    EXPECT_EQ(failures[0].path, (root_ / "earlier.csv").string());
    EXPECT_EQ(failures[1].path, (root_ / "made.csv").string());
}

}  // namespace
