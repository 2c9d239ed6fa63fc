// Coordinate conversion: the flags on the word parameter, the layer group in each request, the
// refusal of layers from 1072 under per-group conversion, angles through their direction, and
// record conversion through the host's converted copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "host/host_coordinates.h"
#include "host/host_messages.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::RequestValue;
using hostsim::TestHost;

// Each test gets its own host, so group scales, flags and set answers do not carry over to the
// next test.
class HostCoordinates : public ::testing::Test {
protected:
    TestHost host;
};

// Flags 2 and 3 both contain the bit with value 2, which asks for conversion per group. Groups
// hold 16 layers, so 1071 is the last layer of group 66 and 1072 is the first one refused.
TEST_F(HostCoordinates, PerGroupFlagsRefuseLayer1072WithoutSending) {
    GeoPoint point = {1, 2};
    EXPECT_EQ(HostConvertPoint(2, 1072, &point), 0);
    EXPECT_EQ(HostConvertPointFromStored(3, 2000, &point), 0);
    EXPECT_TRUE(host.Trace().Entries().empty());
    EXPECT_EQ(point.x, 1);
    EXPECT_EQ(point.y, 2);
}

TEST_F(HostCoordinates, WithoutPerGroupFlagsLayer1072SendsGroup67) {
    GeoPoint point = {1, 2};
    // Flag 1 lacks the per-group bit, so the layer is not checked and its group, 1072 / 16 = 67,
    // is sent as it is. Bit 15 is added for the direction into stored coordinates: 1 becomes
    // 0x8001.
    EXPECT_EQ(HostConvertPoint(1, 1072, &point), 1);
    const auto sent = host.Trace().Of(kMsgConvertPoint);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wparam, 0x8001u);
    // Two doubles and the 16-bit group make 8 + 8 + 2 = 18 bytes, without padding at the end.
    ASSERT_EQ(sent[0].request.size(), 18u);
    EXPECT_EQ(RequestValue<double>(sent[0], 0), 1.0);
    EXPECT_EQ(RequestValue<double>(sent[0], 8), 2.0);
    EXPECT_EQ(RequestValue<uint16_t>(sent[0], 16), 67);
}

TEST_F(HostCoordinates, PointsGoIntoAndOutOfTheGroupsStoredScale) {
    // Layer 35 belongs to group 35 / 16 = 2, so this scale applies: 1.5 becomes 6 and -2 becomes
    // -8, and the way back divides by 4 again.
    host->Coordinates().groupScale[2] = 4.0;
    GeoPoint point = {1.5, -2};
    ASSERT_EQ(HostConvertPoint(3, 35, &point), 1);
    EXPECT_EQ(point.x, 6.0);
    EXPECT_EQ(point.y, -8.0);
    // The flags are passed with bit 15 already set, to show that this direction removes it: 0x8003
    // is sent as 3.
    ASSERT_EQ(HostConvertPointFromStored(0x8003, 35, &point), 1);
    EXPECT_EQ(point.x, 1.5);
    EXPECT_EQ(point.y, -2.0);
    EXPECT_EQ(host.Trace().Of(kMsgConvertPoint)[1].wparam, 3u) << "bit 15 cleared out of stored coordinates";
}

TEST_F(HostCoordinates, ARefusedPointIsLeftUnchanged) {
    host->SetAnswer(kMsgConvertPoint, 0);
    // A scale other than 1 makes a conversion visible: had it been applied, x would be 3 and not
    // 1.
    host->Coordinates().groupScale[0] = 3.0;
    GeoPoint point = {1, 1};
    EXPECT_EQ(HostConvertPoint(1, 0, &point), 0);
    EXPECT_EQ(point.x, 1.0);
}

TEST_F(HostCoordinates, LengthOfLayer35SendsGroup2) {
    host->Coordinates().groupScale[2] = 0.5;
    double length = 10;
    EXPECT_EQ(HostLengthToStored(35, &length), 1);
    EXPECT_EQ(length, 5.0);
    EXPECT_EQ(HostLengthFromStored(35, &length), 1);
    EXPECT_EQ(length, 10.0);
    const auto sent = host.Trace().Of(kMsgConvertLength);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].wparam, 0x8002u);
    EXPECT_EQ(sent[1].wparam, 2u);
    EXPECT_EQ(RequestValue<uint64_t>(sent[0], 0), 2u);
    // The request carries the address of the caller's double, not its value, so the converted
    // length is written straight into the variable.
    EXPECT_EQ(RequestValue<uint64_t>(sent[0], 8), reinterpret_cast<uint64_t>(&length));
}

TEST_F(HostCoordinates, AnglesComeBackThroughTheArcTangentOfTheirDirection) {
    double angle = 0;
    EXPECT_EQ(HostConvertAngleToStored(&angle), 1);
    EXPECT_EQ(angle, 0.0);
    // The angle is sent as its cosine and sine and rebuilt from the direction that comes back. An
    // angle of 3π/2 has the direction (0, -1), which the arc tangent gives as -π/2: the same
    // direction, but not the same number.
    angle = 3 * std::numbers::pi / 2;
    EXPECT_EQ(HostConvertAngleFromStored(&angle), 1);
    EXPECT_NEAR(angle, -std::numbers::pi / 2, 1e-15);
    const auto sent = host.Trace().Of(kMsgConvertDirection);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].wparam, 0x8001u);
    EXPECT_EQ(sent[1].wparam, 1u);
    EXPECT_EQ(RequestValue<double>(sent[1], 8), std::sin(3 * std::numbers::pi / 2));
}

// Unlike points, vectors are not copied into a request: the host works on the caller's own two
// doubles. A null pointer is refused before anything is sent, so the trace stays at two messages.
TEST_F(HostCoordinates, VectorsSendTheirOwnAddress) {
    GeoPoint vector = {0, 1};
    EXPECT_EQ(HostConvertVectorToStored(&vector), 1);
    EXPECT_EQ(HostConvertVectorFromStored(&vector), 1);
    const auto sent = host.Trace().Of(kMsgConvertDirection);
    EXPECT_EQ(sent[0].lparam, reinterpret_cast<LPARAM>(&vector));
    EXPECT_EQ(sent[1].wparam, 1u);
    EXPECT_EQ(HostConvertVectorToStored(nullptr), 0);
    EXPECT_EQ(host.Trace().Of(kMsgConvertDirection).size(), 2u);
}

// A line record: type 1, 68 bytes.
struct LineBuffer {
    // The buffer has the full 228 bytes although a line uses just 68, which leaves room to see
    // whether a conversion touches bytes beyond the line.
    uint8_t bytes[228] = {};
    LineBuffer() {
        const uint16_t type = 1;
        std::memcpy(bytes + 16, &type, 2);
        bytes[22] = 35;
        // Each byte from 32 to 67 holds its own index, so a changed or shifted byte shows up when
        // the records are compared.
        for (int i = 32; i < 68; ++i) {
            bytes[i] = static_cast<uint8_t>(i);
        }
    }
};

TEST_F(HostCoordinates, RecordsAreReplacedByTheHostsCopyOfTheirSize) {
    LineBuffer line;
    line.bytes[100] = 0xAB;  // beyond the line's size: never touched
    host->SetAnswer(kMsgConvertRecord, reinterpret_cast<LRESULT>(host->ConversionBuffer()));
    // The whole conversion buffer is filled, well past the line's 68 bytes, so copying too much
    // would put 0x5A into byte 68 as well. The set answer just hands back this buffer, so the
    // pattern is what gets copied.
    std::memset(host->ConversionBuffer(), 0x5A, 228);
    EXPECT_EQ(HostConvertRecordForStoring(1, line.bytes), 1);
    EXPECT_EQ(line.bytes[0], 0x5A);
    EXPECT_EQ(line.bytes[67], 0x5A);
    EXPECT_EQ(line.bytes[68], 0);
    EXPECT_EQ(line.bytes[100], 0xAB);
    EXPECT_EQ(host.Trace().Of(kMsgConvertRecord)[0].wparam, 0x8001u);
}

TEST_F(HostCoordinates, TheSubstituteCopiesRecordsUnchangedAndTracesThem) {
    LineBuffer line;
    const LineBuffer original;
    EXPECT_EQ(HostConvertRecordFromStored(0x8002, line.bytes), 1);
    EXPECT_EQ(std::memcmp(line.bytes, original.bytes, 228), 0);
    const auto sent = host.Trace().Of(kMsgConvertRecord);
    EXPECT_EQ(sent[0].wparam, 2u);
    // The request is 68 bytes long, so what is sent follows the size of the record's type and not
    // that of the buffer.
    EXPECT_EQ(sent[0].request.size(), 68u);
}

// A null answer means the host made no converted copy: nothing may be copied from address 0.
TEST_F(HostCoordinates, ANullConvertedRecordFailsAndLeavesTheRecord) {
    LineBuffer line;
    const LineBuffer original;
    host->SetAnswer(kMsgConvertRecord, 0);
    // Both directions are tried on the same record, and the comparison at the end covers all 228
    // bytes, so neither call may have written anything.
    EXPECT_EQ(HostConvertRecordForStoring(3, line.bytes), 0);
    EXPECT_EQ(HostConvertRecordFromStored(3, line.bytes), 0);
    EXPECT_EQ(std::memcmp(line.bytes, original.bytes, 228), 0);
}

TEST_F(HostCoordinates, ARecordWithoutASizeIsRefusedWithoutSending) {
    LineBuffer polyline;
    // Overwrites the low byte of the type, turning 1 into 9, a type without a fixed size. Without
    // a size there is no telling how much to copy, so the call ends with 0 before a message is
    // sent.
    polyline.bytes[16] = 9;
    EXPECT_EQ(HostConvertRecordForStoring(1, polyline.bytes), 0);
    EXPECT_EQ(HostConvertRecordForStoring(1, nullptr), 0);
    EXPECT_TRUE(host.Trace().Entries().empty());
}

TEST_F(HostCoordinates, FlagsAreTheLow16BitsOf1773) {
    host->Coordinates().flags = 3;
    EXPECT_EQ(HostGetCoordinateFlags(), 3);
    // 0x10002 has a bit above the low 16; cutting it off leaves 2.
    host->SetAnswer(kMsgGetCoordinateFlags, 0x10002);
    EXPECT_EQ(HostGetCoordinateFlags(), 2);
}

}  // namespace
