// Clipping of tile figure elements at a boundary and the point-in-boundary tests.
#include "fill/tile_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "fill/fill_boundary.h"
#include "fill/hatch_lines.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_extents.h"
#include "geometry/geo_intersect_dispatch.h"
#include "geometry/geo_tangent.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_memory.h"

TileFillRunState g_tileFillRun;

namespace {

using namespace host_record;

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kReach = 10;  // how far the test lines reach below and above the boundary box
constexpr uint16_t kOnBoth = 5, kOnExtension = 6;
constexpr int32_t kMaxRayCrossings = 100;
constexpr double kSweepSlack = 1e-5;

// The points of the intersections of a and b whose flag word is accepted.
template <typename Accept>
void Intersections(const HostEntityRecord* a, const HostEntityRecord* b, Accept accept, std::vector<GeoPoint>* out) {
    GeoIntersectionPoint* items = nullptr;
    const uint16_t n = GeoIntersectEntityPairAlloc(a, b, &items);
    for (uint16_t k = 0; k < n; ++k) {
        if (accept(items[k].flags)) {
            out->push_back({items[k].x, items[k].y});
        }
    }
    if (items != nullptr) {
        HostFreeMemory(items);
    }
}

double Normalized(double angle) {
    TileFillNormalizeAngle(&angle);
    return angle;
}

GeoPoint Direction(double angle) {
    GeoPoint d{};
    return *GeoDirectionFromAngle(&d, angle);
}

double DirectionAngle(const HostEntityRecord* record, size_t offset) {
    return Normalized(GeoVectorAngle(Point(record, offset)));
}

// Sorted ascending with exactly equal values merged.
void SortAndMerge(std::vector<double>* angles) {
    std::sort(angles->begin(), angles->end());
    angles->erase(std::unique(angles->begin(), angles->end()), angles->end());
}

// The polar angles of the crossings around the centre, seen from the curve's point at angle 0.
std::vector<double> CrossingAngles(GeoPoint zero, GeoPoint centre, int32_t n, const GeoPoint* crossings) {
    std::vector<double> angles;
    for (int32_t j = 0; j < n; ++j) {
        angles.push_back(Normalized(GeoVertexAngle(zero, centre, crossings[j])));
    }
    return angles;
}

// The point of a circular or elliptic piece at the middle of its sweep from a to b.
double MidAngle(double a, double b) {
    if (a > b) {
        b += kTwoPi;
    }
    return Normalized((a + b) / 2);
}

GeoPoint CirclePoint(const HostEntityRecord* record, double angle) {
    const GeoPoint c = Point(record, kCentre);
    const double r = Double(record, kRadius);
    return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
}

GeoPoint EllipsePoint(const HostEntityRecord* record, double angle) {
    GeoPoint p{};
    return *GeoEllipsePointInDirection(&p, record, Direction(angle));
}

// The offsets of a circular or elliptic record's directions and flag.
struct SweepFields {
    size_t start, end, flag;
    bool elliptic;
};
constexpr SweepFields kArcFields{kArcStartCos, kArcEndCos, kArcDirection, false};
constexpr SweepFields kEllipticFields{kEllipticStartCos, kEllipticEndCos, kEllipticDirection, true};

GeoPoint SweepPoint(const HostEntityRecord* record, const SweepFields& f, double angle) {
    return f.elliptic ? EllipsePoint(record, angle) : CirclePoint(record, angle);
}

GeoPoint AngleZero(const HostEntityRecord* record, const SweepFields& f) {
    if (f.elliptic) {
        return EllipsePoint(record, 0);
    }
    const GeoPoint c = Point(record, kCentre);
    return {c.x + Double(record, kRadius), c.y};
}

bool PieceInside(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* piece, const SweepFields& f,
                 double ylo, double yhi) {
    const double mid = MidAngle(DirectionAngle(piece, f.start), DirectionAngle(piece, f.end));
    return TileFillPointInside(count, boundary, SweepPoint(piece, f, mid), ylo, yhi) == 1;
}

// A closed curve cut at its crossings: one piece from every angle to the next, the last back to
// the first.
void ClipClosed(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* curve, const SweepFields& f,
                int32_t n, const GeoPoint* crossings, TileFillPieces* pieces, double ylo, double yhi) {
    std::vector<double> angles = CrossingAngles(AngleZero(curve, f), Point(curve, kCentre), n, crossings);
    SortAndMerge(&angles);
    const size_t m = angles.size();
    for (size_t j = 0; j < m; ++j) {
        HostEntityRecord piece{};
        if (f.elliptic) {
            TileFillEllipseToEllipticArc(&piece, curve);
        } else {
            TileFillCircleToArc(&piece, curve);
        }
        SetPoint(&piece, f.start, Direction(angles[j]));
        SetPoint(&piece, f.end, Direction(angles[(j + 1) % m]));
        if (PieceInside(count, boundary, &piece, f, ylo, yhi)) {
            pieces->push_back(piece);
        }
    }
}

// An arc or elliptic arc cut at its crossings between its own ends; pieces of a clockwise arc
// keep its sense.
void ClipOpen(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* arc, const SweepFields& f,
              int32_t n, const GeoPoint* crossings, TileFillPieces* pieces, double ylo, double yhi) {
    const bool clockwise = Get<uint16_t>(arc, f.flag) == 1;
    double s = DirectionAngle(arc, f.start), e = DirectionAngle(arc, f.end);
    if (clockwise) {
        std::swap(s, e);
    }
    if (s > e) {
        e += kTwoPi;
    }
    std::vector<double> angles = CrossingAngles(AngleZero(arc, f), Point(arc, kCentre), n, crossings);
    for (double& a : angles) {
        if (a < s - kSweepSlack) {
            a += kTwoPi;
        }
    }
    angles.push_back(s);
    angles.push_back(e);
    SortAndMerge(&angles);
    for (size_t j = 0; j + 1 < angles.size(); ++j) {
        HostEntityRecord piece{};
        TileFillCopyElement(&piece, arc);
        SetPoint(&piece, f.start, Direction(angles[j]));
        SetPoint(&piece, f.end, Direction(angles[j + 1]));
        if (!PieceInside(count, boundary, &piece, f, ylo, yhi)) {
            continue;
        }
        if (clockwise) {
            const GeoPoint a = Point(&piece, f.start);
            SetPoint(&piece, f.start, Point(&piece, f.end));
            SetPoint(&piece, f.end, a);
            std::swap(piece.bytes[kStartLineEnd], piece.bytes[kStartLineEnd + 1]);
        }
        pieces->push_back(piece);
    }
}

// Where an element that crosses nothing is tested; false for a type without a test point.
bool TestPoint(const HostEntityRecord* element, GeoPoint* p) {
    switch (Type(element)) {
        case kLine:
            GeoMidpoint(p, Point(element, kLineStart), Point(element, kLineEnd));
            return true;
        case kPoint:
            *p = Point(element, kPointAt);
            return true;
        case kCircle:
            *p = CirclePoint(element, 0);
            return true;
        case kArc:
            *p = CirclePoint(element, GeoVectorAngle(Point(element, kArcStartCos)));
            return true;
        case kEllipse:
            *p = Point(element, kAxisEnd);
            return true;
        case kEllipticArc:
            GeoEllipsePointInDirection(p, element, Point(element, kEllipticStartCos));
            return true;
        default:
            return false;
    }
}

void ClipByType(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* element,
                const std::vector<GeoPoint>& crossings, TileFillPieces* pieces, double ylo, double yhi) {
    const int32_t n = int32_t(crossings.size());
    switch (Type(element)) {
        case kLine:
            TileFillClipLine(count, boundary, element, n, crossings.data(), pieces, ylo, yhi);
            break;
        case kCircle:
            TileFillClipCircle(count, boundary, element, n, crossings.data(), pieces, ylo, yhi);
            break;
        case kArc:
            TileFillClipArc(count, boundary, element, n, crossings.data(), pieces, ylo, yhi);
            break;
        case kEllipse:
            TileFillClipEllipse(count, boundary, element, n, crossings.data(), pieces, ylo, yhi);
            break;
        case kEllipticArc:
            TileFillClipEllipticArc(count, boundary, element, n, crossings.data(), pieces, ylo, yhi);
            break;
        default:
            break;
    }
}

// A piece becomes an entity; false when the host refuses it.
bool AddPiece(HostEntityRecord& piece, const uint64_t* target, uint16_t commandId, uint16_t layer) {
    Set<uint16_t>(&piece, kKind, kTileFillPieceKind);
    Set<uint16_t>(&piece, kCommandId, commandId);
    if (layer != 0xFFFF) {
        Set<uint16_t>(&piece, kLayer, layer);
    }
    const uint64_t handle = HostAddEntity(&piece);
    ++g_tileFillRun.produced;
    if (handle == 0) {
        return false;
    }
    if (target != nullptr && *target != 0) {
        HostAddToGroup(reinterpret_cast<const void*>(*target), handle, 0);
    } else {
        HostAppendToList(g_tileFillRun.list, handle);
    }
    return true;
}

}  // namespace

int32_t TileFillClipElement(int32_t count, const HostEntityRecord* boundary, int32_t figureCount,
                            const HostEntityRecord* figure, double ylo, double yhi, const uint64_t* target,
                            uint16_t commandId, uint16_t layer) {
    for (int32_t f = 0; f < figureCount; ++f) {
        const HostEntityRecord* element = FillElement(figure, f);
        std::vector<GeoPoint> crossings;
        for (int32_t b = 0; b < count; ++b) {
            Intersections(
                element, FillElement(boundary, b), [](uint16_t flags) { return flags == kOnBoth; }, &crossings);
        }
        TileFillPieces pieces;
        GeoPoint p{};
        if (!crossings.empty()) {
            ClipByType(count, boundary, element, crossings, &pieces, ylo, yhi);
        } else if (TestPoint(element, &p) && TileFillPointInside(count, boundary, p, ylo, yhi) == 1) {
            pieces.emplace_back();
            TileFillCopyElement(&pieces.back(), element);
        }
        for (HostEntityRecord& piece : pieces) {
            // A piece whose two first points coincide (a line of no length) is dropped; a point
            // has only one.
            if (Type(&piece) != kPoint && GeoPointsEqual(Point(&piece, kLineStart), Point(&piece, kLineEnd))) {
                continue;
            }
            if (!AddPiece(piece, target, commandId, layer)) {
                return kTileFillClipRefused;
            }
        }
    }
    return kTileFillClipDone;
}

void TileFillClipLine(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* line,
                      int32_t crossingCount, const GeoPoint* crossings, TileFillPieces* pieces, double ylo,
                      double yhi) {
    std::vector<GeoPoint> p(crossings, crossings + crossingCount);
    p.push_back(Point(line, kLineStart));
    p.push_back(Point(line, kLineEnd));
    const int32_t reversed = HatchSortCrossings(int32_t(p.size()), p.data(), line);
    std::vector<GeoPoint> merged;
    for (const GeoPoint q : p) {
        if (merged.empty() || !GeoPointsEqual(merged.back(), q)) {
            merged.push_back(q);
        }
    }
    for (size_t j = 0; j + 1 < merged.size(); ++j) {
        const GeoPoint a = reversed ? merged[j + 1] : merged[j], b = reversed ? merged[j] : merged[j + 1];
        GeoPoint mid{};
        GeoMidpoint(&mid, a, b);
        if (TileFillPointInsideByRays(count, boundary, mid, ylo, yhi) != 1) {
            continue;
        }
        HostEntityRecord piece{};
        TileFillCopyElement(&piece, line);
        SetPoint(&piece, kLineStart, a);
        SetPoint(&piece, kLineEnd, b);
        pieces->push_back(piece);
    }
}

void TileFillClipCircle(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* circle,
                        int32_t crossingCount, const GeoPoint* crossings, TileFillPieces* pieces, double ylo,
                        double yhi) {
    ClipClosed(count, boundary, circle, kArcFields, crossingCount, crossings, pieces, ylo, yhi);
}

void TileFillClipArc(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* arc,
                     int32_t crossingCount, const GeoPoint* crossings, TileFillPieces* pieces, double ylo, double yhi) {
    ClipOpen(count, boundary, arc, kArcFields, crossingCount, crossings, pieces, ylo, yhi);
}

void TileFillClipEllipse(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* ellipse,
                         int32_t crossingCount, const GeoPoint* crossings, TileFillPieces* pieces, double ylo,
                         double yhi) {
    ClipClosed(count, boundary, ellipse, kEllipticFields, crossingCount, crossings, pieces, ylo, yhi);
}

void TileFillClipEllipticArc(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* arc,
                             int32_t crossingCount, const GeoPoint* crossings, TileFillPieces* pieces, double ylo,
                             double yhi) {
    ClipOpen(count, boundary, arc, kEllipticFields, crossingCount, crossings, pieces, ylo, yhi);
}

int32_t TileFillPointInside(int32_t count, const HostEntityRecord* boundary, GeoPoint point, double ylo, double yhi) {
    HostEntityRecord line{};
    HostBuildLineRecord({point.x, ylo - kReach}, {point.x, yhi + kReach}, &line);
    const GeoPoint d{0, 1};
    std::vector<GeoPoint> points;
    std::vector<int32_t> elements;
    for (int32_t i = 0; i < count; ++i) {
        const HostEntityRecord* element = FillElement(boundary, i);
        std::vector<GeoPoint> met;
        Intersections(
            &line, element, [](uint16_t flags) { return flags == kOnBoth || flags == kOnExtension; }, &met);
        for (const GeoPoint p : met) {
            GeoPoint t{};
            GeoNormalize(&t, GeoTangentAt(element, p));
            if (CurveSign(GeoCross(t, d)) != 0) {
                points.push_back(p);
                elements.push_back(i);
            }
        }
        if (Type(element) == kLine && HatchPointOnLine(&line, Point(element, kLineStart)) &&
            HatchPointOnLine(&line, Point(element, kLineEnd))) {
            for (const size_t end : {kLineStart, kLineEnd}) {
                points.push_back(Point(element, end));
                elements.push_back(i);
            }
        }
    }
    if (points.empty()) {
        return -1;
    }
    HatchSortCrossingsIndexed(int32_t(points.size()), points.data(), elements.data(), &line);
    const int32_t m = HatchResolveJoints(boundary, int32_t(points.size()), points.data(), elements.data(), d);
    for (int32_t i = 0; i < m - 1; i += 2) {
        if (points[size_t(i)].y <= point.y && point.y <= points[size_t(i + 1)].y) {
            return 1;
        }
    }
    return 0;
}

int32_t TileFillPointsCoincideAt(const GeoPoint* points, int32_t i, int32_t n) {
    if (i <= 0 || i >= n) {
        return 0;
    }
    return GeoPointsEqual(points[i - 1], points[i]) ? 1 : 0;
}

int32_t TileFillPointInsideByRays(int32_t count, const HostEntityRecord* boundary, GeoPoint point, double ylo,
                                  double yhi) {
    const double half = 0.5 * (yhi - ylo);
    const GeoPoint ends[3] = {
        {point.x - half, ylo - kReach}, {point.x - half, yhi + kReach}, {point.x + half, yhi + kReach}};
    int32_t parity[3] = {};
    for (int k = 0; k < 3; ++k) {
        HostEntityRecord ray{};
        Set<uint16_t>(&ray, kType, kLine);
        SetPoint(&ray, kLineStart, point);
        SetPoint(&ray, kLineEnd, ends[k]);
        const int32_t c = TileFillCountRayCrossings(count, boundary, &ray);
        if (c == 0) {
            return 0;
        }
        parity[k] = c % 2;
        if (k == 1 && parity[0] == parity[1]) {
            return parity[1];
        }
    }
    return parity[2];
}

int32_t TileFillCountRayCrossings(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* ray) {
    const GeoPoint q = Point(ray, kLineStart);
    std::vector<GeoPoint> points;
    for (int32_t i = 0; i < count; ++i) {
        const HostEntityRecord* element = FillElement(boundary, i);
        if (TileFillBoxMayCrossLine(element, ray) == 0) {
            continue;
        }
        std::vector<GeoPoint> met;
        Intersections(
            ray, element, [](uint16_t flags) { return flags == kOnBoth; }, &met);
        for (const GeoPoint p : met) {
            if (GeoPointsEqual(p, q)) {
                return 0;
            }
            points.push_back(p);
            if (int32_t(points.size()) >= kMaxRayCrossings) {
                return 0;
            }
        }
    }
    std::vector<GeoPoint> distinct;
    for (const GeoPoint p : points) {
        if (std::none_of(distinct.begin(), distinct.end(), [&](GeoPoint d) { return GeoPointsEqual(d, p) != 0; })) {
            distinct.push_back(p);
        }
    }
    return int32_t(distinct.size());
}

int32_t TileFillBoxMayCrossLine(const HostEntityRecord* element, const HostEntityRecord* line) {
    GeoBox box{};
    if (GeoEntityExtents(element, &box) == 0) {
        return 1;
    }
    const GeoPoint s = Point(line, kLineStart), e = Point(line, kLineEnd);
    GeoPoint d{};
    GeoNormalize(&d, {e.x - s.x, e.y - s.y});
    const GeoPoint corners[4] = {
        {box.left, box.bottom}, {box.left, box.top}, {box.right, box.bottom}, {box.right, box.top}};
    double previous = 0;
    for (int k = 0; k < 4; ++k) {
        GeoPoint v{};
        GeoNormalize(&v, {corners[k].x - s.x, corners[k].y - s.y});
        const double x = GeoCross(d, v);
        if (GeoValuesEqual(x, 0)) {
            return 1;
        }
        if (k > 0 && x * previous < 0) {
            return 1;
        }
        previous = x;
    }
    return 0;
}

void TileFillNormalizeAngle(double* angle) {
    while (*angle < 0) {
        *angle += kTwoPi;
    }
    while (*angle > kTwoPi) {
        *angle -= kTwoPi;
    }
}

void TileFillCircleToArc(HostEntityRecord* destination, const HostEntityRecord* circle) {
    uint8_t* out = destination->bytes;
    const uint8_t* in = circle->bytes;
    std::memcpy(out, in, kStartLineEnd);
    Set<uint16_t>(out, kType, kArc);
    out[kStartLineEnd] = out[kStartLineEnd + 1] = 0;
    std::memcpy(out + kCentre, in + kCentre, kArcStartCos - kCentre);  // centre and radius
    Set<uint16_t>(out, kArcDirection, 0);
}

void TileFillEllipseToEllipticArc(HostEntityRecord* destination, const HostEntityRecord* ellipse) {
    uint8_t* out = destination->bytes;
    const uint8_t* in = ellipse->bytes;
    std::memcpy(out, in, kStartLineEnd);
    Set<uint16_t>(out, kType, kEllipticArc);
    out[kStartLineEnd] = out[kStartLineEnd + 1] = 0;
    std::memcpy(out + kCentre, in + kCentre, kEllipticStartCos - kCentre);  // centre, axis end, ratio
    Set<uint16_t>(out, kEllipticDirection, 0);
}
