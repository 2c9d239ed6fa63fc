// korvan convert over batches larger than the host's room for entities, as a user runs it: the
// host is given little room (KORVAN_ENTITY_ROOM) so that a short batch fills it when drawings are
// kept. Every drawing of the batch is written whole, a bad file in the batch is reported and
// skipped, a drawing larger than the room says how many of its elements the host refused, and one
// that runs out of memory in its build costs only its own line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "korvan_program.h"
#include "tests/jw/jww_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 3000;
// Three chunks of the host's store: room for eight drawings of 3,000 lines held at once, not for
// the twelve of a batch.
const std::string kRoom = "KORVAN_ENTITY_ROOM=24576 ";

class KorvanBatch : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("korvan-batch-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "in");
        fs::create_directories(folder_ / "out");
        jwtest::JwwFixture file;
        file.Count(kLines);
        for (int i = 0; i < kLines; ++i) {
            file.Line(i, 0, i, 10 + i % 7);
        }
        const jwtest::Bytes bytes = file.Count(0).Get();
        drawing_.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string In(const std::string& name) const { return (folder_ / "in" / name).string(); }
    std::string Out(const std::string& name) const { return (folder_ / "out" / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(In(name), std::ios::binary) << bytes;
        return In(name);
    }
    // The drawing as korvan writes it when it converts it alone.
    std::string Reference() const {
        const std::string in = Write("reference.jww", drawing_);
        const std::string out = (folder_ / "reference-out.jww").string();
        const auto [output, status] = korvan_program::Run("convert " + in + " " + out);
        EXPECT_EQ(status, 0) << output;
        fs::remove(in);
        return file_bytes::ReadFile(out);
    }
    static std::string Name(int i) { return "copy" + std::to_string(i) + ".jww"; }
    static size_t Occurrences(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    }

    fs::path folder_;
    std::string drawing_;
};

TEST_F(KorvanBatch, EveryDrawingOfABatchLargerThanTheHostsRoomIsWrittenWhole) {
    const std::string reference = Reference();
    ASSERT_GT(reference.size(), size_t{kLines} * 20);
    constexpr int kCopies = 12;
    std::string arguments = "convert";
    for (int i = 0; i < kCopies; ++i) {
        // Appended: GCC 12 falsely reports " " + a temporary as an overlapping copy (-Wrestrict).
        arguments.append(" ").append(Write(Name(i), drawing_));
    }
    const auto [output, status] = korvan_program::Run(arguments + " " + Out(""), kRoom);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(Occurrences(output, "entities: " + std::to_string(kLines) + " ("), size_t{kCopies}) << output;
    EXPECT_EQ(Occurrences(output, "errors: 0\n"), size_t{2 * kCopies}) << "the imports' and the exports'\n" << output;
    for (int i = 0; i < kCopies; ++i) {
        EXPECT_EQ(file_bytes::ReadFile(Out(Name(i))), reference) << "copy " << i;
    }
}

TEST_F(KorvanBatch, ABadFileInTheBatchIsReportedAndTheOthersAreWrittenWhole) {
    const std::string reference = Reference();
    std::string arguments = "convert";
    for (int i = 0; i < 10; ++i) {
        const bool bad = i == 4;  // a drawing cut short
        arguments.append(" ").append(bad ? Write("bad.jww", drawing_.substr(0, 300)) : Write(Name(i), drawing_));
    }
    const auto [output, status] = korvan_program::Run(arguments + " " + Out(""), kRoom);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find(Out("bad.jww") + ": not written: "), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(Out("bad.jww")));
    for (int i = 0; i < 10; ++i) {
        if (i != 4) {
            EXPECT_EQ(file_bytes::ReadFile(Out(Name(i))), reference) << "copy " << i;
        }
    }
}

// Each drawing of the batch is closed once written, and its elements leave the room with it: in a
// room of 5,000 entities, drawings of 3,000 elements follow one another whole.
TEST_F(KorvanBatch, AClosedDrawingLeavesItsRoomToTheNext) {
    const std::string reference = Reference();
    std::string arguments = "convert";
    for (int i = 0; i < 4; ++i) {
        arguments.append(" ").append(Write(Name(i), drawing_));  // appended, as in the batch above
    }
    const auto [output, status] = korvan_program::Run(arguments + " " + Out(""), "KORVAN_ENTITY_ROOM=5000 ");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("refused by the host"), std::string::npos) << output;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(file_bytes::ReadFile(Out(Name(i))), reference) << "copy " << i;
    }
}

// A drawing with more elements than the host has room for: the import's error list names the
// refusal, korvan's report counts the elements refused, and the status says errors; what the
// host holds is written.
TEST_F(KorvanBatch, ElementsTheHostRefusesAreCountedAndReported) {
    const std::string in = Write("large.jww", drawing_);
    const auto [output, status] =
        korvan_program::Run("convert " + in + " " + Out("large.jww"), "KORVAN_ENTITY_ROOM=2000 ");
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("entities: 2000 (2000 line)"), std::string::npos) << output;
    EXPECT_NE(output.find("errors: 1\n    225 要素形状が異常です。\n"), std::string::npos) << output;
    EXPECT_NE(output.find("refused by the host: 1000 elements (it has room for 2000 entities at once)"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(Out("large.jww") + ": written, "), std::string::npos) << output;
}

// A drawing whose build runs out of memory part of the way through, in a batch: korvan closed
// what the build had made with a list of every entity made, for which the system had no memory
// either, and ended the batch "korvan: out of memory", with no line for the drawing and none for
// the files after it. Here the plug-in's host (korvan_memory_plugin) has memory for 30,000 new
// elements of the file named "nomemory", some 33,000 entities with their groups, and from then on
// the system maps nothing more until korvan gives memory back. The drawing now gets its line,
// "out of memory", and the next file is imported, and converted as it is alone.
TEST_F(KorvanBatch, ADrawingThatRunsOutOfMemoryInItsBuildCostsOnlyItsOwnLine) {
    jwtest::JwwFixture file;  // 40 inserts of a block of 100 inserts of a block of 10 lines
    file.Count(40);
    for (int i = 0; i < 40; ++i) file.Insert(2, (i % 8) * 200.0, (i / 8) * 200.0);
    file.Count(2).Definition(1, "ten", 10);
    for (int k = 0; k < 10; ++k) file.Line(0, k, 10, k);
    file.Definition(2, "hundred", 100);
    for (int k = 0; k < 100; ++k) file.Insert(1, (k % 10) * 15.0, (k / 10) * 15.0);
    const jwtest::Bytes bytes = file.Get();
    const std::string big = Write("nomemory.jww", std::string(bytes.begin(), bytes.end()));
    const std::string reference = Reference();
    const std::string next = Write("next.jww", drawing_);
    const std::string plugin = " --plugin korvan_memory_plugin";

    const auto [imported, importStatus] = korvan_program::Run("import " + big + " " + next + plugin);
    EXPECT_EQ(importStatus, 1) << imported;
    EXPECT_EQ(imported.find("korvan: out of memory"), std::string::npos) << imported;
    EXPECT_NE(imported.find(big + ": out of memory\n" + next + ":\n"), std::string::npos) << imported;
    EXPECT_NE(imported.find("\n  entities: 3000 (3000 line)\n"), std::string::npos) << imported;

    const auto [converted, convertStatus] = korvan_program::Run("convert " + big + " " + next + " " + Out("") + plugin);
    EXPECT_EQ(convertStatus, 1) << converted;
    EXPECT_EQ(converted.find("korvan: out of memory"), std::string::npos) << converted;
    EXPECT_NE(converted.find(big + ": out of memory\n" + Out("nomemory.jww") + ": not written: out of memory\n"),
              std::string::npos)
        << converted;
    EXPECT_FALSE(fs::exists(Out("nomemory.jww")));
    EXPECT_EQ(file_bytes::ReadFile(Out("next.jww")), reference);
}

}  // namespace
