// scripts/setup as CI and the README's two commands run it first. Its checks ask dpkg-query and
// iconv, whose answers can run on well past the line looked for; here both answer at length with
// the match near the top, the shape that once made the check fail at random when the reader
// stopped early and the writer died of SIGPIPE. Every run must pass, and a machine whose iconv
// has no CP932 must still be told so in one line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shell_line.h"

namespace {

namespace fs = std::filesystem;

// A folder of stand-in tools put first on PATH; apt-get and sudo fail loudly, so a check that
// wrongly finds a package missing ends the run instead of installing anything.
class ScriptsSetup : public ::testing::Test {
protected:
    void SetUp() override {
        tools_ = fs::temp_directory_path() / ("scripts-setup-" + std::to_string(getpid()));
        fs::remove_all(tools_);
        fs::create_directories(tools_);
        // Every package asked for is installed, then a megabyte more of answer.
        Tool("dpkg-query",
             "for a in \"$@\"; do case \"$a\" in -*) ;; *) echo \"$a install ok installed\" ;; esac; done\n"
             "seq 1 150000\n");
        Tool("apt-get", "echo \"apt-get $*: setup wanted to install\"\nexit 97\n");
        Tool("sudo", "echo \"sudo $*: setup wanted to install\"\nexit 97\n");
    }
    void TearDown() override { fs::remove_all(tools_); }

    void Tool(const std::string& name, const std::string& body) {
        const fs::path path = tools_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
    }
    // iconv -l listing code page 932 first (or not at all), then a megabyte of other names.
    void Iconv(bool withCp932) {
        Tool("iconv", std::string("[ \"$1\" = -l ] || exit 1\n") + (withCp932 ? "echo CP932//\n" : "") +
                          "seq -f 'CHARSET%g//' 1 150000\n");
    }
    shell_line::Outcome RunSetup() const {
        return shell_line::Run("PATH='" + tools_.string() + "':\"$PATH\" " + XANDREL_SOURCE_DIR + "/scripts/setup");
    }

    fs::path tools_;
};

TEST_F(ScriptsSetup, LongAnswersWithTheMatchFirstPassEveryTime) {
    Iconv(true);
    for (int run = 0; run < 3; ++run) {
        const shell_line::Outcome outcome = RunSetup();
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_EQ(outcome.output, "");
    }
}

TEST_F(ScriptsSetup, AnIconvWithoutCodePage932IsRefusedInOneLine) {
    Iconv(false);
    const shell_line::Outcome outcome = RunSetup();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, "setup: glibc iconv has no CP932 module\n");
}

}  // namespace
