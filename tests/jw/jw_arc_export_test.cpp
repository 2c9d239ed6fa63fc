// Arc records filled from host circles, arcs, ellipses and elliptic arcs: angles and sweeps by
// direction flag, the attributes of the source element, and the way back through the import.
#include <cmath>
#include <numbers>

#include "host/host_entity_record.h"
#include "hostsim/test_host.h"
#include "jw/jw_arc.h"
#include "jw/jw_exact_angle.h"
#include "jw_test_support.h"

namespace {

namespace hr = host_record;
constexpr double kPi = std::numbers::pi;

HostEntityRecord HostCurve(uint16_t type, GeoPoint centre, GeoPoint start, GeoPoint end, uint16_t direction,
                           double radius = 2, GeoPoint axisEnd = {}, double ratio = 1) {
    HostEntityRecord r{};
    hr::Set<uint16_t>(r.bytes, hr::kType, type);
    hr::SetPoint(r.bytes, hr::kCentre, centre);
    if (type == hr::kCircle || type == hr::kArc) {
        hr::Set(r.bytes, hr::kRadius, radius);
        hr::SetPoint(r.bytes, hr::kArcStartCos, start);
        hr::SetPoint(r.bytes, hr::kArcEndCos, end);
        hr::Set<uint16_t>(r.bytes, hr::kArcDirection, direction);
    } else {
        hr::SetPoint(r.bytes, hr::kAxisEnd, axisEnd);
        hr::Set(r.bytes, hr::kAxisRatio, ratio);
        hr::SetPoint(r.bytes, hr::kEllipticStartCos, start);
        hr::SetPoint(r.bytes, hr::kEllipticEndCos, end);
        hr::Set<uint16_t>(r.bytes, hr::kEllipticDirection, direction);
    }
    return r;
}

// The element whose attributes the converter has set.
struct Source : CJwCommonElem {
    Source() { SetGroup(7).SetLayer(3).SetLayerGroup(2).SetPenColour(5).SetPenStyle(2).SetPenWidth(25); }
};

void ExpectAttributes(const CJwArc& arc) {
    EXPECT_EQ(arc.GetGroup(), 7);
    EXPECT_EQ(arc.GetLayer(), 3);
    EXPECT_EQ(arc.GetLayerGroup(), 2);
    EXPECT_EQ(arc.GetPenColour(), 5);
    EXPECT_EQ(arc.GetPenStyle(), 2);
    EXPECT_EQ(arc.GetPenWidth(), 25);
}

TEST(JwArcExport, CirclesAndArcsTakeTheirSweepFromTheDirectionFlag) {
    hostsim::TestHost host;
    const double h = std::sqrt(0.5);
    struct Case {
        const char* name;
        HostEntityRecord record;
        double start;
        double sweep;
    };
    const Case cases[] = {
        {"circle", HostCurve(hr::kCircle, {3, 4}, {1, 0}, {1, 0}, 0), 0, 2 * kPi},
        {"half clockwise", HostCurve(hr::kArc, {3, 4}, {1, 0}, {-1, 0}, 1), 0, -kPi},
        {"end below start", HostCurve(hr::kArc, {3, 4}, {0, 1}, {1, 0}, 0), kPi / 2, 1.5 * kPi},
        {"from below", HostCurve(hr::kArc, {3, 4}, {0, -1}, {0, 1}, 0), -kPi / 2, kPi},
        {"clockwise end above", HostCurve(hr::kArc, {3, 4}, {h, -h}, {h, h}, 1), -kPi / 4, -1.5 * kPi},
        {"unnormalised directions", HostCurve(hr::kArc, {3, 4}, {2, 0}, {0, 3}, 0), 0, kPi / 2},
    };
    const Source source;
    for (const Case& c : cases) {
        CJwArc arc;
        ASSERT_EQ(CJwArc::FromHostArc(&source, c.record.bytes, &arc), 1) << c.name;
        EXPECT_NEAR(arc.GetStartAngle(), c.start, 1e-12) << c.name;
        EXPECT_NEAR(arc.GetArcAngle(), c.sweep, 1e-12) << c.name;
        EXPECT_EQ(arc.GetTilt(), 0) << c.name;
        EXPECT_EQ(arc.GetFlatness(), 1.0) << c.name;
        EXPECT_EQ(arc.GetCentreX(), 3) << c.name;
        EXPECT_EQ(arc.GetCentreY(), 4) << c.name;
        EXPECT_EQ(arc.GetRadius(), 2) << c.name;
        ExpectAttributes(arc);
    }
}

TEST(JwArcExport, EllipsesMeasureTheirAnglesInTheirOwnFrame) {
    hostsim::TestHost host;
    const double h = std::sqrt(0.5);
    struct Case {
        const char* name;
        HostEntityRecord record;
        double radius;
        double tilt;
        double start;
        double sweep;
    };
    const Case cases[] = {
        {"ellipse", HostCurve(hr::kEllipse, {1, 1}, {1, 0}, {1, 0}, 0, 0, {4, 1}, 0.5), 3, 0, 0, 2 * kPi},
        {"tilted ellipse", HostCurve(hr::kEllipse, {0, 0}, {1, 0}, {1, 0}, 0, 0, {-1, -1}, 0.5), std::sqrt(2.0),
         -0.75 * kPi, 0, 2 * kPi},
        // The axis along -x keeps its tilt of pi, the angles measured from it.
        {"axis along -x", HostCurve(hr::kEllipticArc, {0, 0}, {1, 0}, {0, 1}, 0, 0, {-2, 0}, 0.5), 2, kPi, -kPi,
         kPi / 2},
        {"axis up", HostCurve(hr::kEllipticArc, {0, 0}, {0, 1}, {-1, 0}, 0, 0, {0, 2}, 0.5), 2, kPi / 2, 0, kPi / 2},
        {"axis up clockwise", HostCurve(hr::kEllipticArc, {0, 0}, {0, 1}, {-1, 0}, 1, 0, {0, 2}, 0.5), 2, kPi / 2, 0,
         -1.5 * kPi},
        // A direction of 45 degrees meets the flattened ellipse at parameter atan(1 / 0.5).
        {"diagonal", HostCurve(hr::kEllipticArc, {5, 5}, {1, 0}, {h, h}, 0, 0, {6, 5}, 0.5), 1, 0, 0, std::atan(2.0)},
    };
    const Source source;
    for (const Case& c : cases) {
        CJwArc arc;
        ASSERT_EQ(CJwEllipse::FromHostEllipse(&source, c.record.bytes, &arc), 1) << c.name;
        EXPECT_NEAR(arc.GetRadius(), c.radius, 1e-12) << c.name;
        EXPECT_NEAR(arc.GetTilt(), c.tilt, 1e-12) << c.name;
        // Near 0 and pi the import tells parameters apart only to about 1e-8 (the arc cosine of its
        // point angle): the export writes the roundest of those that give the host's direction.
        EXPECT_NEAR(arc.GetStartAngle(), c.start, 1e-8) << c.name;
        EXPECT_NEAR(arc.GetArcAngle(), c.sweep, 1e-8) << c.name;
        EXPECT_EQ(arc.GetFlatness(), 0.5) << c.name;
        ExpectAttributes(arc);  // the group too, so an elliptic arc of a polyline keeps its number
    }
}

// What the export writes, the import reads back as the same curve.
TEST(JwArcExport, CurvesComeBackThroughTheImport) {
    hostsim::TestHost host;
    const double h = std::sqrt(0.5);
    const Source source;
    {
        CJwArc arc;
        CJwArc::FromHostArc(&source, HostCurve(hr::kArc, {3, 4}, {h, -h}, {-1, 0}, 1).bytes, &arc);
        CJwDiameter back;
        ASSERT_EQ(back.FromArc(&arc, kJwFormatJww), 1);
        // Clockwise from -45 to 180 degrees is counter-clockwise from 180 to -45.
        EXPECT_NEAR(back.GetStartDirX(), -1, 1e-12);
        EXPECT_NEAR(back.GetStartDirY(), 0, 1e-12);
        EXPECT_NEAR(back.GetEndDirX(), h, 1e-12);
        EXPECT_NEAR(back.GetEndDirY(), -h, 1e-12);
    }
    {
        CJwArc arc;
        const HostEntityRecord r = HostCurve(hr::kEllipticArc, {1, 2}, {h, h}, {-1, 0}, 0, 0, {1, 5}, 0.25);
        CJwEllipse::FromHostEllipse(&source, r.bytes, &arc);
        CJwEllipse back;
        ASSERT_EQ(back.FromArc(&arc, kJwFormatJww), 1);
        EXPECT_NEAR(back.GetAxisEndX(), 1, 1e-12);
        EXPECT_NEAR(back.GetAxisEndY(), 5, 1e-12);
        EXPECT_NEAR(back.GetStartDirX(), h, 1e-12);
        EXPECT_NEAR(back.GetStartDirY(), h, 1e-12);
        EXPECT_NEAR(back.GetEndDirX(), -1, 1e-12);
        EXPECT_NEAR(back.GetEndDirY(), 0, 1e-12);
        EXPECT_EQ(back.GetDirectionFlag(), 0);
    }
}

// An elliptic arc that starts next to a half turn, its axis near the half turn too: next to the
// axis the import's arc cosine gives the point's angle in steps of about 1e-9 rad, and along the
// tilt taken from the axis end alone no parameter gives the start's direction. The export takes
// an axis along which both ends come back exactly, the next trip the same again.
TEST(JwArcExport, AnEllipticArcNextToAHalfTurnGetsItsEndsBack) {
    hostsim::TestHost host;
    const double flatness = 2.389034675897336, tilt = 3.140825392778871;
    const double start = 3.1415926055477916, sweep = -6.23318530659244;
    struct Case {
        GeoPoint centre;
        double radius;
        double scale;
    };
    const Case cases[] = {{{136.24140115878254, 826.14748124983453}, 104.79855383851032, 1},
                          {{-604.89821269495167, -420.74071211187299}, 57.276993131392715, 0.3},
                          {{566.62894537975126, -174.92230942723074}, 14.151438354935109, 1},
                          {{-107.73099852705195, -555.75090284027192}, 29.808987613008071, 50},
                          {{-298.85135962093955, -55.434983281369682}, 156.37547418151905, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        CJwArc drawn;
        drawn.SetCentre(c.centre.x, c.centre.y);
        drawn.SetRadius(c.radius);
        drawn.SetTilt(tilt);
        drawn.SetFlatness(flatness);
        drawn.SetStartAngle(start);
        drawn.SetArcAngle(sweep);
        CJwEllipse read;
        ASSERT_EQ(read.FromArc(&drawn, kJwFormatJww), 1);
        const GeoPoint scale{c.scale, c.scale};
        const GeoPoint held{c.centre.x * c.scale, c.centre.y * c.scale};
        auto write = [&](GeoPoint axisEnd, const CJwEllipse& ends, CJwArc& arc) {
            const HostEntityRecord r =
                HostCurve(hr::kEllipticArc, {JwDividedBack(held.x, c.scale), JwDividedBack(held.y, c.scale)},
                          {ends.GetStartDirX(), ends.GetStartDirY()}, {ends.GetEndDirX(), ends.GetEndDirY()}, 1, 0,
                          axisEnd, flatness);
            CJwEllipse::FromHostEllipse(nullptr, r.bytes, &arc, c.scale);
        };
        CJwArc first;
        write(read.GetScaledAxisEnd(&scale), read, first);
        CJwEllipse back;
        ASSERT_EQ(back.FromArc(&first, kJwFormatJww), 1);
        EXPECT_EQ(back.GetScaledAxisEnd(&scale).x, read.GetScaledAxisEnd(&scale).x);
        EXPECT_EQ(back.GetScaledAxisEnd(&scale).y, read.GetScaledAxisEnd(&scale).y);
        EXPECT_EQ(back.GetStartDirX(), read.GetStartDirX());
        EXPECT_EQ(back.GetStartDirY(), read.GetStartDirY());
        EXPECT_EQ(back.GetEndDirX(), read.GetEndDirX());
        EXPECT_EQ(back.GetEndDirY(), read.GetEndDirY());
        CJwArc second;
        write(back.GetScaledAxisEnd(&scale), back, second);
        EXPECT_EQ(second.GetCentreX(), first.GetCentreX());
        EXPECT_EQ(second.GetCentreY(), first.GetCentreY());
        EXPECT_EQ(second.GetRadius(), first.GetRadius());
        EXPECT_EQ(second.GetTilt(), first.GetTilt());
        EXPECT_EQ(second.GetStartAngle(), first.GetStartAngle());
        EXPECT_EQ(second.GetArcAngle(), first.GetArcAngle());
    }
}

// Flat elliptic arcs tilted 1e-9 rad off a half turn far from the origin, their start at 0 or
// 180 degrees as a store gives it ((1, 0) or (-1, 0) exactly, which along a tilt next to the
// axis's no parameter gives). Along every tilt that gives the axis end the ends fail, so that the
// searches for an axis along which they come back would try thousands of tilts, each nesting its
// own searches (half a second an arc): they stop at their budgets, for the ends and for those the
// plain axis gives. What is written comes back through the import and is written again.
TEST(JwArcExport, TheSearchForAnAxisServingTheEndsStopsAtItsBudget) {
    hostsim::TestHost host;
    struct Case {
        double tilt;
        GeoPoint start;
        GeoPoint end;
        uint16_t turn;
        double scale;
    };
    const Case cases[] = {{1e-9, {1, 0}, {std::cos(kPi / 2), 1}, 0, 1},
                          {-1e-9, {1, 0}, {std::cos(kPi / 2), 1}, 0, 1},
                          {kPi - 1e-9, {-1, 0}, {std::cos(kPi / 2), -1}, 0, 1},
                          {1e-9, {1, 0}, {-1, std::sin(kPi)}, 1, 7}};
    const GeoPoint centre{1234.5, -678.25};
    const double radius = 0.1, ratio = 0.001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tilt);
        const GeoPoint axisEnd = JwAxisEnd(centre, {radius, c.tilt}, c.scale);
        auto write = [&](GeoPoint at, GeoPoint start, GeoPoint end, uint16_t turn, CJwArc& arc) {
            const HostEntityRecord r = HostCurve(hr::kEllipticArc, at, start, end, turn, 0, axisEnd, ratio);
            int64_t evaluations = 0;
            CJwEllipse::FromHostEllipse(nullptr, r.bytes, &arc, c.scale, &evaluations);
            return evaluations;
        };
        CJwArc first;
        const int64_t evaluations = write(centre, c.start, c.end, c.turn, first);
        EXPECT_GE(evaluations, kJwServingEvaluations);
        EXPECT_LE(evaluations, 2 * kJwServingEvaluations);
        CJwEllipse back;
        ASSERT_EQ(back.FromArc(&first, kJwFormatJww), 1);
        const GeoPoint scale{c.scale, c.scale};
        EXPECT_EQ(back.GetScaledAxisEnd(&scale).x, axisEnd.x);
        EXPECT_EQ(back.GetScaledAxisEnd(&scale).y, axisEnd.y);
        CJwArc second;
        write({JwDividedBack(first.GetCentreX() * c.scale, c.scale),
               JwDividedBack(first.GetCentreY() * c.scale, c.scale)},
              {back.GetStartDirX(), back.GetStartDirY()}, {back.GetEndDirX(), back.GetEndDirY()},
              back.GetDirectionFlag(), second);
        auto stored = [](CJwArc& arc) { return jwtest::StoreBytes([&](CFile& file) { arc.Store(&file); }); };
        EXPECT_EQ(stored(second), stored(first));
    }
}

TEST(JwArcExport, MissingRecordOrArcGivesZero) {
    const HostEntityRecord r = HostCurve(hr::kCircle, {0, 0}, {1, 0}, {1, 0}, 0);
    CJwArc arc;
    EXPECT_EQ(CJwArc::FromHostArc(nullptr, nullptr, &arc), 0);
    EXPECT_EQ(CJwArc::FromHostArc(nullptr, r.bytes, nullptr), 0);
    EXPECT_EQ(CJwEllipse::FromHostEllipse(nullptr, nullptr, &arc), 0);
    EXPECT_EQ(CJwEllipse::FromHostEllipse(nullptr, r.bytes, nullptr), 0);
}

}  // namespace
