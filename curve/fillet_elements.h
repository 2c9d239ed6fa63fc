// The fillet of two elements: the entry point that finds the corner between two picked elements,
// puts the pair into its solver's order and calls the pair solver of the two kinds, and the
// corner searches it uses.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

// Results of FilletElements.
inline constexpr int32_t kFilletBuilt = 0;     // the arc is filled, the elements trimmed
inline constexpr int32_t kFilletNoCorner = 1;  // two lines that do not cross; nothing changed
inline constexpr int32_t kFilletFailed = 2;    // the solver found no fillet, or R is unusable

// Replaces the corner between first and second (lines, circles, arcs, ellipses, elliptic arcs,
// splines; changed in place) by an arc of radius R touching both, written to arc.
int32_t FilletElements(double R, HostEntityRecord* first, HostEntityRecord* second, GeoPoint pick1, GeoPoint pick2,
                       HostEntityRecord* arc);

// The crossing of A and B nearest to pickA (extensions count); without one pickA, except for
// two lines: 0.
int32_t FilletCorner(const HostEntityRecord* A, const HostEntityRecord* B, GeoPoint pickA, GeoPoint pickB,
                     GeoPoint* corner);
// B an ellipse or elliptic arc: the corner and the parametric bounds lo <= hi on B around the
// parametric angle of pickB, between neighbouring crossings. Always 1.
int32_t FilletCornerWithEllipse(const HostEntityRecord* A, const HostEntityRecord* B, GeoPoint pickA, GeoPoint pickB,
                                GeoPoint* corner, double* lo, double* hi);
// 1 when the two elements cross at least once or neither is a spline.
int32_t FilletPairIntersects(const HostEntityRecord* A, const HostEntityRecord* B);
