// Elliptic arcs whose ends lie close to each other, exported and imported again: the import takes
// a record whose counter-clockwise sweep of the ellipse's parameter lies within the angle
// tolerance of a whole turn for a whole ellipse, and far from a ratio of 1 that is an arc whose
// ends lie well apart on the sheet. Each arc whose ends lie apart goes out as an arc and comes
// back as drawn, or the export refuses it with 209 and says so; none comes back as an ellipse.
#include <cmath>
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

struct Arc {
    GeoPoint axisEnd;  // about (0, 0)
    double ratio;
    GeoPoint start;
    GeoPoint end;
    uint16_t turn;
};

HostEntityRecord Record(const Arc& arc) {
    return jwtest::EllipticArcRecord({0, 0}, arc.axisEnd, arc.ratio, arc.start, arc.end, arc.turn);
}

std::vector<const uint8_t*> Records(hostsim::SimHost& host) {
    std::vector<const uint8_t*> records;
    for (const uint64_t e : host.Entities().Handles(host.Drawings().Current())) {
        records.push_back(host.Entities().Record(e));
    }
    return records;
}

// What became of an arc drawn alone and exported: "refused" (209 and nothing written), "as drawn"
// (back as the same arc), or what else came back.
std::string Trip(const Arc& arc) {
    hostsim::TestHost host;
    host->Drawings().Create("ends");
    HostEntityRecord record = Record(arc);
    if (HostAddEntity(record.bytes) == 0) return "not drawn";
    const jwtest::CurveOnSheet drawn = jwtest::CurveOf(Records(host.Host())[0]);
    std::vector<UINT> codes;
    const Bytes first = jwtest::ExportCurrentDrawing(&codes);
    jwtest::ReportedErrors errors;
    if (jwtest::ImportBytes(first) != 1) return "the export did not import";
    if (!errors.Codes().empty()) return "the import reported an error";
    const std::vector<const uint8_t*> back = Records(host.Host());
    if (codes == std::vector<UINT>{209}) return back.empty() ? "refused" : "refused, yet written";
    if (!codes.empty()) return "the export reported " + std::to_string(codes[0]);
    if (back.size() != 1) return std::to_string(back.size()) + " entities came back";
    if (hr::Type(back[0]) != hr::kEllipticArc) return "came back as type " + std::to_string(hr::Type(back[0]));
    const std::string moved = jwtest::CurveDifference(jwtest::CurveOf(back[0]), drawn);
    return moved.empty() ? "as drawn" : moved;
}

GeoPoint Direction(double angle) { return {std::cos(angle), std::sin(angle)}; }

TEST(JwEllipticArcEnds, ArcsOfFarRatiosComeBackAsArcsOrAreRefused) {
    Win32UseManualClock(&kClockStart);
    struct Case {
        const char* what;
        Arc arc;
        const char* result;
    };
    const Case cases[] = {
        // 5.9e-3 rad short of a turn on the sheet next to the short axis's end, 3.43 units: 6.6e-7
        // rad of parameter, which the import takes for a whole ellipse.
        {"ratio 8832, 3.43 units short of a turn",
         {{-1.0759685544968687e-13, -585.73},
          8832.33310589093,
          {6.1e-17, 1},
          {0.005862397115578235, 0.9999828160023847},
          0},
         "refused"},
        // A quarter of the parameter at sizes where the lengths of arc and ellipse are not told
        // apart to 1e-6.
        {"radius 1e50, ratio 1e4, a quarter", {{1e50, 0}, 1e4, {1, 0}, {0, 1}, 0}, "as drawn"},
        {"radius 1e50, ratio 1000, a quarter", {{1e50, 0}, 1000, {1, 0}, {0, 1}, 0}, "as drawn"},
        // Clockwise almost all round, its ends 3.4e-8 apart next to the short axis's end, 3.4e-6
        // rad of parameter.
        {"ratio 1e-4, ends 3.4e-8 apart",
         {{0.01, 0}, 1e-4, {-0.9961946980917455, 0.08715574274765864}, {-0.996217182305737, 0.086898364074464}, 1},
         "as drawn"},
        // The same the other way round, counter-clockwise.
        {"ratio 1e-4, ends 3.4e-8 apart, counter-clockwise",
         {{0.01, 0}, 1e-4, {-0.996217182305737, 0.086898364074464}, {-0.9961946980917455, 0.08715574274765864}, 0},
         "as drawn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Trip(c.arc), c.result);
    }
    Win32UseRealClock();
}

// Arcs that run short of a whole turn of their parameter by a gap about the import's tolerance
// (1e-6 rad), their ends next to the long or the short axis's end or between, at ratios from 1e-4
// to 1e4. One whose ends' directions lie within the angle tolerance (1e-6 rad) has no sweep and is
// refused. Else, counter-clockwise, one whose gap lies within the tolerance is refused and one
// beyond comes back as drawn; clockwise, none is taken for a whole ellipse, so each comes back.
TEST(JwEllipticArcEnds, AnArcShortOfAWholeTurnIsNeverTakenForAnEllipse) {
    Win32UseManualClock(&kClockStart);
    for (const double ratio : {1e-4, 0.01, 0.5, 2.0, 100.0, 1e4}) {
        for (const double at : {0.0, kPi / 2, 2.0}) {
            for (const double gap : {1e-7, 0.9e-6, 1.1e-6, 3e-6, 3e-4}) {
                for (const uint16_t turn : {uint16_t{0}, uint16_t{1}}) {
                    SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", ends about parameter " << at << ", gap "
                                                    << gap << ", direction flag " << turn);
                    // The parameter runs from at + gap / 2 round to at - gap / 2 counter-clockwise.
                    const double a = 40, b = 40 * ratio, tilt = 0.3;
                    auto direction = [&](double t) {
                        const double x = a * std::cos(t), y = b * std::sin(t);
                        return Direction(std::atan2(y, x) + tilt);
                    };
                    const GeoPoint first = direction(at + gap / 2), last = direction(at - gap / 2);
                    const Arc arc{{a * std::cos(tilt), a * std::sin(tilt)},
                                  ratio,
                                  turn == 0 ? first : last,
                                  turn == 0 ? last : first,
                                  turn};
                    const double apart =
                        std::fabs(std::remainder(std::atan2(first.y, first.x) - std::atan2(last.y, last.x), 2 * kPi));
                    ASSERT_TRUE(apart < 0.9e-6 || apart > 1.1e-6) << apart << " rad: no case at the tolerance";
                    const bool whole = apart < 1e-6 || (turn == 0 && gap < 1e-6);
                    EXPECT_EQ(Trip(arc), whole ? "refused" : "as drawn");
                }
            }
        }
    }
    Win32UseRealClock();
}

}  // namespace
