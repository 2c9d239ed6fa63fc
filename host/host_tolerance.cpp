// The tolerance binding (message 2164), the tolerance getters and setters, and the text width
// mode (message 2117).
#include "host/host_tolerance.h"

#include <cassert>

#include "host/host_transport.h"

HostToleranceRecord* g_hostTolerance = nullptr;

void HostFetchTolerances()
{
    HostSendMessage(2164, 0, HostAddressParam(&g_hostTolerance));
}

void HostFetchTolerancesB()
{
    HostFetchTolerances();
}

double HostGetDistanceTolerance()
{
    assert(g_hostTolerance != nullptr && "tolerances read before the host bound them");
    return g_hostTolerance ? g_hostTolerance->distance : 0.0;
}

double HostGetAngleTolerance()
{
    assert(g_hostTolerance != nullptr && "tolerances read before the host bound them");
    return g_hostTolerance ? g_hostTolerance->angle : 0.0;
}

// "Not greater than or equal to 0" refuses negative values and NaN alike.
static bool IsStorableTolerance(double value)
{
    return value >= 0.0;
}

int32_t HostSetDistanceTolerance(double value)
{
    if (!g_hostTolerance || !IsStorableTolerance(value)) {
        return 0;
    }
    g_hostTolerance->distance = value;
    g_hostTolerance->distanceSet = 1;
    return 1;
}

int32_t HostSetAngleTolerance(double value)
{
    if (!g_hostTolerance || !IsStorableTolerance(value)) {
        return 0;
    }
    g_hostTolerance->angle = value;
    g_hostTolerance->angleSet = 1;
    return 1;
}

int32_t HostGetTextWidthMode()
{
    return static_cast<int32_t>(HostSendMessage(2117, 0, 0));
}
