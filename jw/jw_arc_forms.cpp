// Building the circle, arc, ellipse or elliptic arc that an arc record stands for, from its JWW
// angles (radians) or its JWC angles (degrees).
#include "jw/jw_arc.h"

#include "jw/jw_exact_angle.h"
#include "jw/jw_run_link.h"

#include "geometry/geo_angle.h"
#include "geometry/geo_intersect_primitives.h"
#include "geometry/geo_vector.h"

#include <cmath>

namespace {

GeoPoint DirectionOfDegrees(double degrees) {
    GeoPoint out{};
    GeoDirectionFromDegrees(&out, degrees);
    return out;
}

// A JWC angle on the ellipse: the circle direction squeezed by the flatness, turned by the tilt.
GeoPoint JwcEllipseDirection(double degrees, double flatness, GeoPoint tilt) {
    // Squeezing y shortens the direction, so it is brought back to unit length before the turn. 45
    // degrees at flatness 0.5 goes from (0.707, 0.707) to (0.707, 0.354) and then to (0.894,
    // 0.447), about 26.6 degrees before the tilt.
    GeoPoint d = DirectionOfDegrees(degrees);
    d.y *= flatness;
    GeoPoint unit{};
    GeoNormalize(&unit, d);
    return {unit.x * tilt.x - unit.y * tilt.y, unit.x * tilt.y + unit.y * tilt.x};
}

}  // namespace

void JwCurveSweep::SetDirections(GeoPoint start, GeoPoint end) {
    m_startDirX = start.x;
    m_startDirY = start.y;
    m_endDirX = end.x;
    m_endDirY = end.y;
}

int CJwDiameter::FromArc(const CJwArc* arc, int formatFlag) {
    if (arc == nullptr || !arc->IsCircular()) return 0;
    // Radius, fullness and format are stored before the radius is tested, so a refused arc still
    // changes these three; the kind is set only on success.
    m_radius = arc->GetRadius();
    m_full = arc->IsFullCircle();
    m_formatFlag = formatFlag;
    if (m_radius == 0) {
        JwReportError(m_full ? ConversionErrorCode::BadCircle : ConversionErrorCode::BadArc);
        return 0;
    }
    CopyAttributesFrom(*arc);
    SetCentre(arc->GetCentreX(), arc->GetCentreY());
    if (m_full) {
        m_kind = kJwKindCircle;
        return 1;
    }
    if (formatFlag == kJwFormatJww) {
        const double s = arc->GetStartAngle(), a = arc->GetArcAngle(), t = arc->GetTilt();
        // A negative arc angle swaps the ends so that the end lies above the start: s = 1, a =
        // -0.5, t = 0 gives start 0.5 and end 1. The direction flag can therefore be 0 for either
        // sign.
        const double start = a > 0 ? s + t : s + a + t;
        const double end = a > 0 ? s + t + a : start - a;
        SetDirections(JwDirection(start), JwDirection(end));
    } else {
        const double tilt = arc->GetJwcTilt();
        const double c = arc->GetJwcStart() + tilt, d = arc->GetJwcEnd() + tilt;
        if (std::fabs(d - c) == 0) {
            JwReportError(ConversionErrorCode::BadArc);
            return 0;
        }
        SetDirections(DirectionOfDegrees(c), DirectionOfDegrees(d));
    }
    m_directionFlag = 0;
    m_kind = kJwKindArc;
    return 1;
}

int CJwEllipse::FromArc(const CJwArc* arc, int formatFlag) {
    if (arc == nullptr || arc->IsCircular()) return 0;
    const double r = arc->GetRadius();
    m_flatness = arc->GetFlatness();
    m_full = arc->IsFullCircle();
    m_formatFlag = formatFlag;
    if (r == 0 || m_flatness > kJwFlatnessHigh || m_flatness < kJwFlatnessLow) {
        JwReportError(m_full ? ConversionErrorCode::BadEllipse : ConversionErrorCode::BadEllipticArc);
        return 0;
    }
    CopyAttributesFrom(*arc);
    SetCentre(arc->GetCentreX(), arc->GetCentreY());
    // The axis end lies one radius from the centre along the tilt: centre (10, 0), radius 5 and a
    // quarter turn give (10, 5). For a JWC elliptic arc SweepJwc replaces it.
    const double tilt = formatFlag == kJwFormatJww ? arc->GetTilt() : GeoDegreesToRadians(arc->GetJwcTilt());
    SetAxisEnd(m_centreX + r * std::cos(tilt), m_centreY + r * std::sin(tilt));
    if (m_full) {
        m_kind = kJwKindEllipse;
        return 1;
    }
    if (!(formatFlag == kJwFormatJww ? SweepJww(*arc) : SweepJwc(*arc))) return 0;
    m_kind = kJwKindEllipticArc;
    return 1;
}

int CJwEllipse::SweepJww(const CJwArc& arc) {
    const double p0 = arc.GetStartAngle();
    const double p1 = p0 + arc.GetArcAngle();
    // Flatness acts along the ellipse's own axes, so each angle is converted first and the tilt
    // added after.
    const GeoPoint start = JwDirection(JwEllipsePointAngle(p0, m_flatness) + arc.GetTilt());
    const GeoPoint end = JwDirection(JwEllipsePointAngle(p1, m_flatness) + arc.GetTilt());
    if (GeoVectorAngle(start) == GeoVectorAngle(end)) {
        JwReportError(ConversionErrorCode::BadEllipticArc);
        return 0;
    }
    SetDirections(start, end);
    // Unlike in the circular arc, the ends are not swapped for a negative arc angle, so the flag
    // carries the sense: p0 = 1 with an arc angle of -0.5 runs from 1 to 0.5 with flag 1.
    m_directionFlag = arc.GetArcAngle() > 0 ? 0 : 1;
    return 1;
}

// The axis end is where the circle of the radius meets the ellipse: the second point found, or
// the only one.
int CJwEllipse::SweepJwc(const CJwArc& arc) {
    const GeoPoint u = DirectionOfDegrees(arc.GetJwcTilt());
    const GeoPoint centre{m_centreX, m_centreY};
    const double r = arc.GetRadius();
    GeoPoint points[4] = {};
    // Both curves share the centre and the radius r, so for a flatness below 1 they touch just at
    // the ends of the long axis, r either way along the tilt.
    const uint16_t found = GeoIntersectCircleEllipse(centre, r, centre, r, r * m_flatness, u, &points[0], &points[1],
                                                     &points[2], &points[3]);
    if (found == 0) {
        JwReportError(ConversionErrorCode::BadEllipticArc);
        return 0;
    }
    const GeoPoint axisEnd = points[found >= 2 ? 1 : 0];
    SetAxisEnd(axisEnd.x, axisEnd.y);
    m_directionFlag = 0;
    SetDirections(JwcEllipseDirection(arc.GetJwcStart(), m_flatness, u),
                  JwcEllipseDirection(arc.GetJwcEnd(), m_flatness, u));
    return 1;
}
