// Where a block insert puts its members, as a draughtsman composes it on paper: the insert's
// scales about the block's origin, then its turn, then its insertion point, nested inserts the
// inner one first; and the arc records (circles, arcs, ellipses) that the tests place in blocks.
#pragma once

#include <cmath>

#include "geometry/geo_records.h"
#include "jww_fixture.h"

namespace jwtest {

struct BlockPlacement {
    double m00 = 1, m01 = 0, m10 = 0, m11 = 1, tx = 0, ty = 0;

    static BlockPlacement Insert(double x, double y, double sx, double sy, double angle) {
        const double c = std::cos(angle), s = std::sin(angle);
        return {c * sx, -s * sy, s * sx, c * sy, x, y};
    }
    // This placement after `inner`'s.
    BlockPlacement After(const BlockPlacement& inner) const {
        return {m00 * inner.m00 + m01 * inner.m10,    m00 * inner.m01 + m01 * inner.m11,
                m10 * inner.m00 + m11 * inner.m10,    m10 * inner.m01 + m11 * inner.m11,
                m00 * inner.tx + m01 * inner.ty + tx, m10 * inner.tx + m11 * inner.ty + ty};
    }
    GeoPoint Vector(GeoPoint v) const { return {m00 * v.x + m01 * v.y, m10 * v.x + m11 * v.y}; }
    // Where a paper point of the block lies in the host, `unit` host units to a paper unit.
    GeoPoint Host(GeoPoint p, double unit) const {
        const GeoPoint v = Vector(p);
        return {(v.x + tx) * unit, (v.y + ty) * unit};
    }
    double Det() const { return m00 * m11 - m01 * m10; }
};

// An arc record about (x, y) of radius r from `start` over `sweep` (a whole turn: a circle or
// ellipse), of this flatness and tilt.
inline JwwFixture& ArcRecord(JwwFixture& file, GeoPoint centre, double r, double start, double sweep,
                             double flatness = 1, double tilt = 0) {
    CJwArc arc;
    arc.SetCentre(centre.x, centre.y);
    arc.SetRadius(r);
    arc.SetStartAngle(start);
    arc.SetArcAngle(sweep);
    arc.SetFlatness(flatness);
    arc.SetTilt(tilt);
    return file.Record(kJwKindArc, arc);
}

}  // namespace jwtest
