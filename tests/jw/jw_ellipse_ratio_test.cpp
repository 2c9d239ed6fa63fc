// Ellipses and elliptic arcs at every ratio the host holds, exported and imported again: an arc
// record holds a flatness the import reads back from 1e-4 to 10, so a ratio above 10 goes out as
// the same ellipse with its axes swapped, and one that no record carries either way (below 1e-4,
// above 1e4) is refused by the export with its kind's code (208, 209) and not written. Whatever
// is written comes back as the same curve on the sheet, and its next export gives the same bytes.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/geo_records.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "jw_entity_compare.h"
#include "jw_trip_drawing.h"
#include "jww_fixture.h"
#include "tests/jw/jw_curve_on_sheet.h"

namespace {

namespace hr = host_record;
using jwtest::Bytes;

const SYSTEMTIME kClockStart = {2026, 5, 0, 14, 9, 30, 0, 0};

struct Case {
    double ratio;
    bool carried;  // written (as it is, or its axes swapped); else refused
};

// Both sides of each edge: 1e-4 and 10 are the import's own limits and held, 1e4 is the last
// ratio whose swapped form (1e-4) is.
const Case kCases[] = {
    {1e-6, false},     {5e-5, false}, {9.999e-5, false},
    {1e-4, true},      {0.5, true},   {1, true},
    {2, true},         {10, true},    {std::nextafter(10.0, 11.0), true},
    {10.5, true},      {1000, true},  {1e4, true},
    {1.0001e4, false}, {1e6, false},
};

// The drawing's one entity: a full ellipse or a half elliptic arc (0 to pi, counter-clockwise)
// about (0, 100) whose axis end lies 50 to the right, of the ratio given.
void AddCurve(bool arc, double ratio) {
    HostEntityRecord record{};
    if (arc) {
        HostBuildEllipticArcRecord({0, 100}, 50, 50 * ratio, 0, 0, std::numbers::pi, 0, record.bytes);
    } else {
        HostBuildEllipseRecord({0, 100}, 50, 50 * ratio, 0, record.bytes);
    }
    hr::Set<double>(record.bytes, hr::kAxisRatio, ratio);
    ASSERT_NE(HostAddEntity(record.bytes), 0u);
}

TEST(JwEllipseRatio, EveryRatioComesBackAsDrawnOrIsRefusedWithItsCode) {
    Win32UseManualClock(&kClockStart);
    for (const Case& c : kCases) {
        for (const bool arc : {false, true}) {
            SCOPED_TRACE(testing::Message() << (arc ? "half elliptic arc" : "ellipse") << " of ratio " << c.ratio);
            hostsim::TestHost host;
            host->Drawings().Create("ratio");
            AddCurve(arc, c.ratio);
            const std::vector<const uint8_t*> drawn = jwtest::CurrentRecords(host.Host());
            ASSERT_EQ(drawn.size(), 1u);
            const jwtest::CurveOnSheet before = jwtest::CurveOf(drawn[0]);

            std::vector<UINT> codes;
            const Bytes first = jwtest::ExportCurrentDrawing(&codes);
            const std::vector<UINT> refused{arc ? 209u : 208u};
            EXPECT_EQ(codes, c.carried ? std::vector<UINT>{} : refused);

            jwtest::ReportedErrors errors;
            ASSERT_EQ(jwtest::ImportBytes(first), 1);
            EXPECT_TRUE(errors.Codes().empty());
            const std::vector<const uint8_t*> back = jwtest::CurrentRecords(host.Host());
            if (!c.carried) {
                EXPECT_TRUE(back.empty()) << "a refused curve is not written";
                continue;
            }
            ASSERT_EQ(back.size(), 1u);
            EXPECT_EQ(jwtest::CurveDifference(jwtest::CurveOf(back[0]), before), "");

            std::vector<UINT> again;
            EXPECT_EQ(jwtest::ExportCurrentDrawing(&again), first);
            EXPECT_TRUE(again.empty());
        }
    }
    Win32UseRealClock();
}

// A tilted elliptic arc that runs clockwise keeps its tilt, its ends and its way round when its
// axes are swapped.
TEST(JwEllipseRatio, ASwappedArcKeepsItsTiltItsEndsAndItsWayRound) {
    Win32UseManualClock(&kClockStart);
    for (const double ratio : {20.0, 1000.0}) {
        for (const uint16_t turn : {uint16_t{0}, uint16_t{1}}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", direction flag " << turn);
            hostsim::TestHost host;
            host->Drawings().Create("ratio");
            HostEntityRecord record{};
            HostBuildEllipticArcRecord({-12.5, 7.25}, 50, 50 * ratio, std::numbers::pi / 6, 3.5, 0.2, turn,
                                       record.bytes);
            ASSERT_NE(HostAddEntity(record.bytes), 0u);
            const jwtest::CurveOnSheet before = jwtest::CurveOf(jwtest::CurrentRecords(host.Host())[0]);

            Bytes first;
            const uint8_t* back = jwtest::OneEntityBack(host.Host(), &first);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(hr::Get<double>(back, hr::kAxisRatio), 1 / ratio);
            EXPECT_EQ(jwtest::CurveDifference(jwtest::CurveOf(back), before), "");
            std::vector<UINT> again;
            EXPECT_EQ(jwtest::ExportCurrentDrawing(&again), first);
        }
    }
    Win32UseRealClock();
}

}  // namespace
