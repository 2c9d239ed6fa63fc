// The line korvan shows on the terminal for a file's progress: the phase, "file i of N" in a
// batch, the file's name, the bar and its percent.
#include <gtest/gtest.h>

#include <string>

#include "hostsim/korvan_session.h"

namespace {

TEST(KorvanProgress, TheLineSaysPhaseFileOfTheBatchNameAndPercent) {
    struct Case {
        const char* phase;
        size_t number;
        size_t count;
        int percent;
        std::string line;
    };
    const std::string empty(40, '.');
    const Case cases[] = {
        {"import", 2, 3, 0, "import file 2 of 3 図面.jww [" + empty + "]   0%"},
        {"export", 3, 3, 50, "export file 3 of 3 図面.jww [" + std::string(20, '#') + std::string(20, '.') + "]  50%"},
        {"export", 0, 0, 100, "export 図面.jww [" + std::string(40, '#') + "] 100%"},
        {"", 0, 0, 5, "図面.jww [##" + std::string(38, '.') + "]   5%"},
    };
    for (const Case& c : cases) {
        hostsim::KorvanCommandOptions options;
        options.phase = c.phase;
        options.fileNumber = c.number;
        options.fileCount = c.count;
        EXPECT_EQ(hostsim::KorvanProgressLine(options, "図面.jww", c.percent), c.line) << c.percent;
    }
}

}  // namespace
