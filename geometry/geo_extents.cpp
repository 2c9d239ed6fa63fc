// Boxes of entity records by type: lines (opened to the largest double at infinite ends),
// points, circles, arcs by the axis directions they cross, sampled ellipses, text and image
// frames, and splines through their extreme points.
#include <algorithm>
#include <cfloat>
#include <cstring>

#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_entity_fields.h"
#include "geometry/geo_extents.h"
#include "geometry/geo_text.h"

namespace f = geo_fields;

namespace {

// Turns one entity record or text frame into an axis-parallel box and returns 1, or returns 0 and
// leaves the box as it was. GeoEntityExtents reads the type word and passes control to the routine
// for that type; points and full circles are boxed on the spot. Lines, arcs, ellipses and frames
// are reduced to points that PointsBox spans, after which lines and arcs may push single sides
// further out. GeoBox is filled in the order left, top, right, bottom.
constexpr int kEllipseSamples = 17;

// Needs n of at least 1, because p[0] seeds all four sides.
GeoBox PointsBox(const GeoPoint* p, int n) {
    GeoBox b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int i = 1; i < n; ++i) {
        b.left = std::min(b.left, p[i].x);
        b.right = std::max(b.right, p[i].x);
        b.bottom = std::min(b.bottom, p[i].y);
        b.top = std::max(b.top, p[i].y);
    }
    return b;
}

// Opens the box beyond s, away from e, on each axis where they differ.
void OpenBeyond(GeoPoint s, GeoPoint e, GeoBox* b) {
    // With s (0, 0) and e (10, 5), left and bottom open while right 10 and top 5 stay. Equal
    // coordinates open nothing, so a vertical line keeps its exact x.
    if (s.x < e.x) b->left = -DBL_MAX;
    if (s.x > e.x) b->right = DBL_MAX;
    if (s.y < e.y) b->bottom = -DBL_MAX;
    if (s.y > e.y) b->top = DBL_MAX;
}

// Quadrants count counter-clockwise from the upper right, so the next one is (q + 1) % 4. On the
// axes, (1, 0) and (0, 1) give 0, (-1, 0) gives 1 and (0, -1) gives 3. Only signs matter, so d
// need not have unit length.
int Quadrant(GeoPoint d) {
    if (d.y >= 0) {
        return d.x >= 0 ? 0 : 1;
    }
    return d.x < 0 ? 2 : 3;
}

// The side of the box reached when the arc leaves quadrant q counter-clockwise.
void CrossSide(int q, GeoPoint c, double r, GeoBox* b) {
    // Plain assignment is enough, since no point of the arc lies further out than the circle's own
    // extreme on that side.
    switch (q) {
        case 0:
            b->top = c.y + r;
            break;
        case 1:
            b->left = c.x - r;
            break;
        case 2:
            b->bottom = c.y - r;
            break;
        default:
            b->right = c.x + r;
            break;
    }
}

int32_t TextFrameAt(const void* record, size_t offset, GeoBox* box) {
    GeoTextFrame frame;
    std::memcpy(&frame, static_cast<const unsigned char*>(record) + offset, sizeof frame);
    return GeoTextFrameExtents(frame, box);
}

}  // namespace

int32_t GeoLineExtents(const void* line, GeoBox* box) {
    const GeoPoint s = f::Point(line, f::kLineStart);
    const GeoPoint e = f::Point(line, f::kLineEnd);
    const GeoPoint both[2] = {s, e};
    *box = PointsBox(both, 2);
    if ((f::Byte(line, f::kStartLineEnd) & 0x0F) == f::kInfiniteEnd) {
        OpenBeyond(s, e, box);
    }
    if ((f::Byte(line, f::kEndLineEnd) & 0x0F) == f::kInfiniteEnd) {
        OpenBeyond(e, s, box);
    }
    return 1;
}

int32_t GeoArcExtents(const void* arc, GeoBox* box) {
    const GeoPoint c = f::Point(arc, f::kCentre);
    const double r = f::Double(arc, f::kRadius);
    GeoPoint ds = f::Point(arc, f::kArcStart);
    GeoPoint de = f::Point(arc, f::kArcEnd);
    GeoPoint ps, pe;
    if (!GeoArcEndPoints(arc, &ps, &pe)) {
        return 0;
    }
    // After the swap the arc runs counter-clockwise from ps to pe, which the x comparison and the
    // quadrant walk below rely on. Directions and end points must change places together.
    if (f::Word(arc, f::kArcReverse) != 0) {
        std::swap(ds, de);
        std::swap(ps, pe);
    }
    const GeoBox circle{c.x - r, c.y + r, c.x + r, c.y - r};
    const GeoPoint ends[2] = {ps, pe};
    const int qs = Quadrant(ds);
    const int qe = Quadrant(de);
    if (qs == qe) {
        // Counter-clockwise, x falls in the upper quadrants (0, 1) and rises in the lower ones. If
        // pe lies ahead of ps in that sense, the arc stays inside the quadrant; otherwise it goes
        // all the way round and touches all four sides. Coinciding ends count as the full circle.
        const bool shortPiece = qs < 2 ? pe.x < ps.x : pe.x > ps.x;
        *box = shortPiece ? PointsBox(ends, 2) : circle;
        return 1;
    }
    *box = PointsBox(ends, 2);
    // For centre (0, 0), radius 5 and ends (5, 0) and (-5, 0), qs is 0 and qe is 1: one step sets
    // top to 5, and bottom stays 0.
    for (int q = qs; q != qe; q = (q + 1) % 4) {
        CrossSide(q, c, r, box);
    }
    return 1;
}

int32_t GeoEllipseExtents(const void* ellipse, GeoBox* box) {
    GeoPoint samples[kEllipseSamples];
    if (!GeoEllipseSamplePolar(ellipse, kEllipseSamples, samples)) {
        return 0;
    }
    *box = PointsBox(samples, kEllipseSamples);
    return 1;
}

int32_t GeoEllipticArcExtents(const void* ellipticArc, GeoBox* box) {
    GeoPoint samples[kEllipseSamples];
    if (!GeoEllipticArcSamplePolar(ellipticArc, kEllipseSamples, samples)) {
        return 0;
    }
    *box = PointsBox(samples, kEllipseSamples);
    return 1;
}

int32_t GeoTextFrameExtents(const GeoTextFrame& frame, GeoBox* box) {
    GeoPoint c[4];
    GeoTextFrameCorners(frame, &c[0], &c[1], &c[2], &c[3]);
    *box = PointsBox(c, 4);
    return 1;
}

int32_t GeoEntityExtents(const void* record, GeoBox* box) {
    if (!record || !box) {
        return 0;
    }
    switch (f::Type(record)) {
        case f::kLine:
            return GeoLineExtents(record, box);
        case f::kPoint: {
            const GeoPoint p = f::Point(record, 32);
            *box = GeoBox{p.x, p.y, p.x, p.y};
            return 1;
        }
        case f::kCircle: {
            const GeoPoint c = f::Point(record, f::kCentre);
            const double r = f::Double(record, f::kRadius);
            *box = GeoBox{c.x - r, c.y + r, c.x + r, c.y - r};
            return 1;
        }
        case f::kArc:
            return GeoArcExtents(record, box);
        case 5:
            return TextFrameAt(record, 170, box);
        case f::kEllipse:
            return GeoEllipseExtents(record, box);
        case f::kEllipticArc:
            return GeoEllipticArcExtents(record, box);
        case f::kSpline: {
            GeoSplineRecord spline;
            // The record may lie at any address, so the spline is copied into an aligned local
            // before it is passed by reference.
            std::memcpy(&spline, record, sizeof spline);
            return GeoSplineExtents(spline, box);
        }
        case 11:
            return TextFrameAt(record, 82, box);
        default:
            return 0;
    }
}
