// Line-end figures through the substitute host's definitions: the arrow at the start, turned and
// at the end of a line, scales, empty and drawing-less kinds, the flag's side, the figures of the
// other kinds, arcs, the definition with the entity's end-symbol scale, and a scale of 0.
#include <cmath>
#include <vector>

#include "fill/line_end.h"
#include "fill_test_support.h"
#include "host/host_end_symbol.h"
#include "host/host_entity_builders.h"
#include "hostsim/sim_entity_ops.h"
#include "hostsim/sim_styles.h"

namespace {

using namespace fill_test;

// Each test writes figure definitions into the substitute host's table, builds the figures for one
// line or arc, and compares the resulting records with coordinates worked out by hand.
// SetDefinition fills the table, WithEnds stamps the end codes on a record, and LineEndBuildScaled
// puts the start's figure in figures[0] and the end's in figures[1]. A definition has to be in
// place before the build that uses its code. The last test works on an entity stored in the host
// instead of a loose record, because the end-symbol scale is set through the entity's handle.
class LineEnd : public FillTest {
protected:
    // Codes count from 1 and the table from 0, so code 1 is entry 0. Code 0 stands for no figure
    // and must not be passed: the index would wrap to a huge size_t.
    LineEndDefinition& Definition(int code) { return host->Styles().lineEnds[size_t(code - 1)]; }
    void SetDefinition(int code, uint16_t figure, uint16_t style, double l, double w, double d = 1.5, double a = 30) {
        // The braces fill the fields by position, in the order angle, L, D, W, which differs from
        // the parameter order L, W, D, angle.
        Definition(code) = LineEndDefinition{figure, style, a, l, d, w, {}};
    }
    static HostEntityRecord WithEnds(HostEntityRecord r, uint8_t start, uint8_t end) {
        hr::Set<uint8_t>(r.bytes, hr::kStartLineEnd, start);
        hr::Set<uint8_t>(r.bytes, hr::kEndLineEnd, end);
        // Colour and layer are nonzero so that a copied value can be told from a zeroed record.
        hr::Set<uint16_t>(r.bytes, hr::kColour, 6);
        hr::Set<uint16_t>(r.bytes, hr::kLayer, 17);
        return r;
    }
    static std::vector<Segment> Lines(const LineEndFigures& f) {
        std::vector<Segment> out;
        for (int i = 0; i < f.count; ++i) {
            // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a
            // value.
            EXPECT_EQ(hr::Type(&f.records[i]), hr::kLine);
            out.push_back({hr::Point(&f.records[i], hr::kLineStart), hr::Point(&f.records[i], hr::kLineEnd)});
        }
        return out;
    }
    static void ExpectLines(const LineEndFigures& f, const std::vector<Segment>& expected) {
        const std::vector<Segment> got = Lines(f);
        // A different count ends this helper before the loop can index past the shorter list. The
        // calling test goes on.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].a.x, expected[i].a.x, 1e-12) << i;
            EXPECT_NEAR(got[i].a.y, expected[i].a.y, 1e-12) << i;
            EXPECT_NEAR(got[i].b.x, expected[i].b.x, 1e-12) << i;
            EXPECT_NEAR(got[i].b.y, expected[i].b.y, 1e-12) << i;
        }
    }
    LineEndFigures figures[2]{};
};

TEST_F(LineEnd, ClosedArrowAtTheStartTurnedAndAtTheEnd) {
    SetDefinition(1, 1, 2, 3, 1);
    struct Case {
        const char* name;
        uint8_t start, end;
        std::vector<Segment> startLines, endLines;
    };
    // With L = 3 and W = 1 the barbs lie at (3, 0.5) and (3, -0.5) from the tip. The high bit in
    // 0x81 turns the figure by 180 degrees about the end point, so (3, 0.5) becomes (-3, -0.5). At
    // the line's end the same turn about (100, 0) gives (97, -0.5).
    const Case cases[] = {
        {"start", 1, 0, {{{3, 0.5}, {0, 0}}, {{0, 0}, {3, -0.5}}, {{3, 0.5}, {3, -0.5}}}, {}},
        {"turned start", 0x81, 0, {{{-3, -0.5}, {0, 0}}, {{0, 0}, {-3, 0.5}}, {{-3, -0.5}, {-3, 0.5}}}, {}},
        {"end", 0, 1, {}, {{{97, -0.5}, {100, 0}}, {{100, 0}, {97, 0.5}}, {{97, -0.5}, {97, 0.5}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostEntityRecord line = WithEnds(Line({0, 0}, {100, 0}), c.start, c.end);
        LineEndBuildScaled(&line, 1, figures);
        ExpectLines(figures[0], c.startLines);
        ExpectLines(figures[1], c.endLines);
    }
    // Figure records carry the source's command id, layer and colour and nothing else of it.
    const HostEntityRecord line = WithEnds(Line({0, 0}, {100, 0}), 1, 0);
    LineEndBuild(&line, figures);
    EXPECT_EQ(hr::Layer(&figures[0].records[0]), 17);
    EXPECT_EQ(hr::Get<int16_t>(&figures[0].records[0], hr::kColour), 6);
    // The source has start code 1, so 0 here shows that a figure's own lines do not ask for
    // figures in turn.
    EXPECT_EQ(hr::Get<uint8_t>(&figures[0].records[0], hr::kStartLineEnd), 0);
    EXPECT_EQ(hr::Get<uint8_t>(&figures[0].records[0], hr::kLineType), 0);
}

TEST_F(LineEnd, ScaleDividesEverySizeAndNoScaleBuildsNothing) {
    SetDefinition(1, 1, 4, 3, 1);  // open arrow: two lines
    const HostEntityRecord line = WithEnds(Line({0, 0}, {100, 0}), 1, 1);
    // Scale 2 halves both sizes: the length 3 becomes 1.5 and the half width 0.5 becomes 0.25.
    LineEndBuildScaled(&line, 2, figures);
    ExpectLines(figures[0], {{{1.5, 0.25}, {0, 0}}, {{0, 0}, {1.5, -0.25}}});
    EXPECT_EQ(figures[1].count, 2);
    // NaN is listed because it compares false with everything, so a plain "scale <= 0" check would
    // let it through.
    for (const double bad : {0.0, -1.0, std::nan("")}) {
        // The counts start at 7 so that the zeros must come from the build and not from an earlier
        // state.
        figures[0].count = figures[1].count = 7;
        LineEndBuildScaled(&line, bad, figures);
        EXPECT_EQ(figures[0].count, 0) << bad;
        EXPECT_EQ(figures[1].count, 0) << bad;
    }
}

TEST_F(LineEnd, EndsWithoutAFigure) {
    // Kind 5 has a definition with sizes but yields no records, unlike code 0, which names no
    // definition at all.
    SetDefinition(5, 5, 0, 3, 1);
    SetDefinition(2, 2, 2, 3, 1, 4);  // a circle of diameter 4
    for (const uint8_t start : {0, 5}) {
        // The circle at the other end shows that an empty start does not stop the end from being
        // built.
        const HostEntityRecord line = WithEnds(Line({0, 0}, {10, 0}), start, 2);
        LineEndBuildScaled(&line, 1, figures);
        EXPECT_EQ(figures[0].count, 0) << int(start);
        ASSERT_EQ(figures[1].count, 1);
        EXPECT_EQ(hr::Type(&figures[1].records[0]), hr::kCircle);
        EXPECT_EQ(hr::Point(&figures[1].records[0], hr::kCentre).x, 10.0);
        EXPECT_NEAR(hr::Double(&figures[1].records[0], hr::kRadius), 2.0, 1e-12);
    }
    // A code the host has no definition for builds nothing either.
    Definition(3).figure = 0;
    const HostEntityRecord line = WithEnds(Line({0, 0}, {10, 0}), 3, 0);
    LineEndBuildScaled(&line, 1, figures);
    EXPECT_EQ(figures[0].count, 0);
}

TEST_F(LineEnd, FlagStandsAboveAHorizontalLineWhicheverWayItRuns) {
    SetDefinition(6, 6, 0, 2, 1);
    // Reversing the line turns its direction by 180 degrees, which would hang the flag below the
    // line if the side were not chosen separately.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        const HostEntityRecord line = WithEnds(reversed ? Line({10, 0}, {0, 0}) : Line({0, 0}, {10, 0}), 6, 6);
        LineEndBuildScaled(&line, 1, figures);
        for (const LineEndFigures& f : figures) {
            ASSERT_EQ(f.count, 4);
            for (const Segment& s : Lines(f)) {
                EXPECT_GE(s.a.y, -1e-12);
                EXPECT_GE(s.b.y, -1e-12);
            }
            // The height equals W = 1, so the flag really rises and does not pass the checks above
            // by lying flat on the line.
            EXPECT_NEAR(Lines(f)[1].a.y, 1.0, 1e-12);
        }
    }
}

TEST_F(LineEnd, FiguresOfTheOtherKinds) {
    SetDefinition(3, 3, 1, 2, 4);                                           // square with diagonals
    SetDefinition(4, 4, 0, 2, 0, 0, 90);                                    // slash across at 90 degrees
    SetDefinition(7, 7, 0, 2, 0, 0, 0);                                     // wave along the line
    const HostEntityRecord square = WithEnds(Line({0, 0}, {0, 10}), 3, 0);  // runs up
    LineEndBuildScaled(&square, 1, figures);
    // Four sides and two diagonals.
    ASSERT_EQ(figures[0].count, 6);
    // Local (W/2, L/2) = (2, 1) turned by 90 degrees is (-1, 2).
    EXPECT_NEAR(Lines(figures[0])[0].a.x, -1, 1e-12);
    EXPECT_NEAR(Lines(figures[0])[0].a.y, 2, 1e-12);

    const HostEntityRecord slash = WithEnds(Line({0, 0}, {10, 0}), 4, 0);
    LineEndBuildScaled(&slash, 1, figures);
    // L = 2 is measured to each side of the end point, so the slash is 4 long.
    ExpectLines(figures[0], {{{0, 2}, {0, -2}}});

    const HostEntityRecord wave = WithEnds(Line({0, 0}, {10, 0}), 7, 0);
    LineEndBuildScaled(&wave, 1, figures);
    ASSERT_EQ(figures[0].count, 2);
    for (int i = 0; i < 2; ++i) {
        const void* arc = &figures[0].records[i];
        EXPECT_EQ(hr::Type(arc), hr::kArc);
        const GeoPoint c = hr::Point(arc, hr::kCentre);
        const double r = hr::Double(arc, hr::kRadius);
        // Each arc is a quarter circle over a chord of 2, from the end point to E = (2, 0) or -E,
        // so the radius is 2 / sqrt(2).
        EXPECT_NEAR(r, std::sqrt(2.0), 1e-12);
        EXPECT_NEAR(std::hypot(c.x, c.y), r, 1e-12);  // each arc passes through the end point
        // Read as a point, the start cosine and sine form a unit vector; the centre plus radius
        // times this vector is the arc's start.
        const GeoPoint from = hr::Point(arc, hr::kArcStartCos);
        EXPECT_NEAR(std::fabs(c.x + r * from.x), 2, 1e-12);  // and reaches E or -E
    }
}

TEST_F(LineEnd, ArcEndsPointAlongTheArc) {
    SetDefinition(1, 1, 4, 3, 1);
    // Counter-clockwise from 0 to 90 degrees: the start arrow opens along +y from (10, 0), the
    // end arrow along +x from (0, 10).
    const HostEntityRecord arc = WithEnds(Arc({0, 0}, 10, 0, 90), 1, 1);
    LineEndBuildScaled(&arc, 1, figures);
    // The arc leaves (10, 0) along +y, so the local barb (3, 0.5) turns by 90 degrees to (-0.5, 3)
    // and lands on (9.5, 3).
    ExpectLines(figures[0], {{{9.5, 3}, {10, 0}}, {{10, 0}, {10.5, 3}}});
    // The arc arrives at (0, 10) along -x and the arrow opens backwards along +x, so (3, 0.5) is
    // only shifted, to (3, 10.5).
    ExpectLines(figures[1], {{{3, 10.5}, {0, 10}}, {{0, 10}, {3, 9.5}}});
}

TEST_F(LineEnd, DefinitionTakesTheEntitysEndSymbolScale) {
    SetDefinition(1, 1, 2, 3, 1, 2);
    HostEntityRecord record{};
    HostBuildLineRecord({0, 0}, {5, 0}, record.bytes);
    hr::Set<uint8_t>(record.bytes, hr::kStartLineEnd, 1);
    hr::Set<uint8_t>(record.bytes, hr::kEndLineEnd, 13);
    const uint64_t entity = HostAddEntity(record.bytes);
    ASSERT_NE(entity, 0u);
    // The handle is the address of the stored record, so it can be read as one.
    const auto* stored = reinterpret_cast<const HostEntityRecord*>(entity);
    host->EntityOps().endSymbolsScaled = 1;
    struct Case {
        double scale;
        double sizeL;
    };
    // A scale of 0 counts as 1 and leaves L at 3; 2.5 gives 3 * 2.5 = 7.5.
    for (const Case& c : {Case{1.0, 3}, Case{0, 3}, Case{2.5, 7.5}}) {
        HostSetEndSymbolScale(entity, 0, c.scale);
        LineEndDefinition d{};
        EXPECT_EQ(LineEndGetDefinition(stored, 0, &d), 1);
        EXPECT_DOUBLE_EQ(d.sizeL, c.sizeL) << c.scale;
    }
    LineEndDefinition d{};
    // Preset so that the 0 below shows a failed lookup clearing the caller's definition.
    d.figure = 9;
    EXPECT_EQ(LineEndGetDefinition(stored, 1, &d), 0);  // code 13
    EXPECT_EQ(d.figure, 0);
}

}  // namespace
