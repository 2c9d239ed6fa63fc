// The ellipse frame of the fillet solvers.
#include "curve/fillet_ellipse_frame.h"

#include <numbers>

#include "curve/curve_ops.h"
#include "curve/fillet_nearest.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_record.h"

namespace hr = host_record;

FilletEllipseFrame FilletEllipseFrameOf(const HostEntityRecord* ellipse) {
    FilletEllipseFrame f;
    f.c = hr::Point(ellipse, hr::kCentre);
    GeoVectorBetween(&f.A, f.c, hr::Point(ellipse, hr::kAxisEnd));
    f.a = GeoVectorLength(f.A);
    f.k = hr::Double(ellipse, hr::kAxisRatio);
    GeoPoint turned;
    GeoPerpendicular(&turned, f.A);
    GeoPoint unit;
    GeoNormalize(&unit, turned);
    // GeoPerpendicular turns the other way, so the minus sign gives the +90 degree side: A = (4,
    // 0) with k = 0.5 makes B = (0, 2).
    GeoScaleVector(&f.B, unit, -f.k * f.a);
    f.b = GeoVectorLength(f.B);
    return f;
}

// Dividing by a and b maps the ellipse to the unit circle, so neither may be 0. With a = 4, b = 2
// the offset (2, 1.732) becomes (0.5, 0.866), which is 60 degrees; its polar angle is about 41.
double FilletParametricAngle(const FilletEllipseFrame& frame, GeoPoint p) {
    GeoPoint v;
    GeoVectorBetween(&v, frame.c, p);
    GeoPoint ua;
    GeoPoint ub;
    GeoNormalize(&ua, frame.A);
    GeoNormalize(&ub, frame.B);
    double angle = GeoVectorAngle({GeoDot(v, ua) / frame.a, GeoDot(v, ub) / frame.b});
    if (angle < 0) {
        angle += 2 * std::numbers::pi;
    }
    return angle;
}

bool FilletSearchStart(const FilletEllipseFrame& frame, const HostEntityRecord* element, GeoPoint corner,
                       GeoPoint* candidates, int32_t n, GeoPoint towards, double* t0) {
    // A rough polar start will do here. It may be negative, so SolveWithEllipse shifts lo and hi
    // by a full turn to meet it.
    if (n == 0) {
        GeoPoint axisEnd;
        *t0 = GeoVertexAngle(*GeoAddVectors(&axisEnd, frame.c, frame.A), frame.c, towards);
        return true;
    }
    const GeoPoint q = FilletNearestPoint(corner, candidates, n);
    GeoPoint f;
    if (!FilletNearestOn(element, q, &f)) {
        return false;
    }
    *t0 = FilletParametricAngle(frame, f);
    return true;
}
