// Geometry validation: the degenerate records of each type are refused at ε = 1e-11, records
// just above it pass, and types without a geometric check always pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "host/host_entity_record.h"
#include "host/host_entity_validation.h"

namespace {

namespace hr = host_record;

// A test case here is a record built in memory: the constructor sets the type over zeroed bytes, a
// builder below fills in fields of that type, and the table test hands the bytes to
// HostValidateGeometry and compares the answer with 0 or 1. A Record holds its bytes itself and
// can be returned by value, but a spline's array fields hold bare addresses, so those arrays must
// outlive the record.
struct Record {
    uint8_t bytes[kHostEntityRecordBytes] = {};
    explicit Record(uint16_t type) { hr::Set(bytes, hr::kType, type); }
};

// The line starts at (1, 1), not at the origin, so its length shows only in the difference of the
// two points. Doubles near 1 lie about 2e-16 apart, which keeps 5e-12 and 2e-11 on their own sides
// of the limit.
Record Line(double length) {
    Record r(hr::kLine);
    hr::SetPoint(r.bytes, hr::kLineStart, {1, 1});
    hr::SetPoint(r.bytes, hr::kLineEnd, {1 + length, 1});
    return r;
}

// The ends are stored as cosine and sine, not as angles. From 0 to 2π they become (1, 0) and about
// (1, -2.4e-16), which agree within the tolerance, so a full turn counts as equal ends.
Record Arc(double radius, double start, double end) {
    Record r(hr::kArc);
    hr::Set(r.bytes, hr::kRadius, radius);
    hr::Set(r.bytes, hr::kArcStartCos, std::cos(start));
    hr::Set(r.bytes, hr::kArcStartSin, std::sin(start));
    hr::Set(r.bytes, hr::kArcEndCos, std::cos(end));
    hr::Set(r.bytes, hr::kArcEndSin, std::sin(end));
    return r;
}

Record Text(const char* text) {
    Record r(hr::kText);
    hr::SetText(r.bytes, text);
    return r;
}

// The axis is the distance from the centre (2, 2) to the axis end. With axis 0 the stored end is
// (2, 2), which is not zero, so the refusal has to come from comparing it with the centre.
Record Ellipse(uint16_t type, double axis, double ratio) {
    Record r(type);
    hr::SetPoint(r.bytes, hr::kCentre, {2, 2});
    hr::SetPoint(r.bytes, hr::kAxisEnd, {2, 2 + axis});
    hr::Set(r.bytes, hr::kAxisRatio, ratio);
    return r;
}

// Gives the splines a non-null address for knots, points and weights. Its values are all zero and
// the complete splines still pass, so the check does not judge what the arrays hold.
const double g_array[4] = {};

Record Spline(uint16_t knots, const void* knotArray, uint16_t points, const void* pointArray, uint16_t flags,
              const void* weights) {
    Record r(hr::kSpline);
    hr::Set(r.bytes, hr::kKnotCount, knots);
    hr::Set<uint64_t>(r.bytes, hr::kKnots, reinterpret_cast<uintptr_t>(knotArray));
    hr::Set(r.bytes, hr::kPointCount, points);
    hr::Set<uint64_t>(r.bytes, hr::kControlPoints, reinterpret_cast<uintptr_t>(pointArray));
    hr::Set(r.bytes, hr::kSplineFlags, flags);
    hr::Set<uint64_t>(r.bytes, hr::kWeights, reinterpret_cast<uintptr_t>(weights));
    return r;
}

Record Image(GeoPoint corner1, GeoPoint corner2, GeoPoint boxTopLeft, GeoPoint boxBottomRight) {
    Record r(hr::kImage);
    hr::SetPoint(r.bytes, hr::kCorner1, corner1);
    hr::SetPoint(r.bytes, hr::kCorner2, corner2);
    hr::SetPoint(r.bytes, hr::kImageBox, boxTopLeft);
    // The box is two points in a row, the second 16 bytes after the first.
    hr::SetPoint(r.bytes, hr::kImageBox + 16, boxBottomRight);
    return r;
}

// Two texts end in the byte 0x82: after "ab" it is a lead byte without its trail and the text is
// refused, while in "a\x82\x82" it is the trail of a whole character. The arc from 0.5 to -0.5 has
// one cosine, 0.878, and sines of opposite sign, so both numbers must be compared.
TEST(HostValidateGeometry, RefusesDegenerateRecordsOfEachType) {
    const struct {
        const char* name;
        Record record;
        int32_t valid;
    } cases[] = {
        {"line 5e-12", Line(5e-12), 0},
        {"line 2e-11", Line(2e-11), 1},
        {"line 0", Line(0), 0},
        {"circle radius 5e-12",
         [] {
             Record r(hr::kCircle);
             hr::Set(r.bytes, hr::kRadius, 5e-12);
             return r;
         }(),
         0},
        {"circle radius 1",
         [] {
             Record r(hr::kCircle);
             hr::Set(r.bytes, hr::kRadius, 1.0);
             return r;
         }(),
         1},
        {"arc equal angles", Arc(1, 0.5, 0.5), 0},
        {"arc full turn", Arc(1, 0, 2 * M_PI), 0},
        {"arc quarter", Arc(1, 0, M_PI / 2), 1},
        {"arc radius 0", Arc(0, 0, M_PI / 2), 0},
        {"arc same cosine other sine", Arc(1, 0.5, -0.5), 1},
        {"text null", Text(nullptr), 0},
        {"text empty", Text(""), 0},
        {"text two letters and a lead byte", Text("ab\x82"), 0},
        {"text full-width and a letter",
         Text("\x82\xA0"
              "a"),
         1},
        {"text ending in a full-width character", Text("a\x82\x82"), 1},
        {"ellipse", Ellipse(hr::kEllipse, 1, 0.5), 1},
        {"ellipse without axis", Ellipse(hr::kEllipse, 5e-12, 0.5), 0},
        {"ellipse ratio 5e-12", Ellipse(hr::kEllipse, 1, 5e-12), 0},
        {"elliptic arc without axis", Ellipse(hr::kEllipticArc, 0, 1), 0},
        {"elliptic arc", Ellipse(hr::kEllipticArc, 1, 2), 1},
        {"spline", Spline(4, g_array, 2, g_array, 0, nullptr), 1},
        {"spline no knots", Spline(0, g_array, 2, g_array, 0, nullptr), 0},
        {"spline null knots", Spline(4, nullptr, 2, g_array, 0, nullptr), 0},
        {"spline no points", Spline(4, g_array, 0, g_array, 0, nullptr), 0},
        {"spline null points", Spline(4, g_array, 2, nullptr, 0, nullptr), 0},
        {"spline rational without weights", Spline(4, g_array, 2, g_array, 1, nullptr), 0},
        {"spline rational", Spline(4, g_array, 2, g_array, 1, g_array), 1},
        {"spline range flag without weights", Spline(4, g_array, 2, g_array, 2, nullptr), 1},
        {"image", Image({0, 0}, {10, 5}, {0, 5}, {10, 0}), 1},
        {"image same x", Image({0, 0}, {0, 5}, {0, 5}, {10, 0}), 0},
        {"image same y", Image({0, 5}, {10, 5}, {0, 5}, {10, 0}), 0},
        {"image empty box", Image({0, 0}, {10, 5}, {3, 3}, {3, 3}), 0},
        {"point", Record(hr::kPoint), 1},
        {"composite", Record(hr::kComposite), 1},
        {"symbol reference", Record(hr::kSymbolReference), 1},
    };
    // EXPECT_EQ lets the loop run on after a mismatch, and the name tells which row failed.
    for (const auto& c : cases) {
        EXPECT_EQ(HostValidateGeometry(c.record.bytes), c.valid) << c.name;
    }
    EXPECT_EQ(HostValidateGeometry(nullptr), 0);
}

}  // namespace
