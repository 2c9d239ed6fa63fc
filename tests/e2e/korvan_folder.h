// A folder of a korvan test's own, removed at its end, with copies of the sample drawings under
// the names the test gives them. The copies may be written, as a user's own drawings may (the
// samples themselves are read-only, which would hide a run that writes over its input).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "korvan_program.h"

#include "file_bytes.h"

namespace korvan_folder {

namespace fs = std::filesystem;

inline const fs::path kSamples = fs::path(XANDREL_SAMPLES_DIR) / "jww";

using file_bytes::ReadFile;

// A copy of a sample at `to` that its owner may write and replace, as a user's own drawing (the
// samples may be read-only, and a copy keeps their mode), its folder made where missing.
inline std::string CopySample(const std::string& sample, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(kSamples / sample, to, fs::copy_options::overwrite_existing);
    fs::permissions(to,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    return to.string();
}

// The drawing imported by korvan and saved as the store `store`, which an export loads; its path.
inline std::string ImportedStore(const std::string& drawing, const std::string& store) {
    const auto [output, status] = korvan_program::Run("import '" + drawing + "' --save '" + store + "'");
    EXPECT_EQ(status, 0) << output;
    return store;
}

// korvan as a user without root rights, to whom a folder's mode bits apply: itself when it has none,
// else the user nobody (root writes in any folder). Nobody may not reach the build (a clone in a
// private folder), so it runs a copy of korvan and the libraries beside it in a folder of the
// test's own that everyone may enter, removed with the object; `skip` says why when nobody cannot
// run even that. The folder the runs work in is opened to everyone.
class PlainUser {
public:
    explicit PlainUser(const std::string& workFolder) {
        program_ = std::string(XANDREL_BIN_DIR) + "/korvan";
        if (geteuid() != 0) return;
        const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
        fs::permissions(workFolder, open);
        programs_ = fs::temp_directory_path() / ("korvan-programs-" + std::to_string(getpid()));
        fs::remove_all(programs_);
        fs::create_directories(programs_);
        fs::permissions(programs_, open);
        for (const auto& entry : fs::directory_iterator(XANDREL_BIN_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "korvan" || name.ends_with(".so")) {
                fs::copy_file(entry.path(), programs_ / name, fs::copy_options::overwrite_existing);
                fs::permissions(programs_ / name, open);
            }
        }
        shell_ = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        program_ = (programs_ / "korvan").string();
        const auto [output, status] = korvan_program::RunProgram(program_, "--version", shell_);
        if (status != 0) {
            skip_ = "the user nobody cannot run korvan from " + programs_.string() +
                    " (a folder above it is closed to others): " + output;
        }
    }
    PlainUser(const PlainUser&) = delete;
    PlainUser& operator=(const PlainUser&) = delete;
    ~PlainUser() {
        std::error_code ignored;
        if (!programs_.empty()) fs::remove_all(programs_, ignored);
    }
    const std::string& Shell() const { return shell_; }
    const std::string& Program() const { return program_; }
    const std::string& Skip() const { return skip_; }
    // The output and status of `korvan <arguments>` as this user; `shell` comes first on the line.
    std::pair<std::string, int> Run(const std::string& arguments, const std::string& shell = "") const {
        return korvan_program::RunProgram(program_, arguments, shell + shell_);
    }

private:
    fs::path programs_;
    std::string shell_;
    std::string program_;
    std::string skip_;
};

class KorvanFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kSamples / "Test1.jww")) << "the sample drawings are expected in " << kSamples;
        // A case of a table is named "Case/N": one folder of its own, not a folder of the case
        // holding one per row, which the tear-down would leave behind.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        folder_ = (fs::temp_directory_path() / ("korvan-folder-" + std::to_string(getpid()) + "-" + name)).string();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (const auto& entry : fs::recursive_directory_iterator(folder_, ignored)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(folder_);
    }

    // A writable copy of a sample under `name` (which may name a folder inside), its path.
    std::string Copy(const std::string& sample, const std::string& name) {
        return CopySample(sample, fs::path(folder_) / name);
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(fs::path(folder_) / name, std::ios::binary) << text;
        return Path(name);
    }
    std::string Folder(const std::string& name) {
        fs::create_directories(fs::path(folder_) / name);
        return Path(name);
    }
    std::string Path(const std::string& name) const { return (fs::path(folder_) / name).string(); }

    // Every file below the folder with its bytes.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
            if (entry.is_regular_file()) files[entry.path().string()] = ReadFile(entry.path());
        }
        return files;
    }

    std::string folder_;
};

}  // namespace korvan_folder
