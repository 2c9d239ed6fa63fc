// Where an entity of the substitute host lies against the area of a search: wholly inside,
// crossing its border, or outside. An entity is reduced to its shape (points, segments and
// conic arcs); areas are a box along a direction (the box and frame searches), a disc (the
// circle search) or a closed polygon (the fence search).
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/geo_records.h"

namespace hostsim {

class SimHost;

// Part of an ellipse: centre + a cos t + b sin t for t from `start` over `sweep` (signed, at
// most a whole turn). Circles and arcs have a and b of the radius's length.
struct SimConicArc {
    GeoPoint centre, a, b;
    double start = 0, sweep = 0;
    GeoPoint At(double t) const;
};

struct SimShape {
    std::vector<GeoPoint> points;
    std::vector<std::pair<GeoPoint, GeoPoint>> segments;
    std::vector<SimConicArc> conics;
    bool Empty() const { return points.empty() && segments.empty() && conics.empty(); }
};

// The shape of an entity as the host draws it: lines, points, circles, arcs, ellipses and
// elliptic arcs as they are; a text by the outline of its frame; a spline by the polygon of its
// control points; an image by its two corners' box; a group or composite by its members (a fill
// region without members by its loops, each item a segment to the next item's start). False
// for an entity with no shape.
bool ShapeOf(SimHost& host, uint64_t entity, SimShape* shape);

struct SimSearchArea {
    enum Kind { kBox, kDisc, kPolygon } kind = kBox;
    // kBox: the box [low, high] in the coordinates along `axis` (a unit vector) and across it.
    GeoPoint axis{1, 0};
    GeoPoint low{}, high{};
    // kDisc.
    GeoPoint centre{};
    double radius = 0;
    // kPolygon: closed by a side from the last point to the first.
    std::vector<GeoPoint> polygon;
};

enum class SimPlacement { kOutside, kCrossing, kInside };

// Where a shape lies; points on the border count as inside, within the distance `tolerance`.
SimPlacement PlaceShape(const SimShape& shape, const SimSearchArea& area, double tolerance);

// The least distance from a point to a shape (a very large value for an empty shape).
double DistanceToShape(const SimShape& shape, GeoPoint point);

}  // namespace hostsim
