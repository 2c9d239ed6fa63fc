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
#include <numbers>
#include <string>
#include <vector>

#include "conversion/export_run.h"
#include "fill/symbol.h"
#include "host/host_command_state.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "host/host_layers.h"
#include "host/host_drawing_blocks.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_style_tables.h"
#include "hostsim/sim_symbols.h"
#include "jw_entity_compare.h"
#include "jww_fixture.h"

namespace {

namespace hr = host_record;
using jwtest::Bytes;
using jwtest::DescribeDrawing;
using jwtest::Entity;
using jwtest::ExpectSameEntities;

const SYSTEMTIME kClockStart = {2026, 5, 0, 14, 9, 30, 0, 0};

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

    ExpectSameEntities(after, before);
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

// Test6's full ellipse on group 14, of radius 12.5 and flatness 2, goes out with its radius as
// drawn, and the import makes the same host ellipse of it again.
TEST(JwExportRoundTripEllipses, Test6sEllipseKeepsItsRadius) {
    Win32UseManualClock(&kClockStart);
    hostsim::TestHost host;
    ASSERT_EQ(jwtest::ImportBytes(jwtest::ReadSample(jwtest::SamplesDir() / "Test6.jww")), 1);
    const Bytes written = Export();
    jwtest::ByteBuilder record;
    for (const double v : {95.73858115311626, -61.17359405974398, 12.5, 0.0, 2 * std::numbers::pi, 0.0, 2.0}) {
        record.Double(v);
    }
    const Bytes ellipse = record.Get();
    EXPECT_NE(std::search(written.begin(), written.end(), ellipse.begin(), ellipse.end()), written.end());
    Win32UseRealClock();
}

// Solids go round and come back as they were: no seed point of a region is written as a point of
// the drawing, a slanted quadrilateral stays one quadrilateral, and a drawing exported, imported
// and exported again gives the same file.
TEST(JwExportRoundTripSolids, ComeBackAsTheyWereAndTripsAddNothing) {
    Win32UseManualClock(&kClockStart);
    hostsim::TestHost host;
    jwtest::JwwFixture file(100);
    file.Count(4)
        .Solid(1, {0, 0, 10, 2, 12, 9, 1, 7})
        .Solid(1, {20, 0, 31, -3, 35, 6, 24, 4}, 3)
        .Solid(1, {0, 20, 8, 21, 5, 27, 5, 27})
        .Line(-5, -5, 40, -5)
        .Count(0);
    ASSERT_EQ(jwtest::ImportBytes(file.Get()), 1);
    const std::vector<Entity> first = DescribeDrawing(host.Host(), host->Drawings().Current());
    size_t regions = 0, points = 0;
    for (const Entity& e : first) {
        regions += e.key.rfind("type 21 kind 81", 0) == 0;
        points += e.key.rfind("type 2 ", 0) == 0;
    }
    EXPECT_EQ(regions, 3u);
    EXPECT_EQ(points, 3u) << "one seed point a region";
    const Bytes written = Export();
    for (int trip = 2; trip <= 3; ++trip) {
        SCOPED_TRACE(trip);
        jwtest::ReportedErrors errors;
        ASSERT_EQ(jwtest::ImportBytes(written), 1);
        EXPECT_TRUE(errors.Codes().empty());
        ExpectSameEntities(DescribeDrawing(host.Host(), host->Drawings().Current()), first);
        EXPECT_EQ(Export(), written);
    }
    Win32UseRealClock();
}

// Texts and arcs at awkward angles, on a drawing whose group scale is not 1.
Bytes AngledTextsAndArcs() {
    jwtest::JwwFixture file(200);
    // Angles whose direction's arc tangent is not the angle that gives that direction again:
    // taken from it alone, they moved by a unit in the last place at every trip.
    const double textAngles[] = {48.683238592944974,
                                 -7.5819578397642715,
                                 -47.146915620373306,
                                 -92.289402298974451,
                                 -0.017342745727063402,
                                 109.52218340453,
                                 179.9};
    const double arcAngles[][2] = {
        {2.3888882518531411, 1.5780311298370568},  {-0.089543607144079385, 1.4838553865812154},
        {2.8160385697573482, 0.43040960160152308}, {-0.042023319215732435, 2.2356213956448516},
        {0.17702336624292769, 5.5564350241215505}, {3.1, 0.5}};
    file.Count(2 * std::size(textAngles) + std::size(arcAngles));
    for (size_t i = 0; i < std::size(textAngles); ++i) {
        for (const bool vertical : {false, true}) {
            CJwString text;
            text.SetText(vertical ? "\x8f\x63 12" : "-19.00599");
            text.SetStart(10.0 * double(i), vertical ? 40.3 : 0.7);
            text.SetCharWidth(2.5);
            text.SetCharHeight(2.5);
            text.SetSpacing(0.1 * double(i));
            text.SetAngle(textAngles[i]);
            text.SetPenStyle(BYTE(1 + i % 9));  // the alignment point
            if (vertical) text.SetVertical();
            file.Record(kJwKindText, text);
        }
    }
    for (size_t i = 0; i < std::size(arcAngles); ++i) {
        CJwArc arc;
        arc.SetCentre(-31.7 * double(i), 12.25);
        arc.SetRadius(3.3 + double(i));
        arc.SetStartAngle(arcAngles[i][0]);
        arc.SetArcAngle(arcAngles[i][1]);
        file.Record(kJwKindArc, arc);
    }
    file.Count(0);
    return file.Get();
}

// Imports the export and exports again, twice: every export is the first byte for byte.
void ExpectSameFileAtEveryTrip(const Bytes& first) {
    Bytes last = first;
    for (int trip = 2; trip <= 3; ++trip) {
        SCOPED_TRACE(trip);
        jwtest::ReportedErrors errors;
        ASSERT_EQ(jwtest::ImportBytes(last), 1);
        EXPECT_TRUE(errors.Codes().empty());
        last = Export();
        const auto differ = std::mismatch(first.begin(), first.end(), last.begin(), last.end());
        EXPECT_TRUE(last == first) << "the export of trip " << trip << " differs from the first at byte "
                                   << (differ.first - first.begin());
    }
}

// An angle the import turned into a direction is written again as that angle, a text's size and
// origin are divided by the scale as its points are. Before, each trip moved the last bits of
// slanted texts' sizes and angles and of arcs' sweeps, so every export differed.
TEST(JwExportRoundTripAngles, TextsAndArcsAtAnyAngleGiveTheSameFileAtEveryTrip) {
    Win32UseManualClock(&kClockStart);
    hostsim::TestHost host;
    ASSERT_EQ(jwtest::ImportBytes(AngledTextsAndArcs()), 1);
    ExpectSameFileAtEveryTrip(Export());
    Win32UseRealClock();
}

// The same elements in a host group, as a dimension the user makes is: the group goes out as a
// block placed at the origin and comes back through that insert. Before, the insert's matrix
// normalised each slanted text's direction again and scaled its height by that direction's
// length, so the first trip moved them by a bit.
TEST(JwExportRoundTripAngles, AGroupOfSlantedTextsGivesTheSameFileAtEveryTrip) {
    Win32UseManualClock(&kClockStart);
    hostsim::TestHost host;
    ASSERT_EQ(jwtest::ImportBytes(AngledTextsAndArcs()), 1);
    const uint64_t list = HostCreateEntityList();
    for (uint64_t entity : host->Entities().Handles(host->Drawings().Current())) HostAppendToList(list, entity);
    HostEntityRecord record{};
    ASSERT_NE(HostMakeGroup(record.bytes, list), 0u);
    HostFreeEntityList(list);
    const Bytes first = Export();
    ASSERT_NE(std::search(first.begin(), first.end(), std::begin("KVN_GROUP_0"), std::end("KVN_GROUP_0") - 1),
              first.end());
    ExpectSameFileAtEveryTrip(first);
    Win32UseRealClock();
}

// A text added to a 1:200 drawing, as a dimension command adds its value text (paper sizes, size
// mode 2) or as a plug-in adds one in drawing units, is 2.5 mm on the sheet in the JWW file and
// 500 drawing units when imported again, whatever the size mode the export runs in.
TEST(JwExportRoundTripTexts, APaperSizeTextKeepsItsSheetHeightAtEveryScale) {
    struct Case {
        const char* name;
        uint16_t addMode;  // size mode while the text is added
        bool paper;        // the text's lengths are paper sizes
        double height;     // its height as given in that mode
        uint16_t exportMode;
    };
    const Case cases[] = {
        {"paper, added in paper units", 2, true, 2.5, 1},
        {"paper, added in drawing units", 1, true, 500, 1},
        {"drawing units", 1, false, 500, 1},
        {"paper, exported in paper units", 2, true, 2.5, 2},
        {"drawing units, exported in paper units", 1, false, 500, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Win32UseManualClock(&kClockStart);
        hostsim::TestHost host;
        ASSERT_EQ(jwtest::ImportBytes(jwtest::ReadSample(jwtest::SamplesDir() / "Test3.jww")), 1);
        ASSERT_DOUBLE_EQ(HostGetDrawingScale(), 0.005);
        HostSetSizeMode(c.addMode);
        HostEntityRecord text{};
        ASSERT_NE(HostBuildTextRecord("R5000", {-3000, -9000}, text.bytes), 0);
        hr::Set<double>(text.bytes, hr::kHeight, c.height);
        hr::Set<double>(text.bytes, hr::kSpacing, 0);
        const uint16_t flags = hr::Get<uint16_t>(text.bytes, hr::kTextFlags);
        hr::Set<uint16_t>(text.bytes, hr::kTextFlags,
                          c.paper ? flags | hr::kTextPaperSizes : flags & ~hr::kTextPaperSizes);
        ASSERT_NE(HostAddEntity(text.bytes), 0u);
        HostSetSizeMode(c.exportMode);

        const Bytes written = Export();
        HostSetSizeMode(1);
        ASSERT_EQ(jwtest::ImportBytes(written), 1);
        const jwtest::HostView view{host.Host()};
        int found = 0;
        for (const uint64_t e : view.Entities()) {
            const uint8_t* record = host->Entities().Record(e);
            if (view.Type(e) != hr::kText || std::strcmp(hr::Text(record), "R5000") != 0) continue;
            ++found;
            EXPECT_NEAR(hr::Get<double>(record, hr::kHeight), 500, 1e-9);
            EXPECT_NEAR(hr::Point(record, hr::kOrigin).x, -3000, 1e-9);
        }
        EXPECT_EQ(found, 1);
        Win32UseRealClock();
    }
}

// A text whose alignment puts its JW start away from its origin (code 10 and 11: on the middle of
// its first or last character, which the JW alignment written, the line's left or right end,
// does not keep) is written where the import reads it back whole, short of 1e100; one whose start
// lies beyond is left out by the export (210), never written for the import to refuse.
TEST(JwExportRoundTripTexts, ATextItsAlignmentMovesComesBackWholeOrIsLeftOut) {
    struct Case {
        const char* name;
        double x;
        uint8_t alignment;
        bool comesBack;
    };
    const Case cases[] = {
        {"first character's middle, within", -9.5e99, 10, true},
        {"first character's middle, beyond", -9.99e99, 10, false},
        {"last character's middle, within", 9.5e99, 11, true},
        {"last character's middle, beyond", 9.99e99, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Win32UseManualClock(&kClockStart);
        hostsim::TestHost host;
        host->Drawings().Create("texts");
        HostEntityRecord text{};
        ASSERT_NE(HostBuildTextRecord("ab", {c.x, 0}, text.bytes), 0);
        hr::Set<double>(text.bytes, hr::kHeight, 5e98);
        hr::Set<uint8_t>(text.bytes, hr::kAlignment, c.alignment);
        ASSERT_NE(HostAddEntity(text.bytes), 0u);
        const Bytes written = Export();
        jwtest::ReportedErrors errors;
        ASSERT_EQ(jwtest::ImportBytes(written), 1);
        EXPECT_TRUE(errors.Codes().empty());
        const jwtest::HostView view{host.Host()};
        int found = 0;
        for (const uint64_t e : view.Entities()) {
            const uint8_t* record = host->Entities().Record(e);
            if (view.Type(e) != hr::kText) continue;
            ++found;
            EXPECT_STREQ(hr::Text(record), "ab");
            EXPECT_EQ(hr::Get<double>(record, hr::kHeight), 5e98);
        }
        EXPECT_EQ(found, c.comesBack ? 1 : 0);
        Win32UseRealClock();
    }
}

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
