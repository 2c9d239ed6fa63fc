// Affine matrices: builders, products (the right-hand matrix is applied first), the inverse, and
// the mapping of points, directions and vectors. Every mapping guards against non-finite values
// and answers a fixed failure value instead: (1e10, 1e10) for a point, (1, 0) for a direction.
#pragma once

#include "geometry/geo_records.h"

double GeoMatrixDeterminant(const GeoMatrix& m);
// The rotation of m as a unit direction; (1, 0) when m is singular.
GeoPoint* GeoMatrixRotationDirection(GeoPoint* out, const GeoMatrix& m);

GeoMatrix GeoMatrixMultiply(const GeoMatrix& a, const GeoMatrix& b);  // b first, then a
GeoMatrix GeoMatrixCompose(const GeoMatrix& a, const GeoMatrix& b);   // the same product
GeoMatrix GeoMatrixTranslation(GeoPoint v);
// [d.x -d.y; d.y d.x]; d is not normalised; a zero or non-finite d gives the identity.
GeoMatrix GeoMatrixRotation(GeoPoint d);
GeoMatrix GeoMatrixScale(double s);
GeoMatrix GeoMatrixScaleXY(double sx, double sy);
// The inverse of m. A singular m (determinant exactly 0) gives its adjugate, which is no inverse:
// callers test GeoMatrixDeterminant first and refuse a singular matrix.
GeoMatrix GeoMatrixInverse(const GeoMatrix& m);
GeoMatrix GeoMatrixRotationAbout(GeoPoint centre, GeoPoint d);
GeoMatrix GeoMatrixScaleAbout(GeoPoint centre, double sx, double sy);
// Maps world coordinates into the frame with origin o and x axis along the unit direction d.
GeoMatrix GeoMatrixToLocal(GeoPoint o, GeoPoint d);

GeoPoint* GeoTransformPoint(GeoPoint* out, GeoPoint p, const GeoMatrix& m);
GeoPoint* GeoInverseTransformPoint(GeoPoint* out, GeoPoint p, const GeoMatrix& m);
GeoPoint* GeoTransformDirection(GeoPoint* out, GeoPoint v, const GeoMatrix& m);
GeoPoint* GeoInverseRotateVector(GeoPoint* out, GeoPoint v, const GeoMatrix& m);
