// Points of a drawing or a sheet as the tests of korvan's dimensions and editing verbs reckon with
// them: sums, differences, multiples and points at a distance and direction (degrees) from another.
#pragma once

#include <cmath>
#include <numbers>

#include "geometry/geo_records.h"

namespace sheet_points {

inline GeoPoint Plus(GeoPoint p, GeoPoint q) { return {p.x + q.x, p.y + q.y}; }
inline GeoPoint Minus(GeoPoint p, GeoPoint q) { return {p.x - q.x, p.y - q.y}; }
inline GeoPoint Times(GeoPoint p, double k) { return {p.x * k, p.y * k}; }
inline GeoPoint Polar(GeoPoint c, double r, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

}  // namespace sheet_points
