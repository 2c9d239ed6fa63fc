// The host's tolerance record, bound once per command, and the getters and setters that read
// and write it in place; also the host's text width mode.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

// Owned by the host; the plug-in reads and writes it in place through g_hostTolerance.
struct HostToleranceRecord {
    uint8_t distanceSet;  // 1 once the plug-in has set the distance tolerance
    uint8_t angleSet;     // 1 once the plug-in has set the angle tolerance
    uint8_t reserved[6];
    double distance;  // drawing units
    double angle;     // radians
};
static_assert(sizeof(HostToleranceRecord) == 24);
static_assert(offsetof(HostToleranceRecord, angleSet) == 1);
static_assert(offsetof(HostToleranceRecord, distance) == 8);
static_assert(offsetof(HostToleranceRecord, angle) == 16);

// Filled by the host (message 2164); null until the first command has run.
extern HostToleranceRecord* g_hostTolerance;

// Message 2164: the host writes the address of its tolerance record into g_hostTolerance.
void HostFetchTolerances();
void HostFetchTolerancesB();

// The tolerances of the bound record. Without a bound record they assert and answer 0. Inline:
// the geometry checks read the distance tolerance for every entity of an import.
inline double HostGetDistanceTolerance() {
    assert(g_hostTolerance != nullptr && "tolerances read before the host bound them");
    return g_hostTolerance ? g_hostTolerance->distance : 0.0;
}

inline double HostGetAngleTolerance() {
    assert(g_hostTolerance != nullptr && "tolerances read before the host bound them");
    return g_hostTolerance ? g_hostTolerance->angle : 0.0;
}

// 1 after storing the value and its flag byte; 0 and nothing stored for a negative value, NaN,
// or when no record is bound.
int32_t HostSetDistanceTolerance(double value);
int32_t HostSetAngleTolerance(double value);

// Message 2117: nonzero when text widths are measured per character kind.
int32_t HostGetTextWidthMode();
