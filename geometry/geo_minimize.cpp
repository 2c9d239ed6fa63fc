// A variable-metric minimiser: an inverse-Hessian approximation that starts as the identity, a
// line search along the direction it gives (doubling steps until the minimum is bracketed, then
// cubic interpolation) and a two-term correction of the approximation after every step. Its
// convergence test on the value uses the distance tolerance, as it minimises squared distances.
#include <cmath>

#include "geometry/geo_spline_search.h"
#include "host/host_tolerance.h"

namespace {

constexpr int kMaxVariables = 50;

// The work vectors, overwritten by every call.
struct MinimizerState {
    double g[kMaxVariables];      // gradient at x
    double s[kMaxVariables];      // search direction
    double xt[kMaxVariables];     // trial point
    double gt[kMaxVariables];     // gradient at the trial point
    double xb[kMaxVariables];     // last point of the bracketing that lowered the value
    double gb[kMaxVariables];     // its gradient
    double y[kMaxVariables];      // gt - g
    double hg[kMaxVariables];     // H g
    double hy[kMaxVariables];     // H y
    double work[kMaxVariables];   // a point on the search line
    double gwork[kMaxVariables];  // its gradient
};

MinimizerState g_minimizer;

double Norm1(const double* v, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += std::fabs(v[i]);
    }
    return sum;
}

double Dot(const double* a, const double* b, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += a[i] * b[i];
    }
    return sum;
}

void Identity(double* H, int n, int ld) {
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            H[i + j * ld] = i == j ? 1.0 : 0.0;
        }
    }
}

void Multiply(const double* H, const double* v, double* out, int n, int ld) {
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) {
            sum += H[i + j * ld] * v[j];
        }
        out[i] = sum;
    }
}

void Copy(const double* from, double* to, int n) {
    for (int i = 0; i < n; ++i) {
        to[i] = from[i];
    }
}

// The objective at x + t s into work / gwork.
double Probe(GeoObjective objective, const double* x, double t, int n, void* user) {
    MinimizerState& st = g_minimizer;
    for (int i = 0; i < n; ++i) {
        st.work[i] = x[i] + t * st.s[i];
    }
    return objective(n, st.work, st.gwork, user);
}

// The step of the cubic through (lo, flo, slo) and (hi, fhi, shi) at its minimum.
double CubicStep(double lo, double flo, double slo, double hi, double fhi, double shi) {
    const double d = hi - lo;
    double a = d * (slo + shi) - 2.0 * (fhi - flo);
    double b = 3.0 * (fhi - flo) - d * (2.0 * slo + shi);
    if (std::fabs(d) > 1e-5) {
        a /= d * d * d;
        b /= d * d;
    }
    if (std::fabs(a * slo) <= b * b * 1e-5) {
        return lo - (std::fabs(b) > 1e-10 ? slo / (2.0 * b) : slo);
    }
    double disc = b * b - 3.0 * a * slo;
    if (disc >= 0.0) {
        disc = std::sqrt(disc);
    }
    double t = disc - b;
    if (std::fabs(a) > 1e-10) {
        t /= 3.0 * a;
    }
    return lo + t;
}

}  // namespace

int32_t GeoMinimizeQuasiNewton(GeoObjective objective, double* x, double eps, int32_t n, double* value, double* H,
                               int32_t ld, int32_t limit, int32_t, void* user) {
    if (n < 1 || n > kMaxVariables || ld < n || limit < 1) {
        return 1;
    }
    MinimizerState& st = g_minimizer;
    const double tol = HostGetDistanceTolerance();
    Identity(H, n, ld);
    double ft = objective(n, x, st.g, user);
    if (ft < 0.0) {
        return 1;
    }
    Copy(x, st.xt, n);
    Copy(st.g, st.gt, n);
    for (int32_t k = 0; k < limit; ++k) {
        const double f = ft;
        Multiply(H, st.g, st.hg, n, ld);
        for (int i = 0; i < n; ++i) {
            st.s[i] = -st.hg[i];
        }
        double snorm = Norm1(st.s, n);
        double r = Dot(st.g, st.hg, n);
        if (snorm < eps * 1e-5) {
            *value = f;
            return 0;
        }
        if (r <= 0.0) {
            Identity(H, n, ld);
            for (int i = 0; i < n; ++i) {
                st.s[i] = -st.g[i];
            }
            snorm = Norm1(st.g, n);
            r = Dot(st.g, st.g, n);
        }
        // Bracketing by doubling steps.
        double lo = 0.0;
        double flo = f;
        double slo = -r;
        double hi = 1.0;
        double fhi = 0.0;
        double shi = 0.0;
        bool bracketed = false;
        bool lowered = false;
        for (int i = 0; i < 10; ++i) {
            fhi = Probe(objective, x, hi, n, user);
            if (fhi < 0.0) {
                return 1;
            }
            shi = Dot(st.s, st.gwork, n);
            if (shi > 0.0 || fhi > flo) {
                bracketed = true;
                break;
            }
            lo = hi;
            flo = fhi;
            slo = shi;
            Copy(st.work, st.xb, n);
            Copy(st.gwork, st.gb, n);
            lowered = true;
            hi *= 2.0;
        }
        double t = lo;
        if (bracketed) {
            for (int i = 0; i < 5; ++i) {
                t = CubicStep(lo, flo, slo, hi, fhi, shi);
                ft = Probe(objective, x, t, n, user);
                if (ft < 0.0) {
                    return 1;
                }
                Copy(st.work, st.xt, n);
                Copy(st.gwork, st.gt, n);
                const double slope = Dot(st.s, st.gt, n);
                if (std::fabs(slope) <= snorm * 1e-5 * Norm1(st.gt, n) ||
                    (ft <= f && ((t - lo) * snorm < eps || (hi - t) * snorm < eps))) {
                    break;
                }
                if (slope >= 0.0 || ft >= flo) {
                    hi = t;
                    fhi = ft;
                    shi = slope;
                } else {
                    lo = t;
                    flo = ft;
                    slo = slope;
                }
            }
        } else if (lowered) {
            // No bracket: the last doubling that still lowered the value is the step.
            Copy(st.xb, st.xt, n);
            Copy(st.gb, st.gt, n);
            ft = flo;
        }
        if (snorm < eps && t * snorm < eps && ft <= tol * tol) {
            Copy(st.xt, x, n);
            *value = ft;
            return 0;
        }
        for (int i = 0; i < n; ++i) {
            st.y[i] = st.gt[i] - st.g[i];
        }
        Multiply(H, st.g, st.hg, n, ld);
        Multiply(H, st.y, st.hy, n, ld);
        const double ysum = Norm1(st.hy, n);
        r = Dot(st.g, st.hg, n);
        const double yhy = Dot(st.y, st.hy, n);
        if (yhy <= ysum * 1e-5) {
            Identity(H, n, ld);
        } else {
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    double a = t * st.s[i] * st.s[j];
                    if (std::fabs(r) > 1e-5) {
                        a /= r;
                    }
                    double b = st.hy[i] * st.hy[j];
                    if (std::fabs(yhy) > 1e-5) {
                        b /= yhy;
                    }
                    H[i + j * ld] += a - b;
                }
            }
        }
        Copy(st.xt, x, n);
        Copy(st.gt, st.g, n);
    }
    *value = ft;
    return 1;
}
