// The fillet pair solvers. Each takes the pick point on its first and on its second element, the
// corner, the radius, (for the ellipse solvers the parameter bounds lo and hi on the ellipse-type
// element), the arc record to fill and the two elements in ascending order of kind code, and
// answers 1 (arc filled, elements trimmed) or 0 (no fillet; the arc and the elements untouched,
// but for the marks FilletLineLine sets first).
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

using FilletSolver = int32_t (*)(GeoPoint pickFirst, GeoPoint pickSecond, GeoPoint corner, double R,
                                 HostEntityRecord* arc, HostEntityRecord* first, HostEntityRecord* second);
using FilletBoundedSolver = int32_t (*)(GeoPoint pickFirst, GeoPoint pickSecond, GeoPoint corner, double R, double lo,
                                        double hi, HostEntityRecord* arc, HostEntityRecord* first,
                                        HostEntityRecord* second);

// Lines, circles and arcs: closed form.
int32_t FilletLineLine(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc, HostEntityRecord* first,
                       HostEntityRecord* second);
int32_t FilletLineCircle(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc, HostEntityRecord* first,
                         HostEntityRecord* second);
int32_t FilletLineArc(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc, HostEntityRecord* first,
                      HostEntityRecord* second);
int32_t FilletCircleCircle(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc,
                           HostEntityRecord* first, HostEntityRecord* second);
int32_t FilletCircleArc(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc, HostEntityRecord* first,
                        HostEntityRecord* second);
int32_t FilletArcArc(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc, HostEntityRecord* first,
                     HostEntityRecord* second);

// A line, circle or arc and an ellipse or elliptic arc, and two ellipse-type elements: a root
// search along the offset of the second element between its parametric angles lo and hi.
int32_t FilletLineEllipse(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi, HostEntityRecord* arc,
                          HostEntityRecord* first, HostEntityRecord* second);
int32_t FilletLineEllipticArc(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi,
                              HostEntityRecord* arc, HostEntityRecord* first, HostEntityRecord* second);
int32_t FilletCircleEllipse(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi, HostEntityRecord* arc,
                            HostEntityRecord* first, HostEntityRecord* second);
int32_t FilletCircleEllipticArc(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi,
                                HostEntityRecord* arc, HostEntityRecord* first, HostEntityRecord* second);
int32_t FilletArcEllipse(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi, HostEntityRecord* arc,
                         HostEntityRecord* first, HostEntityRecord* second);
int32_t FilletArcEllipticArc(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi,
                             HostEntityRecord* arc, HostEntityRecord* first, HostEntityRecord* second);
int32_t FilletEllipseEllipse(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi,
                             HostEntityRecord* arc, HostEntityRecord* first, HostEntityRecord* second);
int32_t FilletEllipseEllipticArc(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi,
                                 HostEntityRecord* arc, HostEntityRecord* first, HostEntityRecord* second);
int32_t FilletEllipticArcs(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, double lo, double hi, HostEntityRecord* arc,
                           HostEntityRecord* first, HostEntityRecord* second);

// A spline and any element (the spline second): a root search along the spline's offset from the
// point nearest to where the tangents at the picks meet. K is not used.
int32_t FilletLineSpline(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc, HostEntityRecord* first,
                         HostEntityRecord* spline);
int32_t FilletCircleSpline(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc,
                           HostEntityRecord* first, HostEntityRecord* spline);
int32_t FilletArcSpline(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc, HostEntityRecord* first,
                        HostEntityRecord* spline);
int32_t FilletEllipseSpline(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc,
                            HostEntityRecord* first, HostEntityRecord* spline);
int32_t FilletEllipticArcSpline(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc,
                                HostEntityRecord* first, HostEntityRecord* spline);
int32_t FilletSplineSpline(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc,
                           HostEntityRecord* first, HostEntityRecord* spline);

// The same pairs from the crossing next to the spline's pick; 0 without a crossing, and for a
// negative or non-finite R. Not called by FilletElements.
int32_t FilletLineSplineCrossing(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc,
                                 HostEntityRecord* first, HostEntityRecord* spline);
int32_t FilletCircleSplineCrossing(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc,
                                   HostEntityRecord* first, HostEntityRecord* spline);
int32_t FilletArcSplineCrossing(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc,
                                HostEntityRecord* first, HostEntityRecord* spline);
int32_t FilletEllipseSplineCrossing(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc,
                                    HostEntityRecord* first, HostEntityRecord* spline);
int32_t FilletEllipticArcSplineCrossing(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc,
                                        HostEntityRecord* first, HostEntityRecord* spline);
int32_t FilletSplineSplineCrossing(GeoPoint p1, GeoPoint p2, GeoPoint K, double R, HostEntityRecord* arc,
                                   HostEntityRecord* first, HostEntityRecord* spline);
