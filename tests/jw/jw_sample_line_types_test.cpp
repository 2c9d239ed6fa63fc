// The line types of the real drawings' lines through an import and an export: solid lines stay
// solid, auxiliary lines keep the host's auxiliary line type and each dashed pen style becomes one
// host line type of its own dash pattern, none replaced by the default; korvan's export writes
// every line back with the pen style it was read with.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/korvan_program.h"
#include "host/host_style_tables.h"
#include "jw_sample_walk.h"
#include "jww_fixture.h"

namespace {

namespace fs = std::filesystem;
using jwtest::Bytes;

// The samples whose lines are dashed or auxiliary besides solid.
const char* const kDashedSamples[] = {"Test1.jww", "Test6.jww", "Test7.jww"};

// The dashes and gaps of JW line types 2 to 8 in units of the line type's pitch.
const std::map<int, std::vector<double>> kStandardDashes = {{2, {2, 2}},
                                                            {3, {4, 4}},
                                                            {4, {6, 2}},
                                                            {5, {10, 2, 2, 2}},
                                                            {6, {26, 2, 2, 2}},
                                                            {7, {8, 2, 1, 2, 1, 2}},
                                                            {8, {24, 2, 1, 2, 1, 2}}};

std::vector<double> HostDashes(uint64_t drawing, int lineType) {
    uint8_t defined = 0;
    uint16_t count = 0;
    double pattern[12] = {};
    if (HostGetLineTypeEntry(drawing, uint8_t(lineType), &defined, &count, reinterpret_cast<uint8_t*>(pattern)) != 1 ||
        defined == 0 || count > 12) {
        return {};
    }
    return std::vector<double>(pattern, pattern + count);
}

// The host line type of each top-level line record, matched to the host's lines as the import
// makes them: in order, at the record's coordinates times the scale of layer group 0.
std::map<int, std::set<int>> HostTypesByPenStyle(const jwtest::SampleRecords& records, const jwtest::HostView& view) {
    const double s0 = records.header->GetGroupScale(0);
    std::map<int, std::set<int>> types;
    size_t next = 0;
    for (uint64_t e : view.TopLevel()) {
        if (view.Type(e) != host_record::kLine) continue;
        const GeoPoint start = view.Point(e, host_record::kLineStart);
        while (next < records.lines.size() && !(std::fabs(start.x - records.lines[next].x1 * s0) <= 1e-9 &&
                                                std::fabs(start.y - records.lines[next].y1 * s0) <= 1e-9)) {
            ++next;
        }
        if (next == records.lines.size()) break;
        types[records.lines[next++].penStyle].insert(
            host_record::Get<uint8_t>(view.host.Entities().Record(e), host_record::kLineType));
    }
    return types;
}

TEST(JwSampleLineTypes, EachPenStyleKeepsItsOwnHostLineType) {
    for (const char* name : kDashedSamples) {
        SCOPED_TRACE(name);
        const Bytes bytes = jwtest::ReadSample(jwtest::SamplesDir() / name);
        const jwtest::SampleRecords records = jwtest::WalkSample(bytes);
        hostsim::TestHost host;
        ASSERT_EQ(jwtest::ImportBytes(bytes), 1);
        const uint64_t drawing = host->Drawings().Current();
        const std::map<int, std::set<int>> types = HostTypesByPenStyle(records, jwtest::HostView{host.Host()});
        ASSERT_GE(types.size(), 2u);  // solid and at least one other
        std::set<int> dashedTypes;
        for (const auto& [style, hostTypes] : types) {
            ASSERT_EQ(hostTypes.size(), 1u) << "pen style " << style;
            const int type = *hostTypes.begin();
            if (style == 1) {
                EXPECT_EQ(type, 0);
            } else if (style == 9) {
                EXPECT_EQ(type, 15) << "the auxiliary line type";
            } else {
                ASSERT_TRUE(kStandardDashes.count(style)) << "pen style " << style;
                EXPECT_GE(type, 16) << "pen style " << style << ": a line type of the drawing's own";
                std::vector<double> expected = kStandardDashes.at(style);
                for (double& dash : expected) dash *= records.header->GetLineTypePitch(style);
                EXPECT_EQ(HostDashes(drawing, type), expected) << "pen style " << style;
                EXPECT_TRUE(dashedTypes.insert(type).second) << "pen style " << style << " shares host type " << type;
            }
        }
    }
}

// With the rules a user sets to keep auxiliary lines as such, every line of the drawing is
// written back with its pen style.
TEST(JwSampleLineTypes, TheExportWritesEachLineWithItsPenStyle) {
    const std::string stem = (fs::temp_directory_path() / ("line_types_" + std::to_string(getpid()))).string();
    const std::string rules = stem + ".ini";
    std::ofstream(rules, std::ios::binary) << "[JWCADOUT]\r\nOUTPUTSUBLINE=1\r\nCONVERTTOSUBLINE=1\r\n";
    for (const char* name : kDashedSamples) {
        SCOPED_TRACE(name);
        const fs::path source = jwtest::SamplesDir() / name;
        const std::string written = stem + "_" + name;
        const auto [output, status] =
            korvan_program::Run("convert '" + source.string() + "' '" + written + "' --rules '" + rules + "'");
        ASSERT_EQ(status, 0) << output;
        const std::vector<jwtest::SampleLine> before = jwtest::WalkSample(jwtest::ReadSample(source)).lines;
        const std::vector<jwtest::SampleLine> after = jwtest::WalkSample(jwtest::ReadSample(written)).lines;
        fs::remove(written);
        std::map<int, int> countBefore, countAfter;
        for (const jwtest::SampleLine& line : before) ++countBefore[line.penStyle];
        for (const jwtest::SampleLine& line : after) ++countAfter[line.penStyle];
        EXPECT_EQ(countAfter, countBefore);
    }
    fs::remove(rules);
}

}  // namespace
