// The real drawings imported into the substitute host: no file-level error, the paper, scale and
// layer names of the header, lines where their records put them (times the scale of layer group
// 0), and the block drawings' groups.
#include <cmath>
#include <filesystem>

#include "host/host_drawing_blocks.h"
#include "conversion/jw_import_converter.h"
#include "jw/jw_layer.h"

#include "jw_sample_walk.h"
#include "jw_import_samples.h"
#include "jww_fixture.h"

namespace {

using jwtest::Bytes;
using jwtest::HostView;
using jwtest::ReportedErrors;

namespace fs = std::filesystem;

// A missing file is a non-fatal failure, since a fatal gtest assertion cannot be used in a
// function that returns a value; the read below is still attempted.
Bytes Sample(const char* name) {
    const fs::path path = jwtest::SamplesDir() / name;
    if (!fs::exists(path)) ADD_FAILURE() << "the real drawings are expected in " << jwtest::SamplesDir();
    return jwtest::ReadSample(path);
}

// The host's layer names: the header's, made unique in the order group 0, its layers, group 1 ...
std::vector<std::string> UniqueLayerNames(const CJwHeader& header) {
    // One table serves all the calls because group and layer names share a single list: with
    // groups 0 and 1 and a layer of group 1 all named "Plan", the layer comes out as "Plan_2".
    CJwLayer names;
    std::vector<std::string> unique;
    for (int g = 0; g < 16; ++g) {
        CString group = header.GetGroupName(g);
        // The group's result is dropped, but the call must stay ahead of its layers' calls, as it
        // takes the name and so decides their suffixes.
        names.MakeUniqueName(group);
        for (int l = 0; l < 16; ++l) {
            CString layer = header.GetLayerName(g, l);
            names.MakeUniqueName(layer);
            unique.emplace_back(static_cast<LPCSTR>(layer));
        }
    }
    // Holds 256 names, with layer l of group g at g * 16 + l, the index the host's name table is
    // compared by.
    return unique;
}

bool Near(GeoPoint p, double x, double y) { return std::fabs(p.x - x) <= 1e-9 && std::fabs(p.y - y) <= 1e-9; }

TEST(JwImportSamples, ImportsEveryDrawingWithItsPaperScaleLayersAndLines) {
    for (const char* name : jwtest::kImportSamples) {
        SCOPED_TRACE(name);
        const Bytes bytes = Sample(name);
        const jwtest::SampleRecords records = jwtest::WalkSample(bytes);
        hostsim::TestHost host;
        ReportedErrors errors;
        ASSERT_EQ(jwtest::ImportBytes(bytes), 1);
        // Codes below file level are tolerated here; only an error that concerns the whole file
        // fails the drawing.
        for (UINT code : errors.Codes()) EXPECT_FALSE(IsFileLevelError(code)) << code;
        const uint64_t drawing = host->Drawings().Current();
        // Fatal, because the settings are read through the found drawing without a further check.
        ASSERT_NE(drawing, 0u);
        const CJwHeader& header = *records.header;
        const HostDrawingSettings& settings = host->Drawings().Find(drawing)->settings;
        EXPECT_DOUBLE_EQ(settings.paperWidth, header.GetPaperWidth());
        EXPECT_DOUBLE_EQ(settings.paperHeight, header.GetPaperHeight());
        const double s0 = header.GetGroupScale(0);
        // The host keeps the reciprocal of the header's scale: a group 0 scale of 50 gives 0.02.
        EXPECT_DOUBLE_EQ(settings.scale, 1.0 / s0);
        auto layers = std::make_unique<HostLayerSettingsBlock>();
        HostReadLayerSettings(layers.get());
        const std::vector<std::string> names = UniqueLayerNames(header);
        for (int n = 0; n < 256; ++n) EXPECT_EQ(layers->names[n], names[size_t(n)]) << n;
        // Every line the host holds outside groups is a line record of the main list, in order,
        // at the record's coordinates times the scale of layer group 0.
        HostView view{host.Host()};
        size_t next = 0;
        for (uint64_t e : view.TopLevel()) {
            if (view.Type(e) != host_record::kLine) continue;
            const GeoPoint start = view.Point(e, host_record::kLineStart);
            const GeoPoint end = view.Point(e, host_record::kLineEnd);
            // The cursor only moves forward, so a record without a host line is skipped but a host
            // line out of order fails. With records A, B, C and host lines A, C, the second search
            // passes B and stops at C; host lines C, A would run to the end.
            while (next < records.lines.size() &&
                   !(Near(start, records.lines[next].x1 * s0, records.lines[next].y1 * s0) &&
                     Near(end, records.lines[next].x2 * s0, records.lines[next].y2 * s0))) {
                ++next;
            }
            ASSERT_LT(next, records.lines.size()) << "a host line that no record explains";
            // Stepping past the match lets a record explain one host line at most, so two
            // coincident host lines need two records.
            ++next;
        }
        // Checked while the host still exists, so it shows that the import itself gave its memory
        // back.
        EXPECT_EQ(host->Memory().LiveCount(), 0u);
    }
}

TEST(JwImportSamples, BuildsTheBlocksOfTheBlockDrawings) {
    {
        hostsim::TestHost host;
        jwtest::ImportBytes(Sample("blocks/2blocks.jww"));
        HostView view{host.Host()};
        size_t groups = 0;
        // The comparison adds 1 for a composite and 0 for anything else.
        for (uint64_t e : view.TopLevel()) groups += view.Type(e) == host_record::kComposite;
        EXPECT_EQ(groups, 2u);
    }
    hostsim::TestHost host;
    jwtest::ImportBytes(Sample("blocks/out1_in2.jww"));
    HostView view{host.Host()};
    std::vector<uint64_t> lines, groups;
    for (uint64_t e : view.TopLevel()) {
        if (view.Type(e) == host_record::kLine) lines.push_back(e);
        if (view.Type(e) == host_record::kComposite) groups.push_back(e);
    }
    // The group's own two lines are not counted here, which shows that members are not listed at
    // top level.
    EXPECT_EQ(lines.size(), 1u);
    // Fatal, as the group is indexed next.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(view.Name(groups[0]), "2lines");
    const std::vector<uint64_t> members = view.Members(groups[0]);
    ASSERT_EQ(members.size(), 2u);
    for (uint64_t m : members) EXPECT_EQ(view.Type(m), host_record::kLine);
}

}  // namespace
