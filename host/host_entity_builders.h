// Builders of host entity records: each fills the caller's buffer (228 bytes hold any type) with
// the header (flags cleared, type, kind 0, the running command's id, the current layer), the
// host's current attributes and the body from geometric arguments. Angles are radians.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// Each returns the host's answer to the current-attribute query (1826).
int64_t HostBuildLineRecord(GeoPoint start, GeoPoint end, void* record);
// A line whose ends lie five drawing widths beyond the two points, both line ends infinite (15).
int64_t HostBuildInfiniteLineRecord(GeoPoint first, GeoPoint second, void* record);
// Line type, width and both line ends 0 whatever the current attributes.
int64_t HostBuildPointRecord(GeoPoint point, void* record);
int64_t HostBuildCircleRecord(GeoPoint centre, double radius, void* record);
int64_t HostBuildArcRecord(GeoPoint centre, double radius, double startAngle, double endAngle, uint16_t direction,
                           void* record);
int64_t HostBuildEllipseRecord(GeoPoint centre, double firstRadius, double secondRadius, double axisAngle,
                               void* record);
int64_t HostBuildEllipticArcRecord(GeoPoint centre, double firstRadius, double secondRadius, double axisAngle,
                                   double startAngle, double endAngle, uint16_t direction, void* record);
// The arrays are the caller's; their addresses are stored. Flag bits other than 0 (rational) and
// 1 (explicit range) keep what the buffer holds.
int64_t HostBuildSplineRecord(int16_t closure, uint16_t degree, uint16_t knotCount, uint16_t pointCount,
                              uint16_t spanCount, uint16_t rational, uint16_t range, double paramStart, double paramEnd,
                              const double* knots, const double* weights, const GeoPoint* points, void* record);

// Text attributes from 1828, the text's address (not a copy), its character count and the frame
// the host computes (2165); answers the host's frame answer, 0 when 1828 fails.
int64_t HostBuildTextRecord(const char* text, GeoPoint origin, void* record);

// Crop corners at 50, 58, 66, 74 in argument order; the box of the two points; no attributes.
struct HostImageStrings {
    const char* name;          // byte 146
    const char* path;          // byte 130
    const char* resolvedPath;  // byte 138
};
int64_t HostBuildImageRecord(uint16_t value, const double crop[4], int32_t value46, int32_t value42, GeoPoint first,
                             GeoPoint second, uint64_t imageValue, HostImageStrings strings, void* record);
