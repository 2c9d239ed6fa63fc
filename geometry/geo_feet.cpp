// Feet of perpendiculars: on circles directly, on ellipses through the quartic in the tangent of
// the half parameter of the ellipse points whose normal passes through the point, and on entity
// records with the on-element flag of each foot.
#include "geometry/geo_feet.h"

#include <cmath>

#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_entity_fields.h"
#include "geometry/geo_matrix.h"
#include "geometry/geo_roots.h"
#include "geometry/geo_vector.h"

namespace {

using namespace geo_fields;

// Finds the points where a perpendicular from p meets a curve. The pure routines GeoCircleFeet and
// GeoEllipseFeet work on whole curves; the entity routines read centre, axes and ends from a
// record, call them, and then mark each foot by a segment or sweep test. Ellipses and elliptic
// arcs share EllipseFeetIntoItems, which fills in points only, so the flags are set afterwards by
// its callers. Callers provide the item arrays: one item for a line, two for circles and arcs,
// four for ellipses and elliptic arcs.
constexpr uint16_t kOnElement = 0x1;
constexpr uint16_t kOnExtension = 0x2;

void SetItem(GeoIntersectionPoint* item, GeoPoint p, uint16_t flags) {
    item->x = p.x;
    item->y = p.y;
    item->flags = flags;
}

GeoPoint ItemPoint(const GeoIntersectionPoint& item) { return {item.x, item.y}; }

void ClearFlags(GeoIntersectionPoint* items, int count) {
    for (int i = 0; i < count; ++i) {
        items[i].flags = 0;
    }
}

// Takes the point at parameter theta in the ellipse's own frame, with a along x and b along y, and
// maps it back through the inverse of that frame.
GeoPoint EllipsePoint(double a, double b, double theta, const GeoMatrix& frame) {
    GeoPoint p;
    GeoInverseTransformPoint(&p, GeoPoint{a * std::cos(theta), b * std::sin(theta)}, frame);
    return p;
}

// The ellipse feet of p written into the items' points; the count.
int32_t EllipseFeetIntoItems(GeoPoint p, const void* ellipse, GeoIntersectionPoint* items) {
    double a;
    double b;
    GeoPoint u;
    GeoEllipseAxes(ellipse, &a, &b, &u);
    GeoPoint f[4] = {};
    const int32_t count = GeoEllipseFeet(p, Point(ellipse, kCentre), a, b, u, &f[0], &f[1], &f[2], &f[3]);
    for (int32_t i = 0; i < count; ++i) {
        items[i].x = f[i].x;
        items[i].y = f[i].y;
    }
    return count;
}

}  // namespace

// f1 is the foot on p's side and f2 the one opposite. For centre (0, 0), r 5 and p (6, 8), n is
// (0.6, 0.8), f1 is (3, 4) and f2 is (-3, -4).
int32_t GeoCircleFeet(GeoPoint p, GeoPoint c, double r, GeoPoint* f1, GeoPoint* f2) {
    GeoPoint n;
    GeoNormalize(&n, GeoPoint{p.x - c.x, p.y - c.y});
    *f1 = {c.x + r * n.x, c.y + r * n.y};
    *f2 = {c.x - r * n.x, c.y - r * n.y};
    return 2;
}

// Outputs beyond the returned count are not written.
int32_t GeoEllipseFeet(GeoPoint p, GeoPoint c, double a, double b, GeoPoint u, GeoPoint* f1, GeoPoint* f2, GeoPoint* f3,
                       GeoPoint* f4) {
    GeoPoint* const feet[4] = {f1, f2, f3, f4};
    const GeoMatrix frame = GeoMatrixToLocal(c, u);
    GeoPoint local;
    GeoTransformPoint(&local, p, frame);
    const double x = local.x;
    const double y = local.y;
    // The normal at theta passes through (x, y) when a x sin - b y cos = (a² - b²) sin cos.
    // Putting t = tan(theta / 2) and multiplying by (1 + t²)² gives this quartic, constant term
    // first; the t² terms cancel.
    double coefficients[5] = {-b * y, 2.0 * (b * b - a * a + a * x), 0.0, 2.0 * (a * a - b * b + a * x), b * y};
    double roots[4];
    const uint16_t count = GeoSolveQuartic(coefficients, roots);
    double first = 0.0;
    for (uint16_t i = 0; i < count; ++i) {
        const double theta = 2.0 * std::atan(roots[i]);
        if (i == 0) {
            first = theta;
        }
        *feet[i] = EllipsePoint(a, b, theta, frame);
    }
    // With y = 0 the constant and leading terms vanish. For a 5, b 3 and local p (10, 0) the only
    // real root is t = 0, the foot (5, 0); its partner (-5, 0) lies at theta = pi, which no finite
    // t reaches.
    if (count == 1) {
        *f2 = EllipsePoint(a, b, first + kGeoPi, frame);  // the opposite point
        return 2;
    }
    // For the same ellipse and local p (2, 0) the roots are 0 and ±sqrt(3/13), so the foot at (-5,
    // 0) has to be added as the fourth.
    if (count == 3) {
        *f4 = EllipsePoint(a, b, kGeoPi, frame);  // the root at infinity
        return 4;
    }
    return count;
}

int32_t GeoFootOnLineEntity(GeoPoint p, const void* line, GeoIntersectionPoint* items) {
    ClearFlags(items, 1);
    const GeoPoint start = Point(line, kLineStart);
    const GeoPoint end = Point(line, kLineEnd);
    GeoPoint foot;
    GeoFootOnLineAngle(p, start, GeoPointAngle(start, end), &foot);
    // The foot is taken on the endless line through both points, so only this test tells whether
    // it lies between them.
    SetItem(&items[0], foot, GeoPointOnSegment(start, end, foot) ? kOnElement : kOnExtension);
    return 1;
}

int32_t GeoFeetOnCircleEntity(GeoPoint p, const void* circle, GeoIntersectionPoint* items) {
    ClearFlags(items, 2);
    GeoPoint f1;
    GeoPoint f2;
    GeoCircleFeet(p, Point(circle, kCentre), Double(circle, kRadius), &f1, &f2);
    SetItem(&items[0], f1, kOnElement);
    SetItem(&items[1], f2, kOnElement);
    return 2;
}

int32_t GeoFeetOnArcEntity(GeoPoint p, const void* arc, GeoIntersectionPoint* items) {
    ClearFlags(items, 2);
    const GeoPoint centre = Point(arc, kCentre);
    const double radius = Double(arc, kRadius);
    const GeoPoint start = Point(arc, kArcStart);
    const GeoPoint end = Point(arc, kArcEnd);
    const int32_t reverse = Word(arc, kArcReverse);
    GeoPoint f1;
    GeoPoint f2;
    GeoCircleFeet(p, centre, radius, &f1, &f2);
    // Both feet lie on the full circle; each is tested against the arc's sweep on its own, so one
    // may be on the arc and the other on its extension. The reverse word goes along because it
    // decides which of the two sweeps between the ends is meant.
    const bool firstOn = GeoPointInSweepByRadius(centre, radius, start, end, reverse, f1) != 0;
    const bool secondOn = GeoPointInSweepByDirections(centre, start, end, reverse, f2) != 0;
    SetItem(&items[0], f1, firstOn ? kOnElement : kOnExtension);
    SetItem(&items[1], f2, secondOn ? kOnElement : kOnExtension);
    return 2;
}

int32_t GeoFeetOnEllipseEntity(GeoPoint p, const void* ellipse, GeoIntersectionPoint* items) {
    ClearFlags(items, 4);
    const int32_t count = EllipseFeetIntoItems(p, ellipse, items);
    // All four items are flagged as soon as there is a foot, so the count, not the flags, tells
    // which points are valid.
    if (count > 0) {
        for (int i = 0; i < 4; ++i) {
            items[i].flags = kOnElement;
        }
    }
    return count;
}

int32_t GeoFeetOnEllipticArcEntity(GeoPoint p, const void* ellipticArc, GeoIntersectionPoint* items) {
    ClearFlags(items, 4);
    const int32_t count = EllipseFeetIntoItems(p, ellipticArc, items);
    for (int32_t i = 0; i < count; ++i) {
        const bool on = GeoPointInEllipticArcSweep(ellipticArc, ItemPoint(items[i])) != 0;
        items[i].flags = on ? kOnElement : kOnExtension;
    }
    return count;
}
