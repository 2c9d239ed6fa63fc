// Windows paths map onto the file system in one place: drive roots, backslashes, names found
// without regard to case; and file-system paths come back in Windows form.
#include "sys_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

class PathMap : public ::testing::Test {
protected:
    void TearDown() override {
        Win32SetDriveRoot('C', nullptr);
        Win32SetDriveRoot('D', nullptr);
    }
    win32test::ScratchFolder scratch;
};

TEST_F(PathMap, DefaultRootsAndSeparators) {
    struct Case {
        const char* windows;
        const char* mapped;
    };
    const Case cases[] = {
        {"C:\\nonexistent_dir\\a.jww", "/nonexistent_dir/a.jww"},
        {"c:\\nonexistent_dir\\\\b", "/nonexistent_dir/b"},
        {"Z:\\nonexistent_dir\\", "/nonexistent_dir/"},
        {"C:", "/"},
        {"\\nonexistent_JwTransLog", "/nonexistent_JwTransLog"},
        {"nonexistent_sysdata\\Xandrel.ini", "nonexistent_sysdata/Xandrel.ini"},  // stays relative
        {"/nonexistent_dir/x\\y.txt", "/nonexistent_dir/x/y.txt"},
        {"", ""},
        // The second byte of a double-byte character may be 0x5C; it is no separator.
        {"C:\\nonexistent_dir\\\x95\\.jww", "/nonexistent_dir/\x95\\.jww"},
        {"C:\\\x83\\\\x", "/\x83\\/x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Win32MapPath(c.windows), c.mapped) << c.windows;
    }
}

TEST_F(PathMap, DriveRootIsConfigurable) {
    ASSERT_TRUE(Win32SetDriveRoot('d', (scratch.path() + "/").c_str()));
    EXPECT_EQ(Win32MapPath("D:\\a\\b.txt"), scratch / "a/b.txt");
    EXPECT_EQ(Win32MapPath("d:"), scratch.path() + "/");
    EXPECT_EQ(Win32MapPath("C:\\nonexistent_dir"), "/nonexistent_dir");
    EXPECT_FALSE(Win32SetDriveRoot('1', "/tmp"));
    Win32SetDriveRoot('D', nullptr);
    EXPECT_EQ(Win32MapPath("D:\\nonexistent_dir"), "/nonexistent_dir");
}

TEST_F(PathMap, NamesAreFoundWithoutRegardToCase) {
    std::filesystem::create_directories(scratch / "SysData");
    win32test::WriteBytes(scratch / "SysData/Xandrel.ini", "x");
    Win32SetDriveRoot('D', scratch.path().c_str());
    // The system lower-cases its module path before it derives the ini path from it.
    EXPECT_EQ(Win32MapPath("d:\\sysdata\\xandrel.ini"), scratch / "SysData/Xandrel.ini");
    EXPECT_EQ(Win32MapPath("D:\\SYSDATA\\Xandrel.ini"), scratch / "SysData/Xandrel.ini");
    // A new name keeps the caller's spelling; the existing folder before it is still found.
    EXPECT_EQ(Win32MapPath("D:\\sysdata\\New\\File.txt"), scratch / "SysData/New/File.txt");
}

TEST_F(PathMap, ExactNameWinsOverCaseVariants) {
    win32test::WriteBytes(scratch / "a.txt", "lower");
    win32test::WriteBytes(scratch / "A.txt", "upper");
    Win32SetDriveRoot('D', scratch.path().c_str());
    EXPECT_EQ(Win32MapPath("D:\\A.txt"), scratch / "A.txt");
    EXPECT_EQ(Win32MapPath("D:\\a.txt"), scratch / "a.txt");
}

TEST_F(PathMap, UnmapGivesTheWindowsForm) {
    Win32SetDriveRoot('D', scratch.path().c_str());
    const auto backslashed = [](std::string s) {
        std::replace(s.begin(), s.end(), '/', '\\');
        return s;
    };
    // A sibling whose name only begins like the root is not below it.
    const std::string sibling = scratch.path() + "x/y";
    struct Case {
        std::string path;
        std::string windows;
    };
    const Case cases[] = {
        {"/usr/lib/x.so", "C:\\usr\\lib\\x.so"},
        {"/", "C:\\"},
        {scratch / "a/b.ini", "D:\\a\\b.ini"},
        {scratch.path(), "D:\\"},
        {sibling, "C:" + backslashed(sibling)},
        {"sysdata/Xandrel.ini", "sysdata\\Xandrel.ini"},
        {"C:\\already\\windows", "C:\\already\\windows"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Win32UnmapPath(c.path), c.windows) << c.path;
    }
    EXPECT_EQ(Win32MapPath(Win32UnmapPath(scratch / "a/b.ini")), scratch / "a/b.ini");
}

}  // namespace
