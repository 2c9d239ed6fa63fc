// The pieces that joining two offset neighbours is built from: the turn and bend test of two
// consecutive elements, the check that a trimmed arc has not turned round, and the extension of a
// line by a length at either end.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

// The turn at the joint from first (looked at at its end) to second (at its start): +1 counter-
// clockwise, -1 clockwise, 0 undecided; each bend -1 when the element curves the way the chain
// turns, +1 the other way, 0 for a line or an undecided turn.
void OffsetTurnDirection(const HostEntityRecord* first, const HostEntityRecord* second, int32_t* bendFirst,
                         int32_t* bendSecond, int32_t* turn);
// 1 when the offset arc off still runs the way its source arc src does, 0 when it turned round, -1
// when src is no arc.
int32_t OffsetArcKeepsSense(const HostEntityRecord* src, const HostEntityRecord* off);
// A copy of the line in out with its start moved back (its end moved on) by x along the line.
void OffsetExtendLineStart(const HostEntityRecord* line, HostEntityRecord* out, double x);
void OffsetExtendLineEnd(const HostEntityRecord* line, HostEntityRecord* out, double x);

// Results of OffsetJoinPair.
inline constexpr int32_t kOffsetJoinRefused = 0;  // no intersection gives an acceptable joint
inline constexpr int32_t kOffsetJoined = 1;
inline constexpr int32_t kOffsetJoinNone = 2;  // the offset pair has no intersection at all

// The length by which lines and splines are lengthened at a joint.
inline constexpr double kOffsetExtension = 100;

// Closes the joint of the offset elements A (first) and B, changed in place, by moving A's end and
// B's start to the intersection that matches the joint of their sources srcA and srcB.
int32_t OffsetJoinPair(HostEntityRecord* A, HostEntityRecord* B, const HostEntityRecord* srcA,
                       const HostEntityRecord* srcB);
// The intersections of A (lengthened at its end) and B (at its start) ordered along A: positions
// ascending, indices naming the items, before the count of those ahead of A's end (-1 for none).
// The blocks are recorded host memory. The number listed.
int32_t OffsetJoinCandidates(const HostEntityRecord* A, const HostEntityRecord* B, double** positions,
                             int32_t** indices, GeoIntersectionPoint** items, int32_t* before);
// Moves the element's end (start) to p, lengthening a spline by x when it must; 0 only for a line
// that would turn round (it is then unchanged).
int32_t OffsetTrimEndTo(HostEntityRecord* element, GeoPoint p, double x);
int32_t OffsetTrimStartTo(HostEntityRecord* element, GeoPoint p, double x);
// A copy of an open spline lengthened by x along its end (start) tangent by three control points,
// on new arrays (a rational spline gets a new weight array repeating its end weight). A closed
// spline, or one no longer than the distance tolerance, leaves out unwritten: Start and Both then
// answer 2; otherwise they answer out's span count.
int32_t OffsetExtendSplineStart(const HostEntityRecord* spline, HostEntityRecord* out, double x);
void OffsetExtendSplineEnd(const HostEntityRecord* spline, HostEntityRecord* out, double x);
int32_t OffsetExtendSplineBoth(const HostEntityRecord* spline, HostEntityRecord* out, double x);
