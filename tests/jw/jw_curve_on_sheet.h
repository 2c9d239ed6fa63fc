// A circle, arc, ellipse or elliptic arc as the curve it draws on the sheet, whatever record holds
// it: an ellipse whose axes are swapped (the other axis end, the ratio inverted) or one of ratio 1
// that came back as a circle is the same curve. Also an elliptic arc's host record made of its values.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <utility>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

namespace jwtest {

// Centre, semi-major and semi-minor axis, the major axis's angle in [0, pi), and for an arc its
// ends counter-clockwise from the start.
struct CurveOnSheet {
    GeoPoint centre{};
    double major = 0;
    double minor = 0;
    double angle = 0;
    bool open = false;
    GeoPoint start{};
    GeoPoint end{};
};

inline CurveOnSheet CurveOf(const uint8_t* r) {
    namespace hr = host_record;
    CurveOnSheet c;
    c.centre = hr::Point(r, hr::kCentre);
    const uint16_t type = hr::Type(r);
    GeoPoint u{1, 0};  // the first axis's direction
    double a = 0, b = 0;
    size_t startAt = 0, endAt = 0, turnAt = 0;
    if (type == hr::kCircle || type == hr::kArc) {
        a = b = hr::Double(r, hr::kRadius);
        c.open = type == hr::kArc;
        startAt = hr::kArcStartCos, endAt = hr::kArcEndCos, turnAt = hr::kArcDirection;
    } else {
        const GeoPoint axisEnd = hr::Point(r, hr::kAxisEnd);
        a = std::hypot(axisEnd.x - c.centre.x, axisEnd.y - c.centre.y);
        u = {(axisEnd.x - c.centre.x) / a, (axisEnd.y - c.centre.y) / a};
        b = a * hr::Double(r, hr::kAxisRatio);
        c.open = type == hr::kEllipticArc;
        startAt = hr::kEllipticStartCos, endAt = hr::kEllipticEndCos, turnAt = hr::kEllipticDirection;
    }
    c.major = std::max(a, b);
    c.minor = std::min(a, b);
    c.angle = std::atan2(b > a ? u.x : u.y, b > a ? -u.y : u.x);
    c.angle = std::fmod(c.angle + 2 * std::numbers::pi, std::numbers::pi);
    if (!c.open) return c;
    // The point of the curve in a direction from the centre.
    auto at = [&](GeoPoint d) {
        const double x = d.x * u.x + d.y * u.y, y = -d.x * u.y + d.y * u.x;
        const double t = 1 / std::hypot(x / a, y / b);
        return GeoPoint{c.centre.x + t * d.x, c.centre.y + t * d.y};
    };
    c.start = at(hr::Point(r, startAt));
    c.end = at(hr::Point(r, endAt));
    if (hr::Get<uint16_t>(r, turnAt) == 1) std::swap(c.start, c.end);
    return c;
}

// The first way in which `got` is not `want` within 1e-9 of the curve's size (its major axis),
// empty when there is none. A circle's axis angle is none.
inline std::string CurveDifference(const CurveOnSheet& got, const CurveOnSheet& want) {
    const double tolerance = 1e-9 * want.major;
    auto near = [&](GeoPoint p, GeoPoint q) { return std::hypot(p.x - q.x, p.y - q.y) <= tolerance; };
    auto text = [](const char* what, double g, double w) {
        char line[128];
        std::snprintf(line, sizeof line, "%s %.17g, drawn %.17g", what, g, w);
        return std::string(line);
    };
    if (!near(got.centre, want.centre)) return text("centre x", got.centre.x, want.centre.x);
    if (std::fabs(got.major - want.major) > tolerance) return text("semi-major axis", got.major, want.major);
    if (std::fabs(got.minor - want.minor) > tolerance) return text("semi-minor axis", got.minor, want.minor);
    const double turn = std::remainder(got.angle - want.angle, std::numbers::pi);
    if (want.major != want.minor && std::fabs(turn) > 1e-9) return text("tilt", got.angle, want.angle);
    if (got.open != want.open) return got.open ? "an arc, drawn closed" : "closed, drawn an arc";
    if (!near(got.start, want.start)) return text("start x", got.start.x, want.start.x);
    if (!near(got.end, want.end)) return text("end x", got.end.x, want.end.x);
    return {};
}

// An elliptic arc's host record: centre, first axis end, ratio, start and end directions and the
// direction word (1 clockwise); the rest of the record zero.
inline HostEntityRecord EllipticArcRecord(GeoPoint centre, GeoPoint axisEnd, double ratio, GeoPoint start, GeoPoint end,
                                          uint16_t turn) {
    namespace hr = host_record;
    HostEntityRecord r{};
    hr::Set<uint16_t>(r.bytes, hr::kType, hr::kEllipticArc);
    hr::SetPoint(r.bytes, hr::kCentre, centre);
    hr::SetPoint(r.bytes, hr::kAxisEnd, axisEnd);
    hr::Set(r.bytes, hr::kAxisRatio, ratio);
    hr::SetPoint(r.bytes, hr::kEllipticStartCos, start);
    hr::SetPoint(r.bytes, hr::kEllipticEndCos, end);
    hr::Set<uint16_t>(r.bytes, hr::kEllipticDirection, turn);
    return r;
}

}  // namespace jwtest
