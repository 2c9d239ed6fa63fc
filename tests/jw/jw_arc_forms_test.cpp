// Circles, arcs, ellipses and elliptic arcs built from arc records: the directions of their
// sweep, their kinds, and the degenerate records reported as 206 to 209.
#include "jw/jw_arc.h"

#include "hostsim/test_host.h"
#include "jw_test_support.h"

#include <cmath>
#include <numbers>

namespace {

using jwtest::ByteBuilder;
using jwtest::MemoryArchive;
using jwtest::ReportedErrors;

constexpr double kPi = std::numbers::pi;

// Builds the record in memory through its setters, angles in radians. The centre is fixed at (10,
// 20), so the axis ends expected below are offsets from it; pen colour 5 and layer 3 are there for
// a test to find again on the built element.
std::unique_ptr<CJwArc> JwwArc(double radius, double start, double sweep, double tilt, double flatness) {
    auto arc = std::make_unique<CJwArc>();
    arc->SetCentre(10, 20);
    arc->SetRadius(radius);
    arc->SetStartAngle(start);
    arc->SetArcAngle(sweep);
    arc->SetTilt(tilt);
    arc->SetFlatness(flatness);
    arc->SetPenColour(5);
    arc->SetLayer(3);
    return arc;
}

// Fills the record through Load from bytes in the JWC layout, with the centre at (10, 20) and
// radius 4. Angles are passed in degrees and stored as fixed point with 16 fractional bits, so 10
// degrees is written as 655360; flatness is stored in ten-thousandths, so 0.5 is written as 5000.
void LoadJwcArc(CJwArc& arc, double flatness, double startDeg, double endDeg, double tiltDeg) {
    auto fixed = [](double deg) { return uint32_t(std::lround(deg * 65536)); };
    MemoryArchive ar(ByteBuilder()
                         .Float(10)
                         .Float(20)
                         .Float(4)
                         .Word(unsigned(std::lround(flatness * 10000)))
                         .Dword(fixed(startDeg))
                         .Dword(fixed(endDeg))
                         .Dword(fixed(tiltDeg))
                         .Byte(1)
                         .Byte(2)
                         .Byte(0)
                         .Byte(0)
                         .Byte(0)
                         .Byte(0)
                         .Get());
    // A failed ASSERT leaves only this helper: the calling test still runs on, with whatever the
    // record then holds.
    ASSERT_EQ(arc.Load(&ar.Archive(), kJwFormatJwc), 1);
}

// Compares cosine and sine rather than angles, so that directions a full turn apart count as
// equal. It also holds the direction to unit length.
void ExpectDirection(double x, double y, double angle) {
    EXPECT_NEAR(x, std::cos(angle), 1e-12);
    EXPECT_NEAR(y, std::sin(angle), 1e-12);
}

TEST(JwDiameterFromArc, AClockwiseArcRunsCounterClockwiseFromItsEnd) {
    const auto arc = JwwArc(3, 0, -kPi / 2, 0, 1.0);
    CJwDiameter circle;
    ASSERT_EQ(circle.FromArc(arc.get(), kJwFormatJww), 1);
    EXPECT_EQ(circle.GetKind(), kJwKindArc);
    // The record runs from 0 by -90 degrees and so ends at -90. The circle form swaps the two ends
    // and keeps direction flag 0, which gives the same curve counter-clockwise from -90 to 0.
    ExpectDirection(circle.GetStartDirX(), circle.GetStartDirY(), -kPi / 2);
    ExpectDirection(circle.GetEndDirX(), circle.GetEndDirY(), 0);
    EXPECT_EQ(circle.GetDirectionFlag(), 0);
    EXPECT_EQ(circle.GetRadius(), 3.0);
    EXPECT_EQ(circle.GetCentreX(), 10.0);
    EXPECT_EQ(circle.GetPenColour(), 5);
    EXPECT_EQ(circle.GetLayer(), 3);
}

TEST(JwDiameterFromArc, AFullSweepIsACircle) {
    // The start of 0.5 is deliberately not 0: the size of the sweep alone makes this a circle.
    const auto arc = JwwArc(3, 0.5, 2 * kPi, 0, 1.0);
    CJwDiameter circle;
    ASSERT_EQ(circle.FromArc(arc.get(), kJwFormatJww), 1);
    EXPECT_EQ(circle.GetKind(), kJwKindCircle);
    EXPECT_EQ(circle.GetFullFlag(), 1);
}

TEST(JwDiameterFromArc, AJwcArcTakesItsTiltIntoBothAngles) {
    CJwArc arc;
    LoadJwcArc(arc, 1.0, 10, 100, 20);
    CJwDiameter circle;
    ASSERT_EQ(circle.FromArc(&arc, kJwFormatJwc), 1);
    EXPECT_EQ(circle.GetKind(), kJwKindArc);
    // With flatness 1 the tilt is a plain rotation, added to both ends: 10 + 20 = 30 and 100 + 20
    // = 120 degrees.
    ExpectDirection(circle.GetStartDirX(), circle.GetStartDirY(), 30 * kPi / 180);
    ExpectDirection(circle.GetEndDirX(), circle.GetEndDirY(), 120 * kPi / 180);
    EXPECT_EQ(circle.GetFormatFlag(), kJwFormatJwc);
}

// One record that must not be built. The flatness also decides which form the test tries, and code
// is the single error expected from it.
struct DegenerateCase {
    const char* name;
    double radius;
    double sweep;
    double flatness;
    UINT code;
};

class JwDegenerateArcs : public testing::TestWithParam<DegenerateCase> {};

TEST_P(JwDegenerateArcs, AreReportedAndNotBuilt) {
    const DegenerateCase& c = GetParam();
    ReportedErrors errors;
    const auto arc = JwwArc(c.radius, 0, c.sweep, 0, c.flatness);
    CJwDiameter circle;
    CJwEllipse ellipse;
    // The form has to match the flatness, because the other one refuses the record without
    // reporting anything and no code would be collected.
    const int built =
        c.flatness == 1.0 ? circle.FromArc(arc.get(), kJwFormatJww) : ellipse.FromArc(arc.get(), kJwFormatJww);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(errors.Codes(), std::vector<UINT>{c.code});
}

// The code depends on the form and on whether the sweep is full: 206 circle, 207 arc, 208 ellipse,
// 209 elliptic arc. A sweep of 0 counts as an elliptic arc, and a flatness is refused for being
// too large (12) as well as too small (0.00005).
INSTANTIATE_TEST_SUITE_P(Records, JwDegenerateArcs,
                         testing::Values(DegenerateCase{"CircleRadius0", 0, 2 * kPi, 1.0, 206},
                                         DegenerateCase{"ArcRadius0", 0, 1, 1.0, 207},
                                         DegenerateCase{"EllipseFlatness12", 2, 2 * kPi, 12, 208},
                                         DegenerateCase{"EllipticArcFlatnessTiny", 2, 1, 0.00005, 209},
                                         DegenerateCase{"EllipseRadius0", 0, 2 * kPi, 0.5, 208},
                                         DegenerateCase{"EllipticArcNoSweep", 2, 0, 0.5, 209}),
                         [](const testing::TestParamInfo<DegenerateCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique within the suite.
                             return std::string(info.param.name);
                         });

TEST(JwArcForms, EachFormRefusesTheOtherFlatnessQuietly) {
    ReportedErrors errors;
    const auto round = JwwArc(2, 0, 1, 0, 1.0);
    const auto flat = JwwArc(2, 0, 1, 0, 0.5);
    CJwDiameter circle;
    CJwEllipse ellipse;
    // A wrong flatness or a null record returns 0 just as a degenerate record does; only the
    // absence of a reported code tells them apart.
    EXPECT_EQ(circle.FromArc(flat.get(), kJwFormatJww), 0);
    EXPECT_EQ(ellipse.FromArc(round.get(), kJwFormatJww), 0);
    EXPECT_EQ(circle.FromArc(nullptr, kJwFormatJww), 0);
    EXPECT_TRUE(errors.Codes().empty());
}

TEST(JwEllipseFromArc, AQuarterOfAFlatEllipseRunsFromZeroToAQuarterTurn) {
    const auto arc = JwwArc(4, 0, kPi / 2, 0, 0.5);
    CJwEllipse ellipse;
    ASSERT_EQ(ellipse.FromArc(arc.get(), kJwFormatJww), 1);
    EXPECT_EQ(ellipse.GetKind(), kJwKindEllipticArc);
    ExpectDirection(ellipse.GetStartDirX(), ellipse.GetStartDirY(), 0);
    // At quarter turns the ellipse's parameter and the direction to its point agree whatever the
    // flatness, so the expected ends need no correction for 0.5.
    ExpectDirection(ellipse.GetEndDirX(), ellipse.GetEndDirY(), kPi / 2);
    EXPECT_EQ(ellipse.GetDirectionFlag(), 0);
    // Radius 4 along tilt 0 from the centre gives (10 + 4, 20). The cosine and sine of 0 are
    // exact, so the comparison can be too.
    EXPECT_EQ(ellipse.GetAxisEndX(), 14.0);
    EXPECT_EQ(ellipse.GetAxisEndY(), 20.0);
    EXPECT_EQ(ellipse.GetFlatness(), 0.5);
}

TEST(JwEllipseFromArc, ATiltedFullEllipseHasItsAxisEndAlongTheTilt) {
    const auto arc = JwwArc(2, 0, 2 * kPi, kPi / 2, 0.25);
    CJwEllipse ellipse;
    ASSERT_EQ(ellipse.FromArc(arc.get(), kJwFormatJww), 1);
    EXPECT_EQ(ellipse.GetKind(), kJwKindEllipse);
    // The axis end is (10 + 2 cos 90°, 20 + 2 sin 90°) = (10, 22), within a tolerance because kPi
    // / 2 is rounded and its cosine is not quite 0.
    EXPECT_NEAR(ellipse.GetAxisEndX(), 10.0, 1e-12);
    EXPECT_NEAR(ellipse.GetAxisEndY(), 22.0, 1e-12);
}

TEST(JwEllipseFromArc, AClockwiseEllipticArcHasDirectionFlag1) {
    const auto arc = JwwArc(4, kPi / 2, -kPi / 2, 0, 0.5);
    CJwEllipse ellipse;
    ASSERT_EQ(ellipse.FromArc(arc.get(), kJwFormatJww), 1);
    // Unlike the circle form, the elliptic form keeps the record's order of ends, here 90 then 0
    // degrees, and carries the clockwise turn in the flag.
    EXPECT_EQ(ellipse.GetDirectionFlag(), 1);
    ExpectDirection(ellipse.GetStartDirX(), ellipse.GetStartDirY(), kPi / 2);
    ExpectDirection(ellipse.GetEndDirX(), ellipse.GetEndDirY(), 0);
}

TEST(JwEllipseFromArc, AJwcEllipticArcFindsItsAxisEndOnTheCircle) {
    hostsim::TestHost host;
    CJwArc arc;
    LoadJwcArc(arc, 0.5, 0, 90, 0);
    CJwEllipse ellipse;
    ASSERT_EQ(ellipse.FromArc(&arc, kJwFormatJwc), 1);
    EXPECT_EQ(ellipse.GetKind(), kJwKindEllipticArc);
    // Either end of the long axis is accepted, x = 14 or x = 6, since both lie at radius 4 from
    // the centre.
    EXPECT_NEAR(std::fabs(ellipse.GetAxisEndX() - 10), 4.0, 1e-9);
    EXPECT_NEAR(ellipse.GetAxisEndY(), 20.0, 1e-9);
    ExpectDirection(ellipse.GetStartDirX(), ellipse.GetStartDirY(), 0);
    ExpectDirection(ellipse.GetEndDirX(), ellipse.GetEndDirY(), kPi / 2);
    EXPECT_EQ(ellipse.GetDirectionFlag(), 0);
}

}  // namespace
