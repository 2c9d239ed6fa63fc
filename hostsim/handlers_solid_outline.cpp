// Handler of the solid outline of fill regions, answered from the region's loops in the store.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "host/host_solid_outline.h"
#include "hostsim/sim_regions.h"
#include "hostsim/sim_solid_outline.h"

namespace hostsim {

namespace {

// Cuts a filled region into triangles and quadrilaterals that cover its inside by the even-odd
// rule. GetOutline turns each loop into a polygon, with curves replaced by chords, and Slabs cuts
// all polygons together into horizontal bands, so that a loop inside another leaves a hole. The
// pieces pass through the request's matrix into a block of host memory, whose address and count go
// to the caller's outline. That block stays allocated until ReleaseOutline is called with the same
// outline.
constexpr int kChordsPerTurn = 72;
// Serves as the tolerance for curve ends that coincide, scaled by the size of the curve, and
// unscaled for slab sides that meet in a point.
constexpr double kFlat = 1e-12;

using Polygon = std::vector<GeoPoint>;

// XAt divides by the height of the edge, so a horizontal edge must not be stored; Slabs leaves
// those out. From (0,0) to (4,2), XAt(1) is 2.
struct Edge {
    GeoPoint a;
    GeoPoint b;
    double XAt(double y) const { return a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y); }
};

// The angle swept from `from` to `to` (radians), counter-clockwise or clockwise; equal ends go
// the whole way round.
double Sweep(double from, double to, bool clockwise, bool sameEnds) {
    const double turn = 2 * std::numbers::pi;
    // Ends that are equal but for rounding could otherwise give a tiny sweep in place of a full
    // turn.
    if (sameEnds) return clockwise ? -turn : turn;
    double s = std::fmod(clockwise ? from - to : to - from, turn);
    // fmod keeps the sign of its argument, so a negative difference is lifted by one turn: from 3
    // to -3 counter-clockwise gives -6, then about 0.283.
    if (s <= 0) s += turn;
    return clockwise ? -s : s;
}

// The points of a curve item strictly between its two ends.
void AppendCurve(const HostRegionLoopItem& item, GeoPoint from, GeoPoint to, Polygon& out) {
    const GeoPoint c{item.centre[0], item.centre[1]};
    double a = item.radiusOrAxis[0], b = a, angle = 0;
    // An arc carries its radius in radiusOrAxis[0]; for other curves the pair is the end point of
    // an axis, and ratio scales that half-axis to the other one.
    if (item.kind != kHostLoopArc) {
        a = std::hypot(item.radiusOrAxis[0] - c.x, item.radiusOrAxis[1] - c.y);
        b = a * item.ratio;
        angle = std::atan2(item.radiusOrAxis[1] - c.y, item.radiusOrAxis[0] - c.x);
    }
    // Written as negated comparisons so that NaN is caught too; such a curve adds no points and
    // becomes a straight side.
    if (!(a > 0) || !(std::fabs(b) > 0)) return;
    const double ca = std::cos(angle), sa = std::sin(angle);
    // Turns the point into the curve's own axes and divides by the half-axes, which gives the
    // ellipse parameter that the cos and sin below expect, not the plain angle.
    auto param = [&](GeoPoint p) {
        const double x = p.x - c.x, y = p.y - c.y;
        return std::atan2((-x * sa + y * ca) / b, (x * ca + y * sa) / a);
    };
    const bool same = std::hypot(to.x - from.x, to.y - from.y) < kFlat * std::max(1.0, a);
    const double t0 = param(from), s = Sweep(t0, param(to), item.direction == 1, same);
    // A quarter turn gets 18 chords, hence 17 points between its ends; short curves still get 4
    // chords.
    const int n = std::max(4, int(std::ceil(std::fabs(s) / (2 * std::numbers::pi) * kChordsPerTurn)));
    for (int k = 1; k < n; ++k) {
        const double t = t0 + s * k / n;
        const double x = a * std::cos(t), y = b * std::sin(t);
        out.push_back({c.x + x * ca - y * sa, c.y + x * sa + y * ca});
    }
}

// An item is decoded with its start only, so all starts are collected before any curve is drawn:
// its end is the next item's start. The last item wraps to the first, and a loop of one curve
// therefore has equal ends and sweeps a full turn.
Polygon LoopPolygon(const std::vector<uint8_t>& loop) {
    std::vector<GeoPoint> starts;
    std::vector<HostRegionLoopItem> items;
    GeoPoint start{};
    HostRegionLoopItem item{};
    for (uint16_t i = 0; DecodeLoopItem(loop.data(), i, start, item); ++i) {
        starts.push_back(start);
        items.push_back(item);
    }
    Polygon polygon;
    for (size_t i = 0; i < items.size(); ++i) {
        polygon.push_back(starts[i]);
        if (items[i].kind != kHostLoopSegment) {
            AppendCurve(items[i], starts[i], starts[(i + 1) % starts.size()], polygon);
        }
    }
    return polygon;
}

HostSolidPiece Piece(const GeoPoint* corners, uint16_t count, const GeoMatrix& m) {
    HostSolidPiece piece{};
    piece.pointCount = count;
    for (int k = 0; k < 4; ++k) {
        // A piece has four point places, so a triangle repeats its last corner in the fourth.
        const GeoPoint p = corners[std::min<int>(k, count - 1)];
        piece.points[k][0] = m.m00 * p.x + m.m01 * p.y + m.tx;
        piece.points[k][1] = m.m10 * p.x + m.m11 * p.y + m.ty;
    }
    return piece;
}

// One side of a slab, as its x at the middle, bottom and top.
struct Cut {
    double mid, low, high;
};

// The heights strictly inside (y0, y1) where two of the sides that span the slab cross: a slab
// cut there holds no crossing, so each side keeps its place among the others across it.
std::vector<double> CrossingHeights(const std::vector<const Edge*>& sides, double y0, double y1) {
    std::vector<double> heights;
    for (size_t i = 0; i < sides.size(); ++i) {
        for (size_t j = i + 1; j < sides.size(); ++j) {
            // The gap between two sides changes sign when they cross. With y0 = 0, y1 = 2, d0 = 1
            // and d1 = -3 the crossing is at 0.5; sides that only touch at an end have a zero gap
            // there and do not count.
            const double d0 = sides[i]->XAt(y0) - sides[j]->XAt(y0), d1 = sides[i]->XAt(y1) - sides[j]->XAt(y1);
            if ((d0 < 0 && d1 > 0) || (d0 > 0 && d1 < 0)) {
                const double y = y0 + (y1 - y0) * (d0 / (d0 - d1));
                if (y0 < y && y < y1) heights.push_back(y);
            }
        }
    }
    return heights;
}

// The inside stretches (even-odd) of a slab from y0 to y1 in which no two of its sides cross.
void SlabPieces(const std::vector<const Edge*>& sides, double y0, double y1, const GeoMatrix& m,
                std::vector<HostSolidPiece>& pieces) {
    // Sides may share an x at the bottom or top, so their order is taken at the middle height.
    const double ym = (y0 + y1) / 2;
    std::vector<Cut> cuts;
    for (const Edge* e : sides) cuts.push_back({e->XAt(ym), e->XAt(y0), e->XAt(y1)});
    std::sort(cuts.begin(), cuts.end(), [](const Cut& l, const Cut& r) { return l.mid < r.mid; });
    // Going from left to right, the inside lies between the first and second side, the third and
    // fourth, and so on.
    for (size_t i = 0; i + 1 < cuts.size(); i += 2) {
        const Cut& l = cuts[i];
        const Cut& r = cuts[i + 1];
        if (std::fabs(r.low - l.low) <= kFlat) {
            const GeoPoint tri[3] = {{l.low, y0}, {r.high, y1}, {l.high, y1}};
            pieces.push_back(Piece(tri, 3, m));
        } else if (std::fabs(r.high - l.high) <= kFlat) {
            const GeoPoint tri[3] = {{l.low, y0}, {r.low, y0}, {l.high, y1}};
            pieces.push_back(Piece(tri, 3, m));
        } else {
            const GeoPoint quad[4] = {{l.low, y0}, {r.low, y0}, {r.high, y1}, {l.high, y1}};
            pieces.push_back(Piece(quad, 4, m));
        }
    }
}

// The slabs between neighbouring vertex heights, cut again where two sides cross inside one (a
// loop that crosses itself, or two loops that cross), each cut into its inside stretches.
std::vector<HostSolidPiece> Slabs(const std::vector<Polygon>& polygons, const GeoMatrix& m) {
    std::vector<Edge> edges;
    std::vector<double> heights;
    for (const Polygon& p : polygons) {
        for (size_t i = 0; i < p.size(); ++i) {
            // Horizontal sides still give their height here, though they are not kept as edges.
            heights.push_back(p[i].y);
            const GeoPoint q = p[(i + 1) % p.size()];
            if (p[i].y != q.y) edges.push_back({p[i], q});
        }
    }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    std::vector<HostSolidPiece> pieces;
    for (size_t h = 0; h + 1 < heights.size(); ++h) {
        const double y0 = heights[h], y1 = heights[h + 1], ym = (y0 + y1) / 2;
        std::vector<const Edge*> sides;
        for (const Edge& e : edges) {
            // No vertex lies strictly between y0 and y1, so an edge that passes the middle height
            // spans the whole slab.
            if (std::min(e.a.y, e.b.y) < ym && ym < std::max(e.a.y, e.b.y)) sides.push_back(&e);
        }
        // The bow tie (0,0), (2,2), (2,0), (0,2) has the heights 0 and 2, is cut at 1 and yields
        // four triangles.
        std::vector<double> cutAt = CrossingHeights(sides, y0, y1);
        cutAt.push_back(y0);
        cutAt.push_back(y1);
        std::sort(cutAt.begin(), cutAt.end());
        cutAt.erase(std::unique(cutAt.begin(), cutAt.end()), cutAt.end());
        for (size_t k = 0; k + 1 < cutAt.size(); ++k) SlabPieces(sides, cutAt[k], cutAt[k + 1], m, pieces);
    }
    return pieces;
}

LRESULT GetOutline(SimHost& host, HostCall& call) {
    if (!call.TakeRequest(sizeof(HostSolidOutlineRequest))) return 0;
    const auto* matrix = reinterpret_cast<const GeoMatrix*>(call.Slot(1));
    auto* outline = reinterpret_cast<HostSolidOutline*>(call.Slot(2));
    SimRegion* region = host.Regions().Find(call.Slot(0));
    if (matrix == nullptr || outline == nullptr) return call.Fail("null matrix or outline");
    // An unknown region or one without loops is answered 0 without a failure, unlike the null
    // pointers above.
    if (region == nullptr || region->loops.empty()) return 0;
    std::vector<Polygon> polygons;
    for (const std::vector<uint8_t>& loop : region->loops) {
        polygons.push_back(LoopPolygon(loop));
    }
    const std::vector<HostSolidPiece> pieces = Slabs(polygons, *matrix);
    // Leaves before anything is allocated; the outline is written only once the block is filled,
    // so these early returns leave it as it was.
    if (pieces.empty()) return 0;
    std::string diagnostic;
    const uint64_t block = host.Memory().Allocate(pieces.size() * sizeof(HostSolidPiece), diagnostic);
    if (block == 0) return 0;
    std::memcpy(reinterpret_cast<void*>(block), pieces.data(), pieces.size() * sizeof(HostSolidPiece));
    outline->count = uint32_t(pieces.size());
    outline->reserved = 0;
    outline->pieces = block;
    return 1;
}

LRESULT ReleaseOutline(SimHost& host, HostCall& call) {
    auto* outline = call.Record<HostSolidOutline>();
    if (outline == nullptr) return call.Fail("null outline");
    std::string diagnostic;
    // Free is reached only for a block that the host's memory reports as live.
    if (!host.Memory().IsLive(outline->pieces) || !host.Memory().Free(outline->pieces, diagnostic)) {
        return call.Fail("no outline pieces of the host at this outline");
    }
    outline->count = 0;
    outline->pieces = 0;
    return 1;
}

}  // namespace

// Only wparam 10 builds an outline; any other value releases one.
LRESULT SolidOutlineMessage(SimHost& host, HostCall& call) {
    return call.wparam == 10 ? GetOutline(host, call) : ReleaseOutline(host, call);
}

}  // namespace hostsim
