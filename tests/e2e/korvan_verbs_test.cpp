// korvan's verbs as a user meets them: every bad input ends with one line that says why and a
// non-zero status; a sample drawing imports with status 0; a store saved by the host and loaded
// back through korvan saves the same bytes and draws the same picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "file_bytes.h"
#include "hostsim/store_json.h"
#include "hostsim/store_svg.h"
#include "korvan_program.h"
#include "scratch_files.h"
#include "store_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kSample = std::string(XANDREL_SAMPLES_DIR) + "/jww/Test1.jww";

std::string TempPath(const std::string& name) { return scratch_files::Path("verbs", name); }

using file_bytes::ReadFile;

TEST(KorvanVerbs, BadInputEndsWithOneLineThatSaysWhy) {
    ASSERT_TRUE(fs::exists(kSample)) << "the sample drawings are expected in " << XANDREL_SAMPLES_DIR;
    const std::string broken = TempPath("broken.json");
    std::ofstream(broken) << "{\"format\": \"korvan-store\", \"version\": 1";
    const std::string readme = std::string(XANDREL_SOURCE_DIR) + "/README.md";
    struct Case {
        std::string arguments;
        const char* reason;
    };
    const Case cases[] = {
        {"import /no/such/drawing.jww", "no such file: /no/such/drawing.jww"},
        {"import " + readme, "not a JWW or JWC drawing"},
        {"import " + kSample + " --bogus", "--bogus"},
        {"import " + kSample + " --plugin no_such_plugin", "plug-in library \"no_such_plugin\" not found"},
        {"import " + kSample + " --load /no/such/store.json", "no such store"},
        {"import " + kSample + " --load " + broken, "cannot load the store"},
        {"import " + kSample + " --rules /no/such/rules.ini", "no such rules file"},
        {"export /no/such/folder/out.jww", "no folder for the target"},
        {"export " + TempPath("out.jww"), "no drawing to export"},
        {"convert " + kSample + " " + kSample + " " + TempPath("one.jww"), "several drawings need a target folder"},
        {"show /no/such/store.json", "no such store"},
        {"frobnicate", "frobnicate"},
    };
    for (const Case& c : cases) {
        const auto [output, status] = korvan_program::Run(c.arguments);
        EXPECT_NE(status, 0) << c.arguments;
        EXPECT_EQ(output.rfind("korvan: ", 0), 0u) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(c.reason), std::string::npos) << c.arguments << "\n" << output;
        EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << c.arguments << "\n" << output;
    }
    fs::remove(broken);
}

TEST(KorvanVerbs, AStoreLoadedBackThroughKorvanSavesTheSameBytesAndDrawsTheSamePicture) {
    store_fixture::Store store;
    const std::string saved = TempPath("saved.json");
    const std::string again = TempPath("again.json");
    const std::string svg = TempPath("drawing.svg");
    std::ofstream(saved, std::ios::binary) << hostsim::StoreJsonText(store.host.Host());
    const auto [output, status] = korvan_program::Run("show " + saved + " --save " + again + " --svg " + svg);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(ReadFile(again), ReadFile(saved));
    EXPECT_EQ(ReadFile(svg), hostsim::RenderDrawingSvg(store.host.Host(), store.drawing, {}));
    EXPECT_NE(output.find("図面 (current):"), std::string::npos) << output;
    EXPECT_NE(output.find("\"BLOCK-A\" group of 2 members"), std::string::npos) << output;
    for (const std::string& path : {saved, again, svg}) {
        fs::remove(path);
    }
}

// Importing a real drawing replaces entities as it goes (blocks, texts); the host takes every
// step of it without a diagnostic, so the run ends with status 0.
TEST(KorvanVerbs, ImportingASampleDrawingEndsWithStatus0AndNoDiagnostic) {
    ASSERT_TRUE(fs::exists(kSample)) << "the sample drawings are expected in " << XANDREL_SAMPLES_DIR;
    const auto [output, status] = korvan_program::Run("import " + kSample);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("drawing \"Test1\""), std::string::npos) << output;
    EXPECT_NE(output.find("errors: 0"), std::string::npos) << output;
    EXPECT_EQ(output.find("diagnostic"), std::string::npos) << output;
}

TEST(KorvanVerbs, AFileLevelErrorIsReportedForItsFileWithItsCodeAndText) {
    ASSERT_TRUE(fs::exists(kSample)) << "the sample drawings are expected in " << XANDREL_SAMPLES_DIR;
    const std::string cut = TempPath("cut.jww");
    std::ofstream(cut, std::ios::binary) << ReadFile(kSample).substr(0, 3000);
    const auto [output, status] = korvan_program::Run("import " + cut);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find(cut + ": no drawing was made\n  errors: 1\n    101 "), std::string::npos) << output;
    fs::remove(cut);
}

// A drawing converted to JWW by korvan and imported again says the same as the drawing did: the
// summary after its first line (the path) is the same, drawing name included (the copy keeps the
// file name in a folder of its own).
TEST(KorvanVerbs, ADrawingConvertedToJwwImportsWithTheSameSummary) {
    const fs::path folder = TempPath("convert");
    fs::create_directories(folder);
    const std::string in = std::string(XANDREL_SAMPLES_DIR) + "/jww/Test5.jww";
    ASSERT_TRUE(fs::exists(in)) << "the sample drawings are expected in " << XANDREL_SAMPLES_DIR;
    const std::string out = (folder / "Test5.jww").string();
    const auto [converted, convertStatus] = korvan_program::Run("convert " + in + " " + out);
    ASSERT_EQ(convertStatus, 0) << converted;
    const size_t written = converted.find(out + ": written, ");
    ASSERT_NE(written, std::string::npos) << converted;
    EXPECT_NE(converted.find("  errors: 0\n", written), std::string::npos) << converted;
    const auto [imported, importStatus] = korvan_program::Run("import " + out);
    ASSERT_EQ(importStatus, 0) << imported;
    const std::string before = converted.substr(0, written);
    EXPECT_EQ(imported.substr(imported.find('\n')), before.substr(before.find('\n')));
    fs::remove_all(folder);
}

// The rules a user gives reach the plug-in: mapping every JW pen to one host colour shows in the
// saved store, and the user's rules file is left as it was.
TEST(KorvanVerbs, TheRulesGivenAreTheRulesTheImportUses) {
    const std::string in = std::string(XANDREL_SAMPLES_DIR) + "/jww/Test5.jww";
    ASSERT_TRUE(fs::exists(in)) << "the sample drawings are expected in " << XANDREL_SAMPLES_DIR;
    const std::string rules = TempPath("rules.ini");
    std::string text = "[JWCADIN]\r\nJWWAUTOCONVERT=0\r\n";
    for (int pen = 1; pen <= 16; ++pen) {
        text += "JWWCOLOR_" + std::to_string(pen) + "=5\r\n";
    }
    std::ofstream(rules, std::ios::binary) << text;
    const std::string plain = TempPath("plain.json");
    const std::string ruled = TempPath("ruled.json");
    const auto [first, firstStatus] = korvan_program::Run("import " + in + " --save " + plain);
    ASSERT_EQ(firstStatus, 0) << first;
    const auto [second, secondStatus] = korvan_program::Run("import " + in + " --rules " + rules + " --save " + ruled);
    ASSERT_EQ(secondStatus, 0) << second;
    // Pen colours 8, 10 and 11 of the drawing become the one colour 5 of the rules.
    for (const auto& [store, five, ten] : {std::tuple{plain, false, true}, std::tuple{ruled, true, false}}) {
        const std::string json = ReadFile(store);
        EXPECT_EQ(json.find("\"colour\": 5,") != std::string::npos, five) << store;
        EXPECT_EQ(json.find("\"colour\": 10,") != std::string::npos, ten) << store;
    }
    EXPECT_EQ(ReadFile(rules), text);
    for (const std::string& path : {rules, plain, ruled}) {
        fs::remove(path);
    }
}

}  // namespace
