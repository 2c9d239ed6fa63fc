// Arc records filled from host circles, arcs, ellipses and elliptic arcs: angles and sweeps by
// direction flag, the attributes of the source element, and the way back through the import.
#include <cmath>
#include <numbers>

#include "host/host_entity_record.h"
#include "hostsim/test_host.h"
#include "jw/jw_arc.h"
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

TEST(JwArcExport, MissingRecordOrArcGivesZero) {
    const HostEntityRecord r = HostCurve(hr::kCircle, {0, 0}, {1, 0}, {1, 0}, 0);
    CJwArc arc;
    EXPECT_EQ(CJwArc::FromHostArc(nullptr, nullptr, &arc), 0);
    EXPECT_EQ(CJwArc::FromHostArc(nullptr, r.bytes, nullptr), 0);
    EXPECT_EQ(CJwEllipse::FromHostEllipse(nullptr, nullptr, &arc), 0);
    EXPECT_EQ(CJwEllipse::FromHostEllipse(nullptr, r.bytes, nullptr), 0);
}

}  // namespace
