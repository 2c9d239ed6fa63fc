// Blocks on import: each top-level insert becomes a named host group of its definition's
// members moved by the insert's placement; nested inserts become nested groups; a definition
// that holds itself, or a nesting too deep, is refused with 213 and the rest is built; a file
// whose inserts would build too much is refused whole.
#include "jw/jw_element.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "host/host_ext_attr.h"
#include "host/host_region.h"
#include "conversion/jw_import_converter.h"
#include "jww_fixture.h"

namespace {

using jwtest::Bytes;
using jwtest::HostView;
using jwtest::JwwFixture;
using jwtest::ReportedErrors;

constexpr double kPi = 3.14159265358979323846;

std::vector<uint64_t> TopGroups(const HostView& view) {
    std::vector<uint64_t> groups;
    for (uint64_t e : view.TopLevel()) {
        if (view.Type(e) == host_record::kComposite) groups.push_back(e);
    }
    return groups;
}

TEST(JwElementBlocks, MovesTheMembersByScaleThenRotationThenTheInsertionPoint) {
    hostsim::TestHost host;
    JwwFixture file(2.0);  // every coordinate is doubled on import
    file.Count(1).Insert(1, 10, 20, 2, 3, kPi / 2);
    file.Count(1).Definition(1, "frame", 1).Line(1, 0, 1, 1);
    jwtest::ImportBytes(file.Get());
    HostView view{host.Host()};
    const std::vector<uint64_t> groups = TopGroups(view);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(view.Name(groups[0]), "frame");
    const std::vector<uint64_t> members = view.Members(groups[0]);
    ASSERT_EQ(members.size(), 1u);
    // (1, 0) -> scaled (2, 0) x (2, 3) = (4, 0) -> turned (0, 4) -> + (20, 40).
    const GeoPoint start = view.Point(members[0], host_record::kLineStart);
    const GeoPoint end = view.Point(members[0], host_record::kLineEnd);
    EXPECT_NEAR(start.x, 20, 1e-9);
    EXPECT_NEAR(start.y, 44, 1e-9);
    // (1, 1) -> (2, 2) -> (4, 6) -> (-6, 4) -> (14, 44).
    EXPECT_NEAR(end.x, 14, 1e-9);
    EXPECT_NEAR(end.y, 44, 1e-9);
}

TEST(JwElementBlocks, BuildsADefinitionAnewForEveryInsertAndNamesItsGroupBeforeTheAt) {
    hostsim::TestHost host;
    JwwFixture file;
    file.Count(4).Insert(1, 0, 0).Insert(1, 100, 0).Insert(2, 0, 0).Insert(9, 0, 0);
    file.Count(2).Definition(1, "ABC@1", 1).Line(0, 0, 1, 0).Definition(2, "@x", 1).Line(0, 0, 0, 1);
    ReportedErrors errors;
    jwtest::ImportBytes(file.Get());
    HostView view{host.Host()};
    const std::vector<uint64_t> groups = TopGroups(view);
    ASSERT_EQ(groups.size(), 3u) << "the insert of number 9 links to nothing and builds nothing";
    EXPECT_EQ(view.Name(groups[0]), "ABC");
    EXPECT_EQ(view.Name(groups[1]), "ABC");
    EXPECT_EQ(view.Name(groups[2]), "");
    // The whole name stays with each group for the way back.
    EXPECT_EQ(JwKeptBlockName(groups[0]), "ABC@1");
    EXPECT_EQ(JwKeptBlockName(groups[1]), "ABC@1");
    EXPECT_EQ(JwKeptBlockName(groups[2]), "@x");
    EXPECT_NE(view.Members(groups[0])[0], view.Members(groups[1])[0]);
    EXPECT_NEAR(view.Point(view.Members(groups[1])[0], host_record::kLineStart).x, 100, 1e-9);
    EXPECT_TRUE(errors.Codes().empty());
}

// Of several definitions with one number, the last in the stream is taken.
TEST(JwElementBlocks, LinksAnInsertToTheLastDefinitionOfItsNumber) {
    hostsim::TestHost host;
    JwwFixture file;
    file.Count(1).Insert(1, 0, 0);
    file.Count(2)
        .Definition(1, "first", 1)
        .Line(0, 0, 1, 0)
        .Definition(1, "second", 2)
        .Line(0, 0, 1, 0)
        .Line(0, 0, 0, 1);
    jwtest::ImportBytes(file.Get());
    HostView view{host.Host()};
    const std::vector<uint64_t> groups = TopGroups(view);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(view.Name(groups[0]), "second");
    EXPECT_EQ(view.Members(groups[0]).size(), 2u);
}

TEST(JwElementBlocks, NestsTheGroupOfANestedInsertAndMovesItAtEveryLevel) {
    hostsim::TestHost host;
    JwwFixture file;
    file.Count(2).Line(0, 0, 5, 5).Insert(1, 100, 0);
    file.Count(2)
        .Definition(1, "outer", 1)
        .Insert(2, 10, 0)
        .Definition(2, "2lines", 2)
        .Line(0, 0, 1, 0)
        .Line(0, 0, 0, 1);
    jwtest::ImportBytes(file.Get());
    HostView view{host.Host()};
    const std::vector<uint64_t> groups = TopGroups(view);
    ASSERT_EQ(groups.size(), 1u);
    const std::vector<uint64_t> outer = view.Members(groups[0]);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(view.Name(outer[0]), "2lines");
    const std::vector<uint64_t> inner = view.Members(outer[0]);
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_NEAR(view.Point(inner[1], host_record::kLineEnd).x, 110, 1e-9);
    EXPECT_NEAR(view.Point(inner[1], host_record::kLineEnd).y, 1, 1e-9);
    EXPECT_EQ(view.CountOfType(host_record::kLine), 3u);
}

// A definition that holds an insert of itself, directly or through another: the repeat is
// refused with 213 and builds nothing; the rest of the definition is built once.
TEST(JwElementBlocks, RefusesADefinitionThatHoldsItself) {
    const std::function<void(JwwFixture&)> cycles[] = {
        [](JwwFixture& f) { f.Count(1).Definition(1, "self", 2).Line(0, 0, 1, 0).Insert(1, 5, 5); },
        [](JwwFixture& f) {
            f.Count(2).Definition(1, "a", 2).Line(0, 0, 1, 0).Insert(2, 0, 0).Definition(2, "b", 1).Insert(1, 0, 0);
        },
    };
    for (const auto& cycle : cycles) {
        hostsim::TestHost host;
        ReportedErrors errors;
        JwwFixture file;
        file.Count(1).Insert(1, 0, 0);
        cycle(file);
        jwtest::ImportBytes(file.Get());
        HostView view{host.Host()};
        EXPECT_EQ(view.CountOfType(host_record::kLine), 1u);
        EXPECT_EQ(TopGroups(view).size(), 1u);
        EXPECT_EQ(errors.Codes(), (std::vector<UINT>{213}));
    }
}

// 5000 definitions each inserting the next: linking does not grow beyond reach (a walk of every
// path through them would not end for ages; the bound is a very busy machine's, a speed of its own
// belongs to the benchmarks), building stops at the depth limit with 213 and no stack overflows.
TEST(JwElementBlocks, BoundsTheNestingOfDefinitions) {
    constexpr int kDepth = 5000;
    hostsim::TestHost host;
    ReportedErrors errors;
    JwwFixture file;
    file.Count(1).Insert(1, 0, 0).Count(kDepth);
    for (int n = 1; n < kDepth; ++n) file.Definition(n, "level", 2).Line(0, 0, 1, 0).Insert(n + 1, 1, 0);
    file.Definition(kDepth, "last", 1).Line(0, 0, 1, 0);
    const auto started = std::chrono::steady_clock::now();
    jwtest::ImportBytes(file.Get());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::minutes(2));
    HostView view{host.Host()};
    EXPECT_EQ(view.CountOfType(host_record::kLine), size_t(CJwElement::kMaxBlockDepth));
    EXPECT_EQ(errors.Codes(), (std::vector<UINT>{213}));
}

// How deep the composites from `entity` down hold one another, it included.
size_t Nesting(const HostView& view, uint64_t entity) {
    size_t below = 0;
    for (uint64_t member : view.Members(entity)) below = std::max(below, Nesting(view, member));
    return below + (view.Type(entity) == host_record::kComposite ? 1 : 0);
}

// A dimension builds a composite of its own: in the innermost of 100 definitions it would lie 101
// deep, so it is refused with 213 as a definition that deep is; in 99 it is built.
TEST(JwElementBlocks, BoundsTheNestingOfADimensionsComposite) {
    const struct {
        int levels;
        size_t nesting;
        std::vector<UINT> codes;
        size_t dimensions;
    } cases[] = {{99, 100, {}, 1}, {100, 100, {213}, 0}};
    for (const auto& c : cases) {
        hostsim::TestHost host;
        ReportedErrors errors;
        JwwFixture file;
        file.Count(1).Insert(1, 0, 0).Count(DWORD(c.levels));
        for (int n = 1; n < c.levels; ++n) file.Definition(n, "level", 1).Insert(n + 1, 0, 0);
        file.Definition(c.levels, "inner", 2).Line(0, 0, 40, 0).Dimension(0, 40, -10, "40");
        jwtest::ImportBytes(file.Get());
        HostView view{host.Host()};
        const std::vector<uint64_t> groups = TopGroups(view);
        ASSERT_EQ(groups.size(), 1u) << c.levels;
        EXPECT_EQ(Nesting(view, groups[0]), c.nesting) << c.levels;
        EXPECT_EQ(errors.Codes(), c.codes) << c.levels;
        EXPECT_EQ(view.CountOfType(host_record::kText), c.dimensions) << c.levels;
        EXPECT_EQ(view.CountOfType(host_record::kLine), 1 + c.dimensions) << c.levels;
    }
}

// Definitions that insert each other twice per level: 10 levels are built whole; 40 would build
// 2^41 entities, more than any machine's memory holds, and the import stops as out of memory (the
// class library's memory exception) before a block is built, with no error of the file's.
TEST(JwElementBlocks, StopsAsOutOfMemoryWhereTheBlocksWouldOutgrowTheMemory) {
    const struct {
        int levels;
        bool fits;
    } cases[] = {{10, true}, {40, false}};
    for (const auto& c : cases) {
        hostsim::TestHost host;
        ReportedErrors errors;
        JwwFixture file;
        file.Count(2).Line(0, 0, 1, 1).Insert(c.levels, 0, 0).Count(DWORD(c.levels + 1));
        file.Definition(0, "line", 1).Line(0, 0, 10, 0);
        for (int k = 1; k <= c.levels; ++k) file.Definition(k, "twice", 2).Insert(k - 1, 0, 0).Insert(k - 1, 0, 20);
        bool stopped = false;
        try {
            jwtest::ImportBytes(file.Get());
        } catch (CMemoryException* e) {
            e->Delete();
            stopped = true;
        }
        HostView view{host.Host()};
        EXPECT_EQ(stopped, !c.fits) << c.levels;
        EXPECT_EQ(errors.Codes(), std::vector<UINT>{}) << c.levels;
        EXPECT_EQ(view.CountOfType(host_record::kLine), c.fits ? 1 + (size_t{1} << c.levels) : 1) << c.levels;
        EXPECT_EQ(TopGroups(view).size(), c.fits ? 1u : 0u) << c.levels;
    }
}

// The size check runs after the top-level insert's transform only.
TEST(JwElementBlocks, ChecksTheSizeOfAMemberAfterTheTopLevelTransform) {
    hostsim::TestHost host;
    ReportedErrors errors;
    JwwFixture file;
    file.Count(1).Insert(1, 0, 0, 1e-8, 1e-8);
    file.Count(2).Definition(1, "outer", 1).Insert(2, 0, 0, 1e8, 1e8).Definition(2, "tiny", 1).Line(0, 0, 1e-8, 0);
    jwtest::ImportBytes(file.Get());
    EXPECT_EQ(errors.Codes(), (std::vector<UINT>{205}));
}

// A member that its insert places where the export could not write it back (a line 1e-7 long,
// one beyond 1e100) is refused under its kind's code and not built, as outside a block; the rest
// of the block is built.
TEST(JwElementBlocks, RefusesAMemberTheExportCouldNotWriteBack) {
    hostsim::TestHost host;
    ReportedErrors errors;
    JwwFixture file;
    file.Count(2).Insert(1, 0, 0, 0.01, 0.01).Insert(2, 0, 0, 20, 20);
    file.Count(2)
        .Definition(1, "small", 2)
        .Line(0, 0, 1e-5, 0)
        .Line(0, 0, 100, 0)
        .Definition(2, "far", 2)
        .Line(0, 0, 1e99, 0)
        .Line(0, 0, 1, 0);
    jwtest::ImportBytes(file.Get());
    EXPECT_EQ(errors.Codes(), (std::vector<UINT>{205}));
    HostView view{host.Host()};
    const std::vector<uint64_t> groups = TopGroups(view);
    ASSERT_EQ(groups.size(), 2u);
    for (uint64_t group : groups) {
        const std::vector<uint64_t> members = view.Members(group);
        ASSERT_EQ(members.size(), 1u) << view.Name(group);
        EXPECT_NEAR(view.Point(members[0], host_record::kLineEnd).x, group == groups[0] ? 1 : 20, 1e-9);
    }
    EXPECT_EQ(view.Entities().size(), 4u) << "two groups of one line each";
}

}  // namespace

namespace {

uint16_t LayerOf(const HostView& view, uint64_t entity) {
    return host_record::Get<uint16_t>(view.host.Entities().Record(entity), host_record::kLayer);
}

// Pen style 65 keeps a member on its own layer; any other moves it to the insert's layer, for
// that insert only.
TEST(JwElementBlocks, MovesMembersToTheLayerOfTheInsertUnlessItsPenStyleIs65) {
    hostsim::TestHost host;
    JwwFixture file;
    file.Count(3)
        .Insert(1, 0, 0, 1, 1, 0, 3, 4, 65)
        .Insert(1, 0, 0, 1, 1, 0, 3, 4, 1)
        .Insert(1, 0, 0, 1, 1, 0, 3, 4, 65);
    file.Count(1).Definition(1, "a", 1).Line(0, 0, 1, 0, 1, 2);
    jwtest::ImportBytes(file.Get());
    HostView view{host.Host()};
    const std::vector<uint64_t> groups = TopGroups(view);
    ASSERT_EQ(groups.size(), 3u);
    const int own = ConvGetApp()->GetHostLayer(1 * 16 + 2);
    const int inserts = ConvGetApp()->GetHostLayer(3 * 16 + 4);
    EXPECT_EQ(LayerOf(view, view.Members(groups[0])[0]), own);
    EXPECT_EQ(LayerOf(view, view.Members(groups[1])[0]), inserts);
    EXPECT_EQ(LayerOf(view, view.Members(groups[2])[0]), own);
}

// An image string in a scaled insert carries the insert's scales unless both are negative or
// both of magnitude 1.
TEST(JwElementBlocks, GivesAnImageStringTheScalesOfItsInsert) {
    const struct {
        double sx, sy;
        bool kept;
    } cases[] = {{2, 2, true}, {1, -1, false}, {-2, -2, false}, {1, 3, true}};
    for (const auto& c : cases) {
        hostsim::TestHost host;
        JwwFixture file;
        file.Count(1).Insert(1, 0, 0, c.sx, c.sy);
        file.Count(1).Definition(1, "image", 1).Text("^@BMpicture.bmp,10,10", 0, 0);
        jwtest::ImportBytes(file.Get());
        HostView view{host.Host()};
        const std::vector<uint64_t> groups = TopGroups(view);
        ASSERT_EQ(groups.size(), 1u);
        double scales[2] = {};
        const int found =
            HostReadExtAttr(1, view.Members(groups[0])[0], 10540, "JwCadImageStringScale", scales, sizeof scales);
        EXPECT_EQ(found != 0, c.kept) << c.sx << ", " << c.sy;
        if (c.kept) {
            EXPECT_EQ(scales[0], c.sx);
            EXPECT_EQ(scales[1], c.sy);
        }
    }
}

}  // namespace

namespace {

namespace hr = host_record;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A circle (sweep 0), an arc, an ellipse or an elliptic arc of radius r about (x, 0).
CJwArc& ArcRecord(CJwArc& arc, double x, double r, double sweep, double flatness) {
    arc.SetCentre(x, 0);
    arc.SetRadius(r);
    arc.SetStartAngle(0);
    arc.SetArcAngle(sweep != 0 ? sweep : 2 * kPi);
    arc.SetFlatness(flatness);
    return arc;
}

// A definition of one member of every kind of size m (a line m long, circles and arcs of radius m,
// a text m high), each at a place of its own, the arcs from 0 to a quarter turn.
void EveryKind(JwwFixture& file, int number, double m) {
    CJwPoint point;
    point.SetPosition(0, m);
    CJwArc kinds[4];
    ArcRecord(kinds[0], m, m, 0, 1);
    ArcRecord(kinds[1], 3 * m, m, kPi / 2, 1);
    ArcRecord(kinds[2], 5 * m, m, 0, 0.5);
    ArcRecord(kinds[3], 7 * m, m, kPi / 2, 0.5);
    file.Definition(number, "kinds", 7).Line(0, 0, m, 0).Record(kJwKindPoint, point);
    for (CJwArc& arc : kinds) file.Record(kJwKindArc, arc);
    file.Text("A", 0, -2 * m, m, m);
}

double Length(GeoPoint d) { return std::hypot(d.x, d.y); }

// Every kind comes out of an insert as large as its scale makes it, whatever the scale, and turned
// by its angle: at 1e60 arcs lost their unit directions (refused, 207) and radii were 1e10 times
// too short; below 3.2e-9 radii and heights became 0 and directions went unnormalised.
TEST(JwElementBlocks, PlacesEveryKindAsLargeAsItsScaleMakesIt) {
    const struct { double scale, m; } cases[] = {{1e60, 2}, {2e-9, 1e6}, {3, 2}, {1e-9, 1e8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        hostsim::TestHost host;
        ReportedErrors errors;
        JwwFixture file;
        file.Count(1).Insert(1, 0, 0, c.scale, c.scale, kPi / 2);
        EveryKind(file.Count(1), 1, c.m);
        jwtest::ImportBytes(file.Get());
        EXPECT_EQ(errors.Codes(), std::vector<UINT>{});
        HostView view{host.Host()};
        const std::vector<uint64_t> groups = TopGroups(view);
        ASSERT_EQ(groups.size(), 1u);
        const double size = c.m * c.scale;
        std::vector<uint16_t> types;
        for (uint64_t member : view.Members(groups[0])) {
            const uint8_t* r = view.host.Entities().Record(member);
            const uint16_t type = view.Type(member);
            types.push_back(type);
            SCOPED_TRACE(type);
            if (type == hr::kCircle || type == hr::kArc) {
                EXPECT_NEAR(hr::Get<double>(r, hr::kRadius) / size, 1, 1e-12);
                // The centre (m or 3m, 0) turned a quarter: on the y axis.
                EXPECT_NEAR(view.Point(member, hr::kCentre).y / size, type == hr::kCircle ? 1 : 3, 1e-12);
            }
            if (type == hr::kArc) {
                EXPECT_NEAR(Length(view.Point(member, hr::kArcStartCos)), 1, 1e-12);
                EXPECT_NEAR(view.Point(member, hr::kArcStartCos).y, 1, 1e-12) << "the start turned a quarter";
            }
            if (type == hr::kEllipse || type == hr::kEllipticArc) {
                const GeoPoint centre = view.Point(member, hr::kCentre), end = view.Point(member, hr::kAxisEnd);
                EXPECT_NEAR((end.y - centre.y) / size, 1, 1e-12);
            }
            if (type == hr::kEllipticArc) {
                EXPECT_NEAR(Length(view.Point(member, hr::kEllipticEndCos)), 1, 1e-12);
            }
            if (type == hr::kText) {
                EXPECT_NEAR(hr::Get<double>(r, hr::kHeight) / size, 1, 1e-12);
                EXPECT_NEAR(view.Point(member, hr::kBaseCos).y, 1, 1e-12);
            }
            if (type == hr::kLine) {
                EXPECT_NEAR(view.Point(member, hr::kLineEnd).y / size, 1, 1e-12);
            }
        }
        std::sort(types.begin(), types.end());
        EXPECT_EQ(types, (std::vector<uint16_t>{hr::kLine, hr::kPoint, hr::kCircle, hr::kArc, hr::kText, hr::kEllipse,
                                                hr::kEllipticArc}));
    }
}

// A member with a value that is no number, under an insert that moves it, is refused with its
// kind's code as at the top level, also one insert deeper: it became the geometry library's
// failure point (1e10, 1e10) and was built there.
TEST(JwElementBlocks, RefusesAMemberThatIsNoNumberWhereverItsInsertPutsIt) {
    CJwLine line;
    line.SetStart(kNaN, 0);
    line.SetEnd(1, 0);
    CJwLine infinite;
    infinite.SetStart(0, 0);
    infinite.SetEnd(-kInf, 1);
    CJwPoint point;
    point.SetPosition(kNaN, 1);
    CJwArc circle, arc, ellipse, ellipticArc;
    ArcRecord(circle, kNaN, 1, 0, 1);
    ArcRecord(arc, kInf, 1, 1, 1);
    ArcRecord(ellipse, kNaN, 1, 0, 0.5);
    ArcRecord(ellipticArc, kInf, 1, 1, 0.5);
    CJwString text;
    text.SetText("A");
    text.SetStart(1, kNaN);
    text.SetEnd(2, 0);
    text.SetCharWidth(1);
    text.SetCharHeight(1);
    const struct {
        const char* what;
        int kind;
        CJwCommonElem* member;
        UINT code;
    } cases[] = {{"line from NaN", kJwKindLine, &line, 205},
                 {"line to -inf", kJwKindLine, &infinite, 205},
                 {"point", kJwKindPoint, &point, 225},
                 {"circle", kJwKindArc, &circle, 206},
                 {"arc", kJwKindArc, &arc, 207},
                 {"ellipse", kJwKindArc, &ellipse, 208},
                 {"elliptic arc", kJwKindArc, &ellipticArc, 209},
                 {"text", kJwKindText, &text, 210}};
    for (const auto& c : cases) {
        for (const bool nested : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (nested ? " one insert deeper" : ""));
            hostsim::TestHost host;
            ReportedErrors errors;
            JwwFixture file;
            file.Count(1).Insert(1, 5, 5, 2, 2, 0.5);
            file.Count(2).Definition(1, "outer", 2).Line(0, 0, 1, 0);
            if (nested) {
                file.Insert(2, 3, 3, 2, 2).Definition(2, "inner", 1).Record(c.kind, *c.member);
            } else {
                file.Record(c.kind, *c.member).Definition(2, "unused", 1).Line(0, 0, 1, 0);
            }
            jwtest::ImportBytes(file.Get());
            EXPECT_EQ(errors.Codes(), std::vector<UINT>{c.code});
            HostView view{host.Host()};
            size_t lines = 0;
            for (uint64_t e : view.Entities()) {
                const uint16_t type = view.Type(e);
                lines += type == hr::kLine;
                EXPECT_TRUE(type == hr::kLine || type == hr::kComposite) << "only the good line and its group";
            }
            EXPECT_EQ(lines, 1u);
        }
    }
}

// A fill region of a block is checked where its insert puts it, as a solid outside a block is: a
// square and a disc at scale 1e100 reach beyond 1e100, at 1e-100 they are no figure, and are
// refused (211) with nothing left of them; at 1e60 they are built, the disc's radius as large as
// its scale makes it (it was 1e10 times too short, beside the start point of its loop), nested ten
// inserts of 1e10 deep too.
TEST(JwElementBlocks, ChecksARegionWhereItsInsertPutsIt) {
    const struct {
        double scale;
        int depth;  // inserts one inside the other, each at the scale
        bool built;
    } cases[] = {{1e100, 1, false}, {1e-100, 1, false}, {1e60, 1, true}, {1e10, 10, false}, {1e5, 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + " x " + std::to_string(c.depth));
        hostsim::TestHost host;
        ReportedErrors errors;
        JwwFixture file;
        file.Count(1).Insert(1, 0, 0, c.scale, c.scale);
        file.Count(DWORD(c.depth));
        for (int level = 1; level < c.depth; ++level)
            file.Definition(level, "level", 1).Insert(level + 1, 0, 0, c.scale, c.scale);
        file.Definition(c.depth, "solids", 2)
            .Solid(1, {0, 0, 40, 0, 40, 40, 0, 40})
            .Solid(101, {100, 20, 10, 1, 0, 0, 2 * kPi, 100});
        jwtest::ImportBytes(file.Get());
        HostView view{host.Host()};
        if (!c.built) {
            EXPECT_EQ(errors.Codes(), std::vector<UINT>{211});
            EXPECT_TRUE(view.Entities().empty());
            continue;
        }
        EXPECT_EQ(errors.Codes(), std::vector<UINT>{});
        const double scale = std::pow(c.scale, c.depth);
        size_t arcs = 0;
        for (uint64_t e : view.Entities()) {
            if (view.Type(e) != hr::kComposite || HostRegionLoopItemCount(HostGetRegionLoop(e, 0)) == 0) continue;
            const uint64_t loop = HostGetRegionLoop(e, 0);
            for (uint16_t j = 0; j < HostRegionLoopItemCount(loop); ++j) {
                GeoPoint start{};
                HostRegionLoopItem item{};
                HostReadRegionLoopItem(loop, j, &start, &item);
                HostReadRegionLoopEntity(loop, j, &start);
                if (item.kind != kHostLoopArc) continue;
                ++arcs;
                EXPECT_NEAR(item.radiusOrAxis[0] / (10 * scale), 1, 1e-12);
                EXPECT_NEAR(std::hypot(start.x - item.centre[0], start.y - item.centre[1]) / (10 * scale), 1, 1e-9)
                    << "the loop's start lies on its arc";
            }
        }
        EXPECT_GE(arcs, 1u);
    }
}

// A placed solid is judged on paper, as a solid read outside a block is: a square scaled to 1e-7
// in a drawing at 1:50 has corners 5e-6 apart in the host but 1e-7 on paper, where the import
// takes them for one point; kept, it went out and the next import refused it (211).
TEST(JwElementBlocks, JudgesAPlacedSolidOnPaper) {
    hostsim::TestHost host;
    ReportedErrors errors;
    JwwFixture file(50.0);
    file.Count(1).Insert(1, 0, 0, 1e-7, 1e-7);
    file.Count(1).Definition(1, "square", 1).Solid(1, {0, 0, 1, 0, 1, 1, 0, 1});
    jwtest::ImportBytes(file.Get());
    EXPECT_EQ(errors.Codes(), std::vector<UINT>{211});
    EXPECT_TRUE(HostView{host.Host()}.Entities().empty());
}

}  // namespace
