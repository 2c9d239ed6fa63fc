// Entity validation: header, attribute and geometry masks, and the repairs of mode 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "geometry/geo_angle.h"
#include "geometry/geo_entity_fields.h"
#include "geometry/geo_test_support.h"
#include "geometry/geo_validate.h"

namespace {

// Each test builds a raw entity record, damages chosen byte offsets, runs the validator and reads
// the verdict from its return value and three masks. A return of 0 means nothing was found, 1 a
// header fault, 2 an attribute fault and 4 a geometry fault, while the masks tell which fields
// were at fault. In repair mode the masks still describe the record as it came in, so tests read
// the repaired fields back from the buffer, and several run a second plain check that must return
// 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class GeoValidate : public GeoTest {
protected:
    // Every field of the result starts at 7 before the call, so a zero seen afterwards was written
    // by the validator and a 7 shows a field it left alone. The default mode 0 only reports;
    // kGeoRepair also rewrites the record.
    int32_t Check(GeoRecordBuffer& r, uint16_t mode = 0) {
        result = GeoValidationResult{7, 7, 7};
        return GeoValidateEntity(r.bytes, &result, mode);
    }
    GeoValidationResult result{};
};

// Builds a text that passes the check, so a test can spoil one field at a time. Offsets 46 and 62
// receive only the x half of a vector.
GeoRecordBuffer TextRecord(const char* text) {
    GeoRecordBuffer r;
    r.Put<uint16_t>(16, 5);
    r.Put(46, 1.0);
    r.Put(62, 1.0);
    r.Put(78, 10.0);
    r.Put(86, 1.0);
    r.Put(136, 1.0);
    // Six bytes are the five letters and their terminator.
    std::memcpy(r.bytes + 102, "Serif", 6);
    r.Put(202, 1.0);
    // The record keeps the address of the text, not its characters, so the string must outlive the
    // record.
    r.Put<uint64_t>(220, reinterpret_cast<uint64_t>(text));
    return r;
}

TEST_F(GeoValidate, HeaderCodesAndTheReturnedBits) {
    GeoRecordBuffer line = LineRecord({0, 0}, {1, 0});
    EXPECT_EQ(Check(line), 0);
    EXPECT_EQ(result.headerCode, 0);
    EXPECT_EQ(result.attributeMask, 0);
    EXPECT_EQ(result.geometryMask, 0);

    // 1072 is 0x0430, so the byte at 22 is 0x30 until the repair clears it.
    line.Put<uint16_t>(22, 1072);
    EXPECT_EQ(Check(line), 1);
    EXPECT_EQ(result.headerCode, 2);
    // The repairing call returns 1 as well, because the answer describes the record before the
    // repair.
    EXPECT_EQ(Check(line, kGeoRepair), 1);
    EXPECT_EQ(line.bytes[22], 0);

    GeoRecordBuffer other;
    other.Put<uint16_t>(16, 40);
    EXPECT_EQ(Check(other), 1);
    EXPECT_EQ(result.headerCode, 1);
    EXPECT_EQ(result.attributeMask, 7);  // not written for a type that is not examined
}

TEST_F(GeoValidate, AttributeBitsAndRepairs) {
    const struct {
        // One byte to overwrite, the value to put there and the attribute bit expected; a bit of 0
        // marks a value that must pass and survive the repair. The rows sit on the limits: at
        // offset 28, 32 passes and 33 does not, while 255 passes as a special value.
        size_t offset;
        uint8_t value;
        uint16_t bit;
    } cases[] = {
        {28, 33, 0x2}, {28, 255, 0}, {28, 32, 0},    {29, 9, 0x4},    {29, 17, 0x4},
        {29, 255, 0},  {29, 16, 0},  {30, 224, 0x8}, {31, 230, 0x10}, {31, 223, 0},
    };
    for (const auto& c : cases) {
        // The trace number joins both inputs: offset 29 with value 17 shows as 29017.
        SCOPED_TRACE(c.offset * 1000 + c.value);
        GeoRecordBuffer line = LineRecord({0, 0}, {1, 0});
        line.Put<uint8_t>(c.offset, c.value);
        EXPECT_EQ(Check(line), c.bit ? 2 : 0);
        EXPECT_EQ(result.attributeMask, c.bit);
        Check(line, kGeoRepair);
        // A refused byte becomes 0, and an accepted one must keep its value even in repair mode.
        EXPECT_EQ(line.bytes[c.offset], c.bit ? 0 : c.value);
    }
}

TEST_F(GeoValidate, ColourMinusOneIsRefusedForTextsOnly) {
    GeoRecordBuffer line = LineRecord({0, 0}, {1, 0});
    line.Put<uint16_t>(26, 0xFFFF);
    EXPECT_EQ(Check(line), 0);
    const char* text = "A";
    GeoRecordBuffer t = TextRecord(text);
    EXPECT_EQ(Check(t), 0);
    t.Put<uint16_t>(26, 0xFFFF);
    EXPECT_EQ(Check(t), 2);
    EXPECT_EQ(result.attributeMask, 0x1);
    // 257 is refused for the line too, so the line's earlier pass was special to 0xFFFF and not a
    // missing check.
    line.Put<uint16_t>(26, 257);
    EXPECT_EQ(Check(line), 2);
}

// Nine fields are damaged at once and the mask 0x3FE has exactly the nine bits 1 to 9 set. Bit 0
// belongs to the colour, which stays valid here. One repairing call has to mend them all, since
// the plain check at the end must return 0.
TEST_F(GeoValidate, TextAttributeBitsAndRepairs) {
    const char* text = "A";
    GeoRecordBuffer t = TextRecord(text);
    // 12 is refused in a text, although a line accepts values up to 32 in the same byte.
    t.Put<uint8_t>(28, 12);
    // Offset 38 is the y half of the point at 30; one bad coordinate is enough to reset the point.
    t.Put(38, kNaN);
    // The vector becomes (2, 0), which is finite but not of unit length.
    t.Put(46, 2.0);
    t.Put(62, 0.0);
    t.Put(78, 0.0);
    t.Put(86, -1.0);
    t.Put(94, kInf);
    t.Put(136, kNaN);
    std::memcpy(t.bytes + 102, "QUOREL Gothic", 14);
    // Only the bits 0x06 clash with the built-in font name. The repair clears them and must keep
    // 0x20, so 0x26 becomes 0x20.
    t.Put<uint8_t>(134, 0x06 | 0x20);
    EXPECT_EQ(Check(t, kGeoRepair), 2);
    EXPECT_EQ(result.attributeMask, 0x3FE);
    EXPECT_EQ(t.bytes[28], 0);
    EXPECT_POINT_EQ(geo_fields::Point(t.bytes, 30), 0.0, 0.0);
    EXPECT_POINT_EQ(geo_fields::Point(t.bytes, 46), 1.0, 0.0);
    EXPECT_POINT_EQ(geo_fields::Point(t.bytes, 62), 1.0, 0.0);
    EXPECT_EQ(geo_fields::Double(t.bytes, 78), 10.0);
    EXPECT_EQ(geo_fields::Double(t.bytes, 86), 1.0);
    EXPECT_EQ(geo_fields::Double(t.bytes, 94), 0.0);
    EXPECT_EQ(t.bytes[134], 0x20);
    EXPECT_EQ(Check(t), 0);

    // The full-width built-in name and an empty name count too; a similar name does not.
    for (const char* name : {"\x82p\x82t\x82n\x82q\x82"
                             "d\x82k \x83S\x83V\x83"
                             "b\x83N",
                             "", "QUOREL Gothic2"}) {
        GeoRecordBuffer f = TextRecord(text);
        // Clears the whole name field, bytes 102 to 133, so that no letters of "Serif" remain
        // behind a shorter name. The style byte at 134 follows directly.
        std::memset(f.bytes + 102, 0, 32);
        std::memcpy(f.bytes + 102, name, std::strlen(name));
        f.Put<uint8_t>(134, 0x02);
        Check(f);
        // strcmp gives 0 just for the similar name, which therefore expects no bit.
        EXPECT_EQ(result.attributeMask, std::strcmp(name, "QUOREL Gothic2") ? 0x200 : 0) << name;
    }
}

TEST_F(GeoValidate, LineRepairs) {
    // Repaired ends lie 2e-6 apart, twice the distance tolerance, so rounding cannot bring them
    // back under the limit.
    const double t2 = 2e-6;
    const struct {
        GeoPoint s, e;
        // Bit 0x1 is a bad start, 0x2 a bad end and 0x4 ends that are too close. A single bad end
        // is rebuilt beside the good one along x; two bad ends give (0, 0) and (2e-6, 0). Ends too
        // close keep the start and their direction: (-3e-10, 4e-10) has length 5e-10 and direction
        // (-0.6, 0.8), so the end moves to (-1.2e-6, 1.6e-6).
        uint16_t mask;
        GeoPoint rs, re;
    } cases[] = {
        {{1, 2}, {kNaN, 0}, 0x2, {1, 2}, {1 + t2, 2}},
        {{kInf, 0}, {5, 5}, 0x1, {5 - t2, 5}, {5, 5}},
        {{kNaN, 0}, {0, kNaN}, 0x3, {0, 0}, {t2, 0}},
        {{kInf, 0}, {kInf, 0}, 0x3, {0, 0}, {t2, 0}},  // equal infinite ends: no finite offset
        {{0, kInf}, {0, -kInf}, 0x3, {0, 0}, {t2, 0}},
        {{3, 3}, {3, 3}, 0x4, {3, 3}, {3 + t2, 3}},
        {{0, 0}, {0, 5e-7}, 0x4, {0, 0}, {0, t2}},
        // Shorter than a unit direction resolves: the line keeps its own direction.
        {{0, 0}, {5e-12, 0}, 0x4, {0, 0}, {t2, 0}},
        {{1, 1}, {1, 1 - 3e-11}, 0x4, {1, 1}, {1, 1 - t2}},
        {{0, 0}, {-3e-10, 4e-10}, 0x4, {0, 0}, {-0.6 * t2, 0.8 * t2}},
        {{0, 0}, {5e-13, -2e-12}, 0x4, {0, 0}, {t2 * 0.24253562503633297, -t2 * 0.97014250014533188}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        GeoRecordBuffer line = LineRecord(c.s, c.e);
        // The plain check comes first, because after the repair the fault can no longer be
        // observed.
        EXPECT_EQ(Check(line), 4);
        EXPECT_EQ(result.geometryMask, c.mask);
        Check(line, kGeoRepair);
        // The 1e-15 margin covers about one rounding step for coordinates near 5 and is far below
        // the 2e-6 offset under test.
        EXPECT_POINT_NEAR(geo_fields::Point(line.bytes, 32), c.rs.x, c.rs.y, 1e-15);
        EXPECT_POINT_NEAR(geo_fields::Point(line.bytes, 50), c.re.x, c.re.y, 1e-15);
        EXPECT_EQ(Check(line), 0) << "a repaired line passes the check";
    }
}

// Finite ends at least the tolerance apart pass untouched, also where an offset between them
// overflows to infinity.
TEST_F(GeoValidate, SoundLinesPassUntouched) {
    const struct {
        GeoPoint s, e;
    } cases[] = {
        {{0, 0}, {1e-6, 0}},  // exactly the tolerance apart
        {{2, 3}, {2, 3 - 2e-6}},
        {{-1e308, 0}, {1e308, 0}},
        {{0, 1e308}, {0, -1e308}},
        {{1e308, 1e308}, {-1e308, -1e308}},
        {{-1e308, 1e308}, {1e308, -1e308}},  // offsets of opposite infinite signs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.e.x);
        GeoRecordBuffer line = LineRecord(c.s, c.e);
        // Repair mode is used on purpose: the exact compares below then prove that a valid line is
        // not rewritten. The difference of 1e308 and -1e308 is 2e308, beyond the range of a
        // double, yet it must not count as a fault.
        EXPECT_EQ(Check(line, kGeoRepair), 0);
        EXPECT_EQ(result.geometryMask, 0);
        EXPECT_POINT_EQ(geo_fields::Point(line.bytes, 32), c.s.x, c.s.y);
        EXPECT_POINT_EQ(geo_fields::Point(line.bytes, 50), c.e.x, c.e.y);
    }
}

TEST_F(GeoValidate, CircleArcAndEllipseBits) {
    // Three faults, the centre, the zero radius and the value 2 at offset 58, give the three bits
    // of 0x7.
    GeoRecordBuffer circle = CircleRecord({kNaN, 0}, 0.0);
    circle.Put<uint16_t>(58, 2);
    Check(circle, kGeoRepair);
    EXPECT_EQ(result.geometryMask, 0x7);
    EXPECT_EQ(geo_fields::Double(circle.bytes, 50), 10.0);
    EXPECT_EQ(Check(circle), 0);

    // The start vector has length 2 and the flag is 3, which gives two bits; the repair shortens
    // the vector to (1, 0).
    GeoRecordBuffer arc = ArcRecord({0, 0}, 1, {2, 0}, {0, 1}, 3);
    Check(arc, kGeoRepair);
    EXPECT_EQ(result.geometryMask, 0x14);
    EXPECT_POINT_EQ(geo_fields::Point(arc.bytes, 58), 1.0, 0.0);

    GeoRecordBuffer ellipse = EllipseRecord({1, 1}, {1, 1}, kNaN);
    ellipse.Put<uint16_t>(76, 5);
    Check(ellipse, kGeoRepair);
    EXPECT_EQ(result.geometryMask, 0x1C);
    EXPECT_EQ(Check(ellipse), 0);  // the axis end point was moved off the centre

    GeoRecordBuffer earc = EllipticArcRecord({0, 0}, {0, 0}, 0.5, {1, 0}, {1, 0}, 0);
    EXPECT_EQ(Check(earc), 4);
    EXPECT_EQ(result.geometryMask, 0xC0);
}

// Start and end are both at 90 degrees. The repair moves the end by 2e-3, twice the angular
// tolerance set here, and the flag decides the side: flag 0 gives about 1.5688 and flag 1 about
// 1.5728, so the arc runs nearly all the way round in its own direction.
TEST_F(GeoValidate, ArcWithCoincidentEndsBecomesAlmostAFullTurn) {
    SetTolerances(1e-6, 1e-3);
    for (uint16_t flag : {0, 1}) {
        SCOPED_TRACE(flag);
        GeoRecordBuffer arc = ArcRecord({0, 0}, 1, {0, 1}, {0, 1}, flag);
        EXPECT_EQ(Check(arc, kGeoRepair), 4);
        EXPECT_EQ(result.geometryMask, 0x20);
        const double end = GeoVectorAngle(geo_fields::Point(arc.bytes, 74));
        EXPECT_NEAR(end, 1.5707963267948966 + (flag ? 2e-3 : -2e-3), 1e-12);
    }
}

TEST_F(GeoValidate, TextGeometryBits) {
    GeoRecordBuffer t = TextRecord(nullptr);
    t.Put(152, kNaN);
    t.Put(186, kInf);
    Check(t, kGeoRepair);
    EXPECT_EQ(result.geometryMask, 0x7);
    EXPECT_POINT_EQ(geo_fields::Point(t.bytes, 152), 0.0, 0.0);
    // An empty string has its own bit, apart from the one a null address contributes above.
    GeoRecordBuffer empty = TextRecord("");
    Check(empty);
    EXPECT_EQ(result.geometryMask, 0x8);
}

TEST_F(GeoValidate, SymbolBits) {
    GeoRecordBuffer def;
    def.Put<uint16_t>(16, 31);
    def.Put(24, kNaN);
    def.Put(58, kInf);
    Check(def, kGeoRepair);
    EXPECT_EQ(result.geometryMask, 0x3);
    // Check filled this mask with 7, so the zero shows that it was written for this type.
    EXPECT_EQ(result.attributeMask, 0);
    GeoRecordBuffer ref;
    ref.Put<uint16_t>(16, 32);
    ref.Put(32, kNaN);
    // Together with the zero y this is a vector without direction, which the repair replaces by
    // (1, 0).
    ref.Put(40, 0.0);
    ref.Put(56, kInf);
    Check(ref, kGeoRepair);
    EXPECT_EQ(result.geometryMask, 0x7);
    EXPECT_EQ(geo_fields::Double(ref.bytes, 32), 1.0);
    EXPECT_POINT_EQ(geo_fields::Point(ref.bytes, 40), 1.0, 0.0);
}

// A spline record over arrays the fixture owns.
struct SplineFixture {
    // The first eight values suit a cubic over four points, and the further ones keep a ninth knot
    // in order.
    double knots[12] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    double weights[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    GeoPoint points[8] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 0}, {7, 1}};
    GeoSplineRecord s{};
    GeoRecordBuffer r;
    SplineFixture(uint16_t degree, uint16_t knotCount, uint16_t pointCount) {
        s.header[16] = 10;
        s.closure = -1;
        s.degree = degree;
        s.knotCount = knotCount;
        s.pointCount = pointCount;
        s.knots = knots;
        s.points = points;
        Store();
    }
    // Edits to s have no effect on the check until this runs; the constructor calls it once.
    void Store() { std::memcpy(r.bytes, &s, sizeof s); }
    GeoSplineRecord Load() const {
        GeoSplineRecord out;
        std::memcpy(&out, r.bytes, sizeof out);
        return out;
    }
};

// The counts must satisfy knots = points + degree + 1. Eight knots and four points fit degree 3;
// nine knots make the repair write 9 - 4 - 1 = 4.
TEST_F(GeoValidate, SplineDegreeAgainstTheCounts) {
    SplineFixture good(3, 8, 4);
    EXPECT_EQ(Check(good.r), 0);
    SplineFixture nine(3, 9, 4);
    EXPECT_EQ(Check(nine.r), 4);
    EXPECT_EQ(result.geometryMask, 0x10);
    Check(nine.r, kGeoRepair);
    // The unary plus hands the macro a promoted value instead of a reference to the record's
    // field.
    EXPECT_EQ(+nine.Load().degree, 4);

    // No more knots than control points: the bit stays and no wrapped degree is written.
    for (uint16_t knots : {4, 3, 5}) {
        // The computed degrees are -1, -2 and 0. The negative ones would wrap in an unsigned
        // 16-bit field, 65535 for the first, so the old degree 3 has to stay.
        SCOPED_TRACE(knots);
        SplineFixture few(3, knots, 4);
        Check(few.r, kGeoRepair);
        // Only this bit is tested, as other bits may accompany such counts.
        EXPECT_TRUE(result.geometryMask & 0x10);
        EXPECT_EQ(+few.Load().degree, 3);
    }
    SplineFixture zero(0, 8, 4);
    Check(zero.r, kGeoRepair);
    EXPECT_EQ(result.geometryMask, 0x12);
    // A zero degree with usable counts is recovered: 8 - 4 - 1 = 3.
    EXPECT_EQ(+zero.Load().degree, 3);
}

TEST_F(GeoValidate, SplineKnotOrderIncludesTheLastPair) {
    SplineFixture last(3, 8, 4);
    // The knots end in 1, 1, 1, 0.5. The repair raises a falling knot to the one before it, so the
    // last returns to 1.0.
    last.knots[7] = 0.5;
    EXPECT_EQ(Check(last.r), 4);
    EXPECT_EQ(result.geometryMask, 0x20);
    Check(last.r, kGeoRepair);
    EXPECT_EQ(last.knots[7], 1.0);
    SplineFixture first(3, 8, 4);
    // Here the second knot is the falling one and is lifted to 0.5; the first knot stays.
    first.knots[0] = 0.5;
    Check(first.r, kGeoRepair);
    EXPECT_EQ(result.geometryMask, 0x20);
    EXPECT_EQ(first.knots[1], 0.5);
}

TEST_F(GeoValidate, SplineArraysWeightsAndRange) {
    SplineFixture f(3, 8, 4);
    // Three faults for three bits: an invalid closure, the rational flag with a null weight array,
    // and a range start without the explicit range flag.
    f.s.closure = -5;
    f.s.flags = kGeoSplineRational;
    f.s.paramStart = 0.5;
    f.Store();
    Check(f.r, kGeoRepair);
    EXPECT_EQ(result.geometryMask, 0x1 | 0x80 | 0x400);
    const GeoSplineRecord repaired = f.Load();
    EXPECT_EQ(+repaired.closure, -1);
    EXPECT_EQ(+repaired.flags, 0);
    const double start = repaired.paramStart;
    EXPECT_EQ(start, 0.0);

    SplineFixture g(3, 8, 4);
    // The opposite case: weights are present without the rational flag, and the explicit range is
    // empty. The repair drops the range flag instead of widening the range.
    g.s.weights = g.weights;
    g.s.flags = kGeoSplineExplicitRange;
    g.s.paramStart = 1;
    g.s.paramEnd = 1;
    g.Store();
    Check(g.r, kGeoRepair);
    EXPECT_EQ(result.geometryMask, 0x100 | 0x200);
    EXPECT_EQ(+g.Load().flags, 0);

    // With no counts and no arrays six bits appear together, and the check must get through
    // without reading a null array.
    SplineFixture h(0, 0, 0);
    h.s.knots = nullptr;
    h.s.points = nullptr;
    h.Store();
    Check(h.r);
    EXPECT_EQ(result.geometryMask, 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40);

    SplineFixture same(1, 4, 2);
    // Degree and counts agree, 4 = 2 + 1 + 1, so the coincident points are the sole fault.
    same.points[1] = same.points[0];
    Check(same.r);
    EXPECT_EQ(result.geometryMask, 0x800);
    SplineFixture single(1, 3, 1);
    Check(single.r);
    EXPECT_EQ(result.geometryMask, 0x800);  // a single control point
}

}  // namespace
