// Every real drawing cut short at a spread of byte offsets: the import ends with 101 and keeps
// what it built before, never crashes, never reads past the data and gives back every block of
// host memory.
#include <filesystem>

#include "jw_import_samples.h"
#include "jww_fixture.h"

namespace {

using jwtest::Bytes;
using jwtest::ReportedErrors;

namespace fs = std::filesystem;

constexpr int kCutsPerDrawing = 6;

// The image section (4 bytes in the block drawings) is not read yet: its cuts go unnoticed.
constexpr size_t kImageSectionBytes = 4;

// Offsets spread over the file, and one inside the last element record.
std::vector<size_t> CutsOf(size_t size) {
    std::vector<size_t> cuts;
    for (int i = 1; i <= kCutsPerDrawing; ++i) cuts.push_back(size * size_t(i) / (kCutsPerDrawing + 1));
    cuts.push_back(size - kImageSectionBytes - 3);
    return cuts;
}

TEST(JwImportTruncated, EndsEveryCutDrawingWithAFileError) {
    for (const char* name : jwtest::kImportSamples) {
        const fs::path path = jwtest::SamplesDir() / name;
        ASSERT_TRUE(fs::exists(path)) << "the real drawings are expected in " << jwtest::SamplesDir();
        const Bytes whole = jwtest::ReadSample(path);
        for (size_t cut : CutsOf(whole.size())) {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
            hostsim::TestHost host;
            ReportedErrors errors;
            // 101 comes from the archive's failure, which the run reports, or from the reader.
            const int thrown = jwtest::ImportBytes(Bytes(whole.begin(), whole.begin() + long(cut)));
            const std::vector<UINT> codes = errors.Codes();
            EXPECT_TRUE(thrown == 101 || std::find(codes.begin(), codes.end(), 101u) != codes.end());
            EXPECT_EQ(host->Memory().LiveCount(), 0u);
        }
    }
}

// A cut inside the elements keeps the elements read before it.
TEST(JwImportTruncated, KeepsWhatWasBuiltBeforeTheCut) {
    hostsim::TestHost host;
    jwtest::JwwFixture file;
    file.Count(3).Line(0, 0, 1, 0).Line(0, 0, 0, 1).Line(0, 0, 1, 1).Count(0);
    const Bytes whole = file.Get();
    ReportedErrors errors;
    EXPECT_EQ(jwtest::ImportBytes(Bytes(whole.begin(), whole.end() - 40)), 101);
    EXPECT_EQ(jwtest::HostView{host.Host()}.CountOfType(host_record::kLine), 2u);
    // Cut right after a whole record, the reader itself finds the section short.
    hostsim::TestHost again;
    EXPECT_EQ(jwtest::ImportBytes(Bytes(whole.begin(), whole.end() - 2 - 49)), 1);
    EXPECT_EQ(jwtest::HostView{again.Host()}.CountOfType(host_record::kLine), 2u);
    EXPECT_EQ(errors.Codes(), (std::vector<UINT>{101}));
}

}  // namespace
