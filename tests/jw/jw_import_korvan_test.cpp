// What `korvan import` prints for a drawing says what the import built and refused: per real
// drawing the entities by category and every refusal with its code, as the accounting pins them,
// and a refused element of a written drawing with its code.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>

#include "e2e/korvan_program.h"
#include "jw_import_samples.h"
#include "jww_fixture.h"

namespace {

namespace fs = std::filesystem;
using jwtest::Categories;

// What korvan printed for one file: the entities by category and the codes of its errors.
struct Summary {
    bool found = false;
    Categories built{};
    int others = 0;  // entities of no category
    std::vector<UINT> codes;
};

// The part of korvan's output for `path`: "PATH:", "  entities: N (n type, ...)", ...,
// "  errors: K" and one "    CODE text" line per error.
Summary SummaryOf(const std::string& output, const std::string& path) {
    static const std::map<std::string, size_t> kCategory = {{"line", 0},    {"circle", 1},      {"arc", 1},
                                                            {"ellipse", 1}, {"ellipticArc", 1}, {"point", 2},
                                                            {"text", 3},    {"composite", 4}};
    Summary summary;
    const size_t start = output.find(path + ":\n");
    if (start == std::string::npos) {
        return summary;
    }
    summary.found = true;
    std::istringstream lines(output.substr(start + path.size() + 2));
    std::string line;
    while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
        if (line.rfind("  entities: ", 0) == 0 && line.find('(') != std::string::npos) {
            std::istringstream counts(line.substr(line.find('(') + 1));
            int count = 0;
            std::string type;
            while (counts >> count >> type) {
                type.erase(type.find_last_not_of(",)") + 1);
                const auto category = kCategory.find(type);
                (category != kCategory.end() ? summary.built[category->second] : summary.others) += count;
            }
        } else if (line.rfind("  errors: ", 0) == 0) {
            const int errors = std::stoi(line.substr(10));
            for (int i = 0; i < errors && std::getline(lines, line); ++i) {
                summary.codes.push_back(UINT(std::stoul(line)));
            }
        }
    }
    return summary;
}

std::string TempPath(const std::string& name) {
    return (fs::temp_directory_path() / ("jw-import-korvan-" + std::to_string(getpid()) + "-" + name)).string();
}

// One korvan per drawing, all at once: each run waits out its progress dialog's closing delay.
TEST(JwImportKorvan, TheSummaryOfEachRealDrawingSaysWhatWasBuiltAndRefused) {
    std::vector<std::future<std::pair<std::string, int>>> runs;
    for (const jwtest::SampleAccounting& sample : jwtest::AccountedSamples()) {
        const fs::path path = jwtest::SamplesDir() / sample.file;
        ASSERT_TRUE(fs::exists(path)) << "the real drawings are expected in " << jwtest::SamplesDir();
        runs.push_back(
            std::async(std::launch::async, [path] { return korvan_program::Run("import " + path.string()); }));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const jwtest::SampleAccounting& sample = jwtest::AccountedSamples()[i];
        SCOPED_TRACE(sample.file);
        const auto [output, status] = runs[i].get();
        EXPECT_EQ(status, 0) << output;
        const Summary summary = SummaryOf(output, (jwtest::SamplesDir() / sample.file).string());
        ASSERT_TRUE(summary.found) << output;
        EXPECT_EQ(summary.built, sample.built);
        EXPECT_EQ(summary.others, 0);
        EXPECT_EQ(summary.codes, sample.codes);
    }
}

TEST(JwImportKorvan, TheSummaryListsARefusedElementWithItsCode) {
    jwtest::JwwFixture file;
    file.Count(3).Line(0, 0, 1, 0).Line(2, 2, 2, 2).Line(0, 0, 0, 1).Count(0);
    const jwtest::Bytes bytes = file.Get();
    const std::string path = TempPath("refused.jww");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const auto [output, status] = korvan_program::Run("import " + path);
    const Summary summary = SummaryOf(output, path);
    ASSERT_TRUE(summary.found) << output;
    EXPECT_EQ(summary.built, (Categories{2, 0, 0, 0, 0})) << output;
    EXPECT_EQ(summary.codes, (std::vector<UINT>{205})) << output;
    fs::remove(path);
}

}  // namespace
