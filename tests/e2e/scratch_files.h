// Scratch files of the korvan tests in the system's temporary folder, each named after the test
// program's process: every one handed out to a test is removed when the test's suite ends, whether
// it passed or failed (a suite may keep a store its tests share), so that no test leaves a file
// behind.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace scratch_files {

// Removes the paths handed out during a suite as the suite ends (GoogleTest tells every listener,
// after the suite's own tear-down).
class RemovedAtTheSuitesEnd : public ::testing::EmptyTestEventListener {
public:
    void Note(const std::string& path) { paths_.push_back(path); }
    void OnTestSuiteEnd(const ::testing::TestSuite&) override {
        for (const std::string& path : paths_) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        paths_.clear();
    }

private:
    std::vector<std::string> paths_;
};

// The one listener of the test program, given to GoogleTest (which owns it) before the tests run.
inline RemovedAtTheSuitesEnd* const kRemoved = [] {
    auto* listener = new RemovedAtTheSuitesEnd;
    ::testing::UnitTest::GetInstance()->listeners().Append(listener);
    return listener;
}();

// A scratch path under the temporary folder, "korvan-KIND-PID-NAME", removed at the suite's end.
inline std::string Path(const std::string& kind, const std::string& name) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("korvan-" + kind + "-" + std::to_string(getpid()) + "-" + name))
            .string();
    kRemoved->Note(path);
    return path;
}

}  // namespace scratch_files
