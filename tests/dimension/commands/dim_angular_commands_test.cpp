// The angular dimension commands: the group of two host lines, lines without a vertex, the value
// text and a given text, the creator from four points with its choice of the angle, the preview,
// and the small helpers around them.
#include "dimension/commands/dim_angular_commands.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/dim_test_support.h"
#include "dimension/generate/dim_angular_generator.h"
#include "dimension/generate/dim_commit.h"
#include "dimension/generate/dim_creator_state.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/text/dim_frame_lines.h"
#include "dimension/text/dim_text_parts.h"
#include "host/host_group.h"

namespace {

using namespace host_record;
namespace dgh = dim_group_header;

class DimAngularCommands : public DimTest {
protected:
    DimAngularCommands() {
        Drawing().settings.scale = 1;
        uint8_t* text = HostBlock144();
        dim_set::Set<double>(text, dim_set::kTextHeight, 2.5);
        dim_set::Set<double>(text, dim_set::kTextWidthFactor, 1);
        HostBlock102()[dim_set::kPrecision] = 0;
        SetSearchTolerance(0.001);
    }

    std::vector<std::string> Texts(uint64_t group) {
        std::vector<std::string> texts;
        for (uint64_t m : Members(group)) {
            const uint8_t* r = Stored(m);
            if (Type(r) == kText) texts.emplace_back(Text(r), Get<uint16_t>(r, kCharCount));
        }
        return texts;
    }
    size_t EntityCount() { return host->Entities().Handles(drawing).size(); }
};

// Two lines at a right angle make one group of dimension type 3 holding the dimension arc, the
// value text of the measured angle and no line that the host had before; the radius used is
// written back when the caller gave none.
TEST_F(DimAngularCommands, TwoLinesMakeAnAngularGroup) {
    const uint64_t first = NewLine({0, 0}, {20, 0});
    const uint64_t second = NewLine({0, 0}, {0, 20});
    double radius = 0;
    const uint64_t group = DimCreateAngularDimension(first, second, 1, {6, 8}, 0, 0, &radius);
    ASSERT_NE(group, 0u);
    const uint8_t* header = Stored(group);
    EXPECT_EQ(Get<uint16_t>(header, kType), kGroup);
    EXPECT_EQ(Get<uint16_t>(header, dgh::kDimensionType), 3);
    EXPECT_EQ(Get<uint16_t>(header, dgh::kSubtype), 0);
    EXPECT_EQ(Get<uint16_t>(header, dgh::kVariant), kDimAngularStandard);
    EXPECT_EQ(Get<uint16_t>(header, dgh::kToleranceMode), 0);
    EXPECT_DOUBLE_EQ(radius, 10);
    int arcs = 0;
    for (uint64_t m : Members(group)) {
        EXPECT_NE(m, first);
        EXPECT_NE(m, second);
        const uint8_t* r = Stored(m);
        if (Type(r) == kArc) {
            ++arcs;
            EXPECT_DOUBLE_EQ(Get<double>(r, kRadius), 10);
        }
    }
    EXPECT_EQ(arcs, 1);
    const std::vector<std::string> texts = Texts(group);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("90", 0), 0u) << texts[0];

    // A given radius stays the caller's; a main text of two characters replaces the value, one
    // character does not.
    radius = 15;
    std::strcpy(DimGetTextInput().text, "AB");
    const uint64_t given = DimCreateAngularDimension(first, second, 1, {6, 8}, 0, 1, &radius);
    EXPECT_DOUBLE_EQ(radius, 15);
    EXPECT_EQ(Texts(given), std::vector<std::string>{"AB"});
    std::strcpy(DimGetTextInput().text, "A");
    EXPECT_EQ(Texts(DimCreateAngularDimension(first, second, 1, {6, 8}, 0, 0, &radius))[0].rfind("90", 0), 0u);

    // The group ends the command: a tolerance-only commit after it has no text to add to.
    std::strcpy(DimGetTextInput().upper, "+0.1");
    DimPrimitive later[2] = {};
    later[1].type = kText;
    std::strcpy(later[1].text, "12");
    const size_t before = EntityCount();
    EXPECT_EQ(DimCommitTextPrimitive(1, later, 0, 3), 0u);
    EXPECT_EQ(EntityCount(), before);
}

// Parallel lines have no vertex, an entity that is no line and a type outside 1 to 3 make
// nothing: no group and no entity.
TEST_F(DimAngularCommands, NothingIsMadeWithoutTwoLinesThatMeet) {
    const uint64_t a = NewLine({0, 0}, {20, 0});
    const uint64_t parallel = NewLine({0, 5}, {20, 5});
    const uint64_t circle = NewCircle({0, 0}, 5);
    const uint64_t b = NewLine({0, 0}, {0, 20});
    const size_t before = EntityCount();
    double radius = 0;
    EXPECT_EQ(DimCreateAngularDimension(a, parallel, 1, {6, 8}, 0, 0, &radius), 0u);
    EXPECT_EQ(DimCreateAngularDimension(a, circle, 1, {6, 8}, 0, 0, &radius), 0u);
    EXPECT_EQ(DimCreateAngularDimension(a, b, 4, {6, 8}, 0, 0, &radius), 0u);
    DimPrimitive records[kDimAngularCommandRecords] = {};
    EXPECT_EQ(DimAngularPrimitivesOfLines(a, parallel, 1, 0, 0, {6, 8}, records, 0, kDimAngularCommandRecords), 0);
    EXPECT_EQ(
        DimCreateAngularDimensionFromPoints({0, 0}, {20, 0}, {0, 5}, {20, 5}, {6, 8}, 1, {6, 8}, 0, 0, &radius, 0), 0u);
    EXPECT_EQ(EntityCount(), before);
}

// The preview shows the generated records 1 to n, never the template in record 0.
TEST_F(DimAngularCommands, ThePreviewShowsTheGeneratedRecords) {
    const uint64_t first = NewLine({0, 0}, {20, 0});
    const uint64_t second = NewLine({0, 0}, {0, 20});
    DimPrimitive records[kDimAngularCommandRecords] = {};
    const int32_t count =
        DimAngularPrimitivesOfLines(first, second, 1, 0, 0, {6, 8}, records, 0, kDimAngularCommandRecords);
    ASSERT_GT(count, 0);
    size_t shown = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const uint16_t t = records[i].type;
        shown += t == 1 || t == 9 || t == 4 || t == 10 ? 1 : 0;
    }
    auto& previews = hostsim::InteractionOf(host.Host()).previews;
    previews.clear();
    double radius = 0;
    DimPreviewAngularDimension(first, second, 1, {6, 8}, 0, 0, &radius);
    EXPECT_EQ(previews.size(), shown);
    EXPECT_DOUBLE_EQ(radius, 10);
}

// From four points: the angle point picks one of the four angles of the two lines (the lines
// exchanged, a ray replaced by its opposite one paper unit long); the temporary lines are gone
// afterwards and segments crossing inside with type 3 are dimensioned as type 1.
TEST_F(DimAngularCommands, FourPointsAndTheAnglePointChooseTheAngle) {
    struct Case {
        GeoPoint p;
        int32_t sector;
        GeoPoint a, b, c, d;
        int32_t type;
    };
    const GeoPoint x{0, 0}, a{10, 0}, b{-5, 0}, c{0, 10}, d{0, -5};
    const Case cases[] = {
        {{1, 1}, 4, a, b, c, d, 1},
        {{-1, 1}, 3, c, d, x, {-1, 0}, 2},
        {{-1, -1}, 2, x, {-1, 0}, x, {0, -1}, 2},
        {{1, -1}, 1, x, {0, -1}, a, b, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sector);
        GeoPoint pa = a, pb = b, pc = c, pd = d;
        int32_t type = 2, sector = 0;
        EXPECT_EQ(DimAngularChooseSector(x, &pa, &pb, &pc, &pd, k.p, &type, &sector), 0);
        EXPECT_EQ(sector, k.sector);
        EXPECT_EQ(type, k.type);
        const GeoPoint got[] = {pa, pb, pc, pd}, want[] = {k.a, k.b, k.c, k.d};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
        }
    }

    const size_t before = EntityCount();
    double radius = 0;
    const uint64_t group = DimCreateAngularDimensionFromPoints(a, b, c, d, {-1, 1}, 3, {-3, 4}, 0, 0, &radius, 0);
    ASSERT_NE(group, 0u);
    EXPECT_EQ(Get<uint16_t>(Stored(group), dgh::kVariant), kDimAngularStandard);
    EXPECT_EQ(EntityCount(), before + 1 + Members(group).size());  // the group and its parts only
    EXPECT_DOUBLE_EQ(radius, 5);
    EXPECT_EQ(Texts(group)[0].rfind("90", 0), 0u) << Texts(group)[0];
}

// In batch mode 1 a box flag of 1 frames the value text with the four frame lines of the group,
// recorded with the text; without batch mode or without the flag there is no frame.
TEST_F(DimAngularCommands, TheBoxFlagFramesTheTextInBatchModeOne) {
    struct Case {
        bool batch;
        int32_t box;
        size_t frames;
    };
    const GeoPoint a{10, 0}, b{-5, 0}, c{0, 10}, d{0, -5};
    for (const Case& k : {Case{true, 1, 4}, Case{true, 0, 0}, Case{false, 1, 0}}) {
        SCOPED_TRACE(std::string(k.batch ? "batch" : "") + " box " + std::to_string(k.box));
        double radius = 0;
        if (k.batch) DimBeginBatchMode();
        const uint64_t group = DimCreateAngularDimensionFromPoints(a, b, c, d, {1, 1}, 1, {3, 4}, 0, 0, &radius, k.box);
        if (k.batch) DimEndBatchMode();
        ASSERT_NE(group, 0u);
        uint64_t text = 0;
        const std::vector<uint64_t> frames = FrameLinesOfGroup(group, &text);
        ASSERT_NE(text, 0u);
        EXPECT_EQ(frames.size(), k.frames);
        uint64_t listed[4] = {};
        EXPECT_EQ(DimFindTextBoxLines(text, listed), k.frames == 4 ? 4 : 0);
        for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(listed[i], frames[i]);
    }
}

// A dimension rebuilt through the command takes back the line records that the part maker kept
// instead of creating them: both when it kept two, only the first once it kept more.
TEST_F(DimAngularCommands, ARebuiltDimensionTakesBackTheKeptRecords) {
    const int32_t kind = DimGetCurrentPartKind();
    DimSetCurrentPartKind(110);
    DimPartTerminator none{}, other{};
    auto keep = [&](double y) { EXPECT_EQ(DimMakeLinePart({30, y}, {40, y}, &none, &other, 0), 0u); };
    auto kept = [](int32_t slot) {
        uint8_t record[kHostEntityRecordBytes] = {};
        DimLoadTextRecord(record, slot);
        return std::pair{Point(record, kLineStart), Point(record, kLineEnd)};
    };
    // The kept lines among the members of a group.
    auto keptLines = [&](uint64_t group) {
        std::vector<std::pair<GeoPoint, GeoPoint>> lines;
        for (uint64_t m : Members(group)) {
            const uint8_t* r = Stored(m);
            if (Type(r) == kLine && Point(r, kLineStart).x >= 30)
                lines.emplace_back(Point(r, kLineStart), Point(r, kLineEnd));
        }
        return lines;
    };
    auto rebuilt = [&] {
        DimCreatorTextBlock block{};
        block.formatMode = 1;
        std::strcpy(block.valueText, "90");
        DimStoreCreatorText(&block);
        DimSetRebuildMode(1);
        double radius = 10;
        const uint64_t group =
            DimCreateAngularDimensionFromPoints({0, 0}, {20, 0}, {0, 0}, {0, 20}, {6, 8}, 1, {6, 8}, 0, 1, &radius, 0);
        DimSetRebuildMode(0);
        return group;
    };
    auto same = [](const std::pair<GeoPoint, GeoPoint>& a, const std::pair<GeoPoint, GeoPoint>& b) {
        return a.first.x == b.first.x && a.first.y == b.first.y && a.second.x == b.second.x && a.second.y == b.second.y;
    };

    // The counter is never reset, so the case of two kept records can only be reached from below.
    if (DimGetPendingPartCount() <= 2) {
        for (double y = 50; DimGetPendingPartCount() < 2; y += 1) keep(y);
        const uint64_t group = rebuilt();
        ASSERT_NE(group, 0u);
        const auto lines = keptLines(group);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(same(lines[0], kept(1)));
        EXPECT_TRUE(same(lines[1], kept(2)));
        EXPECT_EQ(Texts(group), std::vector<std::string>{"90"});
    }
    keep(60);
    const uint64_t group = rebuilt();
    ASSERT_NE(group, 0u);
    const auto lines = keptLines(group);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(same(lines[0], kept(1)));
    // Outside rebuild mode nothing kept is taken.
    double radius = 10;
    const uint64_t fresh =
        DimCreateAngularDimensionFromPoints({0, 0}, {20, 0}, {0, 0}, {0, 20}, {6, 8}, 1, {6, 8}, 0, 1, &radius, 0);
    ASSERT_NE(fresh, 0u);
    EXPECT_TRUE(keptLines(fresh).empty());
    DimSetCurrentPartKind(kind);
}

TEST_F(DimAngularCommands, DefaultPointLineEndsAndGrouping) {
    const uint64_t first = NewLine({0, 0}, {20, 0});
    const uint64_t second = NewLine({0, 20}, {0, 0});  // starts away from the vertex
    struct Case {
        int32_t mode;
        double degrees;
    };
    for (const Case& k : {Case{1, 45}, Case{2, 180 / 3.141592653589793}, Case{3, 90 + 180 / 3.141592653589793}}) {
        GeoPoint out{};
        DimAngularDefaultPoint(&out, first, second, k.mode, {10, 0});
        EXPECT_NEAR(std::hypot(out.x, out.y), 10, 1e-9) << k.mode;
        EXPECT_NEAR(std::atan2(out.y, out.x) * 180 / 3.141592653589793, k.degrees, 1e-9) << k.mode;
    }

    GeoPoint p1{0, 0}, p2{10, 0}, out{};
    EXPECT_EQ(DimOrderLineEnds(&out, {9, 0}, &p1, &p2), &out);
    EXPECT_EQ(p1.x, 10);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(DimOrderLineEnds(&out, {5, 0}, &p1, &p2), &out);  // a tie: the former second end is nearer
    EXPECT_EQ(p1.x, 0);

    const uint64_t member = NewLine({1, 1}, {2, 2});
    const uint64_t group = Group({member}, 0);
    const uint64_t inComposite = NewLine({3, 3}, {4, 4});
    const uint64_t composite = Group({inComposite}, 0, kHostCompositeType);
    EXPECT_EQ(DimAngularIsGroupedElement(group), 1);
    EXPECT_EQ(DimAngularIsGroupedElement(member), 1);
    EXPECT_EQ(DimAngularIsGroupedElement(inComposite), 1);
    EXPECT_EQ(DimAngularIsGroupedElement(composite), 0);
    EXPECT_EQ(DimAngularIsGroupedElement(first), 0);
}

}  // namespace
