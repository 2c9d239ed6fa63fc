// Shared pieces of the geometry tests: a fixture that binds a tolerance record of its own with
// both tolerances set explicitly, record builders that write entity fields at their byte
// offsets, and point matchers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "geometry/geo_records.h"
#include "host/host_tolerance.h"

// Binds a local tolerance record (distance and angle tolerance 1e-6 unless a test sets others)
// and restores whatever was bound before.
class GeoTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_hostTolerance;
        g_hostTolerance = &record_;
        SetTolerances(1e-6, 1e-6);
    }
    void TearDown() override { g_hostTolerance = saved_; }

    static void SetTolerances(double distance, double angle) {
        ASSERT_EQ(HostSetDistanceTolerance(distance), 1);
        ASSERT_EQ(HostSetAngleTolerance(angle), 1);
    }

private:
    HostToleranceRecord record_{};
    HostToleranceRecord* saved_ = nullptr;
};

// A 228-byte record buffer, the size every caller keeps records in.
struct GeoRecordBuffer {
    alignas(8) unsigned char bytes[228] = {};

    template <typename T>
    void Put(size_t offset, T value) {
        std::memcpy(bytes + offset, &value, sizeof value);
    }
    void PutPoint(size_t offset, GeoPoint p) {
        Put(offset, p.x);
        Put(offset + 8, p.y);
    }
    const void* data() const { return bytes; }
};

inline GeoRecordBuffer LineRecord(GeoPoint start, GeoPoint end, uint8_t startEnd = 0, uint8_t endEnd = 0) {
    GeoRecordBuffer r;
    r.Put<uint16_t>(16, 1);
    r.Put<uint8_t>(30, startEnd);
    r.Put<uint8_t>(31, endEnd);
    r.PutPoint(32, start);
    r.PutPoint(50, end);
    return r;
}

inline GeoRecordBuffer CircleRecord(GeoPoint centre, double radius) {
    GeoRecordBuffer r;
    r.Put<uint16_t>(16, 3);
    r.PutPoint(32, centre);
    r.Put(50, radius);
    return r;
}

inline GeoRecordBuffer ArcRecord(GeoPoint centre, double radius, GeoPoint startDir, GeoPoint endDir, uint16_t reverse) {
    GeoRecordBuffer r = CircleRecord(centre, radius);
    r.Put<uint16_t>(16, 4);
    r.PutPoint(58, startDir);
    r.PutPoint(74, endDir);
    r.Put<uint16_t>(90, reverse);
    return r;
}

inline GeoRecordBuffer EllipseRecord(GeoPoint centre, GeoPoint axisEnd, double ratio) {
    GeoRecordBuffer r;
    r.Put<uint16_t>(16, 6);
    r.PutPoint(32, centre);
    r.PutPoint(50, axisEnd);
    r.Put(68, ratio);
    return r;
}

inline GeoRecordBuffer EllipticArcRecord(GeoPoint centre, GeoPoint axisEnd, double ratio, GeoPoint startDir,
                                         GeoPoint endDir, uint16_t reverse) {
    GeoRecordBuffer r = EllipseRecord(centre, axisEnd, ratio);
    r.Put<uint16_t>(16, 7);
    r.PutPoint(76, startDir);
    r.PutPoint(92, endDir);
    r.Put<uint16_t>(108, reverse);
    return r;
}

#define EXPECT_POINT_NEAR(actual, ex, ey, eps)  \
    do {                                        \
        const GeoPoint geoActual_ = (actual);   \
        EXPECT_NEAR(geoActual_.x, (ex), (eps)); \
        EXPECT_NEAR(geoActual_.y, (ey), (eps)); \
    } while (0)

#define EXPECT_POINT_EQ(actual, ex, ey)       \
    do {                                      \
        const GeoPoint geoActual_ = (actual); \
        EXPECT_EQ(geoActual_.x, (ex));        \
        EXPECT_EQ(geoActual_.y, (ey));        \
    } while (0)
