// Runs the korvan program from the build's program folder as a user would from a shell.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>

namespace korvan_program {

// The output (stdout and stderr together) and the exit status of `korvan <arguments>`.
inline std::pair<std::string, int> Run(const std::string& arguments) {
    const std::string command = std::string(XANDREL_BIN_DIR) + "/korvan " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 256> buffer{};
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe)) {
        output += buffer.data();
    }
    const int status = pipe ? pclose(pipe) : -1;
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace korvan_program
