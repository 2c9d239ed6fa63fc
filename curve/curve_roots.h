// One-dimensional root finders of the fillet and offset code: a march along a parameter that
// adapts its step until the sign of the function changes, then a bisection of the bracket. The
// function is the caller's callback; its context travels through the opaque pointer untouched.
#pragma once

#include <cstdint>

// The function whose sign change is sought: value at t, the caller's context.
using CurveRootFunction = double (*)(double t, void* user);

// Searches [lo, hi] from *t with the first step *step (its sign gives the direction; the first
// step is not clamped). 1 when a root was confirmed, else 0; *t and *step always hold where the
// search stopped. At most 100 evaluations of f. CurveFindRoot turns back when the value grows;
// CurveFindRootForward keeps its step then.
int32_t CurveFindRoot(double lo, double hi, double* t, double* step, CurveRootFunction f, void* user);
int32_t CurveFindRootForward(double lo, double hi, double* t, double* step, CurveRootFunction f, void* user);
