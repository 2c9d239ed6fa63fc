// The main job as the test command hands it to the end-to-end tests: scripts/run, named in
// XANDREL_MAIN_JOB, and the korvan it builds, which is not sanitized.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// scripts/run; empty where the tests do not run through the test command.
inline std::string MainJobScript() {
    const char* script = std::getenv("XANDREL_MAIN_JOB");
    return script != nullptr ? script : "";
}

// The korvan scripts/run builds, beside the script's checkout.
inline std::string MainJobKorvan() {
    return (std::filesystem::path(MainJobScript()).parent_path().parent_path() / "build/run/bin/korvan").string();
}
