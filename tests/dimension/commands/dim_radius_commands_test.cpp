// The radius and diameter commands: the group made for a picked circle or arc with its header
// and value text, the diameter sign, the variant changes of the creators, the fixed leader of the
// bent leader, previews, the grouping test and the default points.
#include "dimension/commands/dim_radius_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_settings_files.h"
#include "dimension/dim_test_support.h"
#include "dimension/generate/dim_commit.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/text/dim_frame_lines.h"
#include "dimension/text/dim_text_parts.h"
#include "geometry/geo_vector.h"
#include "hostsim/sim_input.h"

namespace {

using namespace host_record;

constexpr double kPi = 3.141592653589793;

class DimRadiusCommands : public DimTest {
protected:
    DimRadiusCommands() {
        Drawing().settings.scale = 1;
        SetSearchTolerance(0.01);
        dim_set::Set<double>(HostBlock144(), dim_set::kTextHeight, 2.5);
        dim_set::Set<double>(HostBlock144(), dim_set::kTextWidthFactor, 1);
        dim_set::Set<double>(HostBlock228(), 40, 2);  // clearance beyond the text
        HostBlock102()[dim_set::kPrecision] = 1;
    }

    uint16_t Header(uint64_t group, size_t at) { return Get<uint16_t>(Stored(group), at); }
    // The text member of a group.
    std::string GroupText(uint64_t group) {
        for (uint64_t m : Members(group)) {
            if (Type(Stored(m)) == kText) return Text(Stored(m));
        }
        return "(none)";
    }
    // The diameter of a circle at the origin created in rebuild mode from the stored text block.
    static uint64_t RebuiltDiameter(const DimCreatorTextBlock& block, double radius) {
        DimStoreCreatorText(&block);
        DimSetRebuildMode(1);
        GeoPoint point{2 * radius, 0};
        double angle = 0;
        const uint64_t group = DimCreateDiameterDimension({0, 0}, radius, 1, &point, {}, 0, &angle, 0);
        DimSetRebuildMode(0);
        return group;
    }
    static std::string DiameterSign() {
        char sign[256] = {};
        DimGetResourceString(114, sign, sizeof sign);
        return sign;
    }
};

TEST_F(DimRadiusCommands, CommitOfAnArcMakesOneRadiusGroup) {
    const uint64_t arc = NewCircle({0, 0}, 12.5, kArc, 0, kPi / 2);
    double angle = 33;
    const uint64_t group = DimCommitRadiusDimension(arc, 1, {20, 20}, 0, &angle);
    ASSERT_NE(group, 0u);
    EXPECT_EQ(angle, 0);  // without the angle flag the angle comes back as 0
    EXPECT_EQ(Type(Stored(group)), kHostGroupType);
    const struct {
        size_t at;
        uint16_t value;
    } header[] = {{dim_group_header::kDimensionType, 2}, {dim_group_header::kSubtype, 2},
                  {dim_group_header::kTextFlag, 0},      {dim_group_header::kVariant, 1},
                  {dim_group_header::kToleranceMode, 0}, {dim_group_header::kPrecision, 1}};
    for (const auto& h : header) EXPECT_EQ(Header(group, h.at), h.value) << "byte " << h.at;
    EXPECT_EQ(GroupText(group), "R12.5");
    // The leader and the text; the frame lines are for previews only.
    const std::vector<uint64_t> members = Members(group);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(Get<uint16_t>(Stored(members[0]), kKind), 127);
    const GeoPoint arrow = Point(Stored(members[0]), kLineEnd);
    EXPECT_NEAR(arrow.x, 12.5 * std::cos(kPi / 4), 1e-9);

    // Neither a circle nor an arc: nothing, and the angle stays.
    angle = 33;
    EXPECT_EQ(DimCommitRadiusDimension(NewLine({0, 0}, {5, 0}), 1, {20, 20}, 0, &angle), 0u);
    EXPECT_EQ(angle, 33);
    const size_t shown = hostsim::InteractionOf(host.Host()).previews.size();
    DimPreviewRadiusDimension(NewLine({0, 0}, {5, 0}), 1, {20, 20}, 0, &angle);
    EXPECT_EQ(hostsim::InteractionOf(host.Host()).previews.size(), shown);
}

// Aimed outside an arc's sweep, the radius and the diameter keep in their group the auxiliary arc
// that carries the arc on from its nearer end to the arrow: one for the radius towards 225
// degrees, one for each end of the diameter through 315 and 135 degrees, both outside the quarter.
TEST_F(DimRadiusCommands, CommitAimedOutsideAnArcKeepsTheAuxiliaryArcs) {
    const uint64_t arc = NewCircle({0, 0}, 12.5, kArc, 0, kPi / 2);
    for (const bool diameter : {false, true}) {
        SCOPED_TRACE(diameter ? "diameter" : "radius");
        double angle = 0;
        const GeoPoint at = diameter ? GeoPoint{20, -20} : GeoPoint{-20, -20};
        const uint64_t group = diameter ? DimCommitDiameterDimension(arc, 1, at, 0, &angle)
                                        : DimCommitRadiusDimension(arc, 1, at, 0, &angle);
        ASSERT_NE(group, 0u);
        std::vector<const uint8_t*> arcs;
        for (uint64_t m : Members(group)) {
            if (Type(Stored(m)) == kArc) arcs.push_back(Stored(m));
        }
        ASSERT_EQ(arcs.size(), diameter ? 2u : 1u);
        for (const uint8_t* a : arcs) {
            EXPECT_EQ(Get<uint16_t>(a, kKind), 120);
            EXPECT_DOUBLE_EQ(Get<double>(a, kRadius), 12.5);
            EXPECT_EQ(Point(a, kCentre).x, 0);
        }
    }
}

// A preview shows the generated lines and the text frame, never the template, and creates nothing.
TEST_F(DimRadiusCommands, PreviewShowsTheGeneratedRecords) {
    const uint64_t circle = NewCircle({0, 0}, 10);
    const size_t entities = host->Entities().Handles(drawing).size();
    double angle = 0;
    DimPreviewDiameterDimension(circle, 1, {20, 0}, 0, &angle);
    const auto& previews = hostsim::InteractionOf(host.Host()).previews;
    ASSERT_EQ(previews.size(), 7u);  // three lines and four frame lines
    const GeoPoint start = Point(previews[0].bytes.data(), kLineStart);
    EXPECT_NEAR(start.x, -10, 1e-9);  // the diameter line first
    EXPECT_EQ(host->Entities().Handles(drawing).size(), entities);
}

// The diameter sign comes before the value for variants 3 and above or with flag 0x40, whatever
// variant the previous command used.
TEST_F(DimRadiusCommands, DiameterSign) {
    const std::string sign = DiameterSign();
    ASSERT_FALSE(sign.empty());
    const uint64_t circle = NewCircle({0, 0}, 10);
    struct Case {
        int32_t previous, variant;
        uint16_t flags;
        bool signed_;
    };
    const Case cases[] = {{5, 1, 0, false},   {1, 2, 0, false},   {1, 3, 0, true},   {1, 5, 0, true},
                          {5, 101, 0, false}, {1, 1, 0x40, true}, {1, 2, 0x40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.previous) + " then " + std::to_string(c.variant));
        dim_set::Set<uint16_t>(HostBlock228(), dim_set::kFlagWord, 0);
        GeoPoint point{20, 0};
        double angle = 0;
        ASSERT_NE(DimCreateDiameterDimension({50, 50}, 5, c.previous, &point, {}, 0, &angle, 0), 0u);
        dim_set::Set<uint16_t>(HostBlock228(), dim_set::kFlagWord, c.flags);
        const uint64_t group = DimCommitDiameterDimension(circle, c.variant, {20, 0}, 0, &angle);
        ASSERT_NE(group, 0u);
        EXPECT_EQ(Header(group, dim_group_header::kSubtype), 1);
        EXPECT_EQ(GroupText(group), (c.signed_ ? sign : std::string()) + "20.0");
    }
}

// A text kept from a rebuilt dimension is used while rebuilding only: a later command outside
// rebuild mode formats its own value.
TEST_F(DimRadiusCommands, StoredTextOnlyWhileRebuilding) {
    DimCreatorTextBlock block{};
    std::strcpy(block.prefix, "old ");
    block.precision = 3;
    block.formatMode = 3;
    const uint64_t rebuilt = RebuiltDiameter(block, 10);
    ASSERT_NE(rebuilt, 0u);
    EXPECT_EQ(GroupText(rebuilt), "old 20.000");
    DimClearTextInput();
    double angle = 0;
    const uint64_t fresh = DimCommitDiameterDimension(NewCircle({0, 0}, 10), 1, {20, 0}, 0, &angle);
    EXPECT_EQ(GroupText(fresh), "20.0");
}

// A stored text gives its prefix and suffix as the text parts read them, cut to 60 characters even
// where the block's fields run full without a terminator, around the value measured afresh and
// formatted with the stored unit, decimals, format and grouping.
TEST_F(DimRadiusCommands, StoredTextPartsAndFormat) {
    DimCreatorTextBlock block{};
    std::memset(block.prefix, 'p', sizeof block.prefix);
    std::memset(block.suffix, 's', sizeof block.suffix);
    std::strcpy(block.valueText, "old value");
    block.unit = 1;  // centimetres
    block.precision = 2;
    block.formatMode = 3;
    block.grouping = 1;
    std::strcpy(DimGetTextInput().upper, "+1");  // the stored text clears the tolerance texts
    const uint64_t group = RebuiltDiameter(block, 6000);
    ASSERT_NE(group, 0u);
    EXPECT_EQ(GroupText(group), std::string(60, 'p') + "1,200.00" + std::string(60, 's'));
    EXPECT_EQ(Header(group, dim_group_header::kToleranceMode), 0);
}

// The text flag and the value: an override replaces the measured value and sets the flag in the
// element commands; the creators set it only for a main text of two characters or more.
TEST_F(DimRadiusCommands, OverridesAndMainTexts) {
    const uint64_t circle = NewCircle({0, 0}, 10);
    struct Case {
        bool creator;
        double override_;
        const char* main;
        const char* text;
        uint16_t flag;
    };
    const Case cases[] = {
        {false, 0, "", "R10.0", 0}, {false, 7.5, "", "7.5", 1},  {false, 0, "A", "R10.0", 1},
        {true, 0, "A", "R10.0", 0}, {true, 0, "AB", "R10.0", 1}, {true, 7.5, "", "7.5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.creator ? " creator" : " element"));
        DimClearTextInput();
        DimGetTextInput().valueOverride = c.override_;
        std::strcpy(DimGetTextInput().text, c.main);
        std::strcpy(DimGetTextInput().prefix, "<");
        std::strcpy(DimGetTextInput().suffix, ">");
        double angle = 0;
        GeoPoint point{20, 5};
        const uint64_t group = c.creator ? DimCreateRadiusDimension({0, 0}, 10, 0, 360, 0, 1, &point, {}, 0, &angle, 0)
                                         : DimCommitRadiusDimension(circle, 1, point, 0, &angle);
        ASSERT_NE(group, 0u);
        EXPECT_EQ(GroupText(group), std::string("<") + c.text + ">");
        EXPECT_EQ(Header(group, dim_group_header::kTextFlag), c.flag);
    }
    DimGetTextInput().textNumber = 1;  // the main text itself replaces the value
    std::strcpy(DimGetTextInput().text, "AB");
    double angle = 0;
    EXPECT_EQ(GroupText(DimCommitRadiusDimension(circle, 1, {20, 5}, 0, &angle)), "<AB>");
}

// The radius creator changes the variant by where the text point lies against the given angle.
TEST_F(DimRadiusCommands, CreatorVariantChanges) {
    struct Case {
        int32_t variant;
        GeoPoint point;
        double angle;
        uint16_t used;
    };
    const Case cases[] = {
        {4, {5, 0}, 120, 1},   // inside, 120 degrees away: the leader layout of variant 1
        {4, {20, 0}, 120, 4},  // outside: kept
        {4, {5, 0}, 30, 4},    // inside within 90 degrees: kept
        {5, {20, 0}, 120, 1},  // variant 5 changes outside too
        {1, {5, 0}, -60, 1},   // -60 is taken as 300
        {9, {5, 0}, 180, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.variant) + " at " + std::to_string(c.point.x));
        double angle = c.angle;
        GeoPoint point = c.point;
        const uint64_t group = DimCreateRadiusDimension({0, 0}, 10, 0, 360, 0, c.variant, &point, {}, 1, &angle, 0);
        ASSERT_NE(group, 0u);
        EXPECT_EQ(Header(group, dim_group_header::kVariant), c.used);
        EXPECT_EQ(angle, c.angle < 0 ? c.angle + 360 : c.angle);  // written back, non-negative
    }
    // Variants 6 to 8 take the landing point as their text point.
    GeoPoint point{3, 3};
    double angle = 0;
    ASSERT_NE(DimCreateRadiusDimension({0, 0}, 10, 0, 360, 0, 7, &point, {30, 4}, 0, &angle, 0), 0u);
    EXPECT_EQ(point.x, 30);
    EXPECT_EQ(point.y, 4);
}

// The fixed leader length of the bent leader is the creator's own: a later generation computes
// its leader from the geometry again.
TEST_F(DimRadiusCommands, FixedLeaderOfTheBentLeaderIsTheCreatorsOnly) {
    double angle = 0;
    const uint64_t group = DimCreateRadiusDimensionEx({0, 0}, 10, 0, 180, 0, 9, {20, 20}, {}, {}, {}, 7.0, &angle, 0);
    ASSERT_NE(group, 0u);
    const uint64_t leader = Members(group)[0];
    EXPECT_EQ(Get<uint16_t>(Stored(leader), kKind), 146);
    EXPECT_NEAR(GeoDistance(Point(Stored(leader), kLineStart), Point(Stored(leader), kLineEnd)), 7.0, 1e-9);

    std::vector<DimPrimitive> records(kDimCommandRecords);
    const uint64_t arc = NewCircle({0, 0}, 10, kArc, 0, kPi);
    ASSERT_EQ(DimRadiusPrimitivesOfElement(arc, 9, -1, {20, 20}, records.data()), 8);
    const double w = GeoDistance(records[6].start, records[6].end);
    EXPECT_NEAR(GeoDistance(records[1].start, records[1].end), w + 2, 1e-9);  // (r - r) + W + 0 + 2
}

// In batch mode 1 a box flag of 1 frames the creator's text with four frame lines that join the
// dimension's group and are listed with the text; without batch mode 1 or the flag none are drawn.
TEST_F(DimRadiusCommands, BoxFlagFramesTheTextInBatchModeOne) {
    struct Case {
        int creator;  // 0 radius, 1 radius with leader points, 2 diameter
        bool batch;
        int32_t box;
        size_t frames;
    };
    const Case cases[] = {
        {0, true, 1, 4}, {1, true, 1, 4}, {2, true, 1, 4}, {0, false, 1, 0}, {2, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.creator) + (c.batch ? " batch" : "") + " box " + std::to_string(c.box));
        if (c.batch) DimBeginBatchMode();
        GeoPoint point{20, 5};
        double angle = 0;
        uint64_t group = 0;
        if (c.creator == 0) group = DimCreateRadiusDimension({0, 0}, 10, 0, 360, 0, 1, &point, {}, 0, &angle, c.box);
        if (c.creator == 1) {
            group = DimCreateRadiusDimensionEx({0, 0}, 10, 0, 360, 0, 1, point, {}, {}, {}, 0, &angle, c.box);
        }
        if (c.creator == 2) group = DimCreateDiameterDimension({0, 0}, 10, 1, &point, {}, 0, &angle, c.box);
        if (c.batch) DimEndBatchMode();
        ASSERT_NE(group, 0u);
        uint64_t text = 0;
        const std::vector<uint64_t> frames = FrameLinesOfGroup(group, &text);
        ASSERT_NE(text, 0u);
        ASSERT_EQ(frames.size(), c.frames);
        if (c.frames == 0) continue;
        uint64_t listed[4] = {};
        ASSERT_EQ(DimFindTextBoxLines(text, listed), 4);
        // The frame runs around the text: its corners are those of the lines, closed in order.
        for (int slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(listed[slot], frames[slot]);
            const GeoPoint end = Point(Stored(listed[slot]), kLineEnd);
            const GeoPoint next = Point(Stored(listed[(slot + 1) % 4]), kLineStart);
            EXPECT_NEAR(GeoDistance(end, next), 0, 1e-9);
        }
        const GeoPoint origin = Point(Stored(text), kOrigin);
        const GeoPoint a = Point(Stored(listed[0]), kLineStart), b = Point(Stored(listed[2]), kLineStart);
        EXPECT_LT(std::min(a.x, b.x), origin.x);
        EXPECT_GT(std::max(a.x, b.x), origin.x);
    }
}

TEST_F(DimRadiusCommands, GroupedElements) {
    const uint64_t loose = NewLine({0, 0}, {1, 0});
    const uint64_t member = NewLine({0, 1}, {1, 1});
    const uint64_t group = Group({member}, 0);
    const uint64_t inComposite = NewLine({0, 2}, {1, 2});
    const uint64_t composite = Group({inComposite}, 0, kHostCompositeType);
    EXPECT_EQ(DimRadiusIsGroupedElement(loose), 0);
    EXPECT_EQ(DimRadiusIsGroupedElement(member), 1);
    EXPECT_EQ(DimRadiusIsGroupedElement(group), 1);
    EXPECT_EQ(DimDiameterIsGroupedElement(inComposite), 1);
    EXPECT_EQ(DimDiameterIsGroupedElement(composite), 0);
    EXPECT_EQ(DimRadiusIsGroupedElement(0), 0);
}

TEST_F(DimRadiusCommands, DefaultPoints) {
    const uint64_t circle = NewCircle({1, 1}, 10);
    const uint64_t arc = NewCircle({0, 0}, 10, kArc, 0, kPi / 2);
    const double s = std::sqrt(0.5);
    struct Case {
        uint64_t entity;
        int32_t mode;
        GeoPoint expected;
    };
    const Case cases[] = {
        {circle, 1, {1, 1}},
        {circle, 2, {1 + 12 * s, 1 + 12 * s}},
        {circle, 3, {1 - 12 * s, 1 + 12 * s}},
        {arc, 1, {5, 5}},
        {arc, 2, {12 * s, 12 * s}},
        {arc, 3, {12 * s, 12 * s}},
        {circle, 4, {7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GeoPoint out{};
        EXPECT_EQ(DimRadiusDefaultPoint(&out, c.entity, c.mode, {7, 8}), &out);
        EXPECT_NEAR(out.x, c.expected.x, 1e-9);
        EXPECT_NEAR(out.y, c.expected.y, 1e-9);
    }
}

}  // namespace
