// How the fillet solvers read an ellipse or elliptic arc: centre, the first semi-axis vector A
// (axis end point - centre), the second B (A turned by +90 degrees times the ratio), their
// lengths, and the parametric angle of a point.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

struct FilletEllipseFrame {
    GeoPoint c;
    GeoPoint A;
    GeoPoint B;
    double a;
    double b;
    double k;  // the stored ratio b / a
};

FilletEllipseFrame FilletEllipseFrameOf(const HostEntityRecord* ellipse);
// The parametric angle of p in [0, 2 pi): the angle of ((p - c) . unit(A) / a, (p - c) . unit(B) / b).
double FilletParametricAngle(const FilletEllipseFrame& frame, GeoPoint p);
// Where a root search along the element (an ellipse or elliptic arc of this frame) starts: with
// n > 0 candidates, the parametric angle of the element's point nearest to the candidate nearest
// to the corner; without, the polar angle of towards from the first axis, in [-pi, pi]. False when
// the element's nearest point cannot be found.
bool FilletSearchStart(const FilletEllipseFrame& frame, const HostEntityRecord* element, GeoPoint corner,
                       GeoPoint* candidates, int32_t n, GeoPoint towards, double* t0);
