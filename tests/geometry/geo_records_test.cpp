// Byte layouts of the geometry records: the stored 52-byte matrix, the 18-byte intersection item
// and the spline form of an entity record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geometry/geo_matrix.h"
#include "geometry/geo_records.h"

namespace {

// Copies records into byte arrays and checks fields at fixed offsets, so that a change of order,
// width or padding shows up as a failed test. DoubleAt reads through memcpy because offsets such
// as 18 or 44 are not aligned for a double. The byte checks expect a little-endian machine with
// 8-byte pointers.
double DoubleAt(const unsigned char* bytes, size_t offset) {
    double v;
    std::memcpy(&v, bytes + offset, 8);
    return v;
}

TEST(GeoRecords, StoredTranslationMatrixIsSixDoublesThenFourZeroBytes) {
    const GeoMatrix m = GeoMatrixTranslation(GeoPoint{2.0, 3.0});
    unsigned char bytes[sizeof(GeoMatrix)];
    // The filler is not 0, so the zero bytes expected at the end can come from the matrix alone.
    std::memset(bytes, 0xAA, sizeof bytes);
    std::memcpy(bytes, &m, sizeof m);
    ASSERT_EQ(sizeof bytes, 52u);
    const double expected[6] = {1.0, 0.0, 0.0, 1.0, 2.0, 3.0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(DoubleAt(bytes, 8 * i), expected[i]) << "double " << i;
    }
    for (int i = 48; i < 52; ++i) {
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    }
    // Little-endian: the double 2.0 is 00 .. 00 40 at offset 32.
    EXPECT_EQ(bytes[32 + 7], 0x40);
    EXPECT_EQ(bytes[32], 0x00);
}

TEST(GeoRecords, MatrixArrayHasA52ByteStride) {
    GeoMatrix ms[2];
    // Six doubles and 4 bytes make 52; padding to a multiple of 8 would make it 56.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&ms[1]) - reinterpret_cast<unsigned char*>(&ms[0]), 52);
}

TEST(GeoRecords, IntersectionItemsHaveAn18ByteStrideWithTheFlagAfterY) {
    // 8 + 8 + 2 bytes make 18, so the second item's flag is at 18 + 16 = 34.
    GeoIntersectionPoint items[2] = {{1.5, -2.0, 0x4}, {3.0, 4.0, 0x1}};
    const auto* bytes = reinterpret_cast<const unsigned char*>(items);
    EXPECT_EQ(DoubleAt(bytes, 0), 1.5);
    EXPECT_EQ(DoubleAt(bytes, 8), -2.0);
    EXPECT_EQ(bytes[16], 0x04);
    EXPECT_EQ(bytes[17], 0x00);
    EXPECT_EQ(DoubleAt(bytes, 18), 3.0);
    EXPECT_EQ(bytes[34], 0x01);
}

TEST(GeoRecords, SplineRecordFieldsSitAtTheirByteOffsets) {
    std::vector<double> knots = {0, 0, 1, 1};
    std::vector<GeoPoint> points = {{0, 0}, {1, 1}};
    GeoSplineRecord r{};
    r.closure = -1;
    r.degree = 1;
    r.knotCount = 4;
    r.pointCount = 2;
    r.spanCount = 1;
    r.flags = 0x3;
    r.paramStart = 0.25;
    r.paramEnd = 0.75;
    r.knots = knots.data();
    r.points = points.data();
    // The pointer to the points starts at 76 and takes 8 bytes, which makes 84. The copy runs for
    // sizeof r, so the array has to match the record's size.
    unsigned char bytes[84];
    std::memcpy(bytes, &r, sizeof r);
    // -1 in two bytes is FF FF. The values checked after it are below 256, so the low byte holds
    // the whole number.
    EXPECT_EQ(bytes[32], 0xFF);
    EXPECT_EQ(bytes[33], 0xFF);
    EXPECT_EQ(bytes[34], 1);
    EXPECT_EQ(bytes[36], 4);
    EXPECT_EQ(bytes[38], 2);
    EXPECT_EQ(bytes[40], 1);
    EXPECT_EQ(bytes[42], 3);
    EXPECT_EQ(DoubleAt(bytes, 44), 0.25);
    EXPECT_EQ(DoubleAt(bytes, 52), 0.75);
    uint64_t knotAddress;
    std::memcpy(&knotAddress, bytes + 60, 8);
    EXPECT_EQ(knotAddress, reinterpret_cast<uint64_t>(knots.data()));
    uint64_t pointAddress;
    std::memcpy(&pointAddress, bytes + 76, 8);
    EXPECT_EQ(pointAddress, reinterpret_cast<uint64_t>(points.data()));
}

}  // namespace
