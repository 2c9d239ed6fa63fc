// Every real drawing cut short and read by the import run (ConvReadImportBytes, as `korvan
// import` reads a file): at each of its first bytes and at offsets spread over its header; the
// small drawings also at offsets spread over the rest and in their last bytes (the end of the
// elements and the image section). A cut ends with 101 reported, or with a clean partial drawing
// (nothing reported, no more entities than the whole drawing gives); it never leaves a block of
// host memory, and the host sees no misuse. A cut inside the header makes no drawing at all.
// The cuts are sampled to keep the test fast; the fuzz targets try many more.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "conversion/jw_data_analysis.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"
#include "jw_test_support.h"

namespace {

namespace fs = std::filesystem;
using jwtest::Bytes;

constexpr size_t kFirstBytes = 8;   // every cut among them
constexpr size_t kHeaderCuts = 12;  // spread over the rest of the header
constexpr size_t kSmallDrawing = 32768;
constexpr size_t kSpreadCuts = 4;  // spread over what follows the header of a small drawing
constexpr size_t kTailBytes = 18;  // every third cut among the last ones of a small drawing

std::vector<fs::path> AllDrawings() {
    std::vector<fs::path> found;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(jwtest::SamplesDir())) {
        if (e.path().extension() == ".jww") found.push_back(e.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

struct CutRead {
    int result;
    std::vector<UINT> codes;
    size_t liveBlocks;
};

CutRead ReadCut(hostsim::TestHost& host, const Bytes& whole, size_t cut) {
    jwtest::ReportedErrors errors;
    Bytes bytes(whole.begin(), whole.begin() + long(cut));
    auto job = std::make_unique<ImportJob>();
    const int result = ConvReadImportBytes(*job, kJwFileJww, bytes.data(), bytes.size());
    job.reset();
    return {result, errors.Codes(), host->Memory().LiveCount()};
}

bool Reports101(const CutRead& read) {
    return std::find(read.codes.begin(), read.codes.end(), 101u) != read.codes.end();
}

// The length of the header: what the header reader takes of the whole file.
size_t HeaderLength(const Bytes& whole) {
    hostsim::TestHost host;
    jwtest::MemoryArchive archive(whole);
    CJwHeader header;
    EXPECT_NE(header.Read(archive.Archive()), 0u);
    return size_t(whole.size() - archive->GetRemaining());
}

class JwImportCuts : public ::testing::Test {
protected:
    void SetUp() override {
        drawings_ = AllDrawings();
        ASSERT_FALSE(drawings_.empty()) << "the real drawings are expected in " << jwtest::SamplesDir();
    }
    std::vector<fs::path> drawings_;
};

TEST_F(JwImportCuts, ACutInsideTheHeaderReports101AndMakesNoDrawing) {
    for (const fs::path& path : drawings_) {
        const Bytes whole = jwtest::ReadSample(path);
        const size_t header = HeaderLength(whole);
        std::vector<size_t> cuts;
        for (size_t cut = 0; cut < kFirstBytes; ++cut) cuts.push_back(cut);
        for (size_t i = 0; i < kHeaderCuts; ++i) cuts.push_back(kFirstBytes + (header - kFirstBytes) * i / kHeaderCuts);
        hostsim::TestHost host;
        for (size_t cut : cuts) {
            const CutRead read = ReadCut(host, whole, cut);
            if (!Reports101(read) || read.liveBlocks != 0 || host->Drawings().Count() != 0) {
                ADD_FAILURE() << path.filename() << " cut at " << cut << " of the header's " << header
                              << " bytes: result " << read.result << ", " << read.codes.size() << " codes, "
                              << read.liveBlocks << " host blocks left, " << host->Drawings().Count() << " drawings";
                break;
            }
        }
    }
}

TEST_F(JwImportCuts, ACutAfterTheHeaderOfASmallDrawingReports101OrKeepsAPartOfIt) {
    for (const fs::path& path : drawings_) {
        const Bytes whole = jwtest::ReadSample(path);
        if (whole.size() >= kSmallDrawing) continue;
        const size_t header = HeaderLength(whole);
        size_t entities = 0;
        {
            hostsim::TestHost host;
            const CutRead read = ReadCut(host, whole, whole.size());
            ASSERT_EQ(read.result, 1) << path.filename();
            ASSERT_TRUE(read.codes.empty()) << path.filename();
            entities = host->Entities().Count();
        }
        std::vector<size_t> cuts;
        for (size_t i = 0; i < kSpreadCuts; ++i) cuts.push_back(header + (whole.size() - header) * i / kSpreadCuts);
        for (size_t back = kTailBytes; back > 0; back -= 3) cuts.push_back(whole.size() - back);
        for (size_t cut : cuts) {
            SCOPED_TRACE(path.filename().string() + " cut at " + std::to_string(cut));
            hostsim::TestHost host;
            const CutRead read = ReadCut(host, whole, cut);
            EXPECT_TRUE(Reports101(read) || (read.result == 1 && read.codes.empty()));
            EXPECT_LE(host->Entities().Count(), entities);
            EXPECT_EQ(read.liveBlocks, 0u);
            if (HasFailure()) return;
        }
    }
}

}  // namespace
