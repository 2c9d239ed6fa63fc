// Ini files keep Windows semantics on real files: the exact bytes after each kind of write, the
// defaults and truncation of reads, name lists, integer forms, and failures that leave the file
// as it was.
#include "sys_test_support.h"

#include "platform/win32/pipe_feeder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

class Profile : public ::testing::Test {
protected:
    std::string Read(const char* section, const char* key, const char* def = "dflt", DWORD size = 64) {
        std::string buffer(size, '#');
        const DWORD n = GetPrivateProfileStringA(section, key, def, buffer.data(), size, file.c_str());
        EXPECT_EQ(buffer[n], '\0');
        return buffer.substr(0, n);
    }
    BOOL Write(const char* section, const char* key, const char* value) {
        return WritePrivateProfileStringA(section, key, value, file.c_str());
    }

    win32test::ScratchFolder scratch;
    std::string file = scratch / "Test.ini";
};

TEST_F(Profile, WritesGiveExactBytes) {
    ASSERT_TRUE(Write("Common", "Name", "\x95\x5C"));  // a trail byte equal to "\" is kept as is
    EXPECT_EQ(win32test::ReadBytes(file), "[Common]\r\nName=\x95\x5C\r\n");
    ASSERT_TRUE(Write("JWCADIN", "JWWCOLOR_1", "5"));
    ASSERT_TRUE(Write("common", "NAME", "x"));  // replaced in place, the file's spelling kept
    ASSERT_TRUE(Write("Common", "Second", "2"));
    EXPECT_EQ(win32test::ReadBytes(file), "[Common]\r\nName=x\r\nSecond=2\r\n[JWCADIN]\r\nJWWCOLOR_1=5\r\n");
}

TEST_F(Profile, EditsKeepEveryOtherLine) {
    win32test::WriteBytes(file,
                          "; settings\n"
                          "[A]\n"
                          "k1=1\n"
                          "; about k2\n"
                          "k2 = two \n"
                          "\n"
                          "[B]\r\n"
                          "x=1\r\n"
                          "[D]\r\n"
                          "z=9");  // no line end at the end of the file
    ASSERT_TRUE(Write("a", "K2", "2"));
    ASSERT_TRUE(Write("A", "k3", "3"));         // after the last non-blank line of its section
    ASSERT_TRUE(Write("A", "k1", nullptr));     // deleted key
    ASSERT_TRUE(Write("B", nullptr, nullptr));  // deleted section
    ASSERT_TRUE(Write("D", "w", "8"));
    ASSERT_TRUE(Write("C", "y", ""));
    EXPECT_EQ(win32test::ReadBytes(file),
              "; settings\n"
              "[A]\n"
              "; about k2\n"
              "k2=2\n"
              "k3=3\r\n"
              "\n"
              "[D]\r\n"
              "z=9\r\n"
              "w=8\r\n"
              "[C]\r\n"
              "y=\r\n");
}

TEST_F(Profile, ReadEdges) {
    win32test::WriteBytes(file,
                          "[Sec]\r\n"
                          "Key=abcdef\r\n"
                          "Spaced =  padded value  \r\n"
                          "Quoted=\"in quotes\"\r\n"
                          "Empty=\r\n"
                          "; Key=commented\r\n"
                          "Key=second\r\n"
                          "[\x83\x41]\n"  // a double-byte section name whose trail byte is "A"
                          "k=dbcs\n");
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* def;
        DWORD size;
        std::string expected;
    };
    const Case cases[] = {
        {"value", "Sec", "Key", "d", 64, "abcdef"},
        {"names ignore case", "SEC", "kEY", "d", 64, "abcdef"},
        {"blanks around the value go", "Sec", "spaced", "d", 64, "padded value"},
        {"enclosing quotes go", "Sec", "Quoted", "d", 64, "in quotes"},
        {"empty value is not the default", "Sec", "Empty", "d", 64, ""},
        {"missing key", "Sec", "Nope", "d", 64, "d"},
        {"missing section", "Nope", "Key", "d", 64, "d"},
        {"null default", "Sec", "Nope", nullptr, 64, ""},
        {"default loses trailing blanks", "Sec", "Nope", "d  ", 64, "d"},
        {"cut to the buffer", "Sec", "Key", "d", 4, "abc"},
        {"default cut to the buffer", "Sec", "Nope", "default", 4, "def"},
        {"one-byte buffer", "Sec", "Key", "d", 1, ""},
        {"double-byte name", "\x83\x41", "K", "d", 64, "dbcs"},
        {"trail byte is not folded", "\x83\x61", "K", "d", 64, "d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.section, c.key, c.def, c.size), c.expected) << c.what;
    }
    char buffer[8] = "#######";
    EXPECT_EQ(GetPrivateProfileStringA("Sec", "Key", "d", buffer, 0, file.c_str()), 0u);
    EXPECT_EQ(buffer[0], '#');
}

// Section and key names in Shift-JIS fold as file names do, character by character: full-width,
// Greek and Cyrillic letters and Roman numerals are found under their other case, read and
// written over, and the file keeps its spelling; letters without case and the full-width letters
// beside the ASCII ones stay apart.
TEST_F(Profile, NamesFoldAsWindowsFoldsThem) {
    const auto sjis = [](const char* utf8) { return Win32Utf8ToSjis(utf8); };
    const auto contents = [&sjis](const char* greek) {
        return "[" + sjis("ＰＬＡＮ") + "]\r\n" + sjis("Σχεδιο") + "=" + greek + "\r\n" + sjis("ЧЕРТЁЖ") +
               "=cyrillic\r\n" + sjis("Ⅲ") + "=three\r\n" + sjis("あ") + "=a\r\n" + sjis("Ａ") + "=full\r\n";
    };
    win32test::WriteBytes(file, contents("greek"));
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"ｐｌａｎ", "σχεδιο", "greek"}, {"ＰｌａＮ", "чертёж", "cyrillic"}, {"ｐｌａｎ", "ⅲ", "three"},
        {"ＰＬＡＮ", "ぁ", "dflt"},      {"ＰＬＡＮ", "A", "dflt"},          {"PLAN", "あ", "dflt"},
        {"ＰＬＡＮ", "ａ", "full"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(sjis(c.section).c_str(), sjis(c.key).c_str()), c.value) << c.section << " " << c.key;
    }
    ASSERT_TRUE(Write(sjis("ｐｌａｎ").c_str(), sjis("ΣΧΕΔΙΟ").c_str(), "new"));
    EXPECT_EQ(win32test::ReadBytes(file), contents("new"));
}

// A CR alone ends a line wherever it stands; a line it ends gets CR LF before a written line.
TEST_F(Profile, ALoneCrEndsALine) {
    const struct {
        const char* before;
        const char* section;
        const char* key;
        const char* after;
    } cases[] = {
        {"[ProductUpdate]\r\nURL=http://h.example/u.txt\r", "ProductUpdate", "Check",
         "[ProductUpdate]\r\nURL=http://h.example/u.txt\r\nCheck=0\r\n"},
        {"[ProductUpdate]\r\nURL=http://h.example/u.txt\r", "Other", "Check",
         "[ProductUpdate]\r\nURL=http://h.example/u.txt\r\n[Other]\r\nCheck=0\r\n"},
        {"[ProductUpdate]\rURL=http://h.example/u.txt\r[Other]\rk=1\r", "ProductUpdate", "Check",
         "[ProductUpdate]\rURL=http://h.example/u.txt\r\nCheck=0\r\n[Other]\rk=1\r"},
    };
    for (const auto& c : cases) {
        win32test::WriteBytes(file, c.before);
        ASSERT_TRUE(Write(c.section, c.key, "0"));
        EXPECT_EQ(win32test::ReadBytes(file), c.after) << c.before;
        EXPECT_EQ(GetPrivateProfileIntA(c.section, c.key, 1, file.c_str()), 0u) << c.before;
        EXPECT_EQ(Read("ProductUpdate", "URL"), "http://h.example/u.txt") << c.before;
    }
    win32test::WriteBytes(file, "[A]\rk=1\r\r\n[B]\rk=2");
    EXPECT_EQ(Read("A", "k"), "1");
    EXPECT_EQ(Read("B", "k"), "2");
}

TEST_F(Profile, MissingFileGivesTheDefault) {
    EXPECT_EQ(Read("Sec", "Key", "fallback"), "fallback");
    EXPECT_EQ(GetPrivateProfileIntA("Sec", "Key", 77, file.c_str()), 77u);
    EXPECT_EQ(Read(nullptr, nullptr), "");
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Only a regular file is read, never waiting on a pipe: a pipe that a writer feeds the moment a
// reader waits on it gives the default all the same, and a write to it fails. With a bound set, a
// file past it reads as missing and is not replaced by a write; one at the bound is read.
TEST_F(Profile, OnlyARegularFileWithinTheBoundIsRead) {
    ASSERT_EQ(0, mkfifo(file.c_str(), 0644));
    {
        const testpipe::PipeFeeder feeder(file, "[Sec]\r\nKey=fed\r\n");
        EXPECT_EQ("dflt", Read("Sec", "Key"));
        EXPECT_EQ(5u, GetPrivateProfileIntA("Sec", "Key", 5, file.c_str()));
        EXPECT_FALSE(Write("Sec", "Key", "x"));
        EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    }
    std::filesystem::remove(file);

    const std::string text = "[Sec]\r\nKey=v\r\n";
    win32test::WriteBytes(file, text);
    Win32SetProfileFileLimit(text.size());
    EXPECT_EQ("v", Read("Sec", "Key"));
    win32test::WriteBytes(file, text + ";");
    EXPECT_EQ("dflt", Read("Sec", "Key"));
    EXPECT_FALSE(Write("Sec", "Other", "x"));
    EXPECT_EQ(text + ";", win32test::ReadBytes(file));
    Win32SetProfileFileLimit(0);
    EXPECT_EQ("v", Read("Sec", "Key"));
}

TEST_F(Profile, NameListsAreDoubleNulTerminated) {
    win32test::WriteBytes(file, "[One]\r\na=1\r\nb=2\r\n[Two]\r\n[one]\r\nc=3\r\n");
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "d", buffer, 32, file.c_str()), 8u);
    EXPECT_EQ(std::string(buffer, 9), std::string("One\0Two\0\0", 9));
    ASSERT_EQ(GetPrivateProfileStringA("ONE", nullptr, "d", buffer, 32, file.c_str()), 4u);
    EXPECT_EQ(std::string(buffer, 5), std::string("a\0b\0\0", 5));
    ASSERT_EQ(GetPrivateProfileStringA("None", nullptr, "d", buffer, 32, file.c_str()), 0u);
    EXPECT_EQ(buffer[0], '\0');
    // Too small: the list is cut and still ends with two NULs.
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "d", buffer, 6, file.c_str()), 4u);
    EXPECT_EQ(std::string(buffer, 7), std::string("One\0\0\0#", 7));
}

TEST_F(Profile, IntegerForms) {
    win32test::WriteBytes(file, "[N]\na=12abc\nb= -1\nc=x\nd=+7\ne=\nf=  42  \ng=0\n");
    struct Case {
        const char* key;
        int expected;
    };
    const Case cases[] = {{"a", 12}, {"b", -1}, {"c", 0}, {"d", 7}, {"e", 5}, {"f", 42}, {"g", 0}, {"missing", 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(int(GetPrivateProfileIntA("N", c.key, 5, file.c_str())), c.expected) << c.key;
    }
    EXPECT_EQ(int(GetPrivateProfileIntA("Other", "a", -3, file.c_str())), -3);
}

TEST_F(Profile, FailedWritesLeaveNoTrace) {
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", (scratch / "no/such/dir/x.ini").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    // An empty name is no file: nothing is written, not even a temporary file in the current folder.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path());
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", ""));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    std::filesystem::current_path(here);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));

    win32test::WriteBytes(file, "[S]\r\nk=old\r\n");
    chmod(file.c_str(), 0444);  // read-only, even for a user with root rights
    SetLastError(0);
    EXPECT_FALSE(Write("S", "k", "new"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(win32test::ReadBytes(file), "[S]\r\nk=old\r\n");
    chmod(file.c_str(), 0644);

    // Deleting from a missing file creates nothing; writes leave no temporary file behind.
    const std::string other = scratch / "Other.ini";
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", nullptr, other.c_str()));
    EXPECT_FALSE(std::filesystem::exists(other));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Write("S", "k", std::to_string(i).c_str()));
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

// A line end in a section name, key or value would write lines of its own ("[S2]" here would
// take the place of the file's own [S2] section): the write is refused and the file kept.
TEST_F(Profile, LineEndsInNamesOrValuesAreRefused) {
    const std::string before = "[S1]\r\na=1\r\n[S2]\r\nb=2\r\n";
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } writes[] = {
        {"S1", "k", "v\r\n[S2]\r\nb=evil"}, {"S1", "k\n[S2]\nb", "evil"},
        {"S1\r[S2]", "b", "evil"},          {"S1", "k\r", nullptr},
        {"S2\n", nullptr, nullptr},
    };
    for (const auto& w : writes) {
        win32test::WriteBytes(file, before);
        SetLastError(0);
        EXPECT_FALSE(Write(w.section, w.key, w.value)) << w.section;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(win32test::ReadBytes(file), before);
        EXPECT_EQ(Read("S2", "b"), "2");
    }
}

TEST_F(Profile, WritesKeepModeAndLinks) {
    const std::string real = scratch / "real.ini";
    win32test::WriteBytes(real, "[S]\r\nk=1\r\n");
    chmod(real.c_str(), 0600);
    std::filesystem::create_symlink(real, file);
    ASSERT_TRUE(Write("S", "k", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(win32test::ReadBytes(real), "[S]\r\nk=2\r\n");
    struct stat st;
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A link that leads to no file yet, through a second link read from its folder: the write makes
// that file, and both links stay (the write replaced the first link with a file of its own).
TEST_F(Profile, AWriteThroughALinkToNoFileYetMakesThatFile) {
    std::filesystem::create_directory(scratch / "real");
    std::filesystem::create_symlink("real/made.ini", scratch / "second.ini");
    std::filesystem::create_symlink("second.ini", file);
    ASSERT_TRUE(Write("S", "k", "1"));
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_TRUE(std::filesystem::is_symlink(scratch / "second.ini"));
    EXPECT_EQ(win32test::ReadBytes(scratch / "real/made.ini"), "[S]\r\nk=1\r\n");
}

TEST_F(Profile, WritersOfOneFileLoseNoKey) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int k = 0; k < 20; ++k) {
                char key[16];
                std::snprintf(key, sizeof key, "K%d_%d", t, k);
                Write("S", key, "v");
            }
        });
    }
    for (auto& thread : threads) thread.join();
    char keys[4096];
    const DWORD n = GetPrivateProfileStringA("S", nullptr, "", keys, sizeof keys, file.c_str());
    EXPECT_EQ(std::count(keys, keys + n, '\0'), 80);
}

// A file is parsed once and kept, but never past a change: an outside edit in place (same size,
// at once or long after the file's last change), a file put in its place with the same size and
// old time, a write through these calls followed at once by an outside edit, and a deletion.
TEST_F(Profile, AKeptFileIsReadAgainWhenItChanges) {
    const timespec longAgo[2] = {{1577836800, 0}, {1577836800, 0}};  // 2020-01-01
    const auto setLongAgo = [&](const std::string& path) {
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), longAgo, 0), 0);
    };
    win32test::WriteBytes(file, "[S]\r\nk=1\r\n");
    EXPECT_EQ(Read("S", "k"), "1");
    win32test::WriteBytes(file, "[S]\r\nk=2\r\n");
    EXPECT_EQ(Read("S", "k"), "2") << "an edit as soon as the file was read";

    setLongAgo(file);
    EXPECT_EQ(Read("S", "k"), "2");
    EXPECT_EQ(Read("S", "k"), "2");
    win32test::WriteBytes(file, "[S]\r\nk=3\r\n");
    EXPECT_EQ(Read("S", "k"), "3") << "an edit of a file last changed long ago";

    const std::string replacement = scratch / "replacement.ini";
    win32test::WriteBytes(replacement, "[S]\r\nk=4\r\n");
    setLongAgo(replacement);
    setLongAgo(file);
    EXPECT_EQ(Read("S", "k"), "3");
    ASSERT_EQ(std::rename(replacement.c_str(), file.c_str()), 0);
    EXPECT_EQ(Read("S", "k"), "4") << "another file under the same name, size and time";

    ASSERT_TRUE(Write("S", "k", "5"));
    EXPECT_EQ(Read("S", "k"), "5");
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", 0, file.c_str()), 5u);
    win32test::WriteBytes(file, "[S]\r\nk=6\r\n");
    EXPECT_EQ(Read("S", "k"), "6") << "an outside edit just after a write through the layer";
    ASSERT_TRUE(Write("S", "j", "7"));
    EXPECT_EQ(win32test::ReadBytes(file), "[S]\r\nk=6\r\nj=7\r\n") << "a write starts from the file as it is";

    std::filesystem::remove(file);
    EXPECT_EQ(Read("S", "k"), "dflt");
}

TEST_F(Profile, WindowsPathsAreMapped) {
    std::filesystem::create_directories(scratch / "SysData");
    Win32SetDriveRoot('D', scratch.path().c_str());
    ASSERT_TRUE(WritePrivateProfileStringA("JWCADOUT", "K", "1", "D:\\SysData\\Xandrel.ini"));
    char buffer[8];
    EXPECT_EQ(GetPrivateProfileStringA("jwcadout", "k", "", buffer, 8, "d:\\sysdata\\xandrel.ini"), 1u);
    EXPECT_STREQ(buffer, "1");
    EXPECT_TRUE(std::filesystem::exists(scratch / "SysData/Xandrel.ini"));
    Win32SetDriveRoot('D', nullptr);
}

}  // namespace
