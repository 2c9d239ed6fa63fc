// The literal constants of the geometry library: pi and its multiples as fixed doubles (never
// computed), and the failure points that callers test for.
#pragma once

inline constexpr double kGeoPi = 3.141592653589793;
inline constexpr double kGeoTwoPi = 6.283185307179586;
inline constexpr double kGeoHalfPi = 1.5707963267948966;

// The two-line intersections report "no point" as (kGeoNoPoint, kGeoNoPoint).
inline constexpr double kGeoNoPoint = 1e99;
// A point that a matrix cannot map comes back as (kGeoBadPoint, kGeoBadPoint).
inline constexpr double kGeoBadPoint = 1e10;
