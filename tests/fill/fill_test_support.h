// Boundaries for the fill tests: host entity records built field by field (lines, circles, arcs,
// ellipses, elliptic arcs, clamped cubic splines whose arrays are host memory), a boundary as
// consecutive 228-byte slots, and a fixture with a substitute host and a current drawing that
// reads back what a hatch made.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/geo_records.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_memory.h"
#include "hostsim/test_host.h"

namespace fill_test {

namespace hr = host_record;

inline HostEntityRecord Typed(uint16_t type) {
    HostEntityRecord r{};
    hr::Set<uint16_t>(r.bytes, hr::kType, type);
    return r;
}
inline HostEntityRecord Line(GeoPoint a, GeoPoint b) {
    HostEntityRecord r = Typed(hr::kLine);
    hr::SetPoint(r.bytes, hr::kLineStart, a);
    hr::SetPoint(r.bytes, hr::kLineEnd, b);
    return r;
}
inline HostEntityRecord PointAt(GeoPoint p) {
    HostEntityRecord r = Typed(hr::kPoint);
    hr::SetPoint(r.bytes, hr::kPointAt, p);
    return r;
}
inline HostEntityRecord Circle(GeoPoint c, double radius) {
    HostEntityRecord r = Typed(hr::kCircle);
    hr::SetPoint(r.bytes, hr::kCentre, c);
    hr::Set<double>(r.bytes, hr::kRadius, radius);
    return r;
}
// Angles in degrees; direction 1 is clockwise.
inline HostEntityRecord Arc(GeoPoint c, double radius, double from, double to, uint16_t direction = 0) {
    HostEntityRecord r = Circle(c, radius);
    hr::Set<uint16_t>(r.bytes, hr::kType, hr::kArc);
    const double k = M_PI / 180;
    hr::SetPoint(r.bytes, hr::kArcStartCos, {std::cos(from * k), std::sin(from * k)});
    hr::SetPoint(r.bytes, hr::kArcEndCos, {std::cos(to * k), std::sin(to * k)});
    hr::Set<uint16_t>(r.bytes, hr::kArcDirection, direction);
    return r;
}
inline HostEntityRecord Ellipse(GeoPoint c, GeoPoint axisEnd, double ratio) {
    HostEntityRecord r = Typed(hr::kEllipse);
    hr::SetPoint(r.bytes, hr::kCentre, c);
    hr::SetPoint(r.bytes, hr::kAxisEnd, axisEnd);
    hr::Set<double>(r.bytes, hr::kAxisRatio, ratio);
    return r;
}
inline HostEntityRecord EllipticArc(GeoPoint c, GeoPoint axisEnd, double ratio, GeoPoint from, GeoPoint to) {
    HostEntityRecord r = Ellipse(c, axisEnd, ratio);
    hr::Set<uint16_t>(r.bytes, hr::kType, hr::kEllipticArc);
    hr::SetPoint(r.bytes, hr::kEllipticStartCos, from);
    hr::SetPoint(r.bytes, hr::kEllipticEndCos, to);
    return r;
}
// A clamped cubic (degree min(3, n - 1)) through n control points on a zigzag; arrays in host
// memory recorded for the command, so the test host gives them back.
inline HostEntityRecord Spline(int n, double dx = 1) {
    HostEntityRecord r = Typed(hr::kSpline);
    const int p = n >= 2 ? std::min(3, n - 1) : 1;
    const int m = n + p + 1;
    auto* knots = static_cast<double*>(HostAllocMemory(sizeof(double) * size_t(std::max(m, 1))));
    auto* points = static_cast<GeoPoint*>(HostAllocMemory(sizeof(GeoPoint) * size_t(std::max(n, 1))));
    for (int i = 0; i < m; ++i) {
        knots[i] = i <= p ? 0 : i >= n ? double(n - p) : double(i - p);
    }
    for (int i = 0; i < n; ++i) {
        points[i] = {i * dx, (i % 2) * dx};
    }
    hr::Set<int16_t>(r.bytes, hr::kClosure, -1);
    hr::Set<uint16_t>(r.bytes, hr::kDegree, uint16_t(p));
    hr::Set<uint16_t>(r.bytes, hr::kKnotCount, uint16_t(m));
    hr::Set<uint16_t>(r.bytes, hr::kPointCount, uint16_t(n));
    hr::Set<uint64_t>(r.bytes, hr::kKnots, reinterpret_cast<uint64_t>(knots));
    hr::Set<uint64_t>(r.bytes, hr::kControlPoints, reinterpret_cast<uint64_t>(points));
    return r;
}

using Boundary = std::vector<HostEntityRecord>;

// Closed polygon of line elements.
inline Boundary Polygon(const std::vector<GeoPoint>& corners) {
    Boundary b;
    for (size_t i = 0; i < corners.size(); ++i) {
        b.push_back(Line(corners[i], corners[(i + 1) % corners.size()]));
    }
    return b;
}
inline Boundary Square(double x, double y, double side) {
    return Polygon({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}

// A hatch line as two points.
struct Segment {
    GeoPoint a;
    GeoPoint b;
};

class FillTest : public ::testing::Test {
protected:
    void SetUp() override { drawing = host->Drawings().Create("fill"); }

    // The members of a group that are lines, as segments; every one must be a hatch line.
    std::vector<Segment> GroupLines(uint64_t group) {
        std::vector<Segment> lines;
        for (uint64_t m = HostFirstGroupMember(group); m != 0; m = HostNextGroupMember(m)) {
            HostEntityRecord r{};
            EXPECT_NE(HostReadEntity(m, 0, r.bytes), nullptr);
            EXPECT_EQ(hr::Type(r.bytes), hr::kLine);
            EXPECT_EQ(hr::Get<uint16_t>(r.bytes, hr::kKind), 14);
            lines.push_back({hr::Point(r.bytes, hr::kLineStart), hr::Point(r.bytes, hr::kLineEnd)});
        }
        return lines;
    }
    size_t CountOf(UINT message) { return host.Trace().Of(message).size(); }

    hostsim::TestHost host;
    uint64_t drawing = 0;
};

}  // namespace fill_test
