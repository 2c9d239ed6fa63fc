// The real drawings imported, exported as JWW and imported again: the same host entities (type,
// layer, colour, line type, width, text and its attributes, coordinates within 1e-9 relative),
// the same groups with the same members, the same layer names, states and scales, the same paper
// and scale. A symbol reference comes back as a group of its figure where the reference shows it. The export runs with
// the rules a user sets to get the drawing back: auxiliary entities written ("OUTPUTSUBLINE") and the widths of pens 1
// to 8 left to the colour setting, as the drawings have them ("CONVERTWITHCOLORSETTING").
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "conversion/export_run.h"
#include "fill/symbol.h"
#include "host/host_entity_builders.h"
#include "host/host_drawing_blocks.h"
#include "host/host_entity_record.h"
#include "host/host_style_tables.h"
#include "hostsim/sim_symbols.h"
#include "jww_fixture.h"

namespace {

namespace hr = host_record;
using jwtest::Bytes;

const SYSTEMTIME kClockStart = {2026, 5, 0, 14, 9, 30, 0, 0};

// The doubles of an entity that place it, by type.
std::vector<size_t> GeometryOffsets(uint16_t type) {
    switch (type) {
        case hr::kLine:
            return {hr::kLineStart, hr::kLineStart + 8, hr::kLineEnd, hr::kLineEnd + 8};
        case hr::kPoint:
            return {hr::kPointAt, hr::kPointAt + 8};
        case hr::kCircle:
            return {hr::kCentre, hr::kCentre + 8, hr::kRadius};
        case hr::kArc:
            return {hr::kCentre,      hr::kCentre + 8, hr::kRadius,   hr::kArcStartCos,
                    hr::kArcStartSin, hr::kArcEndCos,  hr::kArcEndSin};
        case hr::kEllipse:
        case hr::kEllipticArc:
            return {hr::kCentre,           hr::kCentre + 8,     hr::kAxisEnd,
                    hr::kAxisEnd + 8,      hr::kAxisRatio,      hr::kEllipticStartCos,
                    hr::kEllipticStartSin, hr::kEllipticEndCos, hr::kEllipticEndSin};
        case hr::kText:
            return {hr::kOrigin, hr::kOrigin + 8,  hr::kBaseCos, hr::kBaseSin,
                    hr::kHeight, hr::kWidthFactor, hr::kSpacing};
        default:
            return {};
    }
}

// One host entity as the comparison sees it: what must be equal, and what must be near.
struct Entity {
    std::string key;
    std::vector<double> geometry;
    std::string rounded;  // the geometry to 8 digits, to pair entities up before comparing
};

// A colour as it looks: the drawing's colour value of the index. Two indexes of one value are
// one JW pen, which comes back as the first of them.
std::string ColourOf(uint64_t drawing, int16_t index) {
    uint32_t value = 0;
    uint8_t inUse = 0;
    char text[32];
    if (index >= 0 && HostGetColorEntry(drawing, uint16_t(index), 1, &value, &inUse) && inUse) {
        std::snprintf(text, sizeof text, "#%06X", value);
    } else {
        std::snprintf(text, sizeof text, "index %d", index);
    }
    return text;
}

Entity Describe(hostsim::SimHost& host, uint64_t drawing, uint64_t handle) {
    const uint8_t* r = host.Entities().Record(handle);
    const uint16_t type = hr::Get<uint16_t>(r, hr::kType);
    char key[512];
    std::snprintf(key, sizeof key, "type %u kind %u layer %u colour %s line type %u width %u ends %u/%u", type,
                  hr::Get<uint16_t>(r, hr::kKind), hr::Get<uint16_t>(r, hr::kLayer),
                  ColourOf(drawing, hr::Get<int16_t>(r, hr::kColour)).c_str(), hr::Get<uint8_t>(r, hr::kLineType),
                  hr::Get<uint8_t>(r, hr::kLineWidth), hr::Get<uint8_t>(r, hr::kStartLineEnd),
                  hr::Get<uint8_t>(r, hr::kEndLineEnd));
    Entity e{key, {}, {}};
    if (type == hr::kText) {
        char font[hr::kFontNameBytes + 1] = {};
        std::memcpy(font, r + hr::kFontName, hr::kFontNameBytes);
        const char* text = hr::Get<const char*>(r, hr::kTextAddress);
        e.key += " alignment " + std::to_string(hr::Get<uint16_t>(r, hr::kAlignment)) + " flags " +
                 std::to_string(hr::Get<uint16_t>(r, hr::kTextFlags)) + " font " + font + " text " +
                 (text ? text : "(none)");
    }
    if (type == hr::kArc) e.key += " direction " + std::to_string(hr::Get<uint16_t>(r, hr::kArcDirection));
    if (type == hr::kEllipticArc) {
        e.key += " direction " + std::to_string(hr::Get<uint16_t>(r, hr::kEllipticDirection));
    }
    if (hostsim::SimGroup* group = host.Groups().Find(handle)) {
        std::vector<std::string> members;
        for (uint64_t m = group->first; m != 0; m = host.Groups().NextOf(m))
            members.push_back(Describe(host, drawing, m).rounded);
        std::sort(members.begin(), members.end());
        e.key += " members";
        for (const std::string& m : members) e.key += " [" + m + "]";
    }
    for (size_t offset : GeometryOffsets(type)) e.geometry.push_back(hr::Get<double>(r, offset));
    if (type == hr::kEllipse) {
        // A full ellipse is the same figure with its axis end on either side of the centre: the
        // axis is kept as the vector from the centre pointing to positive x (or up).
        double& x = e.geometry[2];
        double& y = e.geometry[3];
        x -= e.geometry[0];
        y -= e.geometry[1];
        if (x < 0 || (x == 0 && y < 0)) {
            x = -x;
            y = -y;
        }
    }
    for (double v : e.geometry) {
        char digits[32];
        std::snprintf(digits, sizeof digits, " %.8g", std::fabs(v) < 1e-9 ? 0.0 : v);
        e.rounded += digits;
    }
    e.rounded = e.key + e.rounded;
    return e;
}

std::vector<Entity> DescribeDrawing(hostsim::SimHost& host, uint64_t drawing) {
    std::vector<Entity> entities;
    for (uint64_t handle : host.Entities().Handles(drawing)) entities.push_back(Describe(host, drawing, handle));
    std::sort(entities.begin(), entities.end(), [](const Entity& a, const Entity& b) { return a.rounded < b.rounded; });
    return entities;
}

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

// What the host holds of the current drawing besides its entities.
struct DrawingFacts {
    HostDrawingSettings settings{};
    std::unique_ptr<HostLayerSettingsBlock> layers = std::make_unique<HostLayerSettingsBlock>();
};

DrawingFacts ReadFacts() {
    DrawingFacts facts;
    HostReadDrawingSettings(&facts.settings);
    HostReadLayerSettings(facts.layers.get());
    return facts;
}

// The current drawing exported through the writer object, as the export run writes it.
Bytes Export() {
    jwtest::ExportApp run;
    Bytes bytes = jwtest::StoreBytes([](CFile& file) {
        CKorvanDataAnalysis analysis;
        analysis.WriteJww(&file);
    });
    EXPECT_EQ(run.app.IsConversionDone(), 1);
    return bytes;
}

class JwExportRoundTrip : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override { Win32UseManualClock(&kClockStart); }
    void TearDown() override { Win32UseRealClock(); }
};

TEST_P(JwExportRoundTrip, GivesBackTheSameEntitiesLayersPaperAndScales) {
    const std::filesystem::path path = jwtest::SamplesDir() / GetParam();
    ASSERT_TRUE(std::filesystem::exists(path)) << "the real drawings are expected in " << jwtest::SamplesDir();
    hostsim::TestHost host;
    ASSERT_EQ(jwtest::ImportBytes(jwtest::ReadSample(path)), 1);
    const uint64_t first = host->Drawings().Current();
    const std::vector<Entity> before = DescribeDrawing(host.Host(), first);
    const DrawingFacts was = ReadFacts();

    const Bytes written = Export();
    jwtest::ReportedErrors errors;
    ASSERT_EQ(jwtest::ImportBytes(written), 1);
    EXPECT_TRUE(errors.Codes().empty());
    const uint64_t second = host->Drawings().Current();
    ASSERT_NE(second, first);
    const std::vector<Entity> after = DescribeDrawing(host.Host(), second);
    const DrawingFacts is = ReadFacts();

    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(after[i].key, before[i].key) << i;
        for (size_t j = 0; j < before[i].geometry.size(); ++j) {
            EXPECT_TRUE(Near(after[i].geometry[j], before[i].geometry[j]))
                << before[i].key << " value " << j << ": " << before[i].geometry[j] << " became "
                << after[i].geometry[j];
        }
    }
    EXPECT_EQ(is.settings.paperSize, was.settings.paperSize);
    EXPECT_DOUBLE_EQ(is.settings.paperWidth, was.settings.paperWidth);
    EXPECT_DOUBLE_EQ(is.settings.paperHeight, was.settings.paperHeight);
    EXPECT_DOUBLE_EQ(is.settings.scale, was.settings.scale);
    EXPECT_EQ(is.layers->currentLayer, was.layers->currentLayer);
    for (int g = 0; g < kHostLayerGroups; ++g) {
        EXPECT_EQ(is.layers->shown[g], was.layers->shown[g]) << g;
        EXPECT_EQ(is.layers->editable[g], was.layers->editable[g]) << g;
        EXPECT_DOUBLE_EQ(is.layers->groupScales[g], was.layers->groupScales[g]) << g;
    }
    for (int n = 0; n < kHostLayerCount; ++n) EXPECT_STREQ(is.layers->names[n], was.layers->names[n]) << n;
}

INSTANTIATE_TEST_SUITE_P(Samples, JwExportRoundTrip,
                         testing::Values("Test1.jww", "Test2.jww", "Test3.jww", "Test4.jww", "Test5.jww", "Test6.jww",
                                         "Test7.jww", "blocks/2blocks.jww", "blocks/out1_in2.jww", "blocks/3blocks.jww",
                                         "blocks/copy-block.jww"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = std::filesystem::path(info.param).stem().string();
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(JwExportRoundTripSymbols, AReferenceComesBackWhereItStood) {
    Win32UseManualClock(&kClockStart);
    hostsim::TestHost host;
    const uint64_t drawing = host->Drawings().Create("symbols");
    HostEntityRecord definition{}, first{}, second{}, reference{};
    hr::Set<uint16_t>(definition.bytes, hr::kType, hr::kSymbolDefinition);
    hr::SetPoint(definition.bytes, hr::kSymbolBase, {1, 1});
    HostBuildLineRecord({1, 1}, {2, 1}, first.bytes);
    HostBuildLineRecord({1, 2}, {2, 2}, second.bytes);
    const uint64_t symbol =
        hostsim::SimDefineSymbol(host.Host(), drawing, definition.bytes, {first.bytes, second.bytes});
    // Scale 2, aspect ratio 1.5, a quarter turn, at (10, 5).
    hr::Set<uint16_t>(reference.bytes, hr::kType, hr::kSymbolReference);
    hr::Set<double>(reference.bytes, hr::kSymbolScale, 2);
    hr::SetPoint(reference.bytes, hr::kSymbolCos, {0, 1});
    hr::SetPoint(reference.bytes, hr::kSymbolInsertion, {10, 5});
    ASSERT_NE(SymbolPlaceReferenceWithAspect(symbol, reference.bytes, 1.5), 0);

    const Bytes written = Export();
    ASSERT_EQ(jwtest::ImportBytes(written), 1);
    const jwtest::HostView view{host.Host()};
    std::vector<std::vector<double>> lines;
    for (const uint64_t e : view.Entities()) {
        if (view.Type(e) != hr::kLine) continue;
        const GeoPoint a = view.Point(e, hr::kLineStart), b = view.Point(e, hr::kLineEnd);
        lines.push_back({std::round(a.x * 1e6) / 1e6, std::round(a.y * 1e6) / 1e6, std::round(b.x * 1e6) / 1e6,
                         std::round(b.y * 1e6) / 1e6});
    }
    std::sort(lines.begin(), lines.end());
    // (x - 1, y - 1) scaled by (2, 3), turned a quarter, moved to (10, 5).
    EXPECT_EQ(lines, (std::vector<std::vector<double>>{{7, 5, 7, 7}, {10, 5, 10, 7}}));
    Win32UseRealClock();
}

}  // namespace
