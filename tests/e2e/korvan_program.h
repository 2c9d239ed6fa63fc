// Runs the korvan program from the build's program folder as a user would from a shell.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "spawn_as_shell.h"

extern char** environ;

namespace korvan_program {

// The plug-in's error logs of the tests' runs lie in the test build, not in the folder of the user
// who runs the tests; a case that sets XDG_DATA_HOME on its shell line still gets its own folder.
inline const bool kLogsInTheBuild = [] { return setenv("XDG_DATA_HOME", XANDREL_BIN_DIR "/korvan-data", 1) == 0; }();

// The output (stdout and stderr together) and the exit status of `korvan <arguments>`; `shell`
// comes before it on the shell's line (a folder to work in, limits, the environment).
// The program's own path may be given for a copy of it elsewhere.
inline std::pair<std::string, int> RunProgram(const std::string& program, const std::string& arguments,
                                              const std::string& shell = "") {
    const std::string command = shell + program + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 256> buffer{};
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe)) {
        output += buffer.data();
    }
    const int status = pipe ? pclose(pipe) : -1;
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Starts `korvan <arguments>` without waiting for it, as a shell starts it (spawn_as_shell.h),
// reading nothing, its output and its errors written to the files named (made where missing;
// "/dev/fd/N" for a descriptor of the test's), thrown away unless named; through `launcher` (a
// program found on the path that runs the rest, such as nohup) when one is named; `environment`
// ("NAME=value" each) replaces the test's own entries of those names. Its process id, 0 when it
// could not start.
inline pid_t Spawn(const std::vector<std::string>& arguments, const char* output = "/dev/null",
                   const char* errors = "/dev/null", const char* launcher = nullptr,
                   const std::vector<std::string>& environment = {}) {
    std::vector<std::string> words = {XANDREL_BIN_DIR "/korvan"};
    if (launcher != nullptr) words.insert(words.begin(), launcher);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        bool replaced = false;
        for (const std::string& given : environment) {
            replaced = replaced || entry.starts_with(given.substr(0, given.find('=') + 1));
        }
        if (!replaced) variables.push_back(entry);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errors, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t child = spawn_as_shell::Start(words, variables, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

inline std::pair<std::string, int> Run(const std::string& arguments, const std::string& shell = "") {
    return RunProgram(std::string(XANDREL_BIN_DIR) + "/korvan", arguments, shell);
}

// A run that must fail: its arguments and a part of the line that says why.
struct Refusal {
    std::string arguments;
    const char* reason;
};

// Each run ends with a non-zero status and says why.
inline void ExpectRefusals(const std::vector<Refusal>& runs) {
    for (const Refusal& r : runs) {
        const auto [output, status] = Run(r.arguments);
        EXPECT_NE(status, 0) << r.arguments;
        EXPECT_NE(output.find(r.reason), std::string::npos) << r.arguments << "\n" << output;
    }
}

}  // namespace korvan_program
