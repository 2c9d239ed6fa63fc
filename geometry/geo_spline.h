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
