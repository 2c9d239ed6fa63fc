// The shape of circle, arc, ellipse and elliptic-arc records: ellipse axes, polar and parametric
// angles, points in a direction, sample points, end points and the circle through three points.
#include "geometry/geo_circle_ellipse.h"

#include <cmath>

#include "geometry/geo_angle.h"
#include "geometry/geo_entity_fields.h"
#include "geometry/geo_intersect_primitives.h"
#include "geometry/geo_matrix.h"
#include "geometry/geo_spline.h"
#include "geometry/geo_vector.h"

namespace {

using namespace geo_fields;

// An ellipse as the polar samplers and the point-in-direction use it: semi-axes, the axis angle
// and the frame of the major axis, computed once.
struct PolarEllipse {
    // Greater than zero even for a degenerate record, because GeoEllipseAxes floors the stored
    // length; GeoEllipseParamAngle therefore does not take its a <= 0 exit here.
    double a;
    double b;
    double alpha;
    // Maps drawing coordinates to the ellipse's own, so points on the curve go back through its
    // inverse.
    GeoMatrix frame;
};

PolarEllipse MakePolarEllipse(const void* ellipse) {
    PolarEllipse e;
    GeoPoint d;
    GeoEllipseAxes(ellipse, &e.a, &e.b, &d);
    e.alpha = GeoVectorAngle(d);
    e.frame = GeoMatrixToLocal(Point(ellipse, kCentre), d);
    return e;
}

GeoPoint PointAtPolarAngle(const PolarEllipse& e, double polar) {
    // The parametric angle is measured from the major axis, hence the subtraction. With a = 2, b =
    // 1, alpha = 0 and a polar angle of 45 degrees, t is atan2(2, 1), about 63.4 degrees, and the
    // point (0.894, 0.894) does lie on the 45 degree ray.
    const double t = GeoEllipseParamAngle(e.a, e.b, e.alpha, polar) - e.alpha;
    GeoPoint p;
    GeoInverseTransformPoint(&p, GeoPoint{e.a * std::cos(t), e.b * std::sin(t)}, e.frame);
    return p;
}

// An ellipse as the parametric samplers use it: no floor on the first radius.
struct ParamEllipse {
    double a;
    double b;
    double alpha;
    // Maps the ellipse's own coordinates to the drawing, the opposite way to PolarEllipse::frame,
    // so it is applied without inversion.
    GeoMatrix placement;
};

ParamEllipse MakeParamEllipse(const void* ellipse) {
    const GeoPoint centre = Point(ellipse, kCentre);
    const GeoPoint axisEnd = Point(ellipse, kAxisEnd);
    const double length = GeoDistance(centre, axisEnd);
    const double ratio = Double(ellipse, kAxisRatio);
    ParamEllipse e{length, length * ratio, GeoPointAngle(centre, axisEnd), {}};
    // A ratio above 1 means the stored axis is the shorter one. Length 2 with ratio 3 becomes a =
    // 6, b = 2, with alpha a quarter turn further on.
    if (ratio > 1.0) {
        e.alpha = GeoNormalizeAngle(e.alpha + kGeoHalfPi);
        e.a = length * ratio;
        e.b = length;
    }
    GeoPoint d;
    GeoDirectionFromAngle(&d, e.alpha);
    // The turn has to act before the shift; the other way round the centre itself would be swung
    // about the drawing origin.
    e.placement = GeoMatrixMultiply(GeoMatrixTranslation(centre), GeoMatrixRotation(d));
    return e;
}

GeoPoint PointAtParam(const ParamEllipse& e, double t) {
    GeoPoint p;
    GeoTransformPoint(&p, GeoPoint{e.a * std::cos(t), e.b * std::sin(t)}, e.placement);
    return p;
}

// The start and end directions of an elliptic arc, exchanged when its direction flag is set.
void EllipticArcDirections(const void* arc, GeoPoint* start, GeoPoint* end) {
    *start = Point(arc, kEllipticArcStart);
    *end = Point(arc, kEllipticArcEnd);
    // The samplers run counter-clockwise from start to end, so exchanging the directions here is
    // all they need to handle a flagged arc.
    if (Word(arc, kEllipticArcReverse) != 0) {
        const GeoPoint swap = *start;
        *start = *end;
        *end = swap;
    }
}

}  // namespace

void GeoEllipseAxes(const void* ellipse, double* a, double* b, GeoPoint* d) {
    const GeoPoint centre = Point(ellipse, kCentre);
    const GeoPoint axisEnd = Point(ellipse, kAxisEnd);
    double length = GeoDistance(centre, axisEnd);
    // Coincident centre and axis end would otherwise give a zero radius; GeoPointAngle returns 0
    // for them, so the major direction is then (1, 0).
    if (1e-9 > length) {
        length = 1e-9;
    }
    double alpha = GeoPointAngle(centre, axisEnd);
    const double ratio = Double(ellipse, kAxisRatio);
    if (ratio > 1.0) {
        *a = ratio * length;
        *b = length;
        // The sum may pass pi without harm, since only the direction made from it leaves this
        // function.
        alpha = alpha + kGeoHalfPi;
    } else {
        *a = length;
        *b = ratio * length;
    }
    GeoDirectionFromAngle(d, alpha);
}

int32_t GeoGetEllipseAxes(const void* ellipse, double* a, double* b, GeoPoint* d) {
    GeoEllipseAxes(ellipse, a, b, d);
    return 1;
}

// Scaling the sine by a and the cosine by b keeps the quadrant, as long as both radii are
// positive. The result lies within half a turn of axisAngle, so it can differ from polarAngle by
// whole turns, and callers taking differences must correct for that.
double GeoEllipseParamAngle(double a, double b, double axisAngle, double polarAngle) {
    if (a <= 0.0) {
        return 0.0;
    }
    const double delta = polarAngle - axisAngle;
    // On the minor axis the polar and parametric angles coincide.
    if (std::cos(delta) == 0.0) {
        return polarAngle;
    }
    return axisAngle + std::atan2(a * std::sin(delta), b * std::cos(delta));
}

// Intersects the perpendicular bisectors of the chords r-p and r-q. For (1, 0), (0, 1), (-1, 0)
// the chord midpoints are (0, 0) and (-0.5, 0.5), and the bisectors meet at (0, 0).
GeoPoint* GeoCircleThrough3(GeoPoint* out, GeoPoint p, GeoPoint q, GeoPoint r) {
    const GeoPoint h1{(p.x - r.x) * 0.5, (p.y - r.y) * 0.5};
    const GeoPoint h2{(q.x - r.x) * 0.5, (q.y - r.y) * 0.5};
    GeoPoint n1;
    GeoPoint n2;
    GeoPerpendicular(&n1, h1);
    GeoPerpendicular(&n2, h2);
    GeoIntersectLinesAngle(GeoPoint{r.x + h1.x, r.y + h1.y}, GeoVectorAtan2(n1), GeoPoint{r.x + h2.x, r.y + h2.y},
                           GeoVectorAtan2(n2), out);
    return out;
}

int32_t GeoArcEndPoints(const void* arc, GeoPoint* start, GeoPoint* end) {
    GeoPoint s;
    GeoPoint e;
    GeoCirclePoint(&s, arc, Point(arc, kArcStart));
    GeoCirclePoint(&e, arc, Point(arc, kArcEnd));
    *start = s;
    *end = e;
    return 1;
}

// The direction is not normalised, so it must have unit length for the point to fall on the
// circle.
GeoPoint* GeoCirclePoint(GeoPoint* out, const void* circleOrArc, GeoPoint direction) {
    const GeoPoint centre = Point(circleOrArc, kCentre);
    const double radius = Double(circleOrArc, kRadius);
    *out = {centre.x + radius * direction.x, centre.y + radius * direction.y};
    return out;
}

int32_t GeoEntityEndPoints(const void* record, GeoPoint* start, GeoPoint* end) {
    switch (Type(record)) {
        case kLine:
            *start = Point(record, kLineStart);
            *end = Point(record, kLineEnd);
            return 1;
        case kArc:
            return GeoArcEndPoints(record, start, end);
        // For an arc with its direction flag set, the samplers below start at the point returned
        // here as end.
        case kEllipticArc: {
            GeoPoint s;
            GeoPoint e;
            GeoEllipsePointInDirection(&s, record, Point(record, kEllipticArcStart));
            GeoEllipsePointInDirection(&e, record, Point(record, kEllipticArcEnd));
            *start = s;
            *end = e;
            return 1;
        }
        case kSpline: {
            const auto* spline = static_cast<const GeoSplineRecord*>(record);
            GeoPoint s;
            GeoPoint e;
            GeoSplineStartPoint(&s, *spline);
            GeoSplineEndPoint(&e, *spline);
            *start = s;
            *end = e;
            return 1;
        }
        default:
            return 0;
    }
}

// Only the angle of the direction counts, not its length; a zero vector acts as angle 0.
GeoPoint* GeoEllipsePointInDirection(GeoPoint* out, const void* ellipse, GeoPoint direction) {
    *out = PointAtPolarAngle(MakePolarEllipse(ellipse), GeoVectorAngle(direction));
    return out;
}

int32_t GeoEllipseSamplePolar(const void* ellipse, int32_t n, GeoPoint* out) {
    if (n <= 2) {
        return 0;
    }
    const PolarEllipse e = MakePolarEllipse(ellipse);
    // Both ends of the turn are sampled, so the last point repeats the first up to rounding: n = 5
    // gives 0, 90, 180, 270 and 360 degrees, counted from the drawing's x axis.
    const double step = kGeoTwoPi / (n - 1);
    double polar = 0.0;
    for (int32_t k = 0; k < n; ++k) {
        out[k] = PointAtPolarAngle(e, polar);
        polar += step;
    }
    return 1;
}

int32_t GeoEllipticArcSamplePolar(const void* ellipticArc, int32_t n, GeoPoint* out) {
    if (n <= 2) {
        return 0;
    }
    GeoPoint startDir;
    GeoPoint endDir;
    EllipticArcDirections(ellipticArc, &startDir, &endDir);
    const double s = GeoVectorAngle(startDir);
    double sweep = GeoVectorAngle(endDir) - s;
    // Both angles lie in (-pi, pi], so one added turn is enough: from 170 to -170 degrees the
    // difference of -340 becomes 20. Equal directions leave a zero sweep, and all n samples
    // coincide.
    if (sweep < 0.0) {
        sweep += kGeoTwoPi;
    }
    const PolarEllipse e = MakePolarEllipse(ellipticArc);
    const double step = sweep / (n - 1);
    double polar = s;
    for (int32_t k = 0; k < n; ++k) {
        out[k] = PointAtPolarAngle(e, polar);
        polar += step;
    }
    return 1;
}

int32_t GeoEllipseSampleParam(const void* ellipse, int32_t n, GeoPoint* out) {
    if (n <= 2) {
        return 0;
    }
    const ParamEllipse e = MakeParamEllipse(ellipse);
    for (int32_t k = 0; k < n; ++k) {
        // Here the samples start at the end of the major axis, and each angle is computed from k,
        // so rounding does not build up along the curve.
        out[k] = PointAtParam(e, k * kGeoTwoPi / (n - 1));
    }
    return 1;
}

int32_t GeoEllipticArcSampleParam(const void* ellipticArc, int32_t n, GeoPoint* out) {
    if (n <= 2) {
        return 0;
    }
    const ParamEllipse e = MakeParamEllipse(ellipticArc);
    GeoPoint startDir;
    GeoPoint endDir;
    EllipticArcDirections(ellipticArc, &startDir, &endDir);
    const double u = GeoEllipseParamAngle(e.a, e.b, e.alpha, GeoVectorAngle(startDir)) - e.alpha;
    double w = GeoEllipseParamAngle(e.a, e.b, e.alpha, GeoVectorAngle(endDir)) - e.alpha;
    // The sweep must not run backwards across the seam of atan2; u = 170 and w = -170 degrees
    // become 170 and 190.
    if (u > w) {
        w += kGeoTwoPi;
    }
    for (int32_t k = 0; k < n; ++k) {
        out[k] = PointAtParam(e, k * (w - u) / (n - 1) + u);
    }
    return 1;
}
