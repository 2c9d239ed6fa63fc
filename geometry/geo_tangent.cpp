// Tangents and curvature vectors by entity type. Circles and arcs use the concentric circle
// through the point; ellipses the point of the same angle scaled to the unit circle in their own
// frame.
#include "geometry/geo_tangent.h"

#include <cmath>
#include <cstring>

#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_matrix.h"
#include "geometry/geo_spline_search.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_record.h"
#include "host/host_tolerance.h"

using namespace host_record;

namespace {

GeoPoint Unit(GeoPoint v) {
    GeoPoint u;
    return *GeoNormalize(&u, v);
}

// The world vector of a local offset d at the local point q, under the frame m.
GeoPoint WorldOffset(const GeoMatrix& m, GeoPoint q, GeoPoint d, GeoPoint p) {
    GeoPoint w;
    GeoInverseTransformPoint(&w, GeoPoint{q.x + d.x, q.y + d.y}, m);
    return GeoPoint{w.x - p.x, w.y - p.y};
}

// 1 for counter-clockwise, -1 for an arc or elliptic arc running clockwise.
double Sense(const void* record) {
    const size_t at = Type(record) == kArc ? kArcDirection : kEllipticDirection;
    return Get<uint16_t>(record, at) == 1 ? -1.0 : 1.0;
}

// The ellipse's tangent and curvature vector; curvature may be null.
GeoPoint EllipseFrame(const void* ellipse, GeoPoint p, GeoPoint* curvature) {
    double a = 0.0;
    double b = 0.0;
    GeoPoint e;
    GeoGetEllipseAxes(ellipse, &a, &b, &e);
    const GeoMatrix m = GeoMatrixToLocal(Point(ellipse, kCentre), e);
    GeoPoint q;
    GeoTransformPoint(&q, p, m);
    const double theta = GeoVectorAtan2(GeoPoint{q.x / a, q.y / b});
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    if (curvature != nullptr) {
        const double s2 = (a * s) * (a * s) + (b * c) * (b * c);
        *curvature = WorldOffset(m, q, GeoPoint{-a * c / s2, -b * s / s2}, p);
    }
    return WorldOffset(m, q, Unit(GeoPoint{-a * s, b * c}), p);
}

// The first derivative and the curvature vector at the spline point nearest to p; both stay as
// they are when the search finds no point.
void SplineFrame(const void* record, GeoPoint p, GeoPoint* t, GeoPoint* k) {
    GeoSplineRecord spline;
    std::memcpy(&spline, record, sizeof spline);
    GeoPoint foot;
    double u = 0.0;
    GeoPoint d1;
    GeoPoint d2;
    if (!GeoNearestPointOnSpline(p, spline, &foot, &u) || !GeoSplineDerivatives(spline, u, &d1, &d2)) {
        return;
    }
    *t = d1;
    const double speed2 = d1.x * d1.x + d1.y * d1.y;
    if (speed2 > 0.0) {
        *k = GeoPoint{d2.x / speed2, d2.y / speed2};
    }
}

}  // namespace

GeoPoint GeoEllipseTangentAt(const void* ellipse, GeoPoint p) { return EllipseFrame(ellipse, p, nullptr); }

void GeoEllipseTangentCurvatureAt(const void* ellipse, GeoPoint p, GeoPoint* tangent, GeoPoint* curvature) {
    GeoPoint k;
    const GeoPoint t = EllipseFrame(ellipse, p, &k);
    *tangent = t;
    *curvature = k;
}

GeoPoint GeoTangentAt(const void* record, GeoPoint p) {
    GeoPoint t{0.0, 0.0};
    GeoTangentCurvatureAt(record, p, &t, nullptr);
    return t;
}

void GeoTangentCurvatureAt(const void* record, GeoPoint p, GeoPoint* tangent, GeoPoint* curvature) {
    GeoPoint t{0.0, 0.0};
    GeoPoint k{0.0, 0.0};
    const GeoPoint v{p.x - Point(record, kCentre).x, p.y - Point(record, kCentre).y};
    const double r2 = v.x * v.x + v.y * v.y;
    switch (Type(record)) {
        case kLine:
            GeoVectorBetween(&t, Point(record, kLineStart), Point(record, kLineEnd));
            break;
        case kCircle:
        case kArc: {
            const double s = Type(record) == kArc ? Sense(record) : 1.0;
            t = GeoPoint{-s * v.y, s * v.x};
            if (r2 > 0.0) {  // at the centre the curvature stays (0, 0)
                k = GeoPoint{-v.x / r2, -v.y / r2};
            }
            break;
        }
        case kEllipse:
        case kEllipticArc:
            t = EllipseFrame(record, p, &k);
            if (Type(record) == kEllipticArc && Sense(record) < 0.0) {
                t = GeoPoint{-t.x, -t.y};
            }
            break;
        case kSpline:
            SplineFrame(record, p, &t, &k);
            break;
        default:
            break;  // other types have no tangent: (0, 1)
    }
    *tangent = Unit(t);
    if (curvature != nullptr) {
        *curvature = k;
    }
}

int32_t CurveSign(double value) {
    const double t = HostGetAngleTolerance();
    if (value > t) {
        return 1;
    }
    if (value < -t) {
        return -1;
    }
    return 0;
}
