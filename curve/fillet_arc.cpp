// The fillet arc and the trims every solver ends with.
#include "curve/fillet_arc.h"

#include <cmath>

#include "geometry/geo_angle.h"
#include "geometry/geo_tangent.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_record.h"
#include "host/host_tolerance.h"

namespace hr = host_record;

// Finishes a fillet once a solver knows its centre, radius and touching points: builds the arc,
// then trims or marks the source elements. Turn directions come from the sign of a cross product
// of vectors from a centre. The arc's middle serves as the reference for which side of a curved
// element the fillet lies on, so it is computed before that element is trimmed.
void FilletBuildShortArc(GeoPoint centre, double R, GeoPoint t1, GeoPoint t2, HostEntityRecord* arc) {
    GeoPoint m1;
    GeoPoint m2;
    GeoVectorBetween(&m1, centre, t1);
    GeoVectorBetween(&m2, centre, t2);
    const uint16_t direction = CurveSign(GeoCross(m1, m2)) == -1 ? 1 : 0;
    HostBuildArcRecord(centre, R, GeoVectorAtan2(m1), GeoVectorAtan2(m2), direction, arc);
}

GeoPoint FilletArcMiddle(GeoPoint centre, double R, GeoPoint t1, GeoPoint t2) {
    GeoPoint m1;
    GeoPoint m2;
    GeoVectorBetween(&m1, centre, t1);
    GeoVectorBetween(&m2, centre, t2);
    GeoPoint sum;
    GeoAddVectors(&sum, m1, m2);
    GeoPoint unit;
    // The sum of two radii of equal length bisects their angle; touching points exactly opposite
    // each other would cancel out and leave no bisector.
    GeoNormalize(&unit, sum);
    GeoPoint middle;
    GeoAddVectors(&middle, centre, *GeoScaleVector(&unit, unit, R));
    return middle;
}

void FilletTrimCurvedAt(HostEntityRecord* element, GeoPoint middle, GeoPoint t) {
    const bool arc = hr::Type(element) == hr::kArc;
    const GeoPoint c = hr::Point(element, hr::kCentre);
    const uint16_t flag = hr::Get<uint16_t>(element, arc ? hr::kArcDirection : hr::kEllipticDirection);
    GeoPoint w1;
    GeoPoint w2;
    GeoVectorBetween(&w1, c, middle);
    GeoVectorBetween(&w2, c, t);
    const int32_t sigma = CurveSign(GeoCross(w1, w2));
    const double xy[2] = {w2.x, w2.y};
    GeoPoint u;
    GeoNormalizeXY(&u, xy);
    // With the middle at 30 degrees and t at 40, sigma is positive; a counter-clockwise element
    // must then start at t to run away from the fillet, while a clockwise one must end there.
    const bool start = (sigma >= 0 && flag == 0) || (sigma < 0 && flag == 1);
    const size_t at =
        arc ? (start ? hr::kArcStartCos : hr::kArcEndCos) : (start ? hr::kEllipticStartCos : hr::kEllipticEndCos);
    hr::SetPoint(element, at, u);
}

void FilletMarkLine(HostEntityRecord* line) {
    const double length = GeoDistance(hr::Point(line, hr::kLineStart), hr::Point(line, hr::kLineEnd));
    hr::Set<int32_t>(line, kFilletMarkWord, length < HostGetDistanceTolerance() ? -1 : 0);
}

// Zero passes, while NaN and infinity do not.
bool FilletRadiusUsable(double R) { return std::isfinite(R) && R >= 0; }
