// Entity records through rotations, mirrors and non-uniform scales: every type, text frames and
// alignments, the arrays of splines and polylines, and the general axis-scale transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geo_spline_support.h"
#include "geometry/geo_entity_fields.h"
#include "geometry/geo_matrix.h"
#include "geometry/geo_text.h"
#include "geometry/geo_transform.h"
#include "hostsim/test_host.h"

namespace {

using geo_fields::Double;
using geo_fields::Point;
using geo_fields::Word;

// The linear part has determinant -1, which is what sends the transforms below down their mirror
// branch.
const GeoMatrix kMirrorX{-1, 0, 0, 1, 0, 0, 0};  // x -> -x

// Both helpers check that the call returns its output buffer, then pass the record back by value.
// Pointers inside a spline or polyline record are copied along with it, so the test has to free
// those arrays once.
class GeoTransform : public ::testing::Test {
protected:
    GeoRecordBuffer Apply(const GeoRecordBuffer& r, const GeoMatrix& m) {
        GeoRecordBuffer out;
        // The output starts full of 0xEE, so a byte that the transform fails to write or clear
        // does not pass for a zero.
        std::memset(out.bytes, 0xEE, sizeof out.bytes);
        EXPECT_EQ(GeoTransformEntity(out.bytes, r.bytes, m), out.bytes);
        return out;
    }
    GeoRecordBuffer General(const GeoRecordBuffer& r, const GeoMatrix& m) {
        GeoRecordBuffer out;
        EXPECT_EQ(GeoTransformEntityGeneral(out.bytes, r.bytes, m), out.bytes);
        return out;
    }
    hostsim::TestHost host;
};

// The unit vector for an angle in degrees. Cosine and sine of the converted angle are rounded, for
// example cos 90 is about 6e-17, so results built from it are compared within a tolerance.
GeoPoint Dir(double degrees) {
    const double a = degrees * M_PI / 180;
    return GeoPoint{std::cos(a), std::sin(a)};
}

TEST_F(GeoTransform, LinesAndPointsMoveAndKeepTheirAttributes) {
    GeoRecordBuffer line = LineRecord({1, 0}, {2, 0}, 3, 4);
    line.Put<uint16_t>(22, 7);
    line.Put<uint16_t>(26, 5);
    line.Put<uint16_t>(48, 9);
    line.Put<uint16_t>(0, 0x55);
    const GeoRecordBuffer out = Apply(line, GeoMatrixRotation(Dir(90)));
    EXPECT_POINT_NEAR(Point(out.bytes, 32), 0, 1, 1e-12);
    EXPECT_POINT_NEAR(Point(out.bytes, 50), 0, 2, 1e-12);
    // Bytes 16 to 31 carry the type, the attribute words and the two end codes, and have to come
    // through unchanged. The words at 0 and 48 are filled in the source and are cleared in the
    // output.
    EXPECT_EQ(std::memcmp(out.bytes + 16, line.bytes + 16, 16), 0);
    EXPECT_EQ(Word(out.bytes, 48), 0);
    EXPECT_EQ(Word(out.bytes, 0), 0);
    EXPECT_EQ(out.bytes[100], 0);  // cleared
}

TEST_F(GeoTransform, CirclesAndArcsScaleAndFlipUnderMirrors) {
    // The radius scales by the root of the determinant's size: scale 3 has determinant 9, so 2
    // becomes 6. The matrix of four ones has determinant 0 and shrinks the radius to 0, although
    // its columns are 1.41 long.
    const struct {
        GeoMatrix m;
        double radius;
        uint16_t flag;
    } cases[] = {
        {GeoMatrixScale(3), 6, 0},
        {kMirrorX, 2, 1},
        {GeoMatrix{1, 1, 1, 1, 0, 0, 0}, 0, 1},  // determinant 0 counts as a mirror
        {GeoMatrixRotation(Dir(30)), 2, 0},
    };
    for (const auto& c : cases) {
        const GeoRecordBuffer circle = Apply(CircleRecord({1, 0}, 2), c.m);
        EXPECT_NEAR(Double(circle.bytes, 50), c.radius, 1e-12);
        EXPECT_EQ(Word(circle.bytes, 58), c.flag);
    }
    const GeoRecordBuffer arc = Apply(ArcRecord({1, 0}, 2, Dir(10), Dir(80), 0), kMirrorX);
    EXPECT_POINT_NEAR(Point(arc.bytes, 32), -1, 0, 1e-12);
    EXPECT_POINT_NEAR(Point(arc.bytes, 58), -Dir(10).x, Dir(10).y, 1e-12);
    EXPECT_POINT_NEAR(Point(arc.bytes, 74), -Dir(80).x, Dir(80).y, 1e-12);
    // A mirror reverses the sense of travel, so the flag changes from 0 to 1. Start and end keep
    // their places, and swapping them as well would describe the complementary arc.
    EXPECT_EQ(Word(arc.bytes, 90), 1);
}

TEST_F(GeoTransform, EllipsesKeepTheirRatio) {
    const GeoRecordBuffer e =
        Apply(EllipticArcRecord({0, 0}, {2, 0}, 0.5, Dir(0), Dir(90), 1), GeoMatrixRotation(Dir(90)));
    EXPECT_EQ(Word(e.bytes, 16), 7);
    EXPECT_POINT_NEAR(Point(e.bytes, 50), 0, 2, 1e-12);
    // The ratio is compared exactly because it is carried over and not computed anew from the
    // turned axes.
    EXPECT_EQ(Double(e.bytes, 68), 0.5);
    // The arc's directions are stored in drawing coordinates and not relative to the major axis,
    // so they turn with the ellipse: 0 degrees becomes 90 and 90 becomes 180. The reverse flag
    // stays, as a rotation is no mirror.
    EXPECT_POINT_NEAR(Point(e.bytes, 76), 0, 1, 1e-12);
    EXPECT_POINT_NEAR(Point(e.bytes, 92), -1, 0, 1e-12);
    EXPECT_EQ(Word(e.bytes, 108), 1);
}

// A text record of type 5 with a ready-made frame from (0, 0) to (w, h). The text pointer is a
// made-up number, so a transform that followed it instead of copying it would most likely crash.
GeoRecordBuffer TextRecord(uint8_t code, double w, double h) {
    GeoRecordBuffer r;
    r.Put<uint16_t>(16, 5);
    r.Put<uint8_t>(28, code);
    r.Put(30, 1.0);
    r.Put(46, 1.0);
    r.Put(78, 10.0);
    r.Put(86, 0.5);
    r.Put(94, 1.0);
    std::memcpy(r.bytes + 102, "Serif", 6);
    const GeoTextFrame frame{0, 0, w, h, 1, 0};
    std::memcpy(r.bytes + 170, &frame, sizeof frame);
    r.Put<uint16_t>(218, 3);
    r.Put<uint64_t>(220, 0x1234);
    return r;
}

TEST_F(GeoTransform, MirroredTextsTurnTheirAlignmentAndKeepTheirFrame) {
    // A mirror in x swaps left and right alignment, which is a step of six: 1 and 7, 3 and 9. The
    // centred codes stay, and 10 and 11 trade first character for last. Code 0 becomes 6.
    const struct {
        uint8_t from, to;
    } codes[] = {{1, 7}, {3, 9}, {5, 5}, {4, 4}, {7, 1}, {9, 3}, {10, 11}, {11, 10}, {0, 6}};
    for (const auto& c : codes) {
        SCOPED_TRACE(static_cast<int>(c.from));
        const GeoRecordBuffer out = Apply(TextRecord(c.from, 17, 10), kMirrorX);
        EXPECT_EQ(out.bytes[28], c.to);
        // The mirrored direction would be (-1, 0), but the text has to stay readable and keeps (1,
        // 0). The frame is reordered to match: x1 is again the left edge, -17, and x2 the right,
        // 0.
        EXPECT_POINT_NEAR(Point(out.bytes, 46), 1, 0, 1e-12);
        GeoTextFrame f;
        std::memcpy(&f, out.bytes + 170, sizeof f);
        EXPECT_NEAR(f.x1, -17, 1e-12);
        EXPECT_NEAR(f.y1, 0, 1e-12);
        EXPECT_NEAR(f.x2, 0, 1e-12);
        EXPECT_NEAR(f.y2, 10, 1e-12);
        EXPECT_NEAR(f.cosine, 1, 1e-12);
        EXPECT_NEAR(f.sine, 0, 1e-12);
        EXPECT_EQ(Word(out.bytes, 218), 3);
        EXPECT_EQ(geo_fields::Read<uint64_t>(out.bytes, 220), 0x1234u);
        EXPECT_STREQ(reinterpret_cast<const char*>(out.bytes + 102), "Serif");
    }
}

TEST_F(GeoTransform, TextSizesFollowTheAxisScales) {
    for (bool vertical : {false, true}) {
        GeoRecordBuffer text = TextRecord(1, 17, -10);
        text.Put<uint8_t>(134, vertical ? 0x20 : 0);
        // The height follows the y scale and stays 10. The width factor takes the ratio of the
        // scales, 0.5 x 2 / 1 = 1. Spacing follows the direction of the run, so it doubles for a
        // horizontal text and stays 1 for a vertical one.
        const GeoRecordBuffer out = Apply(text, GeoMatrixScaleXY(2, 1));
        EXPECT_DOUBLE_EQ(Double(out.bytes, 78), 10);
        EXPECT_DOUBLE_EQ(Double(out.bytes, 86), 1.0);
        EXPECT_DOUBLE_EQ(Double(out.bytes, 94), vertical ? 1.0 : 2.0);
        EXPECT_DOUBLE_EQ(Double(out.bytes, 30), std::sqrt(2.0));  // offset x sqrt(det)
        EXPECT_EQ(out.bytes[28], 1);
    }
    // A rotation keeps every size and turns the frame with the text.
    const GeoRecordBuffer turned = Apply(TextRecord(1, 17, -10), GeoMatrixRotation(Dir(90)));
    EXPECT_DOUBLE_EQ(Double(turned.bytes, 78), 10);
    EXPECT_NEAR(Double(turned.bytes, 86), 0.5, 1e-15);
    GeoTextFrame f;
    std::memcpy(&f, turned.bytes + 170, sizeof f);
    // The quarter turn maps the corner (17, -10) to (10, 17).
    EXPECT_NEAR(f.x2, 10, 1e-12);
    EXPECT_NEAR(f.y2, 17, 1e-12);
    EXPECT_NEAR(f.sine, 1, 1e-12);
}

TEST_F(GeoTransform, SplinesAndPolylinesGetMovedCopies) {
    TestSpline spline(1, {0, 0, 1, 1}, {{0, 0}, {1, 0}});
    // The low byte of the type word at 16, which marks the record as a spline.
    spline.record.header[16] = 10;
    GeoRecordBuffer source;
    std::memcpy(source.bytes, &spline.record, sizeof spline.record);
    GeoRecordBuffer out = Apply(source, GeoMatrixTranslation({5, 5}));
    GeoSplineRecord moved;
    std::memcpy(&moved, out.bytes, sizeof moved);
    const GeoPoint* movedPoints = moved.points;
    const double* movedKnots = moved.knots;
    const double* movedWeights = moved.weights;
    // Fatal on purpose: if the output shared the source's points, the free below would release
    // memory that the test's own spline holds.
    ASSERT_NE(movedPoints, spline.points.data());
    EXPECT_POINT_EQ(movedPoints[1], 6.0, 5.0);
    EXPECT_POINT_EQ(spline.points[1], 1.0, 0.0);
    EXPECT_EQ(movedKnots[3], 1.0);
    // A spline without weights has to stay without them and not gain an array of ones.
    EXPECT_EQ(movedWeights, nullptr);
    GeoFreeSplineArrays(out.bytes);

    GeoPoint points[2] = {{0, 0}, {1, 1}};
    GeoRecordBuffer poly;
    poly.Put<uint16_t>(16, 9);
    poly.Put<uint16_t>(32, 2);
    poly.Put<uint64_t>(34, reinterpret_cast<uint64_t>(points));
    GeoRecordBuffer copy = Apply(poly, GeoMatrixScale(2));
    const auto* copied = reinterpret_cast<const GeoPoint*>(geo_fields::Read<uint64_t>(copy.bytes, 34));
    // The source points live on the stack, so the test must stop here before freeing them by way
    // of a shared pointer.
    ASSERT_NE(copied, points);
    EXPECT_POINT_EQ(copied[1], 2.0, 2.0);
    EXPECT_POINT_EQ(points[1], 1.0, 1.0);
    GeoFreePolylinePoints(copy.bytes);
}

TEST_F(GeoTransform, ComposedMatrixRecords) {
    GeoRecordBuffer r;
    r.Put<uint16_t>(16, 28);
    const GeoMatrix stored = GeoMatrixTranslation({1, 0});
    std::memcpy(r.bytes + 40, &stored, sizeof stored);
    r.Put<int32_t>(88, 3);
    const GeoRecordBuffer out = Apply(r, GeoMatrixScale(2));
    GeoMatrix product;
    std::memcpy(&product, out.bytes + 40, sizeof product);
    // The new matrix is applied after the stored one: the shift of 1 is doubled to 2. Multiplied
    // the other way round, tx would stay 1.
    EXPECT_EQ(product.tx, 2);
    EXPECT_EQ(product.m00, 2);
    EXPECT_EQ(Word(out.bytes, 88), 0);
}

TEST_F(GeoTransform, PlacementsImagesAndUnknownKinds) {
    // Kinds 26 and 32: scale at 32, direction at 40, point at 56.
    const GeoMatrix m = GeoMatrixMultiply(GeoMatrixRotation(Dir(90)), GeoMatrixScale(2));
    for (uint16_t type : {26, 32}) {
        SCOPED_TRACE(type);
        GeoRecordBuffer r;
        r.Put<uint16_t>(16, type);
        r.Put<uint16_t>(0, 0x77);
        r.Put(32, 1.5);
        r.PutPoint(40, GeoPoint{1, 0});
        r.PutPoint(56, GeoPoint{1, 1});
        r.Put<uint16_t>(72, 0x99);
        const GeoRecordBuffer out = Apply(r, m);
        EXPECT_DOUBLE_EQ(Double(out.bytes, 32), 3.0);
        // The direction is only turned and keeps length 1. The factor 2 goes into the scale field
        // instead, 1.5 x 2 = 3.
        EXPECT_POINT_NEAR(Point(out.bytes, 40), 0, 1, 1e-12);
        EXPECT_POINT_NEAR(Point(out.bytes, 56), -2, 2, 1e-12);
        // These kinds keep the word at 0, which a transformed line has cleared.
        EXPECT_EQ(Word(out.bytes, 0), 0x77);
        EXPECT_EQ(Word(out.bytes, 72), 0x99);
    }
    GeoRecordBuffer image;
    image.Put<uint16_t>(16, 11);
    const GeoTextFrame frame{0, 0, 4, -2, 1, 0};
    std::memcpy(image.bytes + 82, &frame, sizeof frame);
    image.Put<uint16_t>(150, 0x1234);
    const GeoRecordBuffer out = Apply(image, kMirrorX);
    GeoTextFrame moved;
    std::memcpy(&moved, out.bytes + 82, sizeof moved);
    EXPECT_NEAR(moved.x1, -4, 1e-12);
    // The mirror moves the frame to x from -4 to 0, again with the left edge first, and keeps y
    // running from 0 down to -2.
    EXPECT_NEAR(moved.y1, 0, 1e-12);
    EXPECT_NEAR(moved.x2, 0, 1e-12);
    EXPECT_NEAR(moved.y2, -2, 1e-12);
    EXPECT_EQ(Word(out.bytes, 150), 0x1234);

    GeoRecordBuffer other;
    other.Put<uint16_t>(16, 40);
    other.Put<uint16_t>(22, 3);
    other.Put<uint16_t>(24, 5);
    const GeoRecordBuffer header = Apply(other, m);
    EXPECT_EQ(Word(header.bytes, 22), 3);
    // A type the transform does not know keeps header words such as the one at 22, while the rest
    // is cleared.
    EXPECT_EQ(Word(header.bytes, 24), 0);  // only the header words
}

TEST_F(GeoTransform, InverseUndoesTheTransform) {
    const GeoMatrix m = GeoMatrixMultiply(GeoMatrixTranslation({3, 4}), GeoMatrixRotation(Dir(30)));
    const GeoRecordBuffer there = Apply(LineRecord({1, 2}, {5, 6}), m);
    GeoRecordBuffer back;
    // The same forward matrix is passed in and the call inverts it itself.
    GeoInverseTransformEntity(back.bytes, there.bytes, m);
    EXPECT_POINT_NEAR(Point(back.bytes, 32), 1, 2, 1e-12);
    EXPECT_POINT_NEAR(Point(back.bytes, 50), 5, 6, 1e-12);
}

TEST_F(GeoTransform, GeneralScaleMakesEllipsesOfCircles) {
    GeoRecordBuffer circle = CircleRecord({0, 0}, 1);
    circle.Put<uint16_t>(22, 4);
    // The axis end follows the x scale to (2, 0), and the ratio is the y scale over the x scale, 1
    // / 2 = 0.5.
    const GeoRecordBuffer e = General(circle, GeoMatrixScaleXY(2, 1));
    EXPECT_EQ(Word(e.bytes, 16), 6);
    EXPECT_EQ(Word(e.bytes, 22), 4);
    EXPECT_POINT_NEAR(Point(e.bytes, 50), 2, 0, 1e-12);
    EXPECT_DOUBLE_EQ(Double(e.bytes, 68), 0.5);
    EXPECT_EQ(Word(General(circle, GeoMatrixScaleXY(1, 1)).bytes, 16), 3);
    EXPECT_DOUBLE_EQ(Double(General(circle, GeoMatrixScaleXY(1, -2)).bytes, 68), -2);
    EXPECT_DOUBLE_EQ(Double(General(circle, GeoMatrixScaleXY(-2, 1)).bytes, 68), -0.5);
    // A zero column has no axis scale: the plain transform answers.
    const GeoRecordBuffer flat = General(circle, GeoMatrixScaleXY(0, 1));
    EXPECT_EQ(Word(flat.bytes, 16), 3);

    const GeoRecordBuffer arc = General(ArcRecord({0, 0}, 1, Dir(0), Dir(90), 0), GeoMatrixScaleXY(2, 1));
    EXPECT_EQ(Word(arc.bytes, 16), 7);
    EXPECT_POINT_NEAR(Point(arc.bytes, 76), 1, 0, 1e-12);
    EXPECT_POINT_NEAR(Point(arc.bytes, 92), 0, 1, 1e-12);
    EXPECT_EQ(Word(arc.bytes, 108), 0);
}

TEST_F(GeoTransform, GeneralScaleSamplesTiltedEllipses) {
    // The point counts fit 64 steps to a full turn plus the end point: 90 degrees give 16 + 1 = 17
    // and 270 give 48 + 1 = 49. Short sweeps are raised to 3 points, and equal directions count as
    // an empty sweep and not as a full turn. The reversed case runs the other way round, through
    // 270 degrees.
    const struct {
        double from, to;
        uint16_t reverse;
        uint16_t points;
    } cases[] = {
        {0, 90, 0, 17}, {0, 270, 0, 49}, {0, 5, 0, 3}, {30, 30, 0, 3}, {0, 90, 1, 49},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const GeoRecordBuffer arc = EllipticArcRecord({0, 0}, {1, 1}, 0.5, Dir(c.from), Dir(c.to), c.reverse);
        const GeoRecordBuffer poly = General(arc, GeoMatrixScaleXY(2, 1));
        EXPECT_EQ(Word(poly.bytes, 16), 9);
        ASSERT_EQ(Word(poly.bytes, 32), c.points);
        const auto* p = reinterpret_cast<const GeoPoint*>(geo_fields::Read<uint64_t>(poly.bytes, 34));
        ASSERT_NE(p, nullptr);
        for (uint16_t i = 0; i < c.points; ++i) {
            // The half axis is 1.41 long and grows at most twofold, so 10 is a generous bound that
            // still catches wild values.
            EXPECT_TRUE(std::isfinite(p[i].x) && std::fabs(p[i].x) < 10) << i;
        }
        GeoFreePolylinePoints(const_cast<unsigned char*>(poly.bytes));
    }
    const GeoRecordBuffer ellipse = General(EllipseRecord({0, 0}, {1, 1}, 0.5), GeoMatrixScaleXY(2, 1));
    EXPECT_EQ(Word(ellipse.bytes, 32), 64);
    GeoFreePolylinePoints(const_cast<unsigned char*>(ellipse.bytes));
    // An ellipse whose axis lies along y stays an ellipse. Its half width 1 doubles to 2 and
    // equals the unchanged half height, hence the ratio 1.
    const GeoRecordBuffer upright = General(EllipseRecord({0, 0}, {0, 2}, 0.5), GeoMatrixScaleXY(2, 1));
    EXPECT_EQ(Word(upright.bytes, 16), 6);
    EXPECT_DOUBLE_EQ(Double(upright.bytes, 68), 1.0);  // ratio / g
}

TEST_F(GeoTransform, SplineArcsAndLength) {
    TestSpline straight(1, {0, 0, 1, 1}, {{0, 0}, {10, 0}});
    // An arc record takes 92 bytes, up to the end of its reverse flag at 90, and the three are
    // packed without gaps.
    unsigned char arcs[3 * 92] = {};
    EXPECT_EQ(GeoSplineToArcs(straight.record, 3, arcs), 1);
    // Collinear triples are flattened to the radius the angle tolerance gives, centre to the
    // left of the chord, counter-clockwise.
    const double flat = std::min((10.0 / 3) / 2 / std::sin(HostGetAngleTolerance()), 1e12);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Word(arcs + i * 92, 16), 4);
        EXPECT_NEAR(Double(arcs + i * 92, 50), flat, flat * 1e-9);
        EXPECT_EQ(Word(arcs + i * 92, 90), 0);
        EXPECT_GT(Point(arcs + i * 92, 32).y, 0);
        // The centre sits above the middle of its chord: 1.67, 5 and 8.33.
        EXPECT_NEAR(Point(arcs + i * 92, 32).x, 10.0 / 6 + i * 10.0 / 3, 1e-6);
    }
    EXPECT_EQ(GeoSplineToArcs(straight.record, 0, arcs), 1);
    EXPECT_NEAR(GeoSplineArcLength(straight.record), 10, 1e-3);

    // A quarter circle as a rational quadratic.
    const double w = std::sqrt(0.5);
    TestSpline quarter(2, {0, 0, 0, 1, 1, 1}, {{1, 0}, {1, 1}, {0, 1}}, {1, w, 1});
    EXPECT_NEAR(GeoSplineArcLength(quarter.record), M_PI / 2, 1e-6);

    TestSpline none(1, {0, 1}, {});
    EXPECT_EQ(GeoSplineArcLength(none.record), 0.0);
}

TEST_F(GeoTransform, ArcLengthOfManyControlPointsDoesNotWrap) {
    // A zigzag of 13,108 control points: 65,540 arcs, which 16 bits would cut to 4. Its range is
    // its first 100 teeth, which 4 arcs cannot follow either, so that each point the arcs pass
    // through is found among the first spans and not after a walk over all 13,108.
    const int n = 13108;
    const int teeth = 100;
    // A degree 1 spline needs n + 2 knots. The first and last values are doubled, so the parameter
    // equals x and the curve passes through every control point.
    std::vector<double> knots{0};
    for (int i = 0; i < n; ++i) {
        knots.push_back(i);
    }
    knots.push_back(n - 1);
    std::vector<GeoPoint> points;
    for (int i = 0; i < n; ++i) {
        points.push_back(GeoPoint{static_cast<double>(i), static_cast<double>(i % 2)});
    }
    TestSpline zigzag(1, knots, points);
    // Each unit of the range is one straight piece of length 1.41, so the expected length is about
    // 141.4. All 65,540 arcs share these 100 pieces, some 655 on each.
    zigzag.SetRange(0, teeth);
    const double length = GeoSplineArcLength(zigzag.record);
    EXPECT_NEAR(length, teeth * std::sqrt(2.0), 0.05 * teeth * std::sqrt(2.0));
}

}  // namespace
