// How the fillet solvers read an ellipse or elliptic arc: centre, the first semi-axis vector A
// (axis end point - centre), the second B (A turned by +90 degrees times the ratio), their
// lengths, and the parametric angle of a point.
#pragma once

#include "geometry/geo_records.h"

struct FilletEllipseFrame {
    GeoPoint c;
    GeoPoint A;
    GeoPoint B;
    double a;
    double b;
    double k;  // the stored ratio b / a
};

FilletEllipseFrame FilletEllipseFrameOf(const void* ellipse);
// The parametric angle of p in [0, 2 pi): the angle of ((p - c) . unit(A) / a, (p - c) . unit(B) / b).
double FilletParametricAngle(const FilletEllipseFrame& frame, GeoPoint p);
