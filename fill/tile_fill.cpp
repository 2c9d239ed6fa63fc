// The tile-fill entry points, the element stream, the grid and rotated lattice drivers, and the
// transforms of the figure.
#include "fill/tile_fill.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "fill/fill_boundary.h"
#include "fill/fill_composite.h"
#include "fill/tile_clip.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_matrix.h"
#include "geometry/geo_tangent.h"
#include "geometry/geo_transform.h"
#include "geometry/geo_vector.h"
#include "host/host_current_attributes.h"
#include "host/host_display.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_layers.h"
#include "host/host_list.h"
#include "host/host_memory.h"
#include "host/host_tolerance.h"

namespace {

using namespace host_record;

// The number of bytes a stream record must have left before its type word can be read.
constexpr size_t kTypeEnd = kType + 2;
// Offsets of the two-byte direction flags. Each ends its stream record: 58 + 2 gives the 60 bytes
// of a circle and 76 + 2 the 78 bytes of an ellipse in StreamRecordBytes.
constexpr size_t kCircleDirection = 58, kEllipseDirection = 76;

// The size of a record of the stream by its type; 0 for a type the stream does not carry.
size_t StreamRecordBytes(uint16_t type) {
    // The size is also the stride to the next record, so a wrong value here misreads all that
    // follows. The caller rejects 0, which would otherwise keep its loop at the same place.
    switch (type) {
        case kLine:
            return 68;
        case kPoint:
            return 50;
        case kCircle:
            return 60;
        case kArc:
            return 92;
        case kText:
            return 228;
        case kEllipse:
            return 78;
        case kEllipticArc:
            return 110;
        default:
            return 0;
    }
}

// Halves the host's angle tolerance for the life of a run and sets it back on every path.
class HalvedAngleTolerance {
public:
    // The old value is kept so that the destructor sets back exactly what the host had, also on
    // the early returns of the drivers.
    HalvedAngleTolerance() : saved_(HostGetAngleTolerance()) { HostSetAngleTolerance(saved_ / 2); }
    ~HalvedAngleTolerance() { HostSetAngleTolerance(saved_); }
    HalvedAngleTolerance(const HalvedAngleTolerance&) = delete;
    HalvedAngleTolerance& operator=(const HalvedAngleTolerance&) = delete;

private:
    double saved_;
};

// The working copy of a boundary in host memory, released with the run.
class WorkingBoundary {
public:
    ~WorkingBoundary() {
        if (array_ != nullptr) {
            HostFreeMemory(array_);
        }
    }
    // The copy lets the splines be replaced without touching the caller's boundary. When the host
    // gives no memory, count_ stays 0 and array_ null, so the destructor frees nothing.
    bool Copy(int32_t count, const HostEntityRecord* boundary) {
        array_ = static_cast<HostEntityRecord*>(HostAllocMemory(uint64_t(count) * kFillSlotBytes));
        if (array_ == nullptr) {
            return false;
        }
        count_ = count;
        for (int32_t i = 0; i < count; ++i) {
            TileFillCopyElement(FillElement(array_, i), FillElement(boundary, i));
        }
        return true;
    }
    // Both members go in by address because the replacement can change the number of slots and the
    // array itself. Read count() and data() again after this call; the destructor frees the array
    // held at that time.
    int32_t SplinesToArcs() { return HatchSplinesToArcs(&count_, &array_); }
    int32_t count() const { return count_; }
    const HostEntityRecord* data() const { return array_; }

private:
    HostEntityRecord* array_ = nullptr;
    int32_t count_ = 0;
};

// Only the one command can be broken off; under other command ids a run goes on to its end.
// GetAsyncKeyState is nonzero when the key is down now, and may also be so when it was pressed
// since an earlier query.
bool EscapePressed(uint16_t commandId) {
    return commandId == kTileFillEscapeCommand && GetAsyncKeyState(VK_ESCAPE) != 0;
}

// A null pointer and a pointer to 0 both mean that the run collects its own pieces. In the second
// case FinishComposite writes the new group back through the pointer.
bool HasTarget(const uint64_t* target) { return target != nullptr && *target != 0; }

// Frees the run's list without making a composite (the pieces stay in the drawing).
void ForgetRunList() {
    if (g_tileFillRun.list != 0) {
        HostFreeEntityList(g_tileFillRun.list);
        // With the handle at 0 a second call does nothing, and the next run does not find a freed
        // list.
        g_tileFillRun.list = 0;
    }
}

// Makes the run's pieces one composite on the layer given; none when the run made no piece.
// False when the host refuses the composite.
bool FinishComposite(uint16_t commandId, uint16_t layer, bool redraw, uint64_t* target) {
    const uint64_t list = g_tileFillRun.list;
    // An empty run counts as success here and leaves *target as it was; RunResult then tells the
    // caller that nothing was made.
    if (HostCountListEntities(list) <= 0) {
        ForgetRunList();
        return true;
    }
    // The composite is built from the list, so the list is cleared and freed only afterwards. When
    // the host refuses, *target receives 0 and the list is still released.
    const uint64_t group = FillMakeComposite(commandId, layer, list);
    if (target != nullptr) {
        *target = group;
    }
    if (group != 0 && redraw) {
        HostRedrawEntity(group, 0);
    }
    HostClearEntityList(list);
    ForgetRunList();
    return group != 0;
}

// A run stopped by Escape also counts as done if it had made at least one piece.
int32_t RunResult() { return g_tileFillRun.produced > 0 ? kTileFillDone : kTileFillNothing; }

// The figure checks shared by both drivers, in their order.
int32_t CheckFigure(int32_t figureCount, double w, double h) {
    if (figureCount > kTileFillMaxFigure) {
        return kTileFillBadFigure;
    }
    if (figureCount <= 0) {
        return kTileFillNoFigure;
    }
    // Written as a test for what is accepted, so that a NaN width or height fails it and ends as a
    // bad size.
    return w > 0 && h > 0 ? kTileFillDone : kTileFillBadSize;
}

// NaN and infinity fail along with zero and negative values. Steps and the snapping of the origin
// divide by the pitch, so it has to be checked first.
bool UsablePitch(double pitch) { return std::isfinite(pitch) && pitch > 0; }

// How many steps of `pitch` from `from` stay below `to`; -1 when more than the placement cap.
int64_t Steps(double from, double to, double pitch) {
    // From 0 to 25 with pitch 10 this gives 3 steps, at 0, 10 and 20; from 0 to 20 it gives 2,
    // since the upper end is excluded. An end below the start gives 0 steps.
    const double n = std::ceil((to - from) / pitch);
    // The negated comparison also catches NaN, and it comes before the conversion to an integer,
    // which could not hold a huge count.
    if (!(n <= double(kTileFillMaxPlacements))) {
        return -1;
    }
    return std::max<int64_t>(int64_t(n), 0);
}

GeoPoint Scaled(GeoPoint v, double k) { return {v.x * k, v.y * k}; }

// `times` may be negative or a fraction: the lattice driver uses it for the offset to the first
// placement, for single steps and for the way back.
void Move(int32_t figureCount, HostEntityRecord* figure, GeoPoint v, double times) {
    TileFillTranslateElements(figureCount, figure, v.x * times, v.y * times);
}

GeoPoint Transformed(GeoPoint p, const GeoMatrix& m) {
    GeoPoint out{};
    return *GeoTransformPoint(&out, p, m);
}

// The length of the second half axis over the first. It exceeds 1 when the second one is longer,
// since the axes are not swapped.
double Ratio(GeoPoint far, GeoPoint axisEnd, GeoPoint centre) {
    return GeoDistance(far, centre) / GeoDistance(axisEnd, centre);
}

void TurnFlag(const HostEntityRecord* element, HostEntityRecord* out, size_t at, double det) {
    const uint16_t flag = Get<uint16_t>(element, at);
    // A matrix with a negative determinant mirrors the figure, which reverses the sense of a
    // sweep, so flag 0 becomes 1 and 1 becomes 0.
    Set<uint16_t>(out, at, det > 0 ? flag : uint16_t(1 - flag));
}

void TransformDirections(const HostEntityRecord* element, HostEntityRecord* out, size_t start, size_t end,
                         const GeoMatrix& m) {
    GeoPoint d{};
    SetPoint(out, start, *GeoTransformDirection(&d, Point(element, start), m));
    SetPoint(out, end, *GeoTransformDirection(&d, Point(element, end), m));
}

// A circle or arc under a matrix that scales x and y alike stays one; otherwise it becomes an
// ellipse or elliptic arc along the transformed x axis.
void TransformCircular(const HostEntityRecord* element, HostEntityRecord* out, const GeoMatrix& m, bool isArc) {
    const GeoPoint c = Point(element, kCentre);
    const double r = Double(element, kRadius);
    const double det = GeoMatrixDeterminant(m);
    const GeoPoint centre = Transformed(c, m);
    SetPoint(out, kCentre, centre);
    if (m.m00 == m.m11) {
        // The determinant is the factor for areas, so its root is the factor for lengths: with
        // both scales 2 it is 4, and a radius of 5 becomes 10.
        Set<double>(out, kRadius, GeoSafeSqrt(std::fabs(det)) * r);
        if (isArc) {
            TransformDirections(element, out, kArcStartCos, kArcEndCos, m);
        }
        TurnFlag(element, out, isArc ? kArcDirection : kCircleDirection, det);
        return;
    }
    // The ends of the two radii along x and y are transformed and measured. A circle of radius 10
    // scaled by 3 and 2 gets its axis end 30 from the centre, the other end 20, and so a ratio of
    // 20 / 30.
    const GeoPoint axisEnd = Transformed({c.x + r, c.y}, m);
    // This writes over the type that TileFillTransformElement has already copied into the record,
    // so that copy must come before this call.
    Set<uint16_t>(out, kType, isArc ? kEllipticArc : kEllipse);
    SetPoint(out, kAxisEnd, axisEnd);
    Set<double>(out, kAxisRatio, Ratio(Transformed({c.x, c.y + r}, m), axisEnd, centre));
    if (isArc) {
        SetPoint(out, kEllipticStartCos, Point(element, kArcStartCos));
        SetPoint(out, kEllipticEndCos, Point(element, kArcEndCos));
        Set<uint16_t>(out, kEllipticDirection, Get<uint16_t>(element, kArcDirection));
    } else {
        Set<uint16_t>(out, kEllipseDirection, Get<uint16_t>(element, kCircleDirection));
    }
}

void TransformElliptic(const HostEntityRecord* element, HostEntityRecord* out, const GeoMatrix& m, bool isArc) {
    const double det = GeoMatrixDeterminant(m);
    const GeoPoint centre = Transformed(Point(element, kCentre), m);
    const GeoPoint axisEnd = Transformed(Point(element, kAxisEnd), m);
    GeoPoint u{}, n{}, across{};
    GeoUnitDirection(&u, centre, axisEnd);
    // Turns the y direction by u, which gives the direction square to the transformed axis. For an
    // ellipse along x with half axes 10 and 5, scaled by 2 and 3, the point across is (0, 5) from
    // the centre; it moves to (0, 15) against an axis of 20, so the ratio is 0.75.
    GeoRotateVector(&n, {0, 1}, u);
    GeoEllipsePointInDirection(&across, element, n);
    SetPoint(out, kCentre, centre);
    SetPoint(out, kAxisEnd, axisEnd);
    Set<double>(out, kAxisRatio, Ratio(Transformed(across, m), axisEnd, centre));
    if (isArc) {
        TransformDirections(element, out, kEllipticStartCos, kEllipticEndCos, m);
    }
    TurnFlag(element, out, isArc ? kEllipticDirection : kEllipseDirection, det);
}

// The lattice driver's walk over (j, k) placements; the figure goes back to its place unless
// stopped.
struct LatticeWalk {
    // Indices count whole pitches along the first (u) and second (v) lattice direction. Each range
    // starts at its First and holds Count placements, so the last index is First + Count - 1.
    int64_t uFirst, uCount, vFirst, vCount;
};

}  // namespace

// Turns packed records of differing length into an array of equal slots. The array is host memory
// that the caller must release with HostFreeMemory; on failure the outputs stay 0 and null, so
// there is nothing to release.
int32_t TileFillUnpackStream(const void* stream, uint64_t streamBytes, int32_t* count, HostEntityRecord** elements) {
    *count = 0;
    *elements = nullptr;
    std::vector<HostEntityRecord> unpacked;
    const auto* bytes = static_cast<const uint8_t*>(stream);
    uint64_t at = 0;
    while (at < streamBytes) {
        if (streamBytes - at < kTypeEnd) {
            return kTileFillBadFigure;
        }
        const uint16_t type = Get<uint16_t>(bytes + at, kType);
        const size_t size = StreamRecordBytes(type);
        // An unknown type ends the whole stream as bad, because without its size the next record
        // cannot be found. A record cut off by the end of the stream is refused too.
        if (size == 0 || streamBytes - at < size) {
            return kTileFillBadFigure;
        }
        // Text is stepped over: it gives no figure element and does not count towards the limit.
        if (type != kText) {
            if (unpacked.size() == size_t(kTileFillMaxFigure)) {
                return kTileFillBadFigure;
            }
            // The source starts out zeroed, so the part of the slot beyond a short record holds
            // zeros rather than leftovers when the element is copied.
            HostEntityRecord source{};
            std::memcpy(&source, bytes + at, size);
            unpacked.emplace_back();
            std::memset(&unpacked.back(), 0, sizeof unpacked.back().bytes);
            TileFillCopyElement(&unpacked.back(), &source);
        }
        at += size;
    }
    // A stream that is empty or holds only text is no error here. The count of 0 makes CheckFigure
    // answer kTileFillNoFigure later in the driver.
    if (unpacked.empty()) {
        return kTileFillDone;
    }
    auto* array = static_cast<HostEntityRecord*>(HostAllocMemory(uint64_t(unpacked.size()) * kFillSlotBytes));
    if (array == nullptr) {
        return kTileFillBadFigure;
    }
    // Copies the elements as one block, which relies on a HostEntityRecord being exactly one slot
    // of kFillSlotBytes.
    std::memcpy(array, unpacked.data(), unpacked.size() * kFillSlotBytes);
    *count = int32_t(unpacked.size());
    *elements = array;
    return kTileFillDone;
}

// Unpacks the figure, then chooses the driver by the lattice direction. The figure array belongs
// to this call: the drivers scale and move it in place, and it is freed after them whatever they
// return.
int32_t TileFillRegion(int32_t count, const HostEntityRecord* boundary, const void* stream, uint64_t streamBytes,
                       const TileFillPattern* pattern, uint64_t* target, uint16_t commandId, uint16_t layer,
                       const GeoPoint* latticeDirection) {
    int32_t figureCount = 0;
    HostEntityRecord* figure = nullptr;
    if (const int32_t code = TileFillUnpackStream(stream, streamBytes, &figureCount, &figure); code != kTileFillDone) {
        return code;
    }
    const double w = std::fabs(pattern->figureBox.right - pattern->figureBox.left);
    const double h = std::fabs(pattern->figureBox.top - pattern->figureBox.bottom);
    const double rowAngle = GeoVectorAngle(pattern->rowDirection);
    const double sx = pattern->scale * pattern->xFactor, sy = pattern->scale * pattern->yFactor;
    // A copy, because TileFillGrid moves the origin in place while the pattern must stay as the
    // caller gave it.
    GeoPoint origin = pattern->origin;
    const double theta = latticeDirection != nullptr ? GeoVectorAngle(*latticeDirection) : 0;
    int32_t code = 0;
    // No lattice direction, or one along the x axis, takes the upright grid. For any other the
    // second direction is a quarter turn further: 30 degrees gives 30 and 120.
    if (theta == 0) {
        code = TileFillGrid(count, boundary, figureCount, figure, w, h, rowAngle, pattern->horizontalGap,
                            pattern->verticalGap, sx, sy, &origin, target, commandId, layer);
    } else {
        code = TileFillGridRotated(count, boundary, figureCount, figure, w, h, rowAngle,
                                   (w + pattern->horizontalGap) * sx, (h + pattern->verticalGap) * sy, theta,
                                   theta + std::numbers::pi / 2, sx, sy, &origin, target, commandId, layer);
    }
    if (figure != nullptr) {
        HostFreeMemory(figure);
    }
    return code;
}

int32_t TileFillRegionRotated(int32_t count, const HostEntityRecord* boundary, const void* stream, uint64_t streamBytes,
                              const TileFillLatticePattern* pattern, uint64_t* target, uint16_t commandId,
                              uint16_t layer) {
    int32_t figureCount = 0;
    HostEntityRecord* figure = nullptr;
    if (const int32_t code = TileFillUnpackStream(stream, streamBytes, &figureCount, &figure); code != kTileFillDone) {
        return code;
    }
    const double w = std::fabs(pattern->figureBox.right - pattern->figureBox.left);
    const double h = std::fabs(pattern->figureBox.top - pattern->figureBox.bottom);
    const GeoPoint origin = pattern->origin;
    const int32_t code = TileFillGridRotated(
        count, boundary, figureCount, figure, w, h, GeoVectorAngle(pattern->rowDirection), pattern->firstPitch,
        pattern->secondPitch, pattern->firstAngle, pattern->secondAngle, pattern->scale * pattern->xFactor,
        pattern->scale * pattern->yFactor, &origin, target, commandId, layer);
    if (figure != nullptr) {
        HostFreeMemory(figure);
    }
    return code;
}

// Moves one figure over the grid, bottom to top within a column and then on to the next column,
// and clips it at each place. Both the figure and *origin are changed, so a caller that needs the
// old values must keep a copy.
int32_t TileFillGrid(int32_t count, const HostEntityRecord* boundary, int32_t figureCount, HostEntityRecord* figure,
                     double w, double h, double rowAngle, double horizontalGap, double verticalGap, double sx,
                     double sy, GeoPoint* origin, uint64_t* target, uint16_t commandId, uint16_t layer) {
    HalvedAngleTolerance tolerance;
    if (count > kTileFillMaxBoundary) {
        return kTileFillTooManyElements;
    }
    if (count <= 0) {
        return kTileFillNoElements;
    }
    if (const int32_t code = CheckFigure(figureCount, w, h); code != kTileFillDone) {
        return code;
    }
    const double px = std::fabs(horizontalGap) + w * sx, py = std::fabs(verticalGap) + h * sy;
    if (!UsablePitch(px) || !UsablePitch(py)) {
        return kTileFillBadSize;
    }
    WorkingBoundary work;
    if (!work.Copy(count, boundary)) {
        return kTileFillNoMemory;
    }
    if (const int32_t code = work.SplinesToArcs(); code != 0) {
        return code;
    }
    GeoPoint lo{}, hi{};
    HatchBoundaryBox(work.count(), work.data(), w * sx, h * sy, &lo, &hi);
    // The snapping must come before the columns are counted, since they are counted from the
    // snapped origin.
    TileFillSnapOrigin(px, py, lo, origin);
    const int64_t columns = Steps(origin->x, hi.x + px, px), rows = Steps(lo.y, hi.y + py, py);
    // Tests the product of rows and columns against the limit without forming it; rows > 0 keeps
    // the division from dividing by zero.
    if (columns < 0 || rows < 0 || (rows > 0 && columns > kTileFillMaxPlacements / rows)) {
        return kTileFillBadSize;
    }
    const bool ownGroup = !HasTarget(target);
    // Without a group from the caller the pieces gather on a new list. From here on each way out
    // frees it, either through FinishComposite or through ForgetRunList.
    if (ownGroup) {
        g_tileFillRun.list = HostCreateEntityList();
    }
    g_tileFillRun.produced = 0;
    // Scaling and turning work about the coordinate origin, so they must precede the move to the
    // first place; done afterwards they would displace the figure as well.
    TileFillScaleRotateElements(figureCount, figure, rowAngle, sx, sy);
    TileFillTranslateElements(figureCount, figure, origin->x, origin->y);
    bool stopped = false;
    for (int64_t column = 0; column < columns && !stopped; ++column) {
        int64_t placed = 0;
        for (int64_t row = 0; row < rows; ++row) {
            const int32_t code = TileFillClipElement(work.count(), work.data(), figureCount, figure, lo.y, hi.y, target,
                                                     commandId, layer);
            if (code != 0) {
                ForgetRunList();
                return code;
            }
            ++placed;
            TileFillTranslateElements(figureCount, figure, 0, py);
            if (EscapePressed(commandId)) {
                stopped = true;
                break;
            }
        }
        // `placed` counts the upward moves really made, also when Escape cut the column short.
        // After 7 rows the figure goes down 7 pitches and one pitch to the right, to the foot of
        // the next column.
        TileFillTranslateElements(figureCount, figure, px, -double(placed) * py);
    }
    if (ownGroup && !FinishComposite(commandId, uint16_t(HostGetCurrentLayer()), true, target)) {
        return kTileFillRefused;
    }
    return RunResult();
}

// The same walk as TileFillGrid over a lattice whose two directions need not be at right angles.
// Placements are counted in lattice indices, and here a pitch may be negative.
int32_t TileFillGridRotated(int32_t count, const HostEntityRecord* boundary, int32_t figureCount,
                            HostEntityRecord* figure, double w, double h, double rowAngle, double firstPitch,
                            double secondPitch, double firstAngle, double secondAngle, double sx, double sy,
                            const GeoPoint* origin, uint64_t* target, uint16_t commandId, uint16_t layer) {
    const GeoMatrix lattice = TileFillLatticeMatrix(firstAngle, secondAngle);
    // The determinant of the lattice matrix is the sine of the angle between the directions.
    // Parallel ones, such as 30 and 210 degrees, give 0: they span no plane, and the inverse
    // transforms below would not exist.
    if (!std::isfinite(firstPitch) || !std::isfinite(secondPitch) || CurveSign(firstPitch) == 0 ||
        CurveSign(secondPitch) == 0 || CurveSign(GeoMatrixDeterminant(lattice)) == 0) {
        return kTileFillBadSize;
    }
    if (count <= 0) {
        return kTileFillNoElements;
    }
    if (const int32_t code = CheckFigure(figureCount, w, h); code != kTileFillDone) {
        return code;
    }
    WorkingBoundary work;
    if (!work.Copy(count, boundary)) {
        return kTileFillNoMemory;
    }
    // Set before the splines are replaced, so that this step and the clipping both run under the
    // halved tolerance.
    HalvedAngleTolerance tolerance;
    if (const int32_t code = work.SplinesToArcs(); code != 0) {
        return code;
    }
    GeoPoint lo{}, hi{};
    HatchBoundaryBox(work.count(), work.data(), w * sx, h * sy, &lo, &hi);
    const double ylo = std::min(lo.y, hi.y), yhi = std::max(lo.y, hi.y);
    double uMin = 0, uMax = 0, vMin = 0, vMax = 0;
    // Measures the boundary along the lattice directions, in lengths; the division by the pitches
    // below turns these into indices.
    TileFillLatticeRange(work.count(), work.data(), lattice, &uMin, &uMax, &vMin, &vMax);
    // Lattice indices; a negative pitch walks the other way, so the bounds are ordered.
    const double u0 = std::trunc(std::min(uMin / firstPitch, uMax / firstPitch));
    const double u1 = std::trunc(std::max(uMin / firstPitch, uMax / firstPitch));
    const double v0 = std::trunc(std::min(vMin / secondPitch, vMax / secondPitch));
    const double v1 = std::trunc(std::max(vMin / secondPitch, vMax / secondPitch));
    // Checked on doubles before the conversion to integers, so a huge or NaN range ends here. The
    // 8 is the margin added to each count below.
    if (!((u1 - u0 + 8) * (v1 - v0 + 8) <= double(kTileFillMaxPlacements))) {
        return kTileFillBadSize;
    }
    // The margin makes up for trunc rounding towards zero, for the fractional start and for the
    // extent of the figure. Bounds 2 and 5 give first index -2 and count 11, so the walk runs from
    // -2 to 8.
    const LatticeWalk walk{int64_t(u0) - 4, int64_t(u1 - u0) + 8, int64_t(v0) - 4, int64_t(v1 - v0) + 8};
    GeoPoint local{};
    GeoInverseTransformPoint(&local, *origin, lattice);
    // Only the fraction of a pitch matters, since moving the origin by whole pitches gives the
    // same lattice. At 27 along the first direction with pitch 10 the quotient is 2.7 and fu is
    // 0.7.
    const double fu = local.x / firstPitch - std::trunc(local.x / firstPitch);
    const double fv = local.y / secondPitch - std::trunc(local.y / secondPitch);
    const GeoPoint U = Scaled({std::cos(firstAngle), std::sin(firstAngle)}, firstPitch);
    const GeoPoint V = Scaled({std::cos(secondAngle), std::sin(secondAngle)}, secondPitch);

    const bool ownGroup = !HasTarget(target);
    if (ownGroup) {
        g_tileFillRun.list = HostCreateEntityList();
    }
    g_tileFillRun.produced = 0;
    TileFillScaleRotateElements(figureCount, figure, rowAngle, sx, sy);
    Move(figureCount, figure, U, double(walk.uFirst) + fu);
    Move(figureCount, figure, V, double(walk.vFirst) + fv);
    bool stopped = false;
    for (int64_t j = 0; j < walk.uCount && !stopped; ++j) {
        for (int64_t k = 0; k < walk.vCount; ++k) {
            const int32_t code =
                TileFillClipElement(work.count(), work.data(), figureCount, figure, ylo, yhi, target, commandId, layer);
            if (code != 0) {
                ForgetRunList();
                return code;
            }
            Move(figureCount, figure, V, 1);
            if (EscapePressed(commandId)) {
                stopped = true;
                break;
            }
        }
        if (!stopped) {
            // Takes back all steps along V before the one along U, so the next line starts at the
            // same v index.
            Move(figureCount, figure, V, -double(walk.vCount));
            Move(figureCount, figure, U, 1);
        }
    }
    if (!stopped) {
        Move(figureCount, figure, U, -double(walk.uCount));
    }
    // Layer 0xFFFF leaves the pieces on the layers of their elements, so it names no layer for the
    // composite, which then goes on the current one.
    const uint16_t groupLayer = layer == 0xFFFF ? uint16_t(HostGetCurrentLayer()) : layer;
    if (ownGroup && !FinishComposite(commandId, groupLayer, false, target)) {
        return kTileFillRefused;
    }
    return RunResult();
}

// Shifts the origin by whole pitches until it lies within half a pitch of the least corner, so the
// lattice keeps its phase. A pitch or coordinate that cannot be used leaves that axis as it is.
void TileFillSnapOrigin(double xPitch, double yPitch, GeoPoint least, GeoPoint* origin) {
    const auto snap = [](double pitch, double lo, double* o) {
        if (!UsablePitch(pitch) || !std::isfinite(*o) || !std::isfinite(lo)) {
            return;
        }
        // Whole pitches at once, then single steps for what rounding left.
        *o -= pitch * std::floor((*o - lo) / pitch);
        // With pitch 10, least 3 and origin 27, the jump above gives 7 and this loop -3.
        while (*o > lo) {
            *o -= pitch;
        }
        // An origin more than half a pitch below the least value goes up again: -3 + 5 is 2, below
        // 3, so the example ends at 7.
        while (lo > *o + pitch / 2) {
            *o += pitch;
        }
    };
    snap(xPitch, least.x, &origin->x);
    snap(yPitch, least.y, &origin->y);
}

// The columns are the unit vectors of the two directions, so the matrix takes lattice coordinates
// to the plane and its inverse takes points to lengths along the directions.
GeoMatrix TileFillLatticeMatrix(double firstAngle, double secondAngle) {
    GeoMatrix m{};
    m.m00 = std::cos(firstAngle);
    m.m01 = std::cos(secondAngle);
    m.m10 = std::sin(firstAngle);
    m.m11 = std::sin(secondAngle);
    return m;
}

int32_t TileFillLatticeRange(int32_t count, const HostEntityRecord* boundary, const GeoMatrix& lattice, double* uMin,
                             double* uMax, double* vMin, double* vMax) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double range[4] = {kInf, -kInf, kInf, -kInf};
    for (int32_t i = 0; i < count; ++i) {
        double e[4] = {};
        if (TileFillElementLatticeRange(FillElement(boundary, i), lattice, &e[0], &e[1], &e[2], &e[3]) == 0) {
            continue;
        }
        range[0] = std::min(range[0], e[0]);
        range[1] = std::max(range[1], e[1]);
        range[2] = std::min(range[2], e[2]);
        range[3] = std::max(range[3], e[3]);
    }
    // The start values are still crossed when no element gave a range. With zeros the lattice
    // driver walks just its margin, 8 by 8 placements around the lattice origin.
    if (range[0] > range[1]) {
        std::fill(range, range + 4, 0.0);  // no element has a range
    }
    *uMin = range[0];
    *uMax = range[1];
    *vMin = range[2];
    *vMax = range[3];
    return 1;
}

int32_t TileFillElementLatticeRange(const HostEntityRecord* element, const GeoMatrix& lattice, double* uMin,
                                    double* uMax, double* vMin, double* vMax) {
    // A disc of radius r spans r / s in each lattice coordinate, s the sine of the angle between
    // the two lattice directions.
    const double c = lattice.m00 * lattice.m01 + lattice.m10 * lattice.m11;
    const double s = GeoSafeSqrt(1 - c * c);
    const auto around = [&](GeoPoint centre, double radius) {
        GeoPoint q{};
        GeoInverseTransformPoint(&q, centre, lattice);
        // At right angles s is 1 and the reach is the radius itself. At 60 degrees c is 0.5 and s
        // about 0.866, so a radius of 10 reaches about 11.5. Parallel directions would make s 0;
        // the lattice driver turns them away beforehand.
        const double reach = radius / s;
        *uMin = q.x - reach;
        *uMax = q.x + reach;
        *vMin = q.y - reach;
        *vMax = q.y + reach;
    };
    const auto box = [&](const GeoPoint* points, int32_t n) {
        *uMin = *vMin = std::numeric_limits<double>::infinity();
        *uMax = *vMax = -std::numeric_limits<double>::infinity();
        for (int32_t k = 0; k < n; ++k) {
            GeoPoint q{};
            GeoInverseTransformPoint(&q, points[k], lattice);
            *uMin = std::min(*uMin, q.x);
            *uMax = std::max(*uMax, q.x);
            *vMin = std::min(*vMin, q.y);
            *vMax = std::max(*vMax, q.y);
        }
    };
    switch (Type(element)) {
        case kLine: {
            // The inverse map is linear, so the extremes of a segment lie at its two ends.
            const GeoPoint ends[2] = {Point(element, kLineStart), Point(element, kLineEnd)};
            box(ends, 2);
            return 1;
        }
        case kCircle:
        case kArc:
            // An arc is measured as its full circle. The range may come out too wide, which costs
            // placements that give no piece but misses none.
            around(Point(element, kCentre), std::fabs(Double(element, kRadius)));
            return 1;
        case kEllipse:
        case kEllipticArc: {
            const double d = GeoDistance(Point(element, kCentre), Point(element, kAxisEnd));
            // The ellipse is enclosed in a disc of its longer half axis, and the ratio may exceed
            // 1: an axis of 5 with ratio 0.4 gives radius 5, with ratio 2 it gives 10.
            around(Point(element, kCentre), std::max(d, d * std::fabs(Double(element, kAxisRatio))));
            return 1;
        }
        case kSpline: {
            const auto n = Get<uint16_t>(element, kPointCount);
            // The record holds the address of the control points, not the points. The range is
            // that of these points, not of the curve itself.
            const auto* points = reinterpret_cast<const GeoPoint*>(Get<uint64_t>(element, kControlPoints));
            if (points == nullptr || n == 0) {
                return 0;
            }
            std::vector<GeoPoint> copy(points, points + n);
            box(copy.data(), int32_t(n));
            return 1;
        }
        default:
            return 0;
    }
}

void TileFillTranslateElements(int32_t count, HostEntityRecord* elements, double dx, double dy) {
    // Source and destination may be the same array, because each element is built in a local
    // record before it is written to its slot.
    TileFillTranslateElementsTo(count, elements, elements, dx, dy);
}

int32_t TileFillTranslateElementsTo(int32_t count, const HostEntityRecord* elements, HostEntityRecord* out, double dx,
                                    double dy) {
    const GeoMatrix m = GeoMatrixTranslation({dx, dy});
    for (int32_t i = 0; i < count; ++i) {
        HostEntityRecord moved{};
        GeoTransformEntity(&moved, FillElement(elements, i), m);
        std::memcpy(FillElement(out, i), &moved, kFillSlotBytes);
    }
    return count;
}

// Scales first and turns second, so the factors apply along the figure's own axes. In the other
// order uneven factors would skew a figure that stands at an angle.
void TileFillScaleRotateElements(int32_t count, HostEntityRecord* elements, double angle, double sx, double sy) {
    const GeoMatrix scale = TileFillScaleMatrix(sx, sy);
    GeoPoint d{};
    const GeoMatrix rotation = GeoMatrixRotation(*GeoDirectionFromAngle(&d, angle));
    for (int32_t i = 0; i < count; ++i) {
        HostEntityRecord scaled{};
        // Uneven factors can change an element's type here, from circle to ellipse or from arc to
        // elliptic arc, so the type must be read again afterwards.
        TileFillTransformElement(&scaled, FillElement(elements, i), scale);
        GeoTransformEntity(FillElement(elements, i), &scaled, rotation);
    }
}

GeoMatrix TileFillScaleMatrix(double sx, double sy) {
    GeoMatrix m{};
    m.m00 = sx;
    m.m11 = sy;
    return m;
}

// The result is built apart and copied out at the end, so `out` may be the element itself.
void TileFillTransformElement(HostEntityRecord* out, const HostEntityRecord* element, const GeoMatrix& m) {
    HostEntityRecord result{};
    std::memcpy(result.bytes + kType, element->bytes + kType, 8);
    const uint16_t type = Type(element);
    // The range test relies on the numeric order of the type codes from kLine to kEllipticArc.
    if (type >= kLine && type <= kEllipticArc) {
        std::memcpy(result.bytes + kAttributeWord, element->bytes + kAttributeWord, 8);
    }
    switch (type) {
        case kLine:
            SetPoint(&result, kLineStart, Transformed(Point(element, kLineStart), m));
            SetPoint(&result, kLineEnd, Transformed(Point(element, kLineEnd), m));
            break;
        case kPoint:
            SetPoint(&result, kPointAt, Transformed(Point(element, kPointAt), m));
            break;
        case kCircle:
            TransformCircular(element, &result, m, false);
            break;
        case kArc:
            TransformCircular(element, &result, m, true);
            break;
        case kEllipse:
            TransformElliptic(element, &result, m, false);
            break;
        case kEllipticArc:
            TransformElliptic(element, &result, m, true);
            break;
        // A type without a case keeps the words copied above but gets no geometry.
        default:
            break;
    }
    std::memcpy(out, &result, sizeof result.bytes);
}
