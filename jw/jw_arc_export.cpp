// The arc record filled from the host's circles, arcs, ellipses and elliptic arcs on export:
// angles from the direction vectors, the sweep signed by the direction flag. An arc's start and
// sweep are the angles the import turns back into exactly the host's directions.
#include <cmath>

#include "geometry/geo_constants.h"
#include "host/host_entity_record.h"
#include "jw/jw_arc.h"
#include "jw/jw_exact_angle.h"

namespace hr = host_record;

namespace {

// The angle of (x, y) from -pi to pi, pi when y is 0 or -0 and x negative; 0 for a zero
// vector. The arc tangent, not the arc cosine: that one loses the low bits of angles near 0
// and pi.
double SignedAngle(double x, double y) {
    if (x == 0 && y == 0) return 0;
    return std::atan2(y == 0 ? 0.0 : y, x);
}

// The end moved by a turn so that the sweep from the start runs counter-clockwise for direction
// flag 0 and clockwise for flag 1.
double TurnedEnd(double start, double end, uint16_t directionFlag) {
    if (directionFlag == 0 && end < start) end += kGeoTwoPi;
    if (directionFlag == 1 && end > start) end -= kGeoTwoPi;
    return end;
}

void CopyPen(const CJwCommonElem& source, CJwArc& arc) {
    arc.SetGroup(source.GetGroup())
        .SetLayer(source.GetLayer())
        .SetLayerGroup(source.GetLayerGroup())
        .SetPenColour(source.GetPenColour())
        .SetPenStyle(source.GetPenStyle())
        .SetPenWidth(source.GetPenWidth());
}

}  // namespace

int CJwArc::FromHostArc(const CJwCommonElem* source, const void* record, CJwArc* arc) {
    if (record == nullptr || arc == nullptr) return 0;
    if (source) CopyPen(*source, *arc);
    if (hr::Type(record) == hr::kArc) {
        const GeoPoint startDirection = hr::Point(record, hr::kArcStartCos);
        const GeoPoint endDirection = hr::Point(record, hr::kArcEndCos);
        auto angleOf = [](GeoPoint d) { return SignedAngle(d.x, d.y); };
        const double start = JwExactAngle(angleOf, startDirection, JwDirection, kJwAngleReach, kJwTurnRadians);
        // The import turns start + sweep into the end direction: the end is matched in the turn
        // the sweep reaches, then the sweep that adds up to it.
        const uint16_t turn = hr::Get<uint16_t>(record, hr::kArcDirection);
        auto sweepFor = [&](GeoPoint d) {
            return JwExactAngle([&](GeoPoint e) { return TurnedEnd(start, angleOf(e), turn); }, d, JwDirection) - start;
        };
        arc->SetStartAngle(start);
        arc->SetArcAngle(JwExactAngle(sweepFor, endDirection, [start](double a) { return JwDirection(start + a); }));
    } else {
        arc->SetStartAngle(0);
        arc->SetArcAngle(kGeoTwoPi);
    }
    arc->SetTilt(0);
    const GeoPoint centre = hr::Point(record, hr::kCentre);
    arc->SetCentre(centre.x, centre.y);
    arc->SetRadius(hr::Double(record, hr::kRadius));
    return 1;
}

// The group number is copied as for circles and arcs, so that an elliptic arc of a polyline
// keeps the number the polyline's pieces share. Radius, tilt, start and sweep are the ones the
// import turns back into exactly the host's axis end and directions; an axis that points left
// keeps its tilt of pi, so a trip ends where it began.
int CJwEllipse::FromHostEllipse(const CJwCommonElem* source, const void* record, CJwArc* arc, double scale) {
    if (record == nullptr || arc == nullptr) return 0;
    if (source) CopyPen(*source, *arc);
    const GeoPoint centre = hr::Point(record, hr::kCentre);
    const JwAxis axis = JwExactAxis(centre, hr::Point(record, hr::kAxisEnd), scale);
    const double ratio = hr::Double(record, hr::kAxisRatio);
    double start = 0;
    double sweep = kGeoTwoPi;
    if (hr::Type(record) == hr::kEllipticArc) {
        const double a = std::cos(axis.tilt), b = std::sin(axis.tilt);
        // The parameter of a direction in the ellipse's own frame, its minor axis stretched to
        // the major one.
        auto frameAngle = [&](GeoPoint d) { return SignedAngle(d.x * a + d.y * b, (-d.x * b + d.y * a) / ratio); };
        auto direction = [&](double p) { return JwDirection(JwEllipsePointAngle(p, ratio) + axis.tilt); };
        const GeoPoint startDirection = hr::Point(record, hr::kEllipticStartCos);
        const GeoPoint endDirection = hr::Point(record, hr::kEllipticEndCos);
        constexpr double reach = kJwEllipseReach;
        start = JwExactAngle(frameAngle, startDirection, direction, reach, kJwTurnRadians);
        const uint16_t turn = hr::Get<uint16_t>(record, hr::kEllipticDirection);
        auto sweepFor = [&](GeoPoint d) {
            return JwExactAngle([&](GeoPoint e) { return TurnedEnd(start, frameAngle(e), turn); }, d, direction,
                                reach) -
                   start;
        };
        sweep = JwExactAngle(
            sweepFor, endDirection, [&](double s) { return direction(start + s); }, reach);
    }
    arc->SetCentre(centre.x, centre.y);
    arc->SetRadius(axis.radius);
    arc->SetStartAngle(start);
    arc->SetArcAngle(sweep);
    arc->SetTilt(axis.tilt);
    arc->SetFlatness(ratio);
    return 1;
}
