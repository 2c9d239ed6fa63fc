// Record conversion in the substitute host's coordinate model: the points and lengths of the
// elementary types are scaled by the group of the record's layer, into and out of stored
// coordinates; other types and other bytes are copied unchanged.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "host/host_messages.h"
#include "hostsim/sim_host.h"

namespace {

using hostsim::SimHost;

struct Record {
    uint8_t bytes[228] = {};
    Record(uint16_t type, uint16_t layer) {
        std::memcpy(bytes + 16, &type, 2);
        std::memcpy(bytes + 22, &layer, 2);
    }
    void Set(int offset, double value) { std::memcpy(bytes + offset, &value, 8); }
    double Get(int offset) const {
        double value = 0;
        std::memcpy(&value, bytes + offset, 8);
        return value;
    }
};

// Converts the record through 2198 and copies the host's answer back over it.
bool Convert(SimHost& host, Record& record, WPARAM wparam) {
    const LRESULT copy = SendMessageA(host.Window(), kMsgConvertRecord, wparam, reinterpret_cast<LPARAM>(record.bytes));
    if (copy == 0) {
        return false;
    }
    std::memcpy(record.bytes, reinterpret_cast<const void*>(copy), 228);
    return true;
}

TEST(SimRecordConversion, LinePointsFollowTheGroupOfTheirLayer) {
    SimHost host;
    host.Coordinates().groupScale[2] = 10.0;
    Record line(1, 35);
    line.Set(32, 1.0);
    line.Set(40, 2.0);
    line.Set(50, 3.0);
    line.Set(58, 4.0);
    ASSERT_TRUE(Convert(host, line, 0x8001));
    EXPECT_EQ(line.Get(32), 10.0);
    EXPECT_EQ(line.Get(40), 20.0);
    EXPECT_EQ(line.Get(50), 30.0);
    EXPECT_EQ(line.Get(58), 40.0);
    ASSERT_TRUE(Convert(host, line, 0x0001));
    EXPECT_EQ(line.Get(32), 1.0);
    EXPECT_EQ(line.Get(58), 4.0);
}

TEST(SimRecordConversion, ACircleRadiusIsScaledAsALength) {
    SimHost host;
    host.Coordinates().groupScale[0] = 4.0;
    Record circle(3, 0);
    circle.Set(32, 1.0);
    circle.Set(50, 2.5);
    ASSERT_TRUE(Convert(host, circle, 0x8002));
    EXPECT_EQ(circle.Get(32), 4.0);
    EXPECT_EQ(circle.Get(50), 10.0);
}

TEST(SimRecordConversion, OtherTypesAndGroupsOfScale1AreCopiedUnchanged) {
    SimHost host;
    host.Coordinates().groupScale[0] = 4.0;
    Record spline(10, 0);
    spline.Set(44, 0.5);
    ASSERT_TRUE(Convert(host, spline, 0x8001));
    EXPECT_EQ(spline.Get(44), 0.5);
    Record line(1, 20);
    line.Set(32, 7.0);
    ASSERT_TRUE(Convert(host, line, 0x8001));
    EXPECT_EQ(line.Get(32), 7.0);
}

TEST(SimRecordConversion, AGroupWithoutAScaleGetsTheFailureAnswer) {
    SimHost host;
    host.Coordinates().groupScale[5] = 0.0;
    Record point(2, 5 * 16);
    EXPECT_FALSE(Convert(host, point, 0x8001));
    ASSERT_EQ(host.Trace().Diagnostics().size(), 1u);
}

}  // namespace
