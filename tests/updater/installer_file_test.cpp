// The installer's digest, read through the platform's file handles: known digests of files given by
// their Windows paths (one read and several), and no digest for what cannot be read.
#include "updater/installer_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class InstallerDigest : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(folder_); }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes the bytes and gives the file's Windows path.
    std::string File(const char* name, const std::string& bytes) {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        return Win32UnmapPath((folder_ / name).string());
    }

    const fs::path folder_ = fs::temp_directory_path() / ("installer_digest_" + std::to_string(::getpid()));
};

TEST_F(InstallerDigest, IsTheSha256OfTheWholeFile) {
    const struct {
        const char* name;
        std::string bytes;
        const char* digest;
    } cases[] = {
        {"empty.exe", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc.exe", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"long.exe", std::string(40000, 'a'), "72a2f8d2643328a2e03dcb1b66fdc6610b95ba3019d88d8849ce060d0be634ce"},
    };
    for (const auto& c : cases) {
        const std::string path = File(c.name, c.bytes);
        EXPECT_STREQ(FileSha256(path.c_str()), c.digest) << c.name;
        EXPECT_TRUE(Sha256Matches(path.c_str(), CString(c.digest).MakeUpper())) << c.name;
    }
}

TEST_F(InstallerDigest, NothingThatCannotBeReadHasADigest) {
    const std::string missing = Win32UnmapPath((folder_ / "missing.exe").string());
    const std::string folder = Win32UnmapPath(folder_.string());
    for (const std::string& path : {missing, folder}) {
        EXPECT_STREQ(FileSha256(path.c_str()), "") << path;
        EXPECT_FALSE(Sha256Matches(path.c_str(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    }
    EXPECT_STREQ(FileSha256(nullptr), "");
}

}  // namespace
