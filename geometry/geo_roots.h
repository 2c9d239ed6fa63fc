// Real roots of quadratic, cubic and quartic polynomials. Coefficients are ascending
// (c0 + c1 x + c2 x^2 ...); the root array is cleared first and the count of roots is returned.
#pragma once

#include <cstdint>

uint16_t GeoSolveQuadratic(const double c[3], double roots[2]);
uint16_t GeoSolveCubic(const double c[4], double roots[3]);
// Divides c0..c4 in place by c4 (unless c4 is 1 or nearly 0). A double root is reported once.
uint16_t GeoSolveQuartic(double c[5], double roots[4]);
