// Elliptic arcs whose export searches for an axis along which their ends come back, exported from
// the substitute host and imported again as the export and import runs do: arcs whose searches
// span a whole run of doubles (an axis end next to a quarter turn, a flat arc next to a half
// turn).
#include <cmath>
#include <numbers>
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
    HostEntityRecord r{};
    hr::Set<uint16_t>(r.bytes, hr::kType, hr::kEllipticArc);
    hr::Set<uint16_t>(r.bytes, hr::kColour, 3);
    hr::Set<uint8_t>(r.bytes, hr::kLineWidth, 1);
    hr::SetPoint(r.bytes, hr::kCentre, a.centre);
    hr::SetPoint(r.bytes, hr::kAxisEnd, a.axisEnd);
    hr::Set(r.bytes, hr::kAxisRatio, a.ratio);
    hr::SetPoint(r.bytes, hr::kEllipticStartCos, a.start);
    hr::SetPoint(r.bytes, hr::kEllipticEndCos, a.end);
    hr::Set<uint16_t>(r.bytes, hr::kEllipticDirection, a.turn);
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

}  // namespace
