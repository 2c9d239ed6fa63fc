// The march-and-bisect root finders. Both share one loop; they differ only in how the march
// adapts its step while no sign change has been seen.
#include "curve/curve_roots.h"

#include <cmath>

namespace {

constexpr double kRootValue = 1e-14;     // a value this small is a root: stop at once
constexpr double kOutOfRange = 1e50;     // a value this large ends the search with 0
constexpr double kBracketWidth = 1e-15;  // a bracket this narrow ends the bisection
constexpr int kMaxEvaluations = 100;
constexpr double kSuccessValue = 1e-13;   // the last value within this is a root
constexpr double kNarrowBracket = 1e-14;  // or, while bisecting, a bracket this narrow
constexpr double kNarrowValue = 1e-10;    // with a value within this

enum class StepRule { kTurnBack, kForward };

// The step of the march after a value y that followed fp without a sign change.
double AdaptStep(double s, double y, double fp, StepRule rule) {
    if (rule == StepRule::kTurnBack && std::fabs(y) > std::fabs(fp)) {
        return s * (-2.0) / 3.0;
    }
    if (rule == StepRule::kForward && !(std::fabs(y) < std::fabs(fp))) {
        return s;
    }
    const double r = std::fabs((fp - y) / y);
    if (r > 2.0) {
        return s * 0.5;
    }
    if (r < 0.1) {
        return s * 5.0;
    }
    return s;
}

int32_t FindRoot(double lo, double hi, double* t, double* step, CurveRootFunction f, void* user, StepRule rule) {
    double x = *t;
    double s = *step;
    double xp = x;
    double fp = 0.0;
    double positive = 0.0;  // the end of the bracket where the value was >= 0
    double negative = 0.0;  // and where it was <= 0
    bool bisecting = false;
    double y = 0.0;
    for (int n = 0;;) {
        y = f(x, user);
        if (std::fabs(y) <= kRootValue || std::fabs(y) >= kOutOfRange) {
            break;
        }
        if (n == 0) {
            xp = x;
            fp = y;
            x = x + s;  // the first step is not clamped
        } else if (bisecting) {
            if (y < 0) {
                negative = x;
            } else {
                positive = x;
            }
            x = (positive + negative) * 0.5;
            if (std::fabs(positive - negative) < kBracketWidth || x < lo || x > hi) {
                break;
            }
        } else {
            if (fp * y <= 0) {
                bisecting = true;
                positive = y > 0 ? x : xp;
                negative = y > 0 ? xp : x;
                x = (positive + negative) * 0.5;
            } else {
                s = AdaptStep(s, y, fp, rule);
                xp = x;
                fp = y;
                x = x + s;
            }
            if (x < lo) {
                s = xp - lo;
                x = lo;
            } else if (x > hi) {
                s = hi - xp;
                x = hi;
            }
            if (x == xp) {
                break;
            }
        }
        if (++n >= kMaxEvaluations) {
            break;
        }
    }
    *t = x;
    *step = s;
    if (std::fabs(y) <= kSuccessValue) {
        return 1;
    }
    return bisecting && std::fabs(positive - negative) < kNarrowBracket && std::fabs(y) <= kNarrowValue ? 1 : 0;
}

}  // namespace

int32_t CurveFindRoot(double lo, double hi, double* t, double* step, CurveRootFunction f, void* user) {
    return FindRoot(lo, hi, t, step, f, user, StepRule::kTurnBack);
}

int32_t CurveFindRootForward(double lo, double hi, double* t, double* step, CurveRootFunction f, void* user) {
    return FindRoot(lo, hi, t, step, f, user, StepRule::kForward);
}
