// Whether a point lies on a segment, a ray or a line entity (honouring infinite ends) or within
// the angular range of an arc or elliptic arc; and the size of a fill region's loop buffer.
#include <cmath>

#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_entity_fields.h"
#include "geometry/geo_matrix.h"
#include "geometry/geo_vector.h"
#include "host/host_tolerance.h"

namespace {

using namespace geo_fields;

bool IsInfiniteEnd(uint8_t lineEnd) { return (lineEnd & 0x0F) == kInfiniteEnd; }

}  // namespace

// Moves a to the origin and turns the direction from a to b onto the x axis, so that x measures
// the distance along the segment, y the offset across it, and segment.x is the length.
int32_t GeoPointOnSegment(GeoPoint a, GeoPoint b, GeoPoint p) {
    const double tolerance = HostGetDistanceTolerance();
    GeoPoint u;
    GeoUnitDirection(&u, a, b);
    const GeoMatrix rotation = GeoMatrixRotation(u);
    GeoPoint segment;
    GeoPoint local;
    GeoInverseTransformPoint(&segment, GeoPoint{b.x - a.x, b.y - a.y}, rotation);
    GeoInverseTransformPoint(&local, GeoPoint{p.x - a.x, p.y - a.y}, rotation);
    const double x = local.x;
    const double y = local.y;
    // Across the segment the allowance grows with the distance along it.
    if (std::fabs(x) > 1.0 && std::fabs(x) > std::fabs(y)) {
        // At x = 50 an offset of just under 50 tolerances still passes. The negated comparison,
        // here and below, also rejects a NaN, for which every ordering test is false.
        if (!(std::fabs(y / x) < tolerance)) {
            return 0;
        }
    } else if (!(std::fabs(y) < tolerance)) {
        return 0;
    }
    return (-tolerance < x && x < segment.x + tolerance) ? 1 : 0;
}

// Tests only that p lies in the half plane ahead of the origin, not that it is on the line;
// GeoPointOnLineEntity checks the distance to the line first. A p equal to the origin is answered
// early because it has no direction from there.
int32_t GeoPointOnRay(GeoPoint origin, GeoPoint through, GeoPoint p) {
    if (GeoPointsEqual(origin, p)) {
        return 1;
    }
    GeoPoint along;
    GeoPoint towards;
    GeoNormalize(&along, GeoPoint{through.x - origin.x, through.y - origin.y});
    GeoNormalize(&towards, GeoPoint{p.x - origin.x, p.y - origin.y});
    return GeoDot(along, towards) > 0.0 ? 1 : 0;
}

int32_t GeoPointOnLineEntity(const void* line, GeoPoint p) {
    const GeoPoint start = Point(line, kLineStart);
    const GeoPoint end = Point(line, kLineEnd);
    const bool startInfinite = IsInfiniteEnd(Byte(line, kStartLineEnd));
    const bool endInfinite = IsInfiniteEnd(Byte(line, kEndLineEnd));
    if (!startInfinite && !endInfinite) {
        return GeoPointOnSegment(start, end, p);
    }
    if (GeoDistanceToLine(p, start, end) > HostGetDistanceTolerance()) {
        return 0;
    }
    if (startInfinite && endInfinite) {
        return 1;
    }
    // The ray has to start at the finite end, so the two ends swap when the start is the infinite
    // one.
    return endInfinite ? GeoPointOnRay(start, end, p) : GeoPointOnRay(end, start, p);
}

int32_t GeoPointInArcSweep(const void* arc, GeoPoint p) {
    return GeoPointInSweepByDirections(Point(arc, kCentre), Point(arc, kArcStart), Point(arc, kArcEnd),
                                       Word(arc, kArcReverse), p);
}

// A reversed arc is tested as the forward sweep from its end to its start. Both ends are
// directions, not points on the arc.
int32_t GeoPointInSweepByDirections(GeoPoint centre, GeoPoint start, GeoPoint end, int32_t reverse, GeoPoint p) {
    GeoPoint direction;
    GeoUnitDirection(&direction, centre, p);
    return reverse != 0 ? GeoDirectionInSweep(end, start, direction) : GeoDirectionInSweep(start, end, direction);
}

int32_t GeoPointInSweepByRadius(GeoPoint centre, double radius, GeoPoint start, GeoPoint end, int32_t reverse,
                                GeoPoint p) {
    if (reverse != 0) {
        const GeoPoint swap = start;
        start = end;
        end = swap;
    }
    const double s = GeoVectorAngle(start);
    const double e = GeoVectorAngle(end);
    GeoPoint direction;
    GeoUnitDirection(&direction, centre, p);
    double g = GeoVectorAngle(direction);
    if (radius == 0.0) {
        return 0;
    }
    // Turns the distance tolerance into an angle at this radius: 0.001 at radius 10 allows 0.0001
    // radians. The zero radius must be turned away before this division.
    const double h = HostGetDistanceTolerance() / radius;
    if (g < s - h) {
        g += kGeoTwoPi;
    }
    // An end not above the start is lifted by a full turn, so equal ends span the whole circle.
    // With s = 5.5 and e = 1.0 the limit is about 7.28; g = 0.5 was lifted to 6.78 and passes, g =
    // 3 became 9.28 and fails.
    const double hi = (e <= s ? e + kGeoTwoPi : e) + h;
    if (g <= hi) {
        return 1;
    }
    // Catches a point just before a start near angle zero: with s = 0, e = 1 and h = 0.0001, g =
    // 6.2831 lies above the limit, but a turn less is about -0.00009, within the allowance.
    return g - kGeoTwoPi >= s - h ? 1 : 0;
}

int32_t GeoPointInEllipticArcSweep(const void* ellipticArc, GeoPoint p) {
    const GeoPoint centre = Point(ellipticArc, kCentre);
    const double radius = GeoDistance(centre, Point(ellipticArc, kAxisEnd));
    return GeoPointInSweepByRadius(centre, radius, Point(ellipticArc, kEllipticArcStart),
                                   Point(ellipticArc, kEllipticArcEnd), Word(ellipticArc, kEllipticArcReverse), p);
}

// Counts of 4, 1 and 0 give 2 * (36 + 22) + 2 = 118; three zero counts still give 2.
int64_t GeoRegionBufferSize(uint16_t a, uint16_t b, uint16_t c) {
    return 2 * (9 * static_cast<int64_t>(a) + 22 * static_cast<int64_t>(b) + 30 * static_cast<int64_t>(c)) + 2;
}
