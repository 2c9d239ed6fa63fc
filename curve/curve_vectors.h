// Plane vector arithmetic by value for the fillet solvers' formulas, over the geometry library's
// guarded unit vector and perpendicular.
#pragma once

#include "geometry/geo_records.h"
#include "geometry/geo_vector.h"

namespace curve_vec {

inline GeoPoint Sub(GeoPoint a, GeoPoint b) { return {a.x - b.x, a.y - b.y}; }
inline GeoPoint Add(GeoPoint a, GeoPoint b) { return {a.x + b.x, a.y + b.y}; }
inline GeoPoint Scale(GeoPoint v, double k) { return {v.x * k, v.y * k}; }
// The unit vector of v; (0, 1) for a zero vector.
inline GeoPoint Unit(GeoPoint v) {
    GeoPoint u;
    return *GeoNormalize(&u, v);
}
// v turned by -90 degrees: (v.y, -v.x).
inline GeoPoint Perp(GeoPoint v) {
    GeoPoint p;
    return *GeoPerpendicular(&p, v);
}

}  // namespace curve_vec
