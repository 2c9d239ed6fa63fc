// Elliptic arcs whose export searches for an axis along which their ends come back, exported from
// the substitute host and imported again as the export and import runs do: arcs whose searches
// span a whole run of doubles (an axis end next to a quarter turn, a flat arc next to a half
// turn), and arcs whose axis lies along or next to the sheet's axes, whose ends come back exactly
// within the search's budget.
#include <array>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/geo_records.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "jw_trip_drawing.h"
#include "jww_fixture.h"
#include "tests/jw/jw_curve_on_sheet.h"

namespace {

namespace hr = host_record;
using jwtest::Bytes;
constexpr double kPi = std::numbers::pi;

const SYSTEMTIME kClockStart = {2026, 5, 0, 14, 9, 30, 0, 0};

// An elliptic arc as the host holds it: lengths on a drawing of scale 1:denominator.
struct HostArc {
    GeoPoint centre;
    GeoPoint axisEnd;
    double ratio;
    GeoPoint start;
    GeoPoint end;
    uint16_t turn;
    double denominator = 1;
};

GeoPoint Direction(double radians) { return {std::cos(radians), std::sin(radians)}; }

// A drawing of its own holding the arc alone.
void DrawAlone(hostsim::TestHost& host, const HostArc& a) {
    const uint64_t drawing = host->Drawings().Create("search");
    host->Drawings().Find(drawing)->settings.scale = 1 / a.denominator;
    HostEntityRecord r = jwtest::EllipticArcRecord(a.centre, a.axisEnd, a.ratio, a.start, a.end, a.turn);
    hr::Set<uint16_t>(r.bytes, hr::kColour, 3);
    hr::Set<uint8_t>(r.bytes, hr::kLineWidth, 1);
    ASSERT_NE(HostAddEntity(r.bytes), 0u);
}

// The angle from the centre of an arc's start or end point on the sheet.
double EndAngle(const jwtest::CurveOnSheet& c, bool start) {
    const GeoPoint p = start ? c.start : c.end;
    return std::atan2(p.y - c.centre.y, p.x - c.centre.x);
}

// Arcs whose searches walk the whole run of doubles from a parameter or a tilt towards the edge of
// their reach, every double of it giving the same: the searches stay within the range of their
// counts (the sanitizers stop the test at an overflow), and the arc is written and comes back as
// drawn. Next to an axis end the import gives a flat arc's ends in steps of the arc cosine, so
// that an end no parameter gives comes back within such a step (a few 1e-9 rad), and the next
// export writes the same again.
TEST(JwEllipticArcSearch, ArcsWhoseSearchesSpanWholeRunsOfDoublesGoOutAndComeBack) {
    Win32UseManualClock(&kClockStart);
    const double down = 1.5 * kPi;
    const GeoPoint alongDown{-1.8369701987210297e-14, -100};  // radius 100 along 270 degrees
    const GeoPoint oneDegree{0.9998476951563913, 0.01745240643728351};
    auto nextToHalfTurn = [](double off) { return GeoPoint{100 * std::cos(kPi - off), 100 * std::sin(kPi - off)}; };
    struct Case {
        const char* name;
        HostArc arc;
        double angleTolerance;  // how far the trip may turn an end (rad); 0: the arc comes back as drawn
    };
    const Case cases[] = {
        {"ratio 100 from 0 to 1 degree", {{0, 0}, alongDown, 100, {1, 0}, oneDegree, 0}, 0},
        {"ratio 0.01 from a hair past 270 degrees over 0.5 rad",
         {{0, 0}, alongDown, 0.01, Direction(down + 1e-15), Direction(down + 1e-15 + 0.5), 0},
         0},
        {"ratio 0.001 from a hair short of 270 degrees, clockwise over 0.5 rad",
         {{0, 0}, alongDown, 0.001, Direction(down - 1e-15), Direction(down - 1e-15 - 0.5), 1},
         0},
        {"ratio 0.01 from 1e-9 rad short of 270 degrees over 0.5 rad",
         {{0, 0}, alongDown, 0.01, Direction(down - 1e-9), Direction(down - 1e-9 + 0.5), 0},
         1e-8},
        {"ratio 0.0058, tilted 3e-9 short of a half turn",
         {{0, 0}, nextToHalfTurn(3e-9), 0.0058, {1, 0}, oneDegree, 0},
         1e-8},
        {"ratio 0.0058, tilted 3e-9 past a half turn, clockwise",
         {{0, 0}, nextToHalfTurn(-3e-9), 0.0058, {-1, 0}, Direction(down), 1},
         1e-8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostsim::TestHost host;
        DrawAlone(host, c.arc);
        const jwtest::CurveOnSheet drawn = jwtest::CurveOf(jwtest::CurrentRecords(host.Host())[0]);
        Bytes first;
        const uint8_t* back = jwtest::OneEntityBack(host.Host(), &first);
        ASSERT_NE(back, nullptr);
        const jwtest::CurveOnSheet got = jwtest::CurveOf(back);
        if (c.angleTolerance == 0) {
            EXPECT_EQ(jwtest::CurveDifference(got, drawn), "");
        } else {
            auto closed = [](jwtest::CurveOnSheet curve) {
                curve.open = false;
                curve.start = curve.end = {};
                return curve;
            };
            EXPECT_TRUE(got.open);
            EXPECT_EQ(jwtest::CurveDifference(closed(got), closed(drawn)), "");
            for (const bool start : {true, false}) {
                EXPECT_LE(std::fabs(std::remainder(EndAngle(got, start) - EndAngle(drawn, start), 2 * kPi)),
                          c.angleTolerance)
                    << (start ? "start" : "end");
            }
        }
        std::vector<UINT> again;
        EXPECT_EQ(jwtest::ExportCurrentDrawing(&again), first);
    }
    Win32UseRealClock();
}

// An elliptic arc of a real drawing at 1:100 as the import made it: along the tilt its axis end
// gives first (0) its end does not come back, along tilts a few 1e-16 rad off it both ends do. The
// search finds one within its budget, and every value comes back bit for bit.
TEST(JwEllipticArcSearch, AnArcOfARealDrawingComesBackExactly) {
    Win32UseManualClock(&kClockStart);
    const HostArc arc{{-6572.640139822233, 3624.7881355932195},
                      {-6322.640139822233, 3624.7881355932195},
                      0.75,
                      {-0.1854549073338945, -0.9826527755752673},
                      {-0.18545525101184213, 0.9826527107132685},
                      0,
                      100};
    hostsim::TestHost host;
    DrawAlone(host, arc);
    const uint8_t* back = jwtest::OneEntityBack(host.Host());
    ASSERT_NE(back, nullptr);
    auto expectPoint = [&](size_t offset, GeoPoint want) {
        EXPECT_EQ(hr::Point(back, offset).x, want.x) << offset;
        EXPECT_EQ(hr::Point(back, offset).y, want.y) << offset;
    };
    expectPoint(hr::kCentre, arc.centre);
    expectPoint(hr::kAxisEnd, arc.axisEnd);
    expectPoint(hr::kEllipticStartCos, arc.start);
    expectPoint(hr::kEllipticEndCos, arc.end);
    EXPECT_EQ(hr::Get<double>(back, hr::kAxisRatio), arc.ratio);
    EXPECT_EQ(hr::Get<uint16_t>(back, hr::kEllipticDirection), arc.turn);
    Win32UseRealClock();
}

// An elliptic arc as a JW file holds it, on layer group `group`.
struct DrawnArc {
    GeoPoint centre;
    double radius;
    double tilt;
    double flatness;
    double start;
    double sweep;
    int group;
};

// Layer groups 0, 1 and 2 at 1:1, 1:100 and 1:1000.
constexpr double kGroupScales[] = {1, 100, 1000};

// A tilt `ulps` units in the last place from `tilt`.
double UlpsFrom(double tilt, int ulps) {
    for (int i = 0; i < std::abs(ulps); ++i) tilt = std::nextafter(tilt, ulps > 0 ? INFINITY : -INFINITY);
    return tilt;
}

// Elliptic arcs along the sheet's axes and three units in the last place off them, and at 315
// degrees, of small and middling radii, about the origin and about a centre of a real drawing,
// either way round, on each layer group.
std::vector<DrawnArc> ArcsNextToTheAxes() {
    std::vector<double> tilts{-kPi / 4};
    for (const double axis : {0.0, kPi / 2, kPi, -kPi / 2}) {
        for (const int ulps : {0, 3, -3}) tilts.push_back(UlpsFrom(axis, ulps));
    }
    std::vector<DrawnArc> arcs;
    for (const GeoPoint centre : {GeoPoint{0, 0}, GeoPoint{-65.72640139822233, 36.247881355932195}}) {
        for (const double radius : {0.001, 2.5}) {
            for (const double flatness : {0.5, 0.75}) {
                for (const double tilt : tilts) {
                    for (const double start : {-1.7113, 0.3, 3.1415}) {
                        for (const double sweep : {3.4226, -3.4226}) {
                            for (int group = 0; group < 3; ++group) {
                                arcs.push_back({centre, radius, tilt, flatness, start, sweep, group});
                            }
                        }
                    }
                }
            }
        }
    }
    return arcs;
}

// The drawing of the arcs, each on its group, the groups at the scales given (the first three at
// kGroupScales, the rest at 1:1, where none are given).
Bytes DrawingOf(const std::vector<DrawnArc>& arcs, std::array<double, 16> scales = {}) {
    if (scales[0] == 0) {
        scales.fill(1);
        for (int g = 0; g < 3; ++g) scales[size_t(g)] = kGroupScales[g];
    }
    jwtest::JwwFixture file(scales, true);
    file.Count(DWORD(arcs.size()));
    for (const DrawnArc& d : arcs) {
        CJwArc arc;
        arc.SetCentre(d.centre.x, d.centre.y);
        arc.SetRadius(d.radius);
        arc.SetTilt(d.tilt);
        arc.SetFlatness(d.flatness);
        arc.SetStartAngle(d.start);
        arc.SetArcAngle(d.sweep);
        arc.SetLayerGroup(WORD(d.group)).SetPenStyle(1).SetPenColour(1);
        file.Record(kJwKindArc, arc);
    }
    file.Count(0);
    return file.Get();
}

// The values of an elliptic arc the host holds.
std::vector<double> HeldValues(const uint8_t* r) {
    std::vector<double> values;
    for (const size_t at : {hr::kCentre, hr::kAxisEnd, hr::kEllipticStartCos, hr::kEllipticEndCos}) {
        values.push_back(hr::Point(r, at).x);
        values.push_back(hr::Point(r, at).y);
    }
    values.push_back(hr::Get<double>(r, hr::kAxisRatio));
    values.push_back(hr::Get<uint16_t>(r, hr::kEllipticDirection));
    return values;
}

// The arcs imported, exported and imported again: the second import gives every arc's values back
// bit for bit, those of radius 0.001 and flatness 0.5 at 315 degrees about the real drawing's
// centre from 3.1415 among them, whose start lies next to the axis end.
TEST(JwEllipticArcSearch, ArcsNextToTheAxesComeBackExactly) {
    Win32UseManualClock(&kClockStart);
    const std::vector<DrawnArc> arcs = ArcsNextToTheAxes();
    hostsim::TestHost host;
    ASSERT_EQ(jwtest::ImportBytes(DrawingOf(arcs)), 1);
    std::vector<std::vector<double>> imported;
    for (const uint8_t* r : jwtest::CurrentRecords(host.Host())) imported.push_back(HeldValues(r));
    ASSERT_EQ(imported.size(), arcs.size());
    std::vector<UINT> codes;
    const Bytes exported = jwtest::ExportCurrentDrawing(&codes);
    EXPECT_TRUE(codes.empty());
    ASSERT_EQ(jwtest::ImportBytes(exported), 1);
    const std::vector<const uint8_t*> back = jwtest::CurrentRecords(host.Host());
    ASSERT_EQ(back.size(), arcs.size());
    int exact = 0;
    for (size_t i = 0; i < arcs.size(); ++i) {
        const DrawnArc& d = arcs[i];
        const bool same = HeldValues(back[i]) == imported[i];
        exact += same;
        EXPECT_TRUE(same) << std::setprecision(17) << "the arc about (" << d.centre.x << ", " << d.centre.y
                          << ") of radius " << d.radius << ", flatness " << d.flatness << ", tilt " << d.tilt
                          << ", from " << d.start << " over " << d.sweep << " at 1:" << kGroupScales[d.group];
    }
    std::printf("%d of %zu arcs came back exactly\n", exact, arcs.size());
    Win32UseRealClock();
}

// An arc whose start lies 1.2e-8 rad of its parameter past the end of its axis, on a detail of a
// drawing at 1:100. There the quotient whose arc cosine the import takes rounds the parameters now
// up, now down: the one the start's step needs lies among those of its neighbours' steps, and past
// the window of its guess. The trip gives every value back bit for bit (it turned the start by one
// step of the arc cosine, 1.5e-8 rad): at 1:30, and at 1:0.3, where four centres give the host's
// and the first pass of the search from each of them took the whole budget before the windows of
// the start's tilts were tried with the parameters searched out to their reach (the start came
// back 6e-9 rad off).
TEST(JwEllipticArcSearch, AnArcStartingNextToItsAxisEndComesBackExactly) {
    Win32UseManualClock(&kClockStart);
    struct Case {
        double detailScale;
        DrawnArc arc;
    };
    const Case cases[] = {{30,
                           {{-0x1.db77735f0e0fep+8, 0x1.ac5a431b79fbp+7},
                            0x1.8d3ce4b8e37a6p+0,
                            -0x1.1fe4a16058acp-2,
                            0x1.8585858585857p+0,
                            -0x1.921fb52a89a49p+1,
                            0x1.7da8c3a9de606p+1,
                            1}},
                          {0.3,
                           {{-0x1.db77735f0e124p+8, 0x1.ac5a431b79fbp+7},
                            0x1.8d3ce4b8e37a6p+0,
                            -0x1.1fe4a16058b28p-2,
                            0x1.8585858585857p+0,
                            -0x1.921fb52a89a49p+1,
                            0x1.7da8c3a9de606p+1,
                            1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detailScale);
        std::array<double, 16> scales;
        scales.fill(100);
        scales[1] = c.detailScale;
        hostsim::TestHost host;
        ASSERT_EQ(jwtest::ImportBytes(DrawingOf({c.arc}, scales)), 1);
        const std::vector<double> imported = HeldValues(jwtest::CurrentRecords(host.Host()).at(0));
        std::vector<UINT> codes;
        const Bytes exported = jwtest::ExportCurrentDrawing(&codes);
        EXPECT_TRUE(codes.empty());
        ASSERT_EQ(jwtest::ImportBytes(exported), 1);
        EXPECT_EQ(HeldValues(jwtest::CurrentRecords(host.Host()).at(0)), imported);
        EXPECT_EQ(jwtest::ExportCurrentDrawing(nullptr), exported);
    }
    Win32UseRealClock();
}

}  // namespace
