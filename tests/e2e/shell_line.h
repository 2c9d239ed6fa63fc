// Runs one line of the shell as a user types it: its output (stdout and stderr together, taken
// from a file once the line has ended) and its exit status.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "file_bytes.h"

namespace shell_line {

struct Outcome {
    std::string output;
    int status = -1;  // -1 when the shell did not end by itself
};

inline Outcome Run(const std::string& line) {
    static int runs = 0;
    const std::filesystem::path capture = std::filesystem::temp_directory_path() /
                                          ("shell-line-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
    const int status = std::system(("(" + line + ") >'" + capture.string() + "' 2>&1").c_str());
    std::string output = file_bytes::ReadFile(capture);
    std::filesystem::remove(capture);
    return {std::move(output), status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace shell_line
