// Drawings made of every element kind (tilted arcs and ellipses, elliptic arcs, texts at any angle
// and alignment, solids of three and four corners and arc solids, blocks inserted with a turn,
// auxiliary pens, every pen style, layer groups at their scales), each imported, exported,
// imported and exported again: the two exports are the same file and the two imports the same
// entities. A fixed seed keeps the run the same; the fuzz target jww_trip explores further.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "geometry/geo_matrix.h"
#include "host/host_group.h"
#include "host/host_region.h"
#include "jw/jw_element.h"
#include "jw_trip_drawing.h"

namespace {

const SYSTEMTIME kClockStart = {2026, 5, 0, 14, 9, 30, 0, 0};

constexpr uint32_t kSeed = 20261215;
constexpr int kDrawings = 250;

std::string Codes(const std::vector<UINT>& codes) {
    std::string text;
    // Appended: GCC 12 falsely reports " " + a temporary as an overlapping copy (-Wrestrict).
    for (UINT code : codes) text.append(" ").append(std::to_string(code));
    return text;
}

// `count` drawings that `make` draws from the seed, from drawing `first` on (those before it drawn
// and left), each imported, exported, imported and exported again: no code on the way, the two
// exports the same file and the two imports the same entities.
template <typename Make>
void ExpectExactTrips(uint32_t seed, int first, int count, Make make) {
    Win32UseManualClock(&kClockStart);
    jwtest::SeededChoices choices(seed);
    for (int n = 0; n < first; ++n) make(choices);
    for (int n = first; n < first + count; ++n) {
        SCOPED_TRACE("drawing " + std::to_string(n));
        const jwtest::Bytes drawing = make(choices);
        hostsim::TestHost host;
        const jwtest::TripResult trip = jwtest::RunTrip(host.Host(), drawing);
        ASSERT_EQ(trip.firstImport, 1);
        ASSERT_EQ(trip.secondImport, 1);
        EXPECT_TRUE(trip.exportCodes.empty()) << "the exports reported" << Codes(trip.exportCodes);
        EXPECT_TRUE(trip.secondImportCodes.empty()) << "the second import reported" << Codes(trip.secondImportCodes);
        const auto differ = std::mismatch(trip.firstExport.begin(), trip.firstExport.end(), trip.secondExport.begin(),
                                          trip.secondExport.end());
        EXPECT_TRUE(trip.firstExport == trip.secondExport)
            << "the second export differs from the first at byte " << (differ.first - trip.firstExport.begin())
            << " of " << trip.firstExport.size();
        jwtest::ExpectSameEntities(trip.secondEntities, trip.firstEntities);
        if (::testing::Test::HasFailure()) break;
    }
    Win32UseRealClock();
}

// The drawings of the seed in parts of their own, so that no test process holds them all.
constexpr int kParts = 5;

class JwTripPropertyParts : public ::testing::TestWithParam<int> {};

TEST_P(JwTripPropertyParts, EveryElementKindComesBackExactly) {
    ExpectExactTrips(kSeed, GetParam() * (kDrawings / kParts), kDrawings / kParts,
                     [](jwtest::TripChoices& choices) { return jwtest::TripDrawing(choices); });
}

INSTANTIATE_TEST_SUITE_P(Drawings, JwTripPropertyParts, ::testing::Range(0, kParts));

// Blocks of lines, points, arcs, ellipses, texts and solids inserted at any scale from 1e-12 to 1e60
// or its negative, turned any way: what the import keeps of them (each member checked where its
// insert puts it) goes out and comes back exactly, with no code on the way. An arc at scale 1e60
// lost its unit directions and was refused, and its radius was 1e10 times too short.
TEST(JwTripProperty, BlocksInsertedAtAnyScaleComeBackExactly) {
    ExpectExactTrips(kSeed + 1, 0, kDrawings / 2, [](jwtest::TripChoices& choices) {
        return jwtest::TripDrawingMaker(choices).WithInsertsAtAnyScale().Make();
    });
}

// Drawings as users draw (common scales, full ellipses of round radii, arcs that start next to a
// half turn, ellipses centred on an axis line and tilted next to a quarter or a half turn): the
// first export writes every group's scale as the drawing held it, and every coordinate, arc end
// and round radius that the host holds unchanged as it was drawn; the trip after it gives the
// same file and the same entities again, the axis ends of the ellipses on axis lines bit for bit.
TEST(JwTripProperty, TheFirstExportWritesWhatTheHostHoldsUnchangedAsDrawn) {
    Win32UseManualClock(&kClockStart);
    jwtest::SeededChoices choices(kSeed + 1);
    size_t runs = 0;
    size_t axisLines = 0;
    for (int n = 0; n < kDrawings / 2; ++n) {
        SCOPED_TRACE("drawing " + std::to_string(n));
        jwtest::TripKept kept;
        const jwtest::Bytes drawing = jwtest::TripDrawing(choices, &kept, true);
        hostsim::TestHost host;
        const jwtest::TripResult trip = jwtest::RunTrip(host.Host(), drawing);
        ASSERT_EQ(trip.firstImport, 1);
        EXPECT_EQ(jwtest::KeptDifference(trip.firstExport, kept), "");
        EXPECT_TRUE(trip.firstExport == trip.secondExport) << "the second export differs from the first";
        EXPECT_EQ(jwtest::EntityDifference(trip.secondEntities, trip.firstEntities), "");
        EXPECT_EQ(jwtest::AxisEndDifference(trip, kept.exactAxisEnds), "");
        runs += kept.runs.size();
        axisLines += kept.exactAxisEnds.size();
        if (HasFailure()) break;
    }
    EXPECT_GT(runs, size_t(kDrawings / 2)) << "runs of values compared";
    EXPECT_GT(axisLines, size_t(kDrawings / 10)) << "ellipses on axis lines compared";
    Win32UseRealClock();
}

// Ellipses and elliptic arcs centred on an axis line and tilted next to a quarter or a half turn,
// a score to a drawing, on layer groups at common scales: at the first trip every axis end comes
// back bit for bit (one in sixteen moved by units in the last place, with nothing reported), and
// the trip after it gives the same file.
TEST(JwTripProperty, EllipsesCentredOnAxisLinesComeBackBitForBit) {
    Win32UseManualClock(&kClockStart);
    jwtest::SeededChoices choices(kSeed + 2);
    for (int n = 0; n < 24; ++n) {
        SCOPED_TRACE("drawing " + std::to_string(n));
        std::array<double, 16> scales{};
        for (double& scale : scales) scale = jwtest::kCommonScales[choices.Pick(int(std::size(jwtest::kCommonScales)))];
        jwtest::JwwFixture file(scales);
        constexpr int kEllipses = 20;
        file.Count(kEllipses);
        std::vector<GeoPoint> centres;
        for (int i = 0; i < kEllipses; ++i) {
            CJwArc arc;
            arc.SetLayerGroup(WORD(choices.Pick(16)));
            arc.SetRadius(choices.Between(0.5, 400));
            arc.SetFlatness(choices.Between(0.05, 4));
            arc.SetStartAngle(choices.Between(-std::numbers::pi, std::numbers::pi));
            arc.SetArcAngle(choices.OneIn(2) ? 2 * std::numbers::pi : choices.Between(0.05, 6));
            const double scale = scales[arc.GetLayerGroup()];
            jwtest::PlaceAlongAnAxisLine(choices, arc, scale);
            file.Record(kJwKindArc, arc);
            centres.push_back({arc.GetCentreX() * scale, arc.GetCentreY() * scale});
        }
        file.Count(0);
        hostsim::TestHost host;
        const jwtest::TripResult trip = jwtest::RunTrip(host.Host(), file.Get());
        ASSERT_EQ(trip.firstImport, 1);
        EXPECT_TRUE(trip.exportCodes.empty()) << "the exports reported" << Codes(trip.exportCodes);
        EXPECT_EQ(jwtest::AxisEndDifference(trip, centres), "");
        EXPECT_TRUE(trip.firstExport == trip.secondExport) << "the second export differs from the first";
        if (HasFailure()) break;
    }
    Win32UseRealClock();
}

// The doubles as they stand in a file, one after the other.
jwtest::Bytes DoubleBytes(const std::vector<double>& values) {
    jwtest::ByteBuilder bytes;
    for (double v : values) bytes.Double(v);
    return bytes.Get();
}

bool Holds(const jwtest::Bytes& file, const jwtest::Bytes& part) {
    return std::search(file.begin(), file.end(), part.begin(), part.end()) != file.end();
}

// The `count` doubles the file holds after the first run of `values`, as text.
std::string DoublesAfter(const jwtest::Bytes& file, const std::vector<double>& values, int count) {
    const jwtest::Bytes part = DoubleBytes(values);
    auto at = std::search(file.begin(), file.end(), part.begin(), part.end());
    if (at == file.end()) return "nothing";
    at += std::ptrdiff_t(part.size());
    std::string text;
    for (int i = 0; i < count && file.end() - at >= 8; ++i, at += 8) {
        double v = 0;
        std::memcpy(&v, &*at, 8);
        char value[32];
        std::snprintf(value, sizeof value, " %.17g", v);
        text += value;
    }
    return text;
}

// Elements that went out otherwise than they came in: each is written back with the values it was
// read with (an elliptic arc's start and sweep may be others that give the same ends), reports
// nothing, and the file it gives comes back as the same file.
TEST(JwTripProperty, ElementsGoBackAsTheyCame) {
    struct Case {
        const char* name;
        std::array<double, 7> arc;  // centre, radius, tilt, flatness, start, sweep; when the solid's pen style is 0
        BYTE solidStyle;
        std::array<double, 8> corners;
        std::vector<std::vector<double>> written;  // runs of values the export must write
    };
    auto ellipse = [](double tilt, double flatness, double start, double sweep) {
        return std::array<double, 7>{12.5, -3.75, 7, tilt, flatness, start, sweep};
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        // Whose axis points left: it went out pointing right, the same curve but another record.
        {"full ellipse along -x", ellipse(pi, 0.5, 0, 2 * pi), 0, {}, {{12.5, -3.75, 7, 0, 2 * pi, pi, 0.5}}},
        {"elliptic arc along -x", ellipse(pi, 0.5, 0.25, 2), 0, {}, {{12.5, -3.75, 7}, {pi, 0.5}}},
        // Tilted: its tilt, start and sweep moved by 2 or 3 units in the last place at every trip.
        {"tilted elliptic arc", ellipse(0.7853981633974483, 0.3, -1.1, -2.4), 0, {}, {{12.5, -3.75}, {0.3}}},
        {"tilted ellipse",
         ellipse(-2.0943951023931957, 2.5, 0, 2 * pi),
         0,
         {},
         {{12.5, -3.75, 7, 0, 2 * pi, -2.0943951023931957, 2.5}}},
        // Three corners equal: it came back as hatching, after 224.
        {"solid of no area", {}, 1, {0, 0, 10, 5, 0, 0, 0, 0}, {{0, 0, 10, 5, 0, 0, 0, 0}}},
        {"triangle on a line", {}, 1, {0, 0, 10, 5, 20, 10, 20, 10}, {{0, 0, 10, 5, 20, 10, 20, 10}}},
        {"concave quadrilateral", {}, 1, {0, 0, 10, 0, 3, 3, 0, 10}, {{0, 0, 10, 0, 3, 3, 0, 10}}},
        // Arc-based solids but the disc: the host holds only their outline, and written as its
        // pieces they came back as other solids, more of them at every trip.
        {"sector", {}, 101, {12.5, -3.75, 7, 1, 0.3, 0.25, 2, 0}, {{12.5, -3.75, 7, 1, 0.3, 0.25, 2, 0}}},
        {"elliptic segment", {}, 101, {12.5, -3.75, 7, 0.4, 0.3, -1, 2.5, 5}, {{12.5, -3.75, 7, 0.4, 0.3, -1, 2.5, 5}}},
        {"tangent corner", {}, 101, {12.5, -3.75, 7, 1, 0, 0.25, 1.5, -1}, {{12.5, -3.75, 7, 1, 0, 0.25, 1.5, -1}}},
        {"band", {}, 105, {12.5, -3.75, 7, 1, 0.3, 0.25, -2, 4}, {{12.5, -3.75, 7, 1, 0.3, 0.25, -2, 4}}},
        {"offset elliptic ring",
         {},
         106,
         {12.5, -3.75, 7, 1.5, 0.3, 0, 2 * pi, 4},
         {{12.5, -3.75, 7, 1.5, 0.3, 0, 2 * pi, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Win32UseManualClock(&kClockStart);
        hostsim::TestHost host;
        jwtest::JwwFixture file(2.0);
        file.Count(1);
        if (c.solidStyle == 0) {
            CJwArc arc;
            arc.SetCentre(c.arc[0], c.arc[1]);
            arc.SetRadius(c.arc[2]);
            arc.SetTilt(c.arc[3]);
            arc.SetFlatness(c.arc[4]);
            arc.SetStartAngle(c.arc[5]);
            arc.SetArcAngle(c.arc[6]);
            file.Record(kJwKindArc, arc);
        } else {
            file.Solid(c.solidStyle, c.corners);
        }
        file.Count(0);
        ASSERT_EQ(jwtest::ImportBytes(file.Get()), 1);
        std::vector<UINT> codes;
        const jwtest::Bytes written = jwtest::ExportCurrentDrawing(&codes);
        EXPECT_TRUE(codes.empty()) << "the export reported" << Codes(codes);
        for (const std::vector<double>& run : c.written) EXPECT_TRUE(Holds(written, DoubleBytes(run)));
        // and a trip gives the same file again
        ASSERT_EQ(jwtest::ImportBytes(written), 1);
        EXPECT_TRUE(jwtest::ExportCurrentDrawing(nullptr) == written);
        Win32UseRealClock();
    }
}

// Half and quarter elliptic arcs, whose ends lie on the major axis, where the import's arc cosine
// gives one direction for a run of millions of parameters: each goes out with the start, sweep,
// tilt and flatness it was drawn with, byte for byte, and comes back as the same file.
TEST(JwTripProperty, HalfAndQuarterEllipticArcsGoBackAsDrawn) {
    const double pi = std::numbers::pi;
    struct Ends {
        const char* name;
        double start;
        double sweep;
    };
    const Ends ends[] = {{"upper half", 0, pi},
                         {"lower half", pi, pi},
                         {"clockwise half", pi, -pi},
                         {"first quarter", 0, pi / 2},
                         {"second quarter", pi / 2, pi / 2},
                         {"third quarter clockwise", pi, -pi / 2},
                         {"from -pi", -pi, pi / 2}};
    for (const double tilt : {0.0, pi / 6, -2.0}) {
        for (const double flatness : {0.2, 0.35, 0.5, 0.75, 0.999}) {
            for (const Ends& e : ends) {
                SCOPED_TRACE(std::string(e.name) + " tilt " + std::to_string(tilt) + " flatness " +
                             std::to_string(flatness));
                Win32UseManualClock(&kClockStart);
                hostsim::TestHost host;
                jwtest::JwwFixture file(50.0);
                CJwArc arc;
                arc.SetCentre(12.5, -3.75);
                arc.SetRadius(7);
                arc.SetTilt(tilt);
                arc.SetFlatness(flatness);
                arc.SetStartAngle(e.start);
                arc.SetArcAngle(e.sweep);
                file.Count(1).Record(kJwKindArc, arc).Count(0);
                ASSERT_EQ(jwtest::ImportBytes(file.Get()), 1);
                const jwtest::Bytes written = jwtest::ExportCurrentDrawing(nullptr);
                EXPECT_TRUE(Holds(written, DoubleBytes({12.5, -3.75, 7, e.start, e.sweep, tilt, flatness})))
                    << "written:" << DoublesAfter(written, {12.5, -3.75}, 5);
                ASSERT_EQ(jwtest::ImportBytes(written), 1);
                EXPECT_TRUE(jwtest::ExportCurrentDrawing(nullptr) == written);
                Win32UseRealClock();
            }
        }
    }
}

// A sector moved after the import is no longer the one its record gives: it goes out as its
// outline's pieces, where it now stands, and the record read stays out of the file.
// The reference points of the drawing's top-level regions (its solids), as the host gives them.
std::vector<std::array<double, 2>> RegionReferences(const jwtest::HostView& view) {
    std::vector<std::array<double, 2>> points;
    for (uint64_t e : view.TopLevel()) {
        if (view.Type(e) != host_record::kComposite) continue;
        HostRegionInfo info{};
        EXPECT_NE(HostGetRegionInfo(e, &info), 0);
        points.push_back({info.reference[0], info.reference[1]});
    }
    return points;
}

TEST(JwTripProperty, AnArcSolidChangedSinceTheImportGoesOutAsItNowStands) {
    Win32UseManualClock(&kClockStart);
    hostsim::TestHost host;
    jwtest::JwwFixture file;
    const std::array<double, 8> sector = {12.5, -3.75, 7, 1, 0.3, 0.25, 2, 0};
    file.Count(1).Solid(101, sector).Count(0);
    ASSERT_EQ(jwtest::ImportBytes(file.Get()), 1);
    EXPECT_TRUE(Holds(jwtest::ExportCurrentDrawing(nullptr), DoubleBytes({12.5, -3.75, 7, 1, 0.3, 0.25, 2, 0})));
    const jwtest::HostView view{host.Host()};
    uint64_t region = 0;
    for (uint64_t e : view.TopLevel()) {
        if (view.Type(e) == host_record::kComposite) region = e;
    }
    ASSERT_NE(region, 0u);
    ASSERT_EQ(CJwElement::TransformRegion(region, GeoMatrixTranslation({1000, 0})), 1);

    std::vector<UINT> codes;
    const jwtest::Bytes written = jwtest::ExportCurrentDrawing(&codes);
    EXPECT_TRUE(codes.empty());
    EXPECT_FALSE(Holds(written, DoubleBytes({12.5, -3.75})));
    ASSERT_EQ(jwtest::ImportBytes(written), 1);
    const auto solids = RegionReferences(view);
    for (const auto& at : solids) {
        EXPECT_GT(at[0], 1000) << "where the region now stands";
    }
    EXPECT_GT(solids.size(), 1u) << "the outline's pieces";
    Win32UseRealClock();
}

// A region goes out on the layer group of its first member, its kept record too: a sector whose
// seed point was moved onto a group at another scale is written as the outline it shows there,
// not as its record in the units of the group it was read on, and comes back where it stood.
TEST(JwTripProperty, AKeptSolidGoesOutOnItsFirstMembersGroupOnly) {
    Win32UseManualClock(&kClockStart);
    hostsim::TestHost host;
    std::array<double, 16> scales{};
    scales.fill(1);
    scales[1] = 2;
    jwtest::JwwFixture file(scales);
    const std::array<double, 8> sector = {12.5, -3.75, 7, 1, 0.3, 0.25, 2, 0};
    file.Count(1).Solid(101, sector).Count(0);
    ASSERT_EQ(jwtest::ImportBytes(file.Get()), 1);
    const jwtest::HostView view{host.Host()};
    uint64_t region = 0;
    for (uint64_t e : view.TopLevel()) {
        if (view.Type(e) == host_record::kComposite) region = e;
    }
    ASSERT_NE(region, 0u);
    const uint64_t seed = HostFirstGroupMember(region);
    HostEntityRecord moved{};
    ASSERT_NE(HostReadEntity(seed, 0, moved.bytes), nullptr);
    host_record::Set<uint16_t>(moved.bytes, host_record::kLayer, 16);  // group 1, layer 0
    ASSERT_EQ(HostReplaceEntity(seed, 0, moved.bytes), seed);

    std::vector<UINT> codes;
    const jwtest::Bytes written = jwtest::ExportCurrentDrawing(&codes);
    EXPECT_TRUE(codes.empty());
    EXPECT_FALSE(Holds(written, DoubleBytes(std::vector<double>(sector.begin(), sector.end()))));
    ASSERT_EQ(jwtest::ImportBytes(written), 1);
    const auto solids = RegionReferences(view);
    for (const auto& at : solids) {
        EXPECT_NEAR(at[0], 12.5, 7.001) << "where the sector stood";
        EXPECT_NEAR(at[1], -3.75, 7.001) << "where the sector stood";
    }
    EXPECT_GT(solids.size(), 0u);
    Win32UseRealClock();
}

// A block insert that mirrors a sector leaves it no kept record (the record cannot hold a mirrored
// sector): it goes out as its outline's pieces, as many again at the next trip. An insert that
// only moves it keeps the record, one solid.
TEST(JwTripProperty, AMirroredInsertDropsTheKeptSolidRecord) {
    struct Case {
        const char* name;
        double scaleX;
        double scaleY;
        bool kept;
    };
    const std::array<double, 8> sector = {12.5, -3.75, 7, 1, 0.3, 0.25, 2, 0};
    for (const Case& c : {Case{"moved", 1, 1, true}, Case{"mirrored across y", -1, 1, false},
                          Case{"mirrored across x", 1, -1, false}}) {
        SCOPED_TRACE(c.name);
        Win32UseManualClock(&kClockStart);
        hostsim::TestHost host;
        jwtest::JwwFixture file;
        file.Count(1).Insert(1, 100, 50, c.scaleX, c.scaleY).Count(1).Definition(1, "sector", 1).Solid(101, sector);
        ASSERT_EQ(jwtest::ImportBytes(file.Get()), 1);
        std::vector<UINT> codes;
        const jwtest::Bytes written = jwtest::ExportCurrentDrawing(&codes);
        EXPECT_TRUE(codes.empty());
        EXPECT_EQ(Holds(written, DoubleBytes({7, 1, 0.3, 0.25, 2, 0})), c.kept);
        const jwtest::HostView view{host.Host()};
        auto solids = [&] {
            size_t count = 0;
            for (uint64_t e : view.Entities()) {
                HostRegionInfo info{};
                count += view.Type(e) == host_record::kComposite && HostGetRegionInfo(e, &info) != 0;
            }
            return count;
        };
        ASSERT_EQ(jwtest::ImportBytes(written), 1);
        const size_t first = solids();
        EXPECT_EQ(first > 1, !c.kept) << first << " solids";
        ASSERT_EQ(jwtest::ImportBytes(jwtest::ExportCurrentDrawing(nullptr)), 1);
        EXPECT_EQ(solids(), first) << "the pieces stay as many";
        Win32UseRealClock();
    }
}

// A quadrilateral whose sides cross is not written as one solid of its corners (the host fills
// it as its outline's pieces); an auxiliary point that the user put into a region is written, the
// seed point the import gave the region is not.
TEST(JwTripProperty, ACrossedQuadrilateralGoesOutInPiecesAndOnlyTheSeedPointStaysBehind) {
    Win32UseManualClock(&kClockStart);
    hostsim::TestHost host;
    jwtest::JwwFixture file;
    const std::array<double, 8> crossed = {0, 0, 10, 10, 10, 0, 0, 10};
    file.Count(2).Solid(1, crossed).Solid(1, {20, 0, 30, 0, 30, 10, 20, 10}).Count(0);
    ASSERT_EQ(jwtest::ImportBytes(file.Get()), 1);
    const jwtest::HostView view{host.Host()};
    std::vector<uint64_t> regions;
    for (uint64_t e : view.TopLevel()) {
        if (view.Type(e) == host_record::kComposite) regions.push_back(e);
    }
    ASSERT_EQ(regions.size(), 2u);
    HostEntityRecord point{};
    ASSERT_NE(HostBuildPointRecord({25, 5}, point.bytes), 0);
    host_record::Set<uint16_t>(point.bytes, host_record::kKind, 15);
    const uint64_t users = HostAddEntity(point.bytes);
    ASSERT_NE(users, 0u);
    ASSERT_NE(HostAddToGroup(reinterpret_cast<const void*>(regions[1]), users, 0), 0);

    const jwtest::Bytes written = jwtest::ExportCurrentDrawing(nullptr);
    EXPECT_FALSE(Holds(written, DoubleBytes(std::vector<double>(crossed.begin(), crossed.end()))));
    EXPECT_TRUE(Holds(written, DoubleBytes({20, 0, 30, 0, 30, 10, 20, 10})));
    ASSERT_EQ(jwtest::ImportBytes(written), 1);
    size_t points = 0;
    for (uint64_t e : view.Entities()) {
        points += view.Type(e) == host_record::kPoint && view.Point(e, host_record::kPointAt).x == 25;
    }
    EXPECT_EQ(points, 1u) << "the user's point";
    Win32UseRealClock();
}

}  // namespace

// A block holding one arc-based solid, inserted at a scale that places it far out or turns it
// over: the trip gives the same file and the same entities, with no code. A tangent corner at
// 1e57 had tangent lines of no length, and one of an ellipse ends measured 1e50 from its centre:
// both were left out at the second import without a word; a sector at -2 (both scales
// negative, half a turn) lost its record and came back as the dozens of solids of its outline.
TEST(JwTripProperty, ArcSolidsOfBlocksInsertedFarOutOrTurnedOverComeBackExactly) {
    const struct {
        double y4;        // -1 tangent corner, 0 sector
        double flatness;  // 1 circular
        double scale;
    } cases[] = {{-1, 1, 1e57}, {-1, 1.6, 1e57}, {0, 1, -2}, {-1, 1.6, -1e57}};
    int n = 0;
    ExpectExactTrips(kSeed, 0, int(std::size(cases)), [&](jwtest::TripChoices&) {
        const auto& c = cases[n++];
        jwtest::JwwFixture file;
        file.Count(1).Insert(1, 30, -20, c.scale, c.scale, 0.5);
        file.Count(1).Definition(1, "corner", 1).Solid(101, {-80, 800, 100, c.flatness, 0.05, 1.5, -1.57, c.y4});
        return file.Get();
    });
}
