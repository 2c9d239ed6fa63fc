// Searches along splines: the nearest point to a target, the quasi-Newton minimiser, the
// crossings of two splines, of a line, circle (or arc) and ellipse with a spline, and the feet of
// the perpendiculars from a point. The engines subdivide parameter intervals, prune them by
// control-point boxes and end values, and pull what they keep onto the exact point. Every array
// they hand out is host memory that the caller frees with HostFreeMemory. Not reentrant: the
// engines keep their context and the minimiser its work vectors in module state.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"
#include "geometry/geo_spline.h"

// The spline's point and derivatives of order d the way the searches evaluate: for t above the
// knot t_p the span that ends at t (closed search) first, else or when that fails the span that
// begins at t (half-open search). 1/0.
int32_t GeoSplineEvaluateSearch(int32_t d, double t, const GeoSplineRecord& spline, GeoSplineEvaluation* out);
// The same at the start of a parameter piece: the span that begins at t (half-open search) first,
// else the span that ends at t. A piece that starts at an interior knot is so evaluated on its own
// span: after a corner (a knot of full multiplicity) the derivatives there differ from those of
// the span before it. 1/0.
int32_t GeoSplineEvaluatePieceStart(int32_t d, double t, const GeoSplineRecord& spline, GeoSplineEvaluation* out);

// The control-point box of one span or of the curve. With an interval: the span that ends at knot
// index a, clipped to an explicit range, its interval written; 1 (nothing written) when the span is
// empty or outside the range. Without: the control points from the first span in the range to the
// last control point. 0 when the box was written.
int32_t GeoSplineSpanBox(GeoPoint* boxMin, GeoPoint* boxMax, double* interval, uint16_t a,
                         const GeoSplineRecord& spline);
// The widest non-degenerate span within the parameter range (clipped to it); 0 when none.
double GeoSplineMaxSpanWidth(const GeoSplineRecord& spline);
// A copy of the spline that shares its knots and weights and owns out->points (the caller's
// array of n points): the curve moved so that the target is the origin and scaled by the inverse
// of its control polygon's length (sum of coordinate differences; only moved when that is 0).
void GeoSplineNormalizedCopy(GeoPoint target, const GeoSplineRecord& spline, GeoSplineRecord* out);
// F = |C|^2, F' and F'' at t on a normalised copy. 1/0.
int32_t GeoSplineSquaredDistance(const GeoSplineRecord& copy, double t, double out[3]);
// 1 with the spline point nearest to the target within the parameter range and its parameter; 0
// (nothing written) without control points, on refused memory or when nothing evaluates.
int32_t GeoNearestPointOnSpline(GeoPoint target, const GeoSplineRecord& spline, GeoPoint* point, double* parameter);

// The objective of the minimiser: the value at x (n variables) with its gradient; a negative value
// says that it cannot be evaluated there.
using GeoObjective = double (*)(int32_t n, const double* x, double* gradient, void* user);
// Variable-metric minimisation of up to 50 variables from x (updated in place). H is an n x n work
// matrix with leading dimension ld. 0 when converged (value written), 1 for refused arguments, a
// negative objective or the iteration limit reached.
int32_t GeoMinimizeQuasiNewton(GeoObjective objective, double* x, double eps, int32_t n, double* value, double* H,
                               int32_t ld, int32_t limit, int32_t unused, void* user);

// 1 when segment a0-a1 meets segment b0-b1 (directions not parallel within 1e-5), with the
// parameters s on the first and r on the second segment.
int32_t GeoSegmentParams(double out[2], GeoPoint a0, GeoPoint a1, GeoPoint b0, GeoPoint b1, int32_t mode);
// The box of a curve piece from its end points and tangents over [t0, t1], with the inner points
// q0 = p0 + t0' (t1 - t0) / 2 and q1 = p1 - t1' (t1 - t0) / 2.
void GeoHermiteBox(GeoPoint* boxMin, GeoPoint* boxMax, GeoPoint* q0, GeoPoint* q1, GeoPoint p0, GeoPoint d0,
                   GeoPoint p1, GeoPoint d1, const double interval[2]);

// The crossings of two splines: count points (midpoints of the two curves' points) with their
// parameters on each spline. Always 1; no crossing gives count 0 and null arrays.
int32_t GeoIntersectSplines(const GeoSplineRecord& a, const GeoSplineRecord& b, int32_t* count, GeoPoint** points,
                            double** paramsA, double** paramsB);
// The crossings of a line segment (its two points) with a spline, best first. Always 1; the
// outputs are left untouched when nothing is found.
int32_t GeoIntersectLineWithSpline(const void* line, const GeoSplineRecord& spline, int32_t* count, GeoPoint** points,
                                   double** params);
// The crossings of a circle or an arc's full circle with a spline, best first. Always 1; no
// crossing gives count 0 and null arrays.
int32_t GeoIntersectWithSpline(const void* circle, const GeoSplineRecord& spline, int32_t* count, GeoPoint** points,
                               double** params);
// The crossings of an ellipse (or an elliptic arc's full ellipse) with a spline; 0 with nothing
// written for a degenerate ellipse, a spline without control points or refused memory.
int32_t GeoIntersectEllipseWithSpline(const void* ellipse, const GeoSplineRecord& spline, int32_t* count,
                                      GeoPoint** points, double** params);
// The feet of the perpendiculars from p onto the spline, best first; 0 for a spline whose control
// points all coincide, whose knots are missing or decreasing, that has weights without the
// rational flag, or when memory is refused. No foot gives 1, count 0 and null arrays.
int32_t GeoFeetOnSpline(GeoPoint p, const GeoSplineRecord& spline, int32_t* count, GeoPoint** points, double** params);
// Estimate of the largest |C . C'| of a normalised copy from k chord steps per span.
double GeoSplineMaxFootFunction(const GeoSplineRecord& copy, int32_t k);
