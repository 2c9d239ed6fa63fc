// Two korvans converting into one folder, one of them interrupted: it removes the temporary file
// its own export was writing and leaves the other's alone, which goes on to write its drawings
// whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;

// korvan convert of the files into the folder, its output thrown away; its process id.
pid_t SpawnConvert(std::vector<std::string> files, const std::string& out) {
    files.insert(files.begin(), "convert");
    files.push_back(out);
    return korvan_program::Spawn(files);
}

// The export's temporary file ("jww*.tmp") in the folder that the process has open; empty when
// it has none.
std::string OpenTemporary(pid_t process, const fs::path& folder) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", ignored)) {
        const fs::path file = fs::read_symlink(entry.path(), ignored);
        const std::string name = file.filename().string();
        if (file.parent_path() == folder && name.starts_with("jww") && name.ends_with(".tmp")) return file.string();
    }
    return {};
}

void WaitUntilStopped(pid_t process) {
    for (int wait = 0; wait < 1000; ++wait) {
        // The state follows the command's name in parentheses: "T" for a stopped process.
        const std::string stat = korvan_folder::ReadFile("/proc/" + std::to_string(process) + "/stat");
        const size_t name = stat.rfind(')');
        if (name == std::string::npos || stat.compare(name + 2, 1, "T") == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Stops the process (SIGSTOP) while it writes an export's temporary file in the folder; that file,
// or empty when the process ended first.
std::string StopWhileWriting(pid_t process, const fs::path& folder) {
    for (int wait = 0; wait < 240000; ++wait) {
        if (!OpenTemporary(process, folder).empty()) {
            kill(process, SIGSTOP);
            WaitUntilStopped(process);
            const std::string held = OpenTemporary(process, folder);
            if (!held.empty() && fs::exists(held)) return held;
            kill(process, SIGCONT);
        }
        int status = 0;
        if (waitpid(process, &status, WNOHANG) == process) return {};
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    return {};
}

std::vector<std::string> ExportTemporaries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("jww") && name.ends_with(".tmp")) names.push_back(entry.path().string());
    }
    return names;
}

TEST_F(KorvanFolder, AnInterruptedConvertRemovesOnlyItsOwnTemporaryFiles) {
    const std::string out = Folder("out");
    std::vector<std::string> first, second;
    for (int round = 0; round < 3; ++round) {
        for (const char* sample : {"Test7.jww", "Test6.jww", "Test1.jww"}) {
            first.push_back(Copy(sample, "a/a" + std::to_string(round) + "-" + sample));
            second.push_back(Copy(sample, "b/b" + std::to_string(round) + "-" + sample));
        }
    }
    const pid_t interrupted = SpawnConvert(first, out);
    ASSERT_NE(interrupted, 0);
    const std::string own = StopWhileWriting(interrupted, out);
    ASSERT_FALSE(own.empty()) << "the first convert ended before it wrote a drawing";
    // The other convert begins once the first is under way, and stops while it writes too.
    const pid_t other = SpawnConvert(second, out);
    ASSERT_NE(other, 0);
    const std::string others = StopWhileWriting(other, out);
    ASSERT_FALSE(others.empty()) << "the second convert ended before it wrote a drawing";
    ASSERT_NE(own, others);

    kill(interrupted, SIGINT);
    kill(interrupted, SIGCONT);
    int status = 0;
    ASSERT_EQ(waitpid(interrupted, &status, 0), interrupted);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(ExportTemporaries(out), std::vector<std::string>{others}) << "its own gone, the other's kept";

    kill(other, SIGCONT);
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other convert wrote every drawing";
    EXPECT_TRUE(ExportTemporaries(out).empty());
    std::string written;
    for (const std::string& file : second) {
        const std::string drawing = out + "/" + fs::path(file).filename().string();
        EXPECT_TRUE(fs::exists(drawing)) << drawing;
        written += " '" + drawing + "'";
    }
    const auto [read, readStatus] = korvan_program::Run("import" + written);
    EXPECT_EQ(readStatus, 0) << read;
}

}  // namespace
