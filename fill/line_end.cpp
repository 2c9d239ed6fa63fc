// Line-end figures: the definitions and scales, the end points and directions of each entity
// type, the figures in their local frame and their placement.
#include "fill/line_end.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_intersect_primitives.h"
#include "geometry/geo_matrix.h"
#include "geometry/geo_spline.h"
#include "geometry/geo_transform.h"
#include "geometry/geo_vector.h"
#include "host/host_coordinates.h"
#include "host/host_drawing_records.h"
#include "host/host_drawings.h"
#include "host/host_end_symbol.h"
#include "host/host_entity_record.h"
#include "host/host_layers.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

using namespace host_record;

// Figure kinds that LineEndBuildOne can draw. A definition of another kind up to kLastKind is
// accepted but leaves its buffer empty.
constexpr uint16_t kArrow = 1, kCircleFigure = 2, kSquare = 3, kSlash = 4, kFlag = 6, kWave = 7;
constexpr uint16_t kLastKind = 12;
// The top bit of a line-end byte turns the figure round, and the low four bits are the code: 0x87
// is code 7, turned.
constexpr uint8_t kTurnedBit = 0x80;
// This is a line-end code, while kWave is a figure kind. The host's definition of code 7 decides
// which figure is drawn.
constexpr uint16_t kSeven = 7;
// Half a turn in radians, from 15 to 195 degrees. LineEndArcOrientation tests the middle direction
// of an arc against it.
constexpr double kSideSweepStart = 0.2617993877991494, kSideSweepEnd = 3.4033920413889427;

// The drawing whose layer table LineEndLayerScale reads, 0 for none. It is shared by the whole
// module and stays set until it is cleared or replaced.
uint64_t g_scaleDrawing = 0;

// End 0 is the start of the entity; any other value means its end.
uint8_t EndByte(const HostEntityRecord* entity, int32_t end) {
    return Get<uint8_t>(entity, end == 0 ? kStartLineEnd : kEndLineEnd);
}
uint8_t Code(const HostEntityRecord* entity, int32_t end) { return EndByte(entity, end) & 0x0F; }

bool HasFigureKind(const LineEndDefinition& d) { return d.figure >= 1 && d.figure <= kLastKind; }

// The host's definition of a code; figure kind 0 when it has none.
LineEndDefinition HostDefinition(uint8_t code) {
    // Code 0 means no line end, so the host is not asked. When the host reports failure the
    // definition is reset, so that no half-filled one is used.
    LineEndDefinition d{};
    if (code != 0 && HostGetLineEndDefinition(code, &d) == 0) {
        d = LineEndDefinition{};
    }
    return d;
}

GeoPoint Plus(GeoPoint a, GeoPoint b) { return {a.x + b.x, a.y + b.y}; }
GeoPoint Minus(GeoPoint a, GeoPoint b) { return {a.x - b.x, a.y - b.y}; }
GeoPoint Times(GeoPoint a, double k) { return {a.x * k, a.y * k}; }

// The tip lies at the origin and the base at x = sizeL, so the arrow reaches back along the
// entity. Style 4 leaves the base open, styles 2 and 3 give a plain triangle, and other styles add
// a line from each base corner to the middle of the opposite side. With sizeL 4 and sizeW 2 the
// corners are (4, 1) and (4, -1), and the first extra line ends at (2, -0.5).
void LineEndFigureArrow(LineEndFigures* f, const HostEntityRecord* e, const LineEndDefinition& d) {
    const GeoPoint t1{d.sizeL, d.sizeW / 2}, t2{d.sizeL, -d.sizeW / 2}, o{0, 0};
    LineEndAddLine(f, e, t1, o);
    LineEndAddLine(f, e, o, t2);
    if (d.style != 4) {
        LineEndAddLine(f, e, t1, t2);
    }
    if (d.style != 4 && d.style != 2 && d.style != 3) {
        LineEndAddLine(f, e, t1, {d.sizeL / 2, -d.sizeW / 4});
        LineEndAddLine(f, e, t2, {d.sizeL / 2, d.sizeW / 4});
    }
}

void LineEndFigureCircle(LineEndFigures* f, const HostEntityRecord* e, const LineEndDefinition& d) {
    LineEndAddCircle(f, e, {0, 0}, d.sizeD / 2);
    if (d.style != 2 && d.style != 3) {
        // Dividing the radius by the root of 2 puts the ends of the cross on the circle at 45
        // degrees: for sizeD 10 the radius is 5 and k about 3.54.
        const double k = (d.sizeD / 2) / std::numbers::sqrt2;
        LineEndAddLine(f, e, {k, k}, {-k, -k});
        LineEndAddLine(f, e, {k, -k}, {-k, k});
    }
}

// The rectangle is centred on the end point, with sizeW along the entity and sizeL across it.
// Style 1 adds both diagonals.
void LineEndFigureSquare(LineEndFigures* f, const HostEntityRecord* e, const LineEndDefinition& d) {
    const double w = d.sizeW / 2, l = d.sizeL / 2;
    const GeoPoint c1{w, l}, c2{w, -l}, c3{-w, -l}, c4{-w, l};
    LineEndAddLine(f, e, c1, c2);
    LineEndAddLine(f, e, c2, c3);
    LineEndAddLine(f, e, c3, c4);
    LineEndAddLine(f, e, c4, c1);
    if (d.style == 1) {
        LineEndAddLine(f, e, c1, c3);
        LineEndAddLine(f, e, c2, c4);
    }
}

// The stroke runs sizeL to each side of the end point, so it is twice sizeL long. With sizeL 3 and
// an angle of 90 it goes from (0, 3) to (0, -3).
void LineEndFigureSlash(LineEndFigures* f, const HostEntityRecord* e, const LineEndDefinition& d) {
    const double a = GeoDegreesToRadians(d.angle);
    const GeoPoint p{d.sizeL * std::cos(a), d.sizeL * std::sin(a)};
    LineEndAddLine(f, e, p, Times(p, -1));
}

// A rectangle with one corner on the end point and sizeL along the entity. The side chooses
// whether it stands at positive or negative y; the other figures do not use the side.
void LineEndFigureFlag(LineEndFigures* f, const HostEntityRecord* e, const LineEndDefinition& d, int32_t side) {
    const double w = side == 1 ? d.sizeW : -d.sizeW, l = d.sizeL;
    LineEndAddLine(f, e, {0, 0}, {0, w});
    LineEndAddLine(f, e, {0, w}, {l, w});
    LineEndAddLine(f, e, {l, w}, {l, 0});
    LineEndAddLine(f, e, {l, 0}, {0, 0});
}

// Two quarter arcs that meet at the end point, the second being the first turned by half a turn.
// The centre lies 45 degrees before the end's direction at sizeL over the root of 2, which is
// equally far from the origin and from the end. For sizeL 10 and angle 45 the centre is (7.07, 0),
// the end is (7.07, 7.07) and the arc runs from 90 to 180 degrees.
void LineEndFigureWave(LineEndFigures* f, const HostEntityRecord* e, const LineEndDefinition& d) {
    const double a = GeoDegreesToRadians(d.angle), b = GeoDegreesToRadians(d.angle - 45);
    const GeoPoint end{d.sizeL * std::cos(a), d.sizeL * std::sin(a)}, o{0, 0};
    const double h = d.sizeL / std::numbers::sqrt2;
    const GeoPoint c{h * std::cos(b), h * std::sin(b)};
    LineEndAddArc(f, e, c, h, GeoPointAngle(c, end), GeoPointAngle(c, o));
    const GeoPoint c2 = Times(c, -1);
    LineEndAddArc(f, e, c2, h, GeoPointAngle(c2, Times(end, -1)), GeoPointAngle(c2, o));
}

// The end point P and a next point Q of an elliptic arc's end; false when no tangent is had.
bool EllipticEnd(const HostEntityRecord* entity, int32_t end, GeoPoint* p, GeoPoint* q) {
    double a = 0, b = 0;
    GeoPoint u{};
    GeoGetEllipseAxes(entity, &a, &b, &u);
    // The arc stores directions from its centre, not points, so the end point has to be found on
    // the ellipse first.
    GeoEllipsePointInDirection(p, entity, Point(entity, end == 0 ? kEllipticStartCos : kEllipticEndCos));
    GeoPoint t{};
    // Without a tangent the figure has no direction; the caller then leaves out this end only.
    if (!GeoEllipseTangent(*p, Point(entity, kCentre), a, b, u, &t)) {
        return false;
    }
    GeoPoint local{};
    GeoUnrotateVector(&local, t, u);
    const bool reversed = Get<uint16_t>(entity, kEllipticDirection) == 1;
    if ((reversed && local.y > 0) || (!reversed && local.y < 0)) {
        t = Times(t, -1);
    }
    *q = end == 0 ? Plus(*p, t) : Minus(*p, t);
    return true;
}

// What is to be built at one end. A null buffer means that the end is not wanted, and `turned`
// comes from the entity's line-end byte.
struct EndPlan {
    LineEndFigures* figures = nullptr;
    LineEndDefinition definition{};
    int32_t turned = 0;
};

// Finds for each end its point p and a second point q lying inwards along the entity, and hands
// both to LineEndBuildOne. The second end looks the opposite way, so it gets the opposite side;
// this keeps both flags of a line on the same side of it. Elliptic arcs and splines work out the
// side at each end from p and q and do not use the argument. Other entity types get no figures.
void BuildEnds(const HostEntityRecord* entity, double scale, EndPlan plans[2], int32_t side) {
    auto build = [&](int32_t end, GeoPoint p, GeoPoint q, int32_t s) {
        if (plans[end].figures != nullptr) {
            LineEndBuildOne(p, q, s, scale, &plans[end].definition, entity, plans[end].figures, plans[end].turned);
        }
    };
    switch (Type(entity)) {
        case kLine: {
            const GeoPoint a = Point(entity, kLineStart), b = Point(entity, kLineEnd);
            build(0, a, b, side);
            build(1, b, a, 1 - side);
            return;
        }
        case kArc: {
            GeoPoint s{}, e{};
            GeoArcEndPoints(entity, &s, &e);
            // These are unit vectors from the centre, and a quarter turn makes them tangents. An
            // arc running counterclockwise from (1, 0) to (0, 1) leaves its start along (0, 1),
            // and seen from its end it goes back along (1, 0).
            const GeoPoint d1 = Point(entity, kArcStartCos), d2 = Point(entity, kArcEndCos);
            const bool reversed = Get<uint16_t>(entity, kArcDirection) == 1;
            build(0, s, Plus(s, reversed ? GeoPoint{d1.y, -d1.x} : GeoPoint{-d1.y, d1.x}), side);
            build(1, e, Plus(e, reversed ? GeoPoint{-d2.y, d2.x} : GeoPoint{d2.y, -d2.x}), 1 - side);
            return;
        }
        case kEllipticArc:
            for (int32_t end = 0; end < 2; ++end) {
                GeoPoint p{}, q{};
                if (EllipticEnd(entity, end, &p, &q)) {
                    build(end, p, q, LineEndDirectionSide(p, q));
                }
            }
            return;
        case kSpline: {
            GeoSplineRecord spline{};
            std::memcpy(&spline, entity, sizeof spline);
            for (int32_t end = 0; end < 2; ++end) {
                const double t = end == 0 ? GeoSplineParamStart(spline) : GeoSplineParamEnd(spline);
                GeoSplinePointResult p{};
                GeoPoint d{};
                if (!GeoSplinePoint(spline, t, &p) || !GeoSplineDerivative(spline, t, &d)) {
                    if (end == 0) return;  // without a start direction neither end is built
                    // A start figure that is already built stays when only the end has no
                    // direction.
                    continue;
                }
                // The derivative points forwards along the spline, so it is added at the start and
                // subtracted at the end; q then lies inwards both times.
                const GeoPoint q = end == 0 ? Plus(p.point, d) : Minus(p.point, d);
                build(end, p.point, q, LineEndDirectionSide(p.point, q));
            }
            return;
        }
        default:
            return;
    }
}

// A definition with sizes L and W replaced.
LineEndDefinition Sized(LineEndDefinition d, double sizeL, double sizeW) {
    d.sizeL = sizeL;
    d.sizeW = sizeW;
    return d;
}

}  // namespace

// Everything not copied here stays 0, including the line-end bytes, so the lines of a figure carry
// no line ends of their own.
void LineEndPrepareRecord(HostEntityRecord* record, const HostEntityRecord* entity) {
    std::memset(record, 0, kHostEntityRecordBytes);
    Set<uint16_t>(record, kCommandId, Get<uint16_t>(entity, kCommandId));
    Set<uint16_t>(record, kLayer, Get<uint16_t>(entity, kLayer));
    Set<uint16_t>(record, kColour, Get<uint16_t>(entity, kColour));
}

namespace {
// Takes the next free record and counts it at once. When all slots are used it returns null, and
// the Add functions then drop their element without a report.
HostEntityRecord* NextSlot(LineEndFigures* figures, const HostEntityRecord* entity, uint16_t type) {
    if (figures->count >= kLineEndSlots) {
        return nullptr;
    }
    HostEntityRecord* record = &figures->records[figures->count++];
    LineEndPrepareRecord(record, entity);
    Set<uint16_t>(record, kType, type);
    return record;
}
}  // namespace

void LineEndAddLine(LineEndFigures* figures, const HostEntityRecord* entity, GeoPoint a, GeoPoint b) {
    if (HostEntityRecord* r = NextSlot(figures, entity, kLine)) {
        SetPoint(r, kLineStart, a);
        SetPoint(r, kLineEnd, b);
    }
}

void LineEndAddCircle(LineEndFigures* figures, const HostEntityRecord* entity, GeoPoint centre, double radius) {
    if (HostEntityRecord* r = NextSlot(figures, entity, kCircle)) {
        SetPoint(r, kCentre, centre);
        Set<double>(r, kRadius, radius);
    }
}

// The angles are in radians and are stored as unit vectors. The direction field stays 0, so the
// arc runs counterclockwise from the start angle to the end angle.
void LineEndAddArc(LineEndFigures* figures, const HostEntityRecord* entity, GeoPoint centre, double radius,
                   double startAngle, double endAngle) {
    if (HostEntityRecord* r = NextSlot(figures, entity, kArc)) {
        SetPoint(r, kCentre, centre);
        Set<double>(r, kRadius, radius);
        SetPoint(r, kArcStartCos, {std::cos(startAngle), std::sin(startAngle)});
        SetPoint(r, kArcEndCos, {std::cos(endAngle), std::sin(endAngle)});
    }
}

// The drawing scale is multiplied by the scale of the layer's group unless bit 0x2 of the
// coordinate flags is set. With a drawing scale of 0.5 and a group scale of 2 the result is 1, or
// 0.5 with the bit set.
double LineEndScale(uint16_t layer) {
    const double scale = HostGetDrawingScale();
    return (HostGetCoordinateFlags() & 0x2) != 0 ? scale : scale * HostGetLayerGroupScale(layer);
}

double LineEndLayerScale(uint16_t layer) {
    double scale = HostGetDrawingScale();
    // The group scale comes from the drawing set with LineEndSetScaleDrawing. With no such
    // drawing, no table or a layer beyond the groups, the drawing scale is returned alone.
    if (g_scaleDrawing != 0) {
        // The message carries only the address of this request, so it must be filled before the
        // call.
        g_hostDrawingBlockRequest = {g_scaleDrawing, 0};
        const auto* table = reinterpret_cast<const uint8_t*>(
            HostSendMessage(kMsgReadLayerTable, 1, HostAddressParam(&g_hostDrawingBlockRequest)));
        if (table != nullptr && layer / 16 < kHostLayerGroups) {
            double group = 0;
            // Sixteen layers share one scale: layer 35 belongs to group 2, which lies 16 bytes
            // into the scales.
            std::memcpy(&group, table + offsetof(HostLayerTable, groupScales) + 8 * size_t(layer / 16), sizeof group);
            scale *= group;
        }
    }
    return scale;
}

// Must be called before the functions that use LineEndLayerScale if the group scales of that
// drawing are to count.
uint64_t LineEndSetScaleDrawing(uint64_t drawing) {
    g_scaleDrawing = drawing;
    return drawing;
}

void LineEndClearScaleDrawing() { g_scaleDrawing = 0; }

// Returns 0 for the codes 13 to 15 and 1 otherwise. Code 0 is a success too and leaves an empty
// definition.
int32_t LineEndGetDefinition(const HostEntityRecord* entity, int32_t end, LineEndDefinition* definition) {
    const uint8_t code = Code(entity, end);
    *definition = LineEndDefinition{};
    if (code > kLastKind) {
        return 0;
    }
    if (code == 0) {
        return 1;
    }
    HostGetLineEndDefinition(code, definition);
    if (HostAreEndSymbolsScaled() != 0) {
        const double f = HostGetEndSymbolScale(reinterpret_cast<uint64_t>(entity), end);
        // A factor of 0, below 0 or NaN is ignored and leaves the host's sizes as they are. Only
        // the three sizes are scaled, not the angle.
        if (f != 1.0 && f > 0) {
            definition->sizeL *= f;
            definition->sizeD *= f;
            definition->sizeW *= f;
        }
    }
    return 1;
}

// Returns 0 for a direction to the left or straight down, else 1, so opposite directions give
// opposite sides. From (0, 0) to (-1, 5) gives 0, to (0, 3) gives 1; two equal points also give 1.
int32_t LineEndDirectionSide(GeoPoint p, GeoPoint q) {
    const GeoPoint v = Minus(q, p);
    return v.x < 0 || (v.x == 0 && v.y < 0) ? 0 : 1;
}

// Judges an arc by the direction of its middle. The two ends are first ordered so that the sweep
// from a to b runs counterclockwise. For a forward arc from 30 to 90 degrees the middle is 60,
// which lies between 15 and 195, so the result is 0; the same arc run backwards gives 1.
int32_t LineEndArcOrientation(GeoPoint startDirection, GeoPoint endDirection, int32_t directionFlag) {
    const double a = GeoVectorAngle(directionFlag == 0 ? startDirection : endDirection);
    const double b = GeoVectorAngle(directionFlag == 0 ? endDirection : startDirection);
    GeoPoint middle{};
    GeoDirectionFromAngle(&middle, (a + b) / 2);
    const double m = GeoVectorAngle(middle);
    // The mean of two angles points the wrong way when the sweep passes through 0. For 350 and 10
    // degrees it is 180, outside the sweep, and half a turn more gives 360.
    const double e = GeoAngleInSweep(a, b, m) ? m : m + std::numbers::pi;
    const int32_t i = GeoAngleInSweep(kSideSweepStart, kSideSweepEnd, e);
    return directionFlag == 0 ? 1 - i : i;
}

int32_t LineEndOrientation(const HostEntityRecord* entity) {
    switch (Type(entity)) {
        case kLine:
            return LineEndDirectionSide(Point(entity, kLineStart), Point(entity, kLineEnd));
        case kArc:
            return LineEndArcOrientation(Point(entity, kArcStartCos), Point(entity, kArcEndCos),
                                         Get<uint16_t>(entity, kArcDirection));
        case kEllipticArc:
            return LineEndArcOrientation(Point(entity, kEllipticStartCos), Point(entity, kEllipticEndCos),
                                         Get<uint16_t>(entity, kEllipticDirection));
        default:
            return 1;
    }
}

// Draws the figure in a local frame, with the end point at the origin and x pointing towards q,
// and then moves the records into place. The scale must not be 0, which LineEndBuildFigures
// checks, and the buffer must be empty on entry, because all its records are transformed.
void LineEndBuildOne(GeoPoint p, GeoPoint q, int32_t side, double scale, const LineEndDefinition* definition,
                     const HostEntityRecord* entity, LineEndFigures* figures, int32_t turned) {
    switch (definition->figure) {
        case kArrow:
            LineEndFigureArrow(figures, entity, *definition);
            break;
        case kCircleFigure:
            LineEndFigureCircle(figures, entity, *definition);
            break;
        case kSquare:
            LineEndFigureSquare(figures, entity, *definition);
            break;
        case kSlash:
            LineEndFigureSlash(figures, entity, *definition);
            break;
        case kFlag:
            // Turning the figure by 180 degrees would also throw the flag to the other side of the
            // entity. Swapping the side first makes up for that.
            LineEndFigureFlag(figures, entity, *definition, turned ? 1 - side : side);
            break;
        case kWave:
            LineEndFigureWave(figures, entity, *definition);
            break;
        default:
            // Nothing was added for this kind, so there is nothing to place.
            return;
    }
    const double xy[2] = {q.x - p.x, q.y - p.y};
    GeoPoint dir{};
    GeoNormalizeXY(&dir, xy);
    // A turned figure points away from the entity instead of lying along it.
    if (turned) {
        GeoPoint half{};
        GeoRotateVector(&dir, dir, *GeoDirectionFromDegrees(&half, 180));
    }
    // The figure is scaled first, then rotated, then moved, so the end point itself is not scaled.
    // Dividing by the scale turns an arrow of length 4 into 8 units at scale 0.5.
    const GeoMatrix m = GeoMatrixMultiply(GeoMatrixTranslation(p),
                                          GeoMatrixMultiply(GeoMatrixRotation(dir), GeoMatrixScale(1 / scale)));
    for (int32_t i = 0; i < figures->count; ++i) {
        HostEntityRecord placed;
        GeoTransformEntity(&placed, &figures->records[i], m);
        std::memcpy(&figures->records[i], &placed, sizeof placed);
    }
}

// All the build functions below end up here. A null buffer leaves out that end, and a null
// definition is replaced by the host's definition for the entity's code.
void LineEndBuildFigures(const HostEntityRecord* entity, double scale, const LineEndDefinition* startDefinition,
                         const LineEndDefinition* endDefinition, LineEndFigures* startFigures,
                         LineEndFigures* endFigures) {
    EndPlan plans[2];
    const LineEndDefinition* given[2] = {startDefinition, endDefinition};
    LineEndFigures* buffers[2] = {startFigures, endFigures};
    for (int32_t end = 0; end < 2; ++end) {
        if (buffers[end] == nullptr) {
            continue;
        }
        // The count is reset before any check, so a caller finds an empty buffer, not old records,
        // when no figure is built.
        buffers[end]->count = 0;
        plans[end].figures = buffers[end];
        plans[end].definition = given[end] != nullptr ? *given[end] : HostDefinition(Code(entity, end));
        // The turned bit is always read from the entity, even when the caller supplies the
        // definition.
        plans[end].turned = (EndByte(entity, end) & kTurnedBit) != 0 ? 1 : 0;
    }
    // Placement divides by the scale: without a positive one no figure has a place.
    if (!(scale > 0) || !std::isfinite(scale) ||
        (!HasFigureKind(plans[0].definition) && !HasFigureKind(plans[1].definition))) {
        return;
    }
    // Only flags depend on the side, so the orientation is worked out only when one of the ends
    // has a flag.
    const int32_t side =
        plans[0].definition.figure == kFlag || plans[1].definition.figure == kFlag ? LineEndOrientation(entity) : 1;
    BuildEnds(entity, scale, plans, side);
}

// The figures argument is an array of two buffers, the first for the start and the second for the
// end.
void LineEndBuild(const HostEntityRecord* entity, LineEndFigures* figures) {
    LineEndBuildFigures(entity, LineEndScale(Layer(entity)), nullptr, nullptr, &figures[0], &figures[1]);
}

void LineEndBuildScaled(const HostEntityRecord* entity, double scale, LineEndFigures* figures) {
    LineEndBuildFigures(entity, scale, nullptr, nullptr, &figures[0], &figures[1]);
}

// The two definitions take the place of the host's, so the entity's codes no longer matter; its
// turned bits still do.
void LineEndBuildWithDefinitions(const HostEntityRecord* entity, const LineEndDefinition* definitions,
                                 LineEndFigures* figures) {
    LineEndBuildFigures(entity, LineEndScale(Layer(entity)), &definitions[0], &definitions[1], &figures[0],
                        &figures[1]);
}

void LineEndBuildInScaleDrawing(const HostEntityRecord* entity, const LineEndDefinition* definitions,
                                LineEndFigures* figures) {
    LineEndBuildFigures(entity, LineEndLayerScale(Layer(entity)), &definitions[0], &definitions[1], &figures[0],
                        &figures[1]);
}

// Takes the host's definitions with the end-symbol factors applied, which LineEndBuildFigures does
// not do when it looks them up itself. A code that is refused leaves an empty definition, and that
// end gets no figure.
void LineEndBuildHostScaled(const HostEntityRecord* entity, LineEndFigures* figures) {
    LineEndDefinition definitions[2];
    LineEndGetDefinition(entity, 0, &definitions[0]);
    LineEndGetDefinition(entity, 1, &definitions[1]);
    LineEndBuildInScaleDrawing(entity, definitions, figures);
}

// Here `figures` is a single buffer, not a pair. The code is used whatever line end the entity
// has, and the null buffer leaves out the other end.
void LineEndBuildOneOfKind(int32_t code, int32_t end, const HostEntityRecord* entity, LineEndFigures* figures) {
    LineEndDefinition d{};
    HostGetLineEndDefinition(uint8_t(code), &d);
    LineEndBuildFigures(entity, LineEndScale(Layer(entity)), end == 0 ? &d : nullptr, end == 0 ? nullptr : &d,
                        end == 0 ? figures : nullptr, end == 0 ? nullptr : figures);
}

void LineEndBuildOneKind7(int32_t end, const HostEntityRecord* entity, LineEndFigures* figures) {
    LineEndBuildOneOfKind(kSeven, end, entity, figures);
}

void LineEndBuildOneKind7Sized(int32_t end, double scale, double sizeL, double sizeW, const HostEntityRecord* entity,
                               LineEndFigures* figures) {
    LineEndDefinition d{};
    HostGetLineEndDefinition(kSeven, &d);
    // Only these two sizes are replaced; style, angle and figure kind stay as the host defines
    // them.
    d = Sized(d, sizeL, sizeW);
    LineEndBuildFigures(entity, scale, end == 0 ? &d : nullptr, end == 0 ? nullptr : &d, end == 0 ? figures : nullptr,
                        end == 0 ? nullptr : figures);
}

// Ends with another code are blanked in a copy, so the caller's entity is not changed. The whole
// byte is compared, turned bit included: 0x87 does not match code 7.
void LineEndBuildMatchingKind(int32_t code, const HostEntityRecord* entity, LineEndFigures* figures) {
    HostEntityRecord copy;
    std::memcpy(&copy, entity, sizeof copy);
    for (const size_t offset : {kStartLineEnd, kEndLineEnd}) {
        if (Get<uint8_t>(&copy, offset) != code) Set<uint8_t>(&copy, offset, 0);
    }
    LineEndBuild(&copy, figures);
}

void LineEndBuildMatchingKind7(const HostEntityRecord* entity, LineEndFigures* figures) {
    LineEndBuildMatchingKind(kSeven, entity, figures);
}

// An end that does not match gets figure kind 0, which builds nothing but still empties its
// buffer. As above, the whole line-end byte is compared. No copy of the entity is needed, because
// the definitions are passed in.
void LineEndBuildMatchingWithDefinition(int32_t code, double scale, const LineEndDefinition* definition,
                                        const HostEntityRecord* entity, LineEndFigures* figures) {
    LineEndDefinition definitions[2] = {*definition, *definition};
    for (int32_t end = 0; end < 2; ++end) {
        if (EndByte(entity, end) != code) definitions[end].figure = 0;
    }
    LineEndBuildFigures(entity, scale, &definitions[0], &definitions[1], &figures[0], &figures[1]);
}

// Combines the two steps above: the host's definition for code 7 with new sizes, drawn at those
// ends of the entity whose byte is exactly 7.
void LineEndBuildMatchingKind7Sized(double scale, double sizeL, double sizeW, const HostEntityRecord* entity,
                                    LineEndFigures* figures) {
    LineEndDefinition d{};
    HostGetLineEndDefinition(kSeven, &d);
    d = Sized(d, sizeL, sizeW);
    LineEndBuildMatchingWithDefinition(kSeven, scale, &d, entity, figures);
}
