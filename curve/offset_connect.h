// Connecting arcs: an arc of radius D that bridges the gap between two offset neighbours which
// no longer meet, touching both, with the end of the first and the start of the second trimmed
// to the touching points.
#pragma once

#include <cstdint>

#include "host/host_entity_record.h"

// Results of OffsetConnectArc.
inline constexpr int32_t kOffsetConnectNone = 0;     // no arc (failed solver or another type)
inline constexpr int32_t kOffsetConnectBuilt = 1;    // out holds the arc; both elements trimmed
inline constexpr int32_t kOffsetConnectBadD = 2;     // D is 0, negative or not finite
inline constexpr int32_t kOffsetConnectRefused = 3;  // a circle or ellipse, or two lines

int32_t OffsetConnectArc(HostEntityRecord* first, HostEntityRecord* second, double D, HostEntityRecord* out);

// A pair solver of the connecting arcs or the corner rebuild: first, second, the radius, out.
using OffsetPairSolver = int32_t (*)(HostEntityRecord* first, HostEntityRecord* second, double size,
                                     HostEntityRecord* out);
// The place of a kind in the solvers' tables: line 0, arc 1, elliptic arc 2, spline 3; -1 else.
int OffsetPairRank(uint16_t type);
// Calls table[rank of first][rank of second] for a pair in the table's order; a pair given the
// other way round is reversed, solved as (second, first) and reversed back, out included.
int32_t OffsetSolvePair(const OffsetPairSolver (&table)[4][4], HostEntityRecord* first, HostEntityRecord* second,
                        double size, HostEntityRecord* out);

// The pair solvers, first and second of the kinds in their names: 1 with the arc in out and the
// trims done, 0 with nothing changed.
int32_t OffsetConnectLineArc(HostEntityRecord* line, HostEntityRecord* arc, double D, HostEntityRecord* out);
int32_t OffsetConnectArcArc(HostEntityRecord* arc1, HostEntityRecord* arc2, double D, HostEntityRecord* out);
int32_t OffsetConnectLineEllipticArc(HostEntityRecord* first, HostEntityRecord* second, double D,
                                     HostEntityRecord* out);
int32_t OffsetConnectArcEllipticArc(HostEntityRecord* first, HostEntityRecord* second, double D, HostEntityRecord* out);
int32_t OffsetConnectEllipticArcs(HostEntityRecord* first, HostEntityRecord* second, double D, HostEntityRecord* out);
int32_t OffsetConnectLineSpline(HostEntityRecord* first, HostEntityRecord* spline, double D, HostEntityRecord* out);
int32_t OffsetConnectArcSpline(HostEntityRecord* first, HostEntityRecord* spline, double D, HostEntityRecord* out);
int32_t OffsetConnectEllipticArcSpline(HostEntityRecord* first, HostEntityRecord* spline, double D,
                                       HostEntityRecord* out);
int32_t OffsetConnectSplineSpline(HostEntityRecord* first, HostEntityRecord* spline, double D, HostEntityRecord* out);
