// Geometry checks of points, lines, circles, arcs, ellipses, elliptic arcs, texts and symbols,
// with their fixed repairs.
#include <cmath>
#include <initializer_list>

#include "geometry/geo_angle.h"
#include "geometry/geo_constants.h"
#include "geometry/geo_validate.h"
#include "geometry/geo_validate_fields.h"
#include "geometry/geo_vector.h"
#include "host/host_tolerance.h"

namespace gv = geo_validate;
using geo_fields::Point;

namespace {

// The end direction of an arc whose ends coincide moves two angle tolerances off the start.
void SeparateEnd(void* record, size_t start, size_t end, size_t flag) {
    const double a = HostGetAngleTolerance();
    const double u = GeoVectorAngle(Point(record, start));
    double v = GeoVectorAngle(Point(record, end));
    while (v > u + kGeoPi) {
        v -= kGeoTwoPi;
    }
    while (v < u - kGeoPi) {
        v += kGeoTwoPi;
    }
    const bool forward = geo_fields::Word(record, flag) != 0 ? u <= v : u < v;
    GeoPoint d;
    GeoDirectionFromAngle(&d, forward ? u + 2 * a : u - 2 * a);
    gv::WritePoint(record, end, d);
}

uint16_t CheckSameAngle(void* record, size_t start, size_t end, size_t flag, uint16_t bit, bool repair) {
    if (!GeoSameAngle(Point(record, start), Point(record, end))) {
        return 0;
    }
    if (repair) {
        SeparateEnd(record, start, end, flag);
    }
    return bit;
}

// Centre, axis end point and ratio of ellipses and elliptic arcs; the coincidence bit moves the
// axis end point 10 along x from the centre.
uint16_t CheckEllipseBody(void* record, uint16_t mode, uint16_t apartBit) {
    const double tol = HostGetDistanceTolerance();
    uint16_t mask = gv::CheckPoint(record, 32, 0x1, GeoPoint{0, 0}, mode);
    mask |= gv::CheckPoint(record, 50, 0x2, GeoPoint{10, 10}, mode);
    mask |= gv::CheckLength(record, 68, tol, 0x4, 10.0, mode);
    const GeoPoint c = Point(record, 32);
    const GeoPoint e = Point(record, 50);
    const double dx = e.x - c.x;
    const double dy = e.y - c.y;
    if (dx * dx + dy * dy < tol * tol) {
        mask |= apartBit;
        if (mode == kGeoRepair) {
            gv::WritePoint(record, 50, GeoPoint{c.x + 10, c.y});
        }
    }
    return mask;
}

// Whether a line needs no repair: both ends finite and at least the tolerance apart. A finite sum
// of the offsets means that both offsets, and so all four coordinates, are finite (an infinite or
// NaN coordinate makes its offset infinite or NaN); the test answers as the checks below would,
// and nearly every line of a drawing passes it.
bool SoundLine(GeoPoint s, GeoPoint e, double tol) {
    const double dx = e.x - s.x;
    const double dy = e.y - s.y;
    return std::isfinite(dx + dy) && !(dx * dx + dy * dy < tol * tol);
}

// The faults of a line that is not sound, with their repairs: non-finite ends and ends closer
// than the tolerance. Kept out of line so that the sound line's check needs no stack frame.
[[gnu::noinline]] uint16_t LineFaults(void* record, uint16_t mode, double tol) {
    GeoPoint s = Point(record, 32);
    GeoPoint e = Point(record, 50);
    const double t2 = 2 * tol;
    uint16_t mask = 0;
    const bool repair = mode == kGeoRepair;
    if (!gv::Finite(s)) {
        mask |= 0x1;
        s = gv::Finite(e) ? GeoPoint{e.x - t2, e.y} : GeoPoint{0, 0};
    }
    if (!gv::Finite(e)) {
        mask |= 0x2;
        e = GeoPoint{s.x + t2, s.y};
    }
    const double dx = e.x - s.x;
    const double dy = e.y - s.y;
    if (dx * dx + dy * dy < tol * tol) {
        mask |= 0x4;
        if (std::fabs(dx) < 1e-12 && std::fabs(dy) < 1e-12) {
            e.x = s.x + t2;
        } else {
            // The line's own direction, however short it is (hypot neither underflows nor rounds
            // a tiny length to 0), so that the repaired line is never degenerate again.
            const double length = std::hypot(dx, dy);
            e = GeoPoint{s.x + t2 * (dx / length), s.y + t2 * (dy / length)};
        }
    }
    if (repair && mask) {
        gv::WritePoint(record, 32, s);
        gv::WritePoint(record, 50, e);
    }
    return mask;
}

}  // namespace

uint16_t GeoValidatePoint(void* record, uint16_t mode) { return gv::CheckPoint(record, 32, 0x1, GeoPoint{0, 0}, mode); }

uint16_t GeoValidateLine(void* record, uint16_t mode) {
    const double tol = HostGetDistanceTolerance();
    return SoundLine(Point(record, 32), Point(record, 50), tol) ? 0 : LineFaults(record, mode, tol);
}

uint16_t GeoValidateCircle(void* record, uint16_t mode) {
    uint16_t mask = gv::CheckPoint(record, 32, 0x1, GeoPoint{0, 0}, mode);
    mask |= gv::CheckLength(record, 50, HostGetDistanceTolerance(), 0x2, 10.0, mode);
    mask |= gv::CheckFlag(record, 58, 0x4, mode);
    return mask;
}

uint16_t GeoValidateArc(void* record, uint16_t mode) {
    uint16_t mask = gv::CheckPoint(record, 32, 0x1, GeoPoint{0, 0}, mode);
    mask |= gv::CheckLength(record, 50, HostGetDistanceTolerance(), 0x2, 10.0, mode);
    mask |= gv::CheckDirection(record, 58, 0x4, mode);
    mask |= gv::CheckDirection(record, 74, 0x8, mode);
    mask |= gv::CheckFlag(record, 90, 0x10, mode);
    mask |= CheckSameAngle(record, 58, 74, 90, 0x20, mode == kGeoRepair);
    return mask;
}

uint16_t GeoValidateEllipse(void* record, uint16_t mode) {
    uint16_t mask = CheckEllipseBody(record, mode, 0x10);
    mask |= gv::CheckFlag(record, 76, 0x8, mode);
    return mask;
}

uint16_t GeoValidateEllipticArc(void* record, uint16_t mode) {
    uint16_t mask = CheckEllipseBody(record, mode, 0x40);
    mask |= gv::CheckDirection(record, 76, 0x8, mode);
    mask |= gv::CheckDirection(record, 92, 0x10, mode);
    mask |= gv::CheckFlag(record, 108, 0x20, mode);
    mask |= CheckSameAngle(record, 76, 92, 108, 0x80, false);
    return mask;
}

uint16_t GeoValidateText(void* record, uint16_t mode) {
    uint16_t mask = gv::CheckPoint(record, 152, 0x1, GeoPoint{0, 0}, mode);
    if (!gv::Finite(Point(record, 170)) || !gv::Finite(Point(record, 186)) || GeoIsBadUnitVector(Point(record, 202))) {
        mask |= 0x2;
    }
    const auto* text = reinterpret_cast<const char*>(geo_fields::Read<uint64_t>(record, 220));
    if (!text) {
        mask |= 0x4;
    } else if (text[0] == 0) {
        mask |= 0x8;
    }
    return mask;
}

uint16_t GeoValidateSymbolDefinition(void* record, uint16_t mode) {
    uint16_t mask = gv::CheckPoint(record, 24, 0x1, GeoPoint{0, 0}, mode);
    for (size_t at : {size_t{42}, size_t{50}, size_t{58}, size_t{66}}) {
        if (!std::isfinite(geo_fields::Double(record, at))) {
            mask |= 0x2;
        }
    }
    return mask;
}

uint16_t GeoValidateSymbolReference(void* record, uint16_t mode) {
    uint16_t mask = gv::CheckLength(record, 32, -INFINITY, 0x1, 1.0, mode);
    mask |= gv::CheckDirection(record, 40, 0x2, mode);
    mask |= gv::CheckPoint(record, 56, 0x4, GeoPoint{0, 0}, mode);
    return mask;
}
