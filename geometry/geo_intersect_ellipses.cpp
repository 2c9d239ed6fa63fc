// Intersections with ellipses, solved in the frame of an ellipse: a line (a quadratic in the
// scaled abscissa), a circle and a second ellipse (quartics in the tangent of the half
// parameter), and the tangent of an ellipse at a point. The half-angle substitution cannot reach
// the parameter pi; the contact there is supplied separately.
#include <cmath>

#include "geometry/geo_angle.h"
#include "geometry/geo_constants.h"
#include "geometry/geo_intersect_primitives.h"
#include "geometry/geo_matrix.h"
#include "geometry/geo_roots.h"
#include "geometry/geo_vector.h"
#include "host/host_tolerance.h"

namespace {

GeoPoint ToFrame(const GeoMatrix& frame, GeoPoint p) {
    GeoPoint q;
    GeoTransformPoint(&q, p, frame);
    return q;
}

GeoPoint FromFrame(const GeoMatrix& frame, GeoPoint p) {
    GeoPoint q;
    GeoInverseTransformPoint(&q, p, frame);
    return q;
}

void ClearOutputs(GeoPoint* const* outs, int count) {
    for (int i = 0; i < count; ++i) {
        *outs[i] = {0.0, 0.0};
    }
}

// Of the two frame points (x, +y) and (x, -y), the one nearer the line through q1 at the angle.
GeoPoint NearerToLine(double x, double y, GeoPoint q1, double angle) {
    const GeoPoint upper{x, y};
    const GeoPoint lower{x, -y};
    const double du = std::fabs(GeoDistanceToLineAngle(upper, q1, angle));
    const double dl = std::fabs(GeoDistanceToLineAngle(lower, q1, angle));
    return dl < du ? lower : upper;
}

// The frame points of a line that is neither near vertical nor near horizontal; 0 to 2.
int SlantedLineFramePoints(GeoPoint q1, double dx, double dy, double A, double B, GeoPoint* pts) {
    const double k = dy / dx;
    const double c = (q1.y - k * q1.x) / A;
    const double s = (B / A) * (B / A);
    const double coefficients[3] = {c * c / s - 1.0, 2.0 * k * c / s, k * k / s + 1.0};
    double roots[2];
    const uint16_t n = GeoSolveQuadratic(coefficients, roots);
    const double angle = std::atan(k);
    for (uint16_t i = 0; i < n; ++i) {
        const double y = B * GeoSafeSqrt(1.0 - roots[i] * roots[i]);
        pts[i] = NearerToLine(A * roots[i], y, q1, angle);
    }
    return n;
}

// The two frame points of a near-vertical line x = x0; 0 when it passes beside the ellipse.
int VerticalLineFramePoints(double x0, double A, double B, GeoPoint* pts) {
    if (GeoValuesEqual(std::fabs(x0), A)) {
        pts[0] = pts[1] = {x0, 0.0};
        return 2;
    }
    if (std::fabs(x0) > A) {
        return 0;
    }
    const double y = B * GeoSafeSqrt(1.0 - x0 * x0 / (A * A));
    pts[0] = {x0, y};
    pts[1] = {x0, -y};
    return 2;
}

// The two frame points of a near-horizontal line y = y0; 0 when it passes beside the ellipse.
int HorizontalLineFramePoints(double y0, double A, double B, GeoPoint* pts) {
    double d = (1.0 - y0 * y0 / (B * B)) * (A * A);
    if (d < 0.0) {
        if (d > -HostGetDistanceTolerance()) {
            d = 0.0;
        } else {
            return 0;
        }
    }
    const double w = GeoSafeSqrt(d);
    pts[0] = {w, y0};
    pts[1] = {-w, y0};
    return 2;
}

// 1 when the line from q1 to q2 runs within the tolerance along the axis whose difference is
// `across` (the difference in the other coordinate is measured against the length).
bool NearAxis(double across, double length) {
    const double tolerance = HostGetDistanceTolerance();
    return length >= tolerance ? tolerance > std::fabs(across) / length : tolerance > std::fabs(across);
}

}  // namespace

uint16_t GeoIntersectLineEllipse(GeoPoint p1, GeoPoint p2, GeoPoint centre, double A, double B, GeoPoint direction,
                                 GeoPoint* out1, GeoPoint* out2) {
    *out1 = *out2 = {0.0, 0.0};
    if (GeoValuesEqual(A, 0.0)) {
        return 0;
    }
    const GeoMatrix frame = GeoMatrixToLocal(centre, direction);
    const GeoPoint q1 = ToFrame(frame, p1);
    const GeoPoint q2 = ToFrame(frame, p2);
    const double dx = q2.x - q1.x;
    const double dy = q2.y - q1.y;
    const double length = GeoDistance(q1, q2);
    const bool vertical = NearAxis(dx, length);
    const bool horizontal = NearAxis(dy, length);
    GeoPoint pts[2];
    int n;
    if (vertical && horizontal) {
        return 0;
    } else if (vertical) {
        n = VerticalLineFramePoints(q1.x, A, B, pts);
    } else if (horizontal) {
        n = HorizontalLineFramePoints(q1.y, A, B, pts);
    } else {
        n = SlantedLineFramePoints(q1, dx, dy, A, B, pts);
        if (n == 1) {
            *out1 = FromFrame(frame, pts[0]);
            return 1;
        }
    }
    if (n == 0) {
        return 0;
    }
    *out1 = FromFrame(frame, pts[0]);
    *out2 = FromFrame(frame, pts[1]);
    if (GeoPointsEqual(*out1, *out2)) {
        *out2 = *out1;
        return 1;
    }
    return 2;
}

uint16_t GeoIntersectCircleEllipse(GeoPoint circleCentre, double radius, GeoPoint ellipseCentre, double A, double B,
                                   GeoPoint direction, GeoPoint* out1, GeoPoint* out2, GeoPoint* out3, GeoPoint* out4) {
    GeoPoint* const outs[4] = {out1, out2, out3, out4};
    ClearOutputs(outs, 4);
    const GeoMatrix frame = GeoMatrixToLocal(ellipseCentre, direction);
    const GeoPoint c = ToFrame(frame, circleCentre);
    const double X = c.x;
    const double Y = c.y;
    const double r = radius;
    bool extra = false;
    GeoPoint extraPoint{0.0, 0.0};
    if (GeoNearlyEqual7(Y, 0.0) && GeoNearlyEqual7(X, 0.0)) {
        if (GeoNearlyEqual7(r, A)) {
            *out1 = FromFrame(frame, GeoPoint{r, Y});
            *out2 = FromFrame(frame, GeoPoint{-r, Y});
            return 2;
        }
    } else if (GeoNearlyEqual7(Y, 0.0)) {
        if (GeoNearlyEqual7(A + r, X)) {
            *out1 = FromFrame(frame, GeoPoint{A, Y});
            return 1;
        }
        if (GeoNearlyEqual7(-A - r, X)) {
            *out1 = FromFrame(frame, GeoPoint{-A, Y});
            return 1;
        }
        if (GeoNearlyEqual7(A - r, X)) {
            extra = true;
            extraPoint = FromFrame(frame, GeoPoint{A, 0.0});
        } else if (GeoNearlyEqual7(r - A, X)) {
            extra = true;
            extraPoint = FromFrame(frame, GeoPoint{-A, 0.0});
        }
    }
    const double c4 = (A + X) * (A + X) + Y * Y - r * r;
    double coefficients[5] = {c4 - 4.0 * X * A, -4.0 * Y * B, 2.0 * (X * X - A * A + Y * Y - r * r + 2.0 * B * B),
                              -4.0 * Y * B, c4};
    double roots[4];
    uint16_t count = GeoSolveQuartic(coefficients, roots);
    for (uint16_t i = 0; i < count; ++i) {
        const double t = roots[i];
        const double q = 1.0 + t * t;
        *outs[i] = FromFrame(frame, GeoPoint{A * (1.0 - t * t) / q, 2.0 * B * t / q});
    }
    if (count == 2 && extra) {
        *out3 = extraPoint;
        count = 3;
    }
    return count;
}

uint16_t GeoIntersectEllipses(GeoPoint c1, double A1, double B1, GeoPoint d1, GeoPoint c2, double A2, double B2,
                              GeoPoint d2, GeoPoint* out1, GeoPoint* out2, GeoPoint* out3, GeoPoint* out4) {
    GeoPoint* const outs[4] = {out1, out2, out3, out4};
    ClearOutputs(outs, 4);
    const GeoMatrix frame = GeoMatrixToLocal(c1, d1);
    const GeoPoint centre = ToFrame(frame, c2);
    const double o = centre.x;
    const double r = centre.y;
    const double delta = GeoVectorAngle(d2) - GeoVectorAngle(d1);
    const double C = std::cos(delta);
    const double S = std::sin(delta);
    const double K = o - C * A2;
    const double N = r - S * A2;
    const double G = o + C * A2;
    const double H = r + S * A2;
    const double I = -2.0 * S * B2;
    const double J = 2.0 * C * B2;
    const double a2 = A1 * A1;
    const double b2 = B1 * B1;
    double coefficients[5] = {G * G / a2 + H * H / b2 - 1.0, 2.0 * I * G / a2 + 2.0 * J * H / b2,
                              (2.0 * K * G + I * I) / a2 + (2.0 * N * H + J * J) / b2 - 2.0,
                              2.0 * I * K / a2 + 2.0 * J * N / b2, K * K / a2 + N * N / b2 - 1.0};
    // The leading coefficient is the first ellipse's equation at the second ellipse's point of
    // parameter pi: when it vanishes, that point is a root the substitution cannot reach.
    const bool contactAtPi = std::fabs(coefficients[4]) <= 1e-7;
    double roots[4];
    uint16_t count = GeoSolveQuartic(coefficients, roots);
    for (uint16_t i = 0; i < count; ++i) {
        const double t = roots[i];
        const double q = 1.0 + t * t;
        const double a = A2 * (1.0 - t * t) / q;
        const double b = B2 * 2.0 * t / q;
        *outs[i] = FromFrame(frame, GeoPoint{o + a * C - b * S, r + b * C + a * S});
    }
    if (contactAtPi && count < 4) {
        *outs[count++] = FromFrame(frame, GeoPoint{K, N});
    }
    return count;
}

int32_t GeoEllipseTangent(GeoPoint point, GeoPoint centre, double A, double B, GeoPoint direction, GeoPoint* out) {
    const GeoMatrix frame = GeoMatrixToLocal(centre, direction);
    const GeoPoint p = ToFrame(frame, point);
    if (std::fabs(p.x * p.x / (A * A) + p.y * p.y / (B * B) - 1.0) > 1e-12) {
        *out = {1.0, 0.0};
        return 0;
    }
    GeoPoint tangent;
    if (std::fabs(p.x) < 1e-12) {
        tangent = {1.0, 0.0};
    } else if (std::fabs(p.y) < 1e-12) {
        tangent = {0.0, 1.0};
    } else {
        GeoNormalize(&tangent, GeoPoint{1.0, -(B * B * p.x) / (A * A * p.y)});
    }
    GeoInverseRotateVector(out, tangent, frame);
    return 1;
}
