// The angular dimension generator: settings and lines, the vertex, the dimension arc with its
// extension lines, the layouts of the value text (on the arc, outside the angle past either line,
// terminators outside) and the angle note of one line; and what an angular group records.
#include <cmath>
#include <cstring>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_units.h"
#include "dimension/generate/dim_angular_generator.h"
#include "dimension/generate/dim_angular_state.h"
#include "dimension/generate/dim_output.h"
#include "dimension/generate/dim_primitive.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_value_format.h"
#include "dimension/text/dim_value_group_records.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_constants.h"
#include "geometry/geo_intersect_dispatch.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_current_attributes.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_settings.h"

namespace {

using namespace host_record;
namespace da = dim_angular;

constexpr double kTwoPi = 2 * kGeoPi;
// Differences in degrees between the direction of a line end and that of an arc end. The loose one
// serves only when a line end lies on the vertex.
constexpr double kMatch = 5e-5, kLooseMatch = 0.001;

double Radians(double degrees) { return degrees * kGeoPi / 180; }

GeoPoint Polar(GeoPoint centre, double radius, double angle) {
    return GeoPoint{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

GeoPoint Minus(GeoPoint a, GeoPoint b) { return GeoPoint{a.x - b.x, a.y - b.y}; }

// Reads from the settings block that ReadSettings fills, so that must have run first.
double Length(size_t offset) { return dim_set::Get<double>(DimAngularWork().set.block228, offset); }

// The next record to fill, or null at the capacity of either array.
DimPrimitive* Next() { return DimNextPrimitive(DimAngularWork().capacity); }

// In batch or rebuild mode the attributes come from the library's own set and the proportion flags
// stay 1; otherwise the host's attributes and the stored flags are used.
void ReadSettings(DimAngularWorkState& w) {
    const double scale = DimPositiveDrawingScale();
    // Later steps divide by the scale, so it must not be 0.
    w.scale = scale > 0 ? scale : 1.0;
    DimRefreshSearchBlock();
    w.tolerance = DimSearchTolerance();
    const bool batch = DimGetBatchMode() != 0 || DimIsRebuildMode() != 0;
    if (batch) {
        DimGetAttributeSet(&w.set);
    } else {
        w.set = DimReadHostAttributes();
    }
    // An existing text brings its own gap and overshoot. They are written after the set has been
    // assigned as a whole, which would otherwise overwrite them.
    if (w.textElement != 0) {
        double gap = 0, overshoot = 0;
        if (DimGetExtensionLengths(w.textElement, &gap, &overshoot)) {
            dim_set::Set<double>(w.set.block228, da::kExtensionGap, gap);
            dim_set::Set<double>(w.set.block228, da::kExtensionOvershoot, overshoot);
        }
    }
    int32_t flags[5] = {1, 1, 1, 1, 1};
    if (!batch) {
        DimGetProportionFlags(&flags[0], &flags[1], &flags[2], &flags[3], &flags[4]);
    }
    w.styleFlag = flags[0];
    w.heightFlag = flags[1];
    int32_t mode = 2;
    w.charMode = HostReadUserSettingInt("CHARMODE", "MODE", &mode) ? mode : 2;
}

// Each given line element is read; a line given as 0 is a fresh line record of the current
// attributes through the template's start and end. False for an element that is no line.
bool DimAngularLoadLines(DimAngularWorkState& w, const uint64_t elements[2]) {
    // Record 0 is the template and not part of the result; generated records count from 1.
    const DimPrimitive& templ = DimSharedPrimitives().records[0];
    for (int i = 0; i < 2; ++i) {
        uint8_t* line = w.lines[i];
        if (elements[i] != 0) {
            if (!HostReadEntity(elements[i], 0, line) || Type(line) != kLine) {
                return false;
            }
        } else {
            std::memset(line, 0, kHostEntityRecordBytes);
            HostGetCurrentAttributes(line + kAttributeWord);
            Set<uint16_t>(line, kType, kLine);
            SetPoint(line, kLineStart, templ.start);
            SetPoint(line, kLineEnd, templ.end);
        }
        // The geometry works on these end points, which may be shifted later, while the records
        // stay unchanged for the intersection and the colour test.
        w.ends[i][0] = Point(line, kLineStart);
        w.ends[i][1] = Point(line, kLineEnd);
    }
    return true;
}

// The value text on the arc on a side: one entity or character by character.
void PlaceValueText(int32_t side, bool mode0Side0 = false) {
    const DimAngularWorkState& w = DimAngularWork();
    if (w.alongArc == 0) {
        // Next() reserves the record for a text placed as one entity, so nothing is placed when
        // the array is full. The character layouts are called without a record reserved here.
        if (Next()) {
            DimAngularPlaceText(side);
        }
    } else if (w.charMode != 0) {
        DimAngularPlaceCharacters(side);
    } else {
        // Only this character mode honours mode0Side0; the other layouts receive the side as
        // given.
        DimAngularPlaceCharactersMode0(mode0Side0 ? 0 : side);
    }
}

// Takes angles in degrees and stores them as unit vectors, so 90 becomes (0, 1) and angles below 0
// or above 360 need no normalising. Centre and radius come from the work state and must be settled
// before the call.
void SetArc(DimPrimitive* arc, int32_t kind, double from, double to, int32_t startTerminator, int32_t endTerminator) {
    const DimAngularWorkState& w = DimAngularWork();
    arc->type = kArc;
    arc->kind = kind;
    arc->startTerminator = startTerminator;
    arc->endTerminator = endTerminator;
    arc->arcDirection = 0;
    arc->radius = w.radius;
    arc->centre = w.vertex;
    arc->startDirection = GeoPoint{std::cos(Radians(from)), std::sin(Radians(from))};
    arc->endDirection = GeoPoint{std::cos(Radians(to)), std::sin(Radians(to))};
}

void SetLine(DimPrimitive* line, int32_t kind, GeoPoint start, GeoPoint end, int32_t startTerminator,
             int32_t endTerminator) {
    line->type = kLine;
    line->kind = kind;
    line->startTerminator = startTerminator;
    line->endTerminator = endTerminator;
    line->start = start;
    line->end = end;
}

// The degrees of a direction from the vertex, 0 within the angle tolerance of 360.
double Direction(GeoPoint p) {
    const DimAngularWorkState& w = DimAngularWork();
    const double d = DimNormalizeDegrees(GeoSafeAtan2(p.y - w.vertex.y, p.x - w.vertex.x) * 180 / kGeoPi);
    // Without this, two directions on either side of the positive x axis would differ by almost
    // 360 and fail to match.
    return std::fabs(d - 360) <= kDimAngularAngleTolerance ? 0 : d;
}

// The same, also 0 when the direction's arc tangent is within the angle tolerance of 0.
double ClearDirection(GeoPoint p) {
    const DimAngularWorkState& w = DimAngularWork();
    if (std::fabs(GeoSafeAtan2(p.y - w.vertex.y, p.x - w.vertex.x)) <= kDimAngularAngleTolerance) {
        return 0;
    }
    return Direction(p);
}

// Draws the extension line between measured line i and the arc. It picks a line end (foot) and the
// arc end q whose direction matches it, then lays a segment along the ray through q, with the gap
// at the foot and the overshoot past the arc. With radius 50, gap 1 and overshoot 2, a foot at
// distance 30 gives a line from 52 to 31; a foot at 80 turns k to -1 and gives 48 to 79.
void DimAngularExtensionLine(int i) {
    DimAngularWorkState& w = DimAngularWork();
    GeoPoint nearEnd = w.ends[i][0], farEnd = w.ends[i][1];
    // Ordered by distance from the vertex, so it does not matter in which direction the line was
    // drawn.
    if (GeoDistance(nearEnd, w.vertex) > GeoDistance(farEnd, w.vertex)) {
        std::swap(nearEnd, farEnd);
    }
    const double n = GeoDistance(nearEnd, w.vertex), f = GeoDistance(farEnd, w.vertex);
    GeoPoint q = w.arcEnds[i], foot = nearEnd;  // when nothing matches: this line's arc end
    // An end on the vertex has no usable direction, so the far end decides. Both arc ends are
    // tried with the tight limit before either is tried with the loose one.
    if (n < w.tolerance || f < w.tolerance) {
        foot = farEnd;
        const double e = Direction(foot), s1 = Direction(w.arcEnds[0]), s2 = Direction(w.arcEnds[1]);
        if (std::fabs(s1 - e) <= kMatch) {
            q = w.arcEnds[0];
        } else if (std::fabs(s2 - e) <= kMatch) {
            q = w.arcEnds[1];
        } else if (std::fabs(s1 - e) <= kLooseMatch) {
            q = w.arcEnds[0];
        } else if (std::fabs(s2 - e) <= kLooseMatch) {
            q = w.arcEnds[1];
        }
    } else {
        const double e1 = ClearDirection(nearEnd), e2 = ClearDirection(farEnd);
        const double s = ClearDirection(w.arcEnds[i]);
        if (std::fabs(s - e1) <= kMatch) {
            q = w.arcEnds[i];
            // When both line ends lie on the same ray and the near one is within the radius, the
            // extension starts at the far end, which is closer to the arc or beyond it. Otherwise
            // it starts at the near end.
            foot = std::fabs(e2 - e1) <= kMatch && n <= w.radius ? farEnd : nearEnd;
        } else if (std::fabs(s - e2) <= kMatch) {
            q = w.arcEnds[i];
            foot = farEnd;
        }
    }
    // Rounding noise around 0 is removed so that a horizontal extension line comes out exactly
    // horizontal.
    double phi = GeoSafeAtan2(q.y - w.vertex.y, q.x - w.vertex.x);
    if (phi * 180 / kGeoPi <= kDimAngularAngleTolerance && phi * 180 / kGeoPi >= -kDimAngularAngleTolerance) {
        phi = 0;
    }
    const double d = GeoDistance(foot, w.vertex);
    double k = 1;
    if (w.radius <= d) {
        // With the foot at or beyond the arc, no extension line is drawn if the vertex lies on the
        // line itself or the radius falls between its two ends, such as 50 between 20 and 80.
        if (w.endSelector[i] == 1 || (n <= w.radius && w.radius <= f)) {
            return;
        }
        k = -1;
    }
    double gap = Length(da::kExtensionGap);
    if (w.variant == kDimAngularCarryForward) {
        const int16_t colour = Get<int16_t>(w.lines[i], kColour);
        // A line no longer than 1 / scale, within the tolerance, has its gap shortened by that
        // amount: at scale 1 a gap of 2 becomes 1. The keep-text case below overrides this with 0.
        if (w.lineLength[i] - 1 / w.scale < w.tolerance && colour <= 1) {
            gap = Length(da::kExtensionGap) - 1 / w.scale;
        }
        if (w.textMode == kDimAngularKeepText && w.operation != kDimAngularFollowLocation) {
            gap = 0;
        }
    }
    // Reserved only after the cases that draw nothing, because a reserved record counts as output
    // even if it is never filled.
    DimPrimitive* line = Next();
    if (!line) {
        return;
    }
    const GeoPoint u{std::cos(phi), std::sin(phi)};
    const double overshoot = Length(da::kExtensionOvershoot);
    GeoPoint start{q.x + overshoot * k * u.x, q.y + overshoot * k * u.y};
    GeoPoint end{foot.x + gap * k * u.x, foot.y + gap * k * u.y};
    const double length = GeoDistance(start, end);
    // A short line is doubled by moving its foot end away from the arc: 52 to 48 becomes 52 to 44.
    if (DimGetAngularOption() == 1 && length <= 6.0) {
        end = GeoPoint{end.x - length * k * u.x, end.y - length * k * u.y};
    }
    SetLine(line, 130, start, end, 0, 0);
}

// Computes the arc ends before the extension lines, which read them, and draws the arc last.
// arcRecord stays 0 when no arc is drawn, and the outside layouts test it before adding their own
// arcs.
void DimAngularArc() {
    DimAngularWorkState& w = DimAngularWork();
    w.arcEnds[0] = Polar(w.vertex, w.radius, Radians(w.firstDirection));
    w.arcEnds[1] = Polar(w.vertex, w.radius, Radians(w.secondDirection));
    w.arcRecord = 0;
    w.textDirection = Radians(DimDirectionDegrees(Minus(w.location, w.vertex)));
    // Arc ends that coincide leave nothing to draw, so the extension lines are skipped along with
    // the arc, except in the carry-forward variant.
    if (GeoDistance(w.arcEnds[0], w.arcEnds[1]) < w.tolerance && w.variant != kDimAngularCarryForward) {
        return;
    }
    DimAngularExtensionLine(0);
    DimAngularExtensionLine(1);
    if (DimPrimitive* arc = Next()) {
        SetArc(arc, 131, w.firstDirection, w.secondDirection, 1, 1);
        // Next() has just raised the count, so the count is the arc's own index.
        w.arcRecord = DimSharedPrimitives().count;
    }
}

// The dimension arc without terminators, for a text or terminators outside the angle.
void ArcWithoutTerminators() {
    const DimAngularWorkState& w = DimAngularWork();
    if (w.arcRecord != 0) {
        // The arc already drawn is altered in place, so the outside layouts must run after
        // DimAngularArc.
        DimPrimitive& arc = DimSharedPrimitives().records[w.arcRecord];
        arc.kind = 139;
        arc.startTerminator = 0;
        arc.endTerminator = 0;
    }
}

// The angle an arc of the outer-arc length subtends at the arc's radius, degrees.
double OuterArcDegrees() {
    const DimAngularWorkState& w = DimAngularWork();
    // The length along the circle is fixed, so the angle shrinks as the radius grows: a length of
    // 10 at radius 50 is about 11.46 degrees.
    return DimArcLengthToAngle(0, w.radius, &w.vertex, Length(da::kOuterArcLength)) * 180 / kGeoPi;
}

// Lays out a text outside the angle. The dimension arc loses its terminators, one outer arc runs
// between the line on the text's side and the far edge of the text, and a short one stands outside
// the other line. Without a dimension arc only the text is placed.
void OuterArcs(int32_t side) {
    const DimAngularWorkState& w = DimAngularWork();
    ArcWithoutTerminators();
    PlaceValueText(side);
    if (w.arcRecord == 0) {
        return;
    }
    const double clearance = Length(da::kTextClearance);
    // Reach from the location to the far edge of the text. Characters set along the arc need the
    // full width, a single text half of it: width 40 and clearance 2 give 42 or 22, and a
    // tolerance width of 5 reduces the latter to 17.
    double distance = w.textWidth + clearance;
    if (w.alongArc == 0) {
        distance =
            w.toleranceWidth != 0 ? (w.textWidth - 2 * w.toleranceWidth) / 2 + clearance : w.textWidth / 2 + clearance;
    }
    // The reach is laid along the tangent at the location, counterclockwise for side 1 and
    // clockwise for side 2, and the point reached is turned back into a direction from the vertex.
    // A reach equal to the location's distance from the vertex therefore adds 45 degrees, not
    // 57.3.
    const double tangent = w.textDirection + (side == 1 ? kGeoPi / 2 : -kGeoPi / 2);
    const double far = DimDirectionDegrees(Minus(Polar(w.location, distance, tangent), w.vertex));
    const double a = OuterArcDegrees();
    DimPrimitive* first = Next();
    if (!first) {
        return;
    }
    // The terminator sits on the end that touches the measured line: the start for side 1, the end
    // for side 2.
    if (side == 1) {
        SetArc(first, 133, w.secondDirection, far, 1, 0);
    } else {
        SetArc(first, 135, far, w.firstDirection, 0, 1);
    }
    if (DimPrimitive* second = Next()) {
        if (side == 1) {
            SetArc(second, 136, w.firstDirection - a, w.firstDirection, 0, 1);
        } else {
            SetArc(second, 134, w.secondDirection, w.secondDirection + a, 1, 0);
        }
    }
}

// The text past the second line (side 1) and before the first line (side 2).
void DimAngularTextBeyondSecond() { OuterArcs(1); }
void DimAngularTextBeforeFirst() { OuterArcs(2); }

// Moves the terminators from the dimension arc to two short arcs outside the lines. With
// directions 30 and 90 and an outer angle of 10 they run from 90 to 100 and from 20 to 30.
void DimAngularArrowsOutside() {
    const DimAngularWorkState& w = DimAngularWork();
    ArcWithoutTerminators();
    PlaceValueText(1, true);
    if (w.arcRecord == 0) {
        return;
    }
    const double a = OuterArcDegrees();
    if (DimPrimitive* arc = Next()) {
        SetArc(arc, 134, w.secondDirection, w.secondDirection + a, 1, 0);
    }
    if (DimPrimitive* arc = Next()) {
        SetArc(arc, 136, w.firstDirection - a, w.firstDirection, 0, 1);
    }
}

// The vertex where the two lines meet, and the end selectors of both lines: 1 when the vertex lies
// on the line, 2 when on its extension. False when the lines do not meet.
bool DimAngularVertex() {
    DimAngularWorkState& w = DimAngularWork();
    GeoPoint p1{}, p2{};
    uint16_t f1 = 0, f2 = 0;
    // Two straight lines cross at most once, so only the first point and its flags are used; bit
    // 0x1 speaks for the first line and 0x4 for the second.
    GeoIntersectEntities(w.lines[0], w.lines[1], &p1, &f1, &p2, &f2);
    if (f1 == 0 && f2 == 0) {
        return false;
    }
    w.vertex = p1;
    w.endSelector[0] = (f1 & 0x1) ? 1 : 2;
    w.endSelector[1] = (f1 & 0x4) ? 1 : 2;
    return true;
}

// Generates the dimension between two lines. Each step reads what the previous one left in the
// work state: feet of the picks, vertex, radius, the two directions and the span, then arc, text
// and layout. It answers false before drawing when the lines do not meet or the location is the
// vertex itself.
bool DimAngularTwoLines() {
    DimAngularWorkState& w = DimAngularWork();
    GeoPoint provisional[2];
    for (int i = 0; i < 2; ++i) {
        w.lineDirection[i] = GeoSafeAtan2(w.ends[i][1].y - w.ends[i][0].y, w.ends[i][1].x - w.ends[i][0].x);
        if (w.lineDirection[i] < 0) {
            w.lineDirection[i] += kTwoPi;
        }
        w.lineLength[i] = GeoDistance(w.ends[i][0], w.ends[i][1]);
        // The foot of the pick decides which arm of the crossing is measured, since its direction
        // from the vertex becomes the line's direction.
        GeoFootOnLine(w.picks[i], w.ends[i][0], w.ends[i][1], &provisional[i]);
    }
    if (!DimAngularVertex()) {
        return false;
    }
    if (w.variant == kDimAngularCarryForward) {
        for (int i = 0; i < 2; ++i) {
            // A pick on the vertex gives no direction, so the line is replaced by its continuation
            // of the same length: (0, 0) to (10, 0) becomes (10, 0) to (20, 0), with the pick at
            // the new end.
            if (GeoDistance(provisional[i], w.vertex) < w.tolerance) {
                const GeoPoint end = w.ends[i][1];
                w.ends[i][0] = end;
                w.ends[i][1] = Polar(end, w.lineLength[i], w.lineDirection[i]);
                w.picks[i] = w.ends[i][1];
                provisional[i] = w.ends[i][1];
            }
        }
    }
    const double measured = GeoDistance(w.location, w.vertex);
    if (measured == 0) {
        return false;
    }
    w.radius = measured;
    // Taken before a fixed radius replaces the measured one, so the comparison keeps the distance
    // of the location.
    if (w.operation == kDimAngularFollowLocation) {
        w.comparisonRadius = measured;
    }
    if (w.fixedRadius != 0) {
        w.radius = w.fixedRadius;
    }
    double directions[2];
    for (int i = 0; i < 2; ++i) {
        // A foot still on the vertex falls back on the line's own direction, from its first end to
        // its second.
        directions[i] = GeoDistance(provisional[i], w.vertex) < w.tolerance
                            ? DimNormalizeDegrees(w.lineDirection[i] * 180 / kGeoPi)
                            : DimDirectionDegrees(Minus(provisional[i], w.vertex));
    }
    w.firstDirection = directions[0];
    w.secondDirection = directions[1];
    // The span runs counterclockwise from the first direction to the second: 350 to 20 gives 30,
    // while 20 to 350 gives 330.
    w.span = DimNormalizeDegrees(w.secondDirection - w.firstDirection + 360);
    // Output starts again at record 1, behind the template.
    DimSharedPrimitives().count = 0;
    DimAngularArc();
    DimAngularText();
    DimAngularSnapTextToMiddle();
    // A location outside the angle takes precedence over the arrows-outside variant. The side is
    // read from the bisector m: for directions 0 and 60, m is 30, so a location at 100 gives d =
    // 70 and goes past the second line, and one at 300 gives 270 and goes before the first.
    if (w.locationOffset >= w.span) {
        const double m = DimNormalizeDegrees(w.firstDirection + w.span / 2);
        const double d = DimNormalizeDegrees(w.locationDirection + 360 - m);
        if (d < 180) {
            DimAngularTextBeyondSecond();
        } else {
            DimAngularTextBeforeFirst();
        }
    } else if (w.variant == kDimAngularArrowsOutside) {
        DimAngularArrowsOutside();
    } else {
        PlaceValueText(0);
    }
    return true;
}

// Draws the note of a single line: a leader, a horizontal shelf, the text above it and any
// tolerance texts. side is the angle at which the shelf leaves the location, 0 for right and pi
// for left. When the array fills up, the parts already made stay and the rest is left out.
void DimAngularLeader() {
    DimAngularWorkState& w = DimAngularWork();
    const DimPrimitive& templ = DimSharedPrimitives().records[0];
    const GeoPoint a = w.ends[0][0], b = w.ends[0][1];
    GeoPoint location = w.location, start{}, end{};
    double side = 0;
    // With an alignment in the template, the location moves to its foot on the line and the leader
    // runs from there to the line's second end; alignment 3 puts the shelf on the right, any other
    // on the left.
    if (templ.alignment != 0) {
        side = templ.alignment == 3 ? 0 : kGeoPi;
        GeoFootOnLine(location, a, b, &start);
        end = b;
        location = start;
    } else {
        GeoPoint q{};
        GeoFootOnLine(w.picks[0], a, b, &q);
        start = location;
        end = q;
        // The shelf points away from the pick: a location at 120 degrees from it turns the shelf
        // left, one at 60 or 300 right. A leader shorter than the tolerance keeps the shelf on the
        // right.
        if (GeoDistance(location, q) >= w.tolerance) {
            const double toward = Radians(DimDirectionDegrees(Minus(location, w.picks[0])));
            side = toward <= kGeoPi / 2 || toward >= 3 * kGeoPi / 2 ? 0 : kGeoPi;
        }
    }
    if (DimPrimitive* leader = Next()) {
        SetLine(leader, 190, start, end, 0, 1);
    } else {
        return;
    }
    const double offset = Length(da::kLeaderTextOffset), gap = Length(da::kTextGap);
    if (DimPrimitive* shelf = Next()) {
        const double reach = w.textWidth + Length(da::kShelfExtra) + offset;
        SetLine(shelf, 198, Polar(location, reach, side), location, 0, 0);
    } else {
        return;
    }
    const bool right = side == 0;
    // On the left the text also moves out by the tolerance width, which stays free between it and
    // the leader.
    const GeoPoint point = right ? GeoPoint{location.x + offset, location.y + gap}
                                 : GeoPoint{location.x - offset - w.toleranceWidth, location.y + gap};
    if (!Next()) {
        return;
    }
    uint8_t* record = DimWorkTextRecord();
    DimAngularSetTextRecord(record, 138, w.text);
    record[kAlignment] = right ? 3 : 9;
    SetPoint(record, kOrigin, point);
    SetPoint(record, kBaseCos, {1, 0});
    // The frame depends on the text, alignment, origin and base direction set above, and the
    // corners are taken from the updated record; corner 2 then places the tolerance texts.
    GeoUpdateTextFrame(record);
    GeoTextEntityCorners(record, &w.corners[0], &w.corners[1], &w.corners[2], &w.corners[3]);
    DimCopyTextToPrimitive(DimSharedPrimitives().count);
    DimAddFramePreviewLines();
    if (w.toleranceWidth != 0) {
        uint8_t copy[kHostEntityRecordBytes];
        std::memcpy(copy, record, sizeof copy);
        DimCreateToleranceTexts(kDimToleranceDeviation, 0, w.height, w.corners[2], w.upper, w.lower, 0, copy,
                                DimCurrentToleranceTextSet());
        DimAngularAddToleranceTexts(0, w.corners[2]);
    }
}

}  // namespace

// Resets the work state, stores the arguments in it, and draws either a one-line note or a
// two-line dimension into the shared array, which is finished into the caller's array. Answers the
// record count, or 0 when the arguments do not fit together, an element is no line or the lines
// give no angle.
int32_t DimGenerateAngular(int32_t operation, int32_t variant, int32_t textMode, int32_t alongArc, uint64_t textElement,
                           int32_t angleUnit, double fixedRadius, double toleranceWidth, char* text, const char* upper,
                           const char* lower, GeoPoint firstPick, GeoPoint secondPick, uint64_t firstLine,
                           uint64_t secondLine, GeoPoint location, DimPrimitive* primitives, int32_t capacity) {
    if (!primitives || !text || capacity < 1) {
        return 0;
    }
    DimResetAngularWork();
    DimAngularWorkState& w = DimAngularWork();
    w.operation = operation;
    w.variant = variant;
    w.textMode = textMode;
    w.alongArc = alongArc;
    w.textElement = textElement;
    w.angleUnit = angleUnit;
    w.fixedRadius = fixedRadius;
    w.toleranceWidth = toleranceWidth;
    DimCopyCut(w.text, text, kDimAngularTextBytes - 1);
    DimCopyCut(w.upper, upper, kDimAngularDeviationBytes - 1);
    DimCopyCut(w.lower, lower, kDimAngularDeviationBytes - 1);
    w.picks[0] = firstPick;
    w.picks[1] = secondPick;
    w.location = location;
    w.capacity = capacity;
    w.threshold = operation == kDimAngularFollowLocation ? 0 : kGeoPi / 6;
    ReadSettings(w);
    // An empty text is accepted only when an existing text element is given, and a note takes a
    // single line.
    if ((textElement == 0 && w.text[0] == '\0') || (variant == kDimAngularNote && secondLine != 0)) {
        return 0;
    }
    // These two variants place the text as one entity, so the request to follow the arc is
    // dropped.
    if (w.alongArc != 0 && (variant == kDimAngularNote || variant == kDimAngularMiddle)) {
        w.alongArc = 0;
    }
    // Must come before the lines are loaded, because a line given as 0 takes its points from the
    // shared template record.
    DimBeginGeneration(primitives);
    DimAngularPrepareText();
    const uint64_t elements[2] = {firstLine, secondLine};
    if (!DimAngularLoadLines(w, elements)) {
        return 0;
    }
    if (variant == kDimAngularNote) {
        DimAngularLeader();
    } else if (!DimAngularTwoLines()) {
        return 0;
    }
    DimPrimitiveArray& shared = DimSharedPrimitives();
    for (int32_t i = 1; i <= shared.count; ++i) {
        if (shared.records[i].type == kText) {
            shared.records[i].precision = DimGetPrecisionCode();
            // Each text record carries the span in degrees as its number, separate from the
            // formatted characters.
            shared.records[i].value = w.span;
        }
    }
    const int32_t count = DimFinishGeneration(primitives);
    // The text is handed back through the same argument, so the caller's buffer must hold
    // kDimAngularTextBytes.
    DimCopyCut(text, w.text, kDimAngularTextBytes - 1);
    return count;
}

// Reads the settings stored as 16-bit words in the record of the group that owns the element.
// Without a group, or when the word at byte 32 is not 3, it answers -1 and leaves the outputs
// untouched.
int32_t DimGetAngularGroupInfo(uint64_t element, int32_t* alongArc, int32_t* variant, int32_t* reserved, int32_t* unit,
                               int32_t* toleranceMode) {
    const uint64_t group = HostGetOwnerGroup(element);
    uint8_t record[kHostEntityRecordBytes];
    if (group == 0 || !HostReadEntity(group, 0, record) || Get<uint16_t>(record, 32) != 3) {
        return -1;
    }
    *alongArc = Get<uint16_t>(record, 34);
    *unit = Get<uint16_t>(record, 36);
    *reserved = Get<uint16_t>(record, 38);
    *variant = Get<uint16_t>(record, 40);
    *toleranceMode = Get<uint16_t>(record, 42);
    return 0;
}
