// The arc record filled from the host's circles, arcs, ellipses and elliptic arcs on export:
// angles from the direction vectors, the sweep signed by the direction flag. An arc's start and
// sweep are the angles the import turns back into exactly the host's directions.
#include <cmath>

#include "geometry/geo_constants.h"
#include "geometry/geo_vector.h"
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

double Sweep(double start, double end, uint16_t directionFlag) { return TurnedEnd(start, end, directionFlag) - start; }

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
        const double start = JwExactAngle(SignedAngle(startDirection.x, startDirection.y), startDirection, JwDirection);
        // The import turns start + sweep into the end direction: the end is matched in the turn
        // the sweep reaches, then the sweep that adds up to it.
        const double end = JwExactAngle(
            TurnedEnd(start, SignedAngle(endDirection.x, endDirection.y), hr::Get<uint16_t>(record, hr::kArcDirection)),
            endDirection, JwDirection);
        arc->SetStartAngle(start);
        arc->SetArcAngle(JwExactAngle(end - start, endDirection, [start](double a) { return JwDirection(start + a); }));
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
// keeps the number the polyline's pieces share.
int CJwEllipse::FromHostEllipse(const CJwCommonElem* source, const void* record, CJwArc* arc) {
    if (record == nullptr || arc == nullptr) return 0;
    if (source) CopyPen(*source, *arc);
    const GeoPoint centre = hr::Point(record, hr::kCentre);
    const GeoPoint axisEnd = hr::Point(record, hr::kAxisEnd);
    const double ratio = hr::Double(record, hr::kAxisRatio);
    double a = axisEnd.x - centre.x;
    double b = axisEnd.y - centre.y;
    const double tilt = b == 0 ? 0 : SignedAngle(a, b);
    double start = 0;
    double sweep = kGeoTwoPi;
    if (hr::Type(record) == hr::kEllipticArc) {
        if (GeoValuesEqual(b, 0) && GeoValuesEqual(tilt, 0)) a = std::fabs(a);
        const double length = std::hypot(a, b);
        if (!GeoValuesEqual(length, 0)) {
            a /= length;
            b /= length;
        }
        // The direction in the ellipse's own frame, its minor axis stretched to the major one.
        auto frameAngle = [&](size_t cosAt, size_t sinAt) {
            const double h = hr::Double(record, cosAt);
            const double l = hr::Double(record, sinAt);
            return SignedAngle(h * a + l * b, (-h * b + l * a) / ratio);
        };
        start = frameAngle(hr::kEllipticStartCos, hr::kEllipticStartSin);
        const double end = frameAngle(hr::kEllipticEndCos, hr::kEllipticEndSin);
        sweep = Sweep(start, end, hr::Get<uint16_t>(record, hr::kEllipticDirection));
    }
    arc->SetCentre(centre.x, centre.y);
    arc->SetRadius(GeoDistance(centre, axisEnd));
    arc->SetStartAngle(start);
    arc->SetArcAngle(sweep);
    arc->SetTilt(tilt);
    arc->SetFlatness(ratio);
    return 1;
}
