// The tolerance binding (message 2164), the tolerance setters, and the text width mode (message
// 2117); the getters are inline in the header.
#include "host/host_tolerance.h"

#include "host/host_messages.h"
#include "host/host_transport.h"

HostToleranceRecord* g_hostTolerance = nullptr;

void HostFetchTolerances() { HostSendMessage(kMsgFetchTolerances, 0, HostAddressParam(&g_hostTolerance)); }

void HostFetchTolerancesB() { HostFetchTolerances(); }

// Stores a tolerance and its flag byte. "Not greater than or equal to 0" refuses negative values
// and NaN alike; nothing is stored without a bound record.
static int32_t StoreTolerance(double HostToleranceRecord::*value, uint8_t HostToleranceRecord::*flag, double newValue) {
    if (!g_hostTolerance || !(newValue >= 0.0)) {
        return 0;
    }
    g_hostTolerance->*value = newValue;
    g_hostTolerance->*flag = 1;
    return 1;
}

int32_t HostSetDistanceTolerance(double value) {
    return StoreTolerance(&HostToleranceRecord::distance, &HostToleranceRecord::distanceSet, value);
}

int32_t HostSetAngleTolerance(double value) {
    return StoreTolerance(&HostToleranceRecord::angle, &HostToleranceRecord::angleSet, value);
}

int32_t HostGetTextWidthMode() { return static_cast<int32_t>(HostSendMessage(kMsgGetTextWidthMode, 0, 0)); }
