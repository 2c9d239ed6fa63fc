// A JWC drawing written with our own JWC writer, imported by korvan as a user would: the drawing
// gets the file's paper and scale, its line, circle, text and point, and its layer name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "file_bytes.h"
#include "hostsim/sim_entities.h"
#include "hostsim/store_json.h"
#include "hostsim/test_host.h"
#include "jw/jw_sample_walk.h"
#include "korvan_program.h"
#include "scratch_files.h"
#include "tests/jw/jwc_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string TempPath(const std::string& name) { return scratch_files::Path("jwc", name); }

TEST(KorvanJwc, ImportsAJwcDrawingWithItsPaperScaleElementsAndNames) {
    jwtest::JwcHeaderFields fields;
    fields.identification = "JW_CAD(C)DATA";
    fields.memo = "site plan";
    fields.firstList = "1,1,1,1,0,0,0,0,0,0,0,3";  // A3
    fields.thirdList = "a:0,b:6";
    fields.floatScales[0] = 50;
    jwtest::JwcFixture file(fields);
    std::array<std::string, 256> layers{};
    layers[5] = "Walls";
    file.Line(0, 0, 518, 366)
        .Arc(259, 183, 50, 10000, 0, 360u << 16)
        .Text(100, 100, 200, 100, 0)
        .Raw(std::string("Hall\0\0", 6))
        .Point(10, 10)
        .Names(layers);
    const jwtest::Bytes& bytes = file.Get();
    const std::string jwc = TempPath("plan.jwc");
    std::ofstream(jwc, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string store = TempPath("plan.json");
    const auto [output, status] = korvan_program::Run("import " + jwc + " --save " + store);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("paper 420 x 297 (code 19), scale 1:50"), std::string::npos) << output;
    EXPECT_NE(output.find("entities: 4 (1 circle, 1 line, 1 point, 1 text)"), std::string::npos) << output;
    EXPECT_NE(output.find("errors: 0"), std::string::npos) << output;
    const std::string saved = file_bytes::ReadFile(store);
    EXPECT_NE(saved.find("Hall"), std::string::npos) << "the text from the text block";
    EXPECT_NE(saved.find("\"Walls\""), std::string::npos) << "the layer name from the name tables";
    fs::remove(jwc);
    fs::remove(store);
}

// A JWC drawing leaves the scales of the groups it does not use at 0, and may leave group 0's so:
// each is taken as 1 without a word, in float and in word form, the drawing at group 0's scale or
// at 1:1. A float scale that is no scale (negative, not a number) is taken as 1 and said (204), as
// a JWW drawing's is.
TEST(KorvanJwc, GroupScalesOf0AreTakenAs1AndOnlyScalesThatAreNoScaleAreSaid) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const struct {
        char marker;
        float sheet, others;  // group 0's scale and that of groups 1 to 15 (words where the marker is 'w')
        const char* scale;
        const char* errors;
    } cases[] = {
        {'f', 50, 0, "1:50", "  errors: 0\n"},
        {'f', 0, 0, "1:1", "  errors: 0\n"},
        {'w', 50, 0, "1:50", "  errors: 0\n"},
        {'w', 0, 0, "1:1", "  errors: 0\n"},
        {'f', kNaN, 0, "1:1", "  errors: 1\n    204 "},
        {'f', -50, 1, "1:1", "  errors: 1\n    204 "},
        {'f', 50, kNaN, "1:50", "  errors: 1\n    204 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.marker) + " " + std::to_string(c.sheet) + " " + std::to_string(c.others));
        jwtest::JwcHeaderFields fields;
        fields.firstList = "1,0,0,0,0,0,0,0,0,0,0,3";  // a line, A3
        fields.scaleMarker = c.marker;
        if (c.marker == 'w') {
            fields.wordScales.fill(WORD(c.others));
            fields.wordScales[0] = WORD(c.sheet);
        } else {
            fields.floatScales.fill(c.others);
            fields.floatScales[0] = c.sheet;
        }
        jwtest::JwcFixture file(fields);
        file.Line(0, 0, 518, 366).Names();
        const jwtest::Bytes& bytes = file.Get();
        const std::string jwc = TempPath("scale.jwc");
        std::ofstream(jwc, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const auto [output, status] = korvan_program::Run("import " + jwc);
        const bool said = std::string(c.errors) != "  errors: 0\n";
        EXPECT_EQ(status, said ? 1 : 0) << output;
        EXPECT_NE(output.find("paper 420 x 297 (code 19), scale " + std::string(c.scale) + "\n"), std::string::npos)
            << output;
        EXPECT_NE(output.find("entities: 1 (1 line)"), std::string::npos) << output;
        EXPECT_NE(output.find(c.errors), std::string::npos) << output;
        fs::remove(jwc);
    }
}

// The eight JWC pen styles (solid, three dotted, two chain, two double chain) keep their dashes:
// they become the host's own line types, which a new host drawing has, and the export writes the
// dashed ones as line types with their dash patterns.
TEST(KorvanJwc, PenStylesBecomeHostLineTypesThatSurviveTheExport) {
    jwtest::JwcHeaderFields fields;
    fields.firstList = "8,0,0,0,0,0,0,0,0,0,0,3";  // eight lines, A3
    jwtest::JwcFixture file(fields);
    for (int style = 1; style <= 8; ++style) file.Line(0, float(10 * style), 100, float(10 * style), 1, 0, BYTE(style));
    file.Names();
    const jwtest::Bytes& bytes = file.Get();
    const std::string jwc = TempPath("styles.jwc"), jww = TempPath("styles.jww"), store = TempPath("styles.json");
    std::ofstream(jwc, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const auto [output, status] = korvan_program::Run("convert " + jwc + " " + jww + " --save " + store);
    ASSERT_EQ(status, 0) << output;

    std::vector<std::pair<double, int>> hostTypes;  // by height
    {
        hostsim::TestHost host;
        std::string error;
        ASSERT_TRUE(hostsim::LoadStoreJsonText(host.Host(), file_bytes::ReadFile(store), error)) << error;
        for (uint64_t e : host->Entities().Handles(host->Drawings().Current())) {
            const uint8_t* r = host->Entities().Record(e);
            if (host_record::Get<uint16_t>(r, host_record::kType) != host_record::kLine) continue;
            hostTypes.emplace_back(host_record::Get<double>(r, host_record::kLineStart + 8),
                                   host_record::Get<uint8_t>(r, host_record::kLineType));
        }
    }
    std::sort(hostTypes.begin(), hostTypes.end());
    std::vector<int> types;
    for (const auto& [y, type] : hostTypes) types.push_back(type);
    EXPECT_EQ(types, (std::vector<int>{0, 4, 2, 3, 5, 6, 7, 8}));

    const jwtest::Bytes written = file_bytes::ReadFile<jwtest::Bytes>(jww);
    const jwtest::SampleRecords records = jwtest::WalkSample(written);
    std::vector<jwtest::SampleLine> lines = records.lines;
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.y1 < b.y1; });
    std::vector<int> styles;
    for (const jwtest::SampleLine& line : lines) styles.push_back(line.penStyle);
    // The solid line stays solid; each dashed host type goes, by the automatic conversion, as a
    // user line type of its own with its dash pattern (JW 47 upward, in the order met).
    EXPECT_EQ(styles, (std::vector<int>{1, 47, 48, 49, 50, 51, 52, 53}));
    // The user line types read back: the bit pattern the export gives each host type and the
    // host type's dashes and gaps.
    const struct {
        int jw;
        DWORD pattern;
        std::vector<double> dashes;
    } kWritten[] = {{47, 0xC1C1C1C1, {3, 5}},
                    {48, 0xFC1FFC1F, {11, 5}},
                    {49, 0xFFFC1FFF, {27, 5}},
                    {50, 0xF1C7F1C7, {3, 3, 7, 3}},
                    {51, 0xFF83E0FF, {5, 5, 17, 5}},
                    {52, 0xE667E667, {2, 2, 2, 2, 6, 2}},
                    {53, 0xFC3C3C3F, {4, 4, 4, 4, 12, 4}}};
    for (const auto& w : kWritten) {
        EXPECT_EQ(records.header->GetLineTypePattern(w.jw), w.pattern) << w.jw;
        std::vector<double> dashes;
        for (DWORD i = 0; i < records.header->GetSxfLineTypeSegmentCount(w.jw); ++i) {
            dashes.push_back(records.header->GetSxfLineTypePitch(w.jw, int(i)));
        }
        EXPECT_EQ(dashes, w.dashes) << w.jw;
    }
    for (const std::string& path : {jwc, jww, store}) fs::remove(path);
}

}  // namespace
