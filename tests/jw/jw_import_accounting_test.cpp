// Every element record of the real drawings is accounted for: host entities built, elements
// refused with a reported code (205 to 211) and elements left out by a rule add up to the
// records in the file, per drawing, with the default rules.
#include <array>
#include <filesystem>
#include <numbers>
#include <numeric>

#include "conversion/jw_import_converter.h"
#include "jw_import_samples.h"
#include "jw_sample_walk.h"
#include "jww_fixture.h"

namespace {

using jwtest::Bytes;
using jwtest::Categories;
using jwtest::HostView;
using jwtest::ReportedErrors;

namespace fs = std::filesystem;
namespace hr = host_record;

Categories RecordsOf(const jwtest::SampleRecords& walk) {
    return {walk.topCounts[kJwKindLine], walk.topCounts[kJwKindArc], walk.topCounts[kJwKindPoint],
            walk.topCounts[kJwKindText], walk.topCounts[kJwKindBlockInsert]};
}

Categories BuiltOf(const HostView& view) {
    Categories built{};
    for (uint64_t e : view.TopLevel()) {
        switch (view.Type(e)) {
            case hr::kLine:
                ++built[0];
                break;
            case hr::kCircle:
            case hr::kArc:
            case hr::kEllipse:
            case hr::kEllipticArc:
                ++built[1];
                break;
            case hr::kPoint:
                ++built[2];
                break;
            case hr::kText:
                ++built[3];
                break;
            case hr::kComposite:
                ++built[4];
                break;
            default:
                break;
        }
    }
    return built;
}

int Sum(const Categories& c) { return std::accumulate(c.begin(), c.end(), 0); }

class JwImportAccounting : public testing::TestWithParam<jwtest::SampleAccounting> {};

TEST_P(JwImportAccounting, AccountsForEveryRecord) {
    const jwtest::SampleAccounting& expected = GetParam();
    const fs::path path = jwtest::SamplesDir() / expected.file;
    ASSERT_TRUE(fs::exists(path)) << "the real drawings are expected in " << jwtest::SamplesDir();
    const Bytes bytes = jwtest::ReadSample(path);
    EXPECT_EQ(RecordsOf(jwtest::WalkSample(bytes)), expected.records);
    hostsim::TestHost host;
    ReportedErrors errors;
    auto reader = std::make_unique<CJwwDataAnalysis>();
    ASSERT_EQ(jwtest::ReadLikeTheRun(bytes,
                                     [&](CCustomArchive& archive) {
                                         reader->Read(archive);
                                         return 1;
                                     }),
              1);
    const JwImportConverter* builder = reader->Elements().GetBuilder();
    ASSERT_NE(builder, nullptr);
    const Categories built = BuiltOf(HostView{host.Host()});
    const int leftOut = builder->GetLeftOutByRule() + builder->GetSolidsLeftOut();
    const int refused = Sum(expected.records) - Sum(built) - leftOut;
    EXPECT_EQ(built, expected.built);
    EXPECT_EQ(leftOut, expected.leftOut);
    EXPECT_EQ(errors.Codes(), expected.codes);
    // Something refused is reported, and only element codes are.
    EXPECT_EQ(refused > 0, !errors.Codes().empty());
    for (UINT code : errors.Codes()) {
        EXPECT_GE(code, 205u);
        EXPECT_LE(code, 211u);
    }
    EXPECT_EQ(host->Memory().LiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Drawings, JwImportAccounting, testing::ValuesIn(jwtest::AccountedSamples()),
                         [](const testing::TestParamInfo<jwtest::SampleAccounting>& info) {
                             return fs::path(info.param.file).stem().string();
                         });

// A drawing with a line of no length: built, refused (205) and the records add up.
TEST(JwImportAccountingFixture, CountsARefusedLineOnceWithItsCode) {
    hostsim::TestHost host;
    ReportedErrors errors;
    jwtest::JwwFixture file;
    file.Count(3).Line(0, 0, 1, 0).Line(2, 2, 2, 2).Line(0, 0, 0, 1).Count(0);
    jwtest::ImportBytes(file.Get());
    EXPECT_EQ(BuiltOf(HostView{host.Host()}), (Categories{2, 0, 0, 0, 0}));
    EXPECT_EQ(errors.Codes(), (std::vector<UINT>{205}));
}

// Solids: a region, a line-like solid built as a line, two refused (211, said once for the file:
// one whose first corners coincide, one whose pen style names no shape) and a tangent corner of
// half a turn, whose end tangents meet nowhere (left out without a report), add up to the five
// records.
TEST(JwImportAccountingFixture, CountsEverySolidAsBuiltRefusedOrLeftOut) {
    hostsim::TestHost host;
    ReportedErrors errors;
    jwtest::JwwFixture file;
    file.Count(5)
        .Solid(1, {0, 0, 1, 0, 1, 1, 1, 1})
        .Solid(1, {0, 0, 1, 0, 1, 0, 1, 0})
        .Solid(1, {0, 0, 0, 0, 1, 1, 1, 1})
        .Solid(150, {0, 0, 1, 1, 0, 0, 1, 0})
        .Solid(101, {0, 0, 1, 1, 0, 0, std::numbers::pi, -1})
        .Count(0);
    const auto reader = jwtest::ImportKeepingReader(file.Get());
    HostView view{host.Host()};
    std::vector<uint16_t> types;
    for (uint64_t e : view.TopLevel()) types.push_back(view.Type(e));
    EXPECT_EQ(types, (std::vector<uint16_t>{hr::kComposite, hr::kLine}));
    EXPECT_EQ(errors.Codes(), (std::vector<UINT>{211}));
    EXPECT_EQ(reader->Elements().GetBuilder()->GetSolidsLeftOut(), 1);
}

}  // namespace
