// Spline evaluation against the substitute host: orders above 5 borrow their work rows from host
// memory and give them back, a refused block fails the evaluation without leaking, and orders up
// to 5 send no host message at all.
#include "geo_spline_support.h"
#include "geo_test_support.h"
#include "geometry/geo_spline.h"
#include "host/host_messages.h"
#include "hostsim/test_host.h"

namespace {

class GeoSplineHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(HostSetDistanceTolerance(1e-6), 1);
        ASSERT_EQ(HostSetAngleTolerance(1e-6), 1);
        host_.Trace().Clear();
    }
    hostsim::SimMemory& Memory() { return host_->Memory(); }
    hostsim::TestHost host_;
};

TEST_F(GeoSplineHost, DegreesFiveAndSixMatchDeBoorAndReturnEveryBlock) {
    for (uint16_t degree : {5, 6}) {
        ExpectMatchesDeBoor(ClampedTestSpline(degree));
        EXPECT_EQ(Memory().LiveCount(), 0u) << degree;
    }
    EXPECT_FALSE(host_.Trace().Of(kMsgAllocateBlock).empty());
    EXPECT_EQ(host_.Trace().Of(kMsgAllocateBlock).size(), host_.Trace().Of(kMsgFreeBlock).size());
    EXPECT_TRUE(host_.Trace().Diagnostics().empty());
}

TEST_F(GeoSplineHost, DegreesUpToFourSendNoHostMessage) {
    for (uint16_t degree : {1, 2, 3, 4}) {
        const TestSpline s = ClampedTestSpline(degree);
        GeoSplinePointResult r;
        ASSERT_EQ(GeoSplinePoint(s.record, 1.3, &r), 1);
        GeoPoint first;
        GeoPoint second;
        ASSERT_EQ(GeoSplineDerivatives(s.record, 1.3, &first, &second), 1);
    }
    EXPECT_EQ(host_.Trace().MessageCount(), 0u);
}

TEST_F(GeoSplineHost, RefusedHostBlockFailsTheEvaluationWithoutALeak) {
    const TestSpline s = ClampedTestSpline(5);
    // The evaluation's rows, the block table, the basis' lower rows: refuse each in turn.
    for (uint64_t nth : {1, 2, 3}) {
        Memory().FailAllocation(nth);
        GeoSplinePointResult r{{-7, -7}, 99};
        EXPECT_EQ(GeoSplinePoint(s.record, 1.3, &r), 0) << nth;
        EXPECT_POINT_EQ(r.point, -7.0, -7.0);
        EXPECT_EQ(Memory().LiveCount(), 0u) << nth;
        Memory().FailAllocation(0);
    }
    GeoSplinePointResult r;
    EXPECT_EQ(GeoSplinePoint(s.record, 1.3, &r), 1);
    EXPECT_TRUE(host_.Trace().Diagnostics().empty());
}

}  // namespace
