// A substitute host with one current drawing for the fillet tests, and element records built
// field by field (lines, circles, arcs, ellipses, elliptic arcs, fitted splines) with the checks
// the fillet tests share: tangency of an arc record to an element and bit-identical records.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "geometry/geo_records.h"
#include "geometry/geo_spline.h"
#include "geometry/geo_transform.h"
#include "host/host_entity_record.h"
#include "hostsim/test_host.h"

namespace curve_test {

namespace hr = host_record;

// A zeroed host entity record with readers; a Record* passes wherever a record is taken.
struct Record : HostEntityRecord {
    Record() : HostEntityRecord{} {}
    HostEntityRecord* data() { return this; }
    const HostEntityRecord* data() const { return this; }
    uint16_t Type() const { return hr::Type(bytes); }
    GeoPoint Point(size_t offset) const { return hr::Point(bytes, offset); }
    double Double(size_t offset) const { return hr::Double(bytes, offset); }
    int32_t Mark() const { return hr::Get<int32_t>(bytes, 12); }
    bool operator==(const Record& other) const { return std::memcmp(bytes, other.bytes, sizeof bytes) == 0; }
    GeoSplineRecord Spline() const {
        GeoSplineRecord spline;
        std::memcpy(&spline, bytes, sizeof spline);
        return spline;
    }
};
static_assert(sizeof(Record) == sizeof(HostEntityRecord), "a vector of Records is an array of records");

inline Record Typed(uint16_t type) {
    Record r;
    hr::Set<uint16_t>(r.bytes, hr::kType, type);
    return r;
}

inline Record Line(GeoPoint start, GeoPoint end) {
    Record r = Typed(hr::kLine);
    hr::SetPoint(r.bytes, hr::kLineStart, start);
    hr::SetPoint(r.bytes, hr::kLineEnd, end);
    return r;
}

inline Record Circle(GeoPoint centre, double radius) {
    Record r = Typed(hr::kCircle);
    hr::SetPoint(r.bytes, hr::kCentre, centre);
    hr::Set(r.bytes, hr::kRadius, radius);
    return r;
}

// Angles in radians; direction 0 counter-clockwise from start to end.
inline Record Arc(GeoPoint centre, double radius, double start, double end, uint16_t direction = 0) {
    Record r = Typed(hr::kArc);
    hr::SetPoint(r.bytes, hr::kCentre, centre);
    hr::Set(r.bytes, hr::kRadius, radius);
    hr::SetPoint(r.bytes, hr::kArcStartCos, {std::cos(start), std::sin(start)});
    hr::SetPoint(r.bytes, hr::kArcEndCos, {std::cos(end), std::sin(end)});
    hr::Set<uint16_t>(r.bytes, hr::kArcDirection, direction);
    return r;
}

inline Record Ellipse(GeoPoint centre, GeoPoint axisEnd, double ratio) {
    Record r = Typed(hr::kEllipse);
    hr::SetPoint(r.bytes, hr::kCentre, centre);
    hr::SetPoint(r.bytes, hr::kAxisEnd, axisEnd);
    hr::Set(r.bytes, hr::kAxisRatio, ratio);
    return r;
}

// Polar start and end angles of the elliptic arc.
inline Record EllipticArc(GeoPoint centre, GeoPoint axisEnd, double ratio, double start, double end,
                          uint16_t direction = 0) {
    Record r = Ellipse(centre, axisEnd, ratio);
    hr::Set<uint16_t>(r.bytes, hr::kType, hr::kEllipticArc);
    hr::SetPoint(r.bytes, hr::kEllipticStartCos, {std::cos(start), std::sin(start)});
    hr::SetPoint(r.bytes, hr::kEllipticEndCos, {std::cos(end), std::sin(end)});
    hr::Set<uint16_t>(r.bytes, hr::kEllipticDirection, direction);
    return r;
}

// The open cubic through the points (free ends), its arrays in recorded host memory.
inline Record Spline(const std::vector<GeoPoint>& points) {
    GeoSplineRecord spline{};
    EXPECT_EQ(GeoFitSpline(points.data(), static_cast<uint16_t>(points.size()), 2, 0, 0, 2, 0, 0, &spline), 1);
    Record r;
    std::memcpy(r.bytes, &spline, sizeof spline);
    hr::Set<uint16_t>(r.bytes, hr::kType, hr::kSpline);
    return r;
}

inline double Distance(GeoPoint a, GeoPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The distance of p from the whole curve of a line, circle, arc, ellipse or elliptic arc, measured
// here (ellipses by a sampled search refined on the parameter), independent of the library.
inline double CurveDistance(const Record& e, GeoPoint p) {
    if (e.Type() == hr::kLine) {
        const GeoPoint a = e.Point(hr::kLineStart);
        const GeoPoint b = e.Point(hr::kLineEnd);
        return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / Distance(a, b);
    }
    if (e.Type() == hr::kCircle || e.Type() == hr::kArc) {
        return std::fabs(Distance(p, e.Point(hr::kCentre)) - e.Double(hr::kRadius));
    }
    const GeoPoint c = e.Point(hr::kCentre);
    const GeoPoint end = e.Point(hr::kAxisEnd);
    const GeoPoint A{end.x - c.x, end.y - c.y};
    const double k = e.Double(hr::kAxisRatio);
    const GeoPoint B{-A.y * k, A.x * k};
    auto at = [&](double t) {
        return Distance(p, {c.x + A.x * std::cos(t) + B.x * std::sin(t), c.y + A.y * std::cos(t) + B.y * std::sin(t)});
    };
    const int n = 3600;
    const double step = 2 * std::numbers::pi / n;
    double best = 0;
    for (int i = 1; i < n; ++i) {
        if (at(i * step) < at(best)) {
            best = i * step;
        }
    }
    double lo = best - step;
    double hi = best + step;
    for (int i = 0; i < 200; ++i) {
        const double m1 = lo + (hi - lo) / 3;
        const double m2 = hi - (hi - lo) / 3;
        if (at(m1) < at(m2)) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    return at((lo + hi) / 2);
}

// The parameter of the spline's point nearest to p: a sampled search refined on the parameter.
inline double SplineNearestParameter(const GeoSplineRecord& s, GeoPoint p) {
    const double lo = GeoSplineParamStart(s);
    const double hi = GeoSplineParamEnd(s);
    auto at = [&](double t) {
        GeoSplinePointResult r;
        return GeoSplinePoint(s, std::clamp(t, lo, hi), &r) ? Distance(r.point, p) : 1e300;
    };
    const int n = 2000;
    double best = lo;
    for (int i = 1; i <= n; ++i) {
        const double t = lo + (hi - lo) * i / n;
        if (at(t) < at(best)) {
            best = t;
        }
    }
    double a = std::max(lo, best - (hi - lo) / n);
    double b = std::min(hi, best + (hi - lo) / n);
    for (int i = 0; i < 200; ++i) {
        const double m1 = a + (b - a) / 3;
        const double m2 = b - (b - a) / 3;
        if (at(m1) < at(m2)) {
            b = m2;
        } else {
            a = m1;
        }
    }
    return std::clamp((a + b) / 2, lo, hi);
}

// Sampled distance from p to the spline's curve.
inline double SplineDistance(const GeoSplineRecord& s, GeoPoint p) {
    GeoSplinePointResult r;
    return GeoSplinePoint(s, SplineNearestParameter(s, p), &r) ? Distance(r.point, p) : 1e300;
}

// The distance from p to any element's curve, a spline's included.
inline double Measure(const Record& e, GeoPoint p) {
    return e.Type() == hr::kSpline ? SplineDistance(e.Spline(), p) : CurveDistance(e, p);
}

// The same record on arrays of its own, for measuring after a solver has replaced the original's.
inline Record Reference(const Record& r) {
    Record copy = r;
    if (r.Type() == hr::kSpline) {
        GeoSplineRecord spline;
        EXPECT_NE(GeoCopySpline(r.Spline(), &spline), nullptr);
        std::memcpy(copy.bytes, &spline, sizeof spline);
    }
    return copy;
}

// The arc record's centre, radius, end points and direction.
struct ArcShape {
    GeoPoint centre;
    double radius;
    GeoPoint start;  // end points on the arc
    GeoPoint end;
    uint16_t direction;
};

inline ArcShape ShapeOf(const Record& arc) {
    ArcShape s;
    s.centre = arc.Point(hr::kCentre);
    s.radius = arc.Double(hr::kRadius);
    const GeoPoint u = arc.Point(hr::kArcStartCos);
    const GeoPoint v = arc.Point(hr::kArcEndCos);
    s.start = {s.centre.x + s.radius * u.x, s.centre.y + s.radius * u.y};
    s.end = {s.centre.x + s.radius * v.x, s.centre.y + s.radius * v.y};
    s.direction = hr::Get<uint16_t>(arc.bytes, hr::kArcDirection);
    return s;
}

class CurveTest : public ::testing::Test {
protected:
    CurveTest() {
        host->Drawings().Create("fillet");
        host->Tolerance().distance = 1e-6;
        host->Tolerance().angle = 1e-6;
    }
    hostsim::TestHost host;
};

}  // namespace curve_test
