// A fixture for spline tests that take host memory: a substitute host with both tolerances at
// 1e-6, whose memory the tests watch for refused blocks and leaks.
#pragma once

#include <gtest/gtest.h>

#include "host/host_tolerance.h"
#include "hostsim/test_host.h"

class GeoSplineHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(HostSetDistanceTolerance(1e-6), 1);
        ASSERT_EQ(HostSetAngleTolerance(1e-6), 1);
    }
    hostsim::SimMemory& Memory() { return host_->Memory(); }
    hostsim::TestHost host_;
};
