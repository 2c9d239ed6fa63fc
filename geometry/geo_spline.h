// B-spline evaluation over a spline record (GeoSplineRecord in geo_records.h) or loose arrays:
// the knot span that holds a parameter, the basis functions and their derivatives on one span
// (Cox-de Boor), the point and its first two derivatives, rational or not, the parameter range,
// the transform of the control points and the count of knot spans. Every evaluation fails (0, no
// point written) outside the knot domain, on a degenerate knot vector and on a zero weight sum.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// The point C(t) and the derivatives C'(t), C''(t); an evaluation of order d writes the first
// d + 1 of them.
struct GeoSplineEvaluation {
    GeoPoint point;
    GeoPoint first;
    GeoPoint second;
};

// Where a parameter lies against the parameter range: 0 below, 1 inside (ends included), 2 above.
struct GeoSplinePointResult {
    GeoPoint point;
    uint16_t position;
};

// Span searches: 1 with the first non-degenerate span holding t, else 0. The closed test takes
// t_i <= t <= t_(i+1), the half-open test t_i <= t < t_(i+1). The first two search spans
// s ... m-s-2, the FromStart forms every span 0 ... m-2.
int32_t GeoFindKnotSpan(double t, uint16_t s, uint16_t m, const double* knots, uint16_t* span);
int32_t GeoFindKnotSpanHalfOpen(double t, uint16_t s, uint16_t m, const double* knots, uint16_t* span);
int32_t GeoFindKnotSpanFromStart(double t, uint16_t ignored, uint16_t m, const double* knots, uint16_t* span);
int32_t GeoFindKnotSpanHalfOpenFromStart(double t, uint16_t ignored, uint16_t m, const double* knots, uint16_t* span);

// The k basis values of order k on span i (and their first and second derivatives for d >= 1,
// d = 2). Orders above 5 take their work rows from host memory.
int32_t GeoSplineBasis(int32_t d, uint16_t k, uint16_t i, double t, const double* knots, double* N, double* N1,
                       double* N2);
// The recursion alone; leaves the rows of order k-1 and k-2 in the two work rows.
int32_t GeoSplineBasisRow(uint16_t k, uint16_t i, double t, const double* knots, double* N, double* work1,
                          double* work2);
// The derivatives of the k functions of order k from the row of order k-1; always 1.
int32_t GeoBasisDerivativeRow(uint16_t k, uint16_t i, const double* knots, const double* lower, double* out);

int32_t GeoSplineEvaluateInSpan(int32_t d, double t, uint16_t i, uint16_t p, uint16_t m, uint16_t n, int32_t rational,
                                const double* knots, const double* weights, const GeoPoint* points,
                                GeoSplineEvaluation* out);
int32_t GeoSplineEvaluateLeft(int32_t d, double t, uint16_t p, uint16_t m, uint16_t n, int32_t rational,
                              const double* knots, const double* weights, const GeoPoint* points,
                              GeoSplineEvaluation* out);
int32_t GeoSplineEvaluateRight(int32_t d, double t, uint16_t p, uint16_t m, uint16_t n, int32_t rational,
                               const double* knots, const double* weights, const GeoPoint* points,
                               GeoSplineEvaluation* out);
int32_t GeoSplineRecordEvalLeft(int32_t d, double t, const GeoSplineRecord& spline, GeoSplineEvaluation* out);
int32_t GeoSplineRecordEvalRight(int32_t d, double t, const GeoSplineRecord& spline, GeoSplineEvaluation* out);
// The point only: half-open test first, the closed test when it finds nothing.
int32_t GeoSplineEvaluateArrays(double t, uint16_t p, uint16_t m, uint16_t n, int32_t rational, const double* knots,
                                const double* weights, const GeoPoint* points, GeoSplineEvaluation* out);

double GeoSplineParamStart(const GeoSplineRecord& spline);
double GeoSplineParamEnd(const GeoSplineRecord& spline);
int32_t GeoSplineKnotDomainPosition(const GeoSplineRecord& spline, double t);
int32_t GeoSplineRangePosition(const GeoSplineRecord& spline, double t);

// Evaluations anywhere in the knot domain, its last knot included.
int32_t GeoSplinePoint(const GeoSplineRecord& spline, double t, GeoSplinePointResult* out);
int32_t GeoSplineDerivative(const GeoSplineRecord& spline, double t, GeoPoint* out);
int32_t GeoSplineDerivatives(const GeoSplineRecord& spline, double t, GeoPoint* first, GeoPoint* second);
// C at the start and the end of the parameter range.
GeoPoint* GeoSplineStartPoint(GeoPoint* out, const GeoSplineRecord& spline);
GeoPoint* GeoSplineEndPoint(GeoPoint* out, const GeoSplineRecord& spline);

// Every control point replaced in place by its image under m; always 1.
int32_t GeoTransformSplinePoints(const GeoSplineRecord& spline, const GeoMatrix& m);

// Non-degenerate spans (wider than 1e-8) among spans a-1 ... b-a-1, limited to those that
// overlap [start, end] when rangeFlag is set; position gets the running number of the first one
// counted.
uint16_t GeoCountKnotSpans(uint16_t a, uint16_t b, const double* knots, int32_t rangeFlag, double start, double end,
                           uint16_t* position);
uint16_t GeoSplineCountRangeSpans(const GeoSplineRecord& spline);

double* GeoMakeInterval(double out[2], double a, double b);  // (min, max)
int32_t GeoIntervalContains(const double interval[2], double x);
int32_t GeoIntervalBelow(const double interval[2], double x);

// Interpolation by cubic splines and the solvers it needs. Knot, control-point and result arrays
// are host memory owned by the caller. Every solver fails (0) on a pivot below 1e-10 and never
// pivots.
//
// Knots for n points with end multiplicity m: m + 1 zeros, the running chord lengths, the total
// length repeated; 0 (nothing handed out) when two consecutive points are closer than the distance
// tolerance or memory is refused.
int32_t GeoChordKnots(uint16_t m, uint16_t n, const GeoPoint* points, uint16_t* knotCount, double** knots);
// The open cubic through n points with chord-length parameters; an end whose mode is 1 takes the
// given tangent (derivative by the chord-length parameter), any other end has zero curvature.
// The record is cleared first; its header stays zero. 0 on failure with nothing allocated.
int32_t GeoFitSpline(const GeoPoint* points, uint16_t n, uint16_t startMode, double startX, double startY,
                     int16_t endMode, double endX, double endY, GeoSplineRecord* out);
// A nearly tridiagonal system: row i is sub[i] x[i-1] + diag[i] x[i] + super[i] x[i+1] = rhs[i],
// and in addition sub[0] multiplies x[2] in the first row, super[N-1] x[N-3] in the last.
int32_t GeoSolveSplineSystem(uint16_t N, const double* sub, const double* diag, const double* super, const double* rhs,
                             double* x);
// A cyclic tridiagonal system (sub[0] multiplies x[N-1] in row 0, super[N-1] x[0] in row N-1),
// factored in place once and solved for any number of right-hand sides; meant for N >= 3.
int32_t GeoCyclicTridiagonalFactor(uint16_t N, double* sub, double* diag, double* super, double* columnFill,
                                   double* rowMultipliers);
int32_t GeoCyclicTridiagonalSolve(uint16_t N, const double* sub, const double* diag, const double* super,
                                  const double* columnFill, const double* rowMultipliers, double* rhs, double* x);

// New spline records from a whole one; every array handed out is host memory owned by the caller.
//
// The same curve run backwards: the record copied (header included) over new arrays of knots
// t'_i = t_(m-1) - t_(m-1-i), control points and weights in reverse order, the explicit range
// mirrored likewise. 0 when a record is null or memory is refused (nothing handed out then).
int32_t GeoReverseSpline(const GeoSplineRecord* spline, GeoSplineRecord* out);
// The knot index of the q-th span wider than 1e-8 in the scan of GeoCountKnotSpans(a, b, ...)
// without a range; -1 when there are fewer.
int32_t GeoFindNthKnotSpan(uint16_t a, uint16_t q, uint16_t b, const double* knots);
// The box of the control points that act on the non-degenerate spans q1 ... q2 (from 1).
int32_t GeoSplineSpanRangeBox(uint16_t q1, uint16_t q2, const GeoSplineRecord& spline, GeoBox* out);
// The polyline through the curve over its parameter range whose chords stay within the deviation
// tolerance; 0 with the points handed out, -1 for a tolerance below 1e-5 of the control box's
// diagonal, refused memory or too many points (100000), -2 for a curve that cannot be walked.
int32_t GeoSplineDivide(const GeoSplineRecord& spline, double tolerance, GeoPoint** points, int32_t* count);
// Splits the spline at the point into two open records (new host arrays; bytes 0 to 15 of the out
// records are not written). The point is projected onto the curve; the first part ends and the
// second begins exactly at the given point, and the second part's parameters start at 0. A cubic
// must be non-rational with m = n + 4 and gets the foot's parameter as a knot of multiplicity 4;
// any other degree goes to GeoSplitSplineLinear, which takes non-rational splines of degree 1.
// 0 (nothing handed out) when the foot is an end of the curve, the projection fails or memory is
// refused.
int32_t GeoSplitSpline(GeoPoint at, const GeoSplineRecord& spline, GeoSplineRecord* first, GeoSplineRecord* second);
int32_t GeoSplitSplineLinear(GeoPoint at, const GeoSplineRecord& spline, GeoSplineRecord* first,
                             GeoSplineRecord* second);
// Raises the multiplicity of u among the knots of a non-rational cubic to r (Boehm's insertion);
// 1 with the new arrays and the span index the insertions used, 0 (nothing handed out) when u lies
// outside the knots or memory is refused.
int32_t GeoInsertKnot(double u, uint16_t r, uint16_t m, const double* knots, uint16_t n, const GeoPoint* points,
                      uint16_t* newKnotCount, double** newKnots, uint16_t* newPointCount, GeoPoint** newPoints,
                      uint16_t* span);
