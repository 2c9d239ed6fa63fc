// The radius and diameter generator. One layout function per variant places the dimension line,
// its arrows and the value text from the direction and the measured circle; the text frame and
// the auxiliary arcs follow where the direction misses the arc. Nothing reaches the host here.
#include "dimension/generate/dim_radius_diameter_generator.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_units.h"
#include "dimension/generate/dim_generate_state.h"
#include "dimension/parts/dim_element_helpers.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/text/dim_text_chars.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_current_attributes.h"
#include "host/host_drawing_blocks.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_services.h"

namespace {

using namespace host_record;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;
constexpr int32_t kArrow = 1;
constexpr int32_t kFilletArcKind = 12;
// Record 2 belongs to the text in every layout, so the lines go to record 1 and then from record 3
// on.
constexpr int32_t kTextSlot = 2;
// This result makes the generator return no records and move the cursor to the centre of the
// circle.
constexpr int32_t kFailed = 2;

// Lengths of the attribute set's 228-byte block.
constexpr size_t kTextGap = 0, kArcGap = 8, kArcOvershoot = 16, kStub = 24, kClearance = 32, kLeaderExtra = 40,
                 kLandingOffset = 48, kLandingExtra = 56, kBend1 = 130, kBend2 = 146, kBentLength2 = 162,
                 kBentLength3 = 170;

using Circular = DimGenerateModuleState::Circular;
Circular& g = DimGenerateModule().circular;

uintptr_t& g_forceAux = DimGenerateModule().forceAux;
double& g_leaderLength = DimGenerateModule().leaderLength;
GeoPoint& g_lastTextPoint = DimGenerateModule().lastTextPoint;

double Length(size_t offset) { return dim_set::Get<double>(g.set.block228, offset); }
GeoPoint U(double angle) { return {std::cos(angle), std::sin(angle)}; }
GeoPoint Along(GeoPoint p, double length, double angle) {
    return {p.x + length * std::cos(angle), p.y + length * std::sin(angle)};
}
// fmod keeps the sign, so a negative remainder is lifted by a full turn: -90° becomes 270°. A tiny
// negative angle can round to exactly 2π, which is why the arc test handles that value.
double Reduce(double angle) {
    angle = std::fmod(angle, kTwoPi);
    return angle < 0 ? angle + kTwoPi : angle;
}
double DirectionOf(GeoPoint from, GeoPoint to) { return Reduce(std::atan2(to.y - from.y, to.x - from.x)); }
// The boundary belongs to one side each: straight up (90°) counts as right, straight down (270°)
// as left. The kinds and alignments of leaders and texts depend on this split.
bool RightHalf(double angle) {
    angle = Reduce(angle);
    return angle <= kPi / 2 || angle > 3 * kPi / 2;
}
// The arrow point for the current direction.
void SetArrow() { g.a = Along(g.c, g.r, g.theta); }
// θ and θ + π exchanged; the arrow follows.
void SwapDirection() {
    g.theta = Reduce(g.theta + kPi);
    SetArrow();
}

// The index is not checked here; the layouts use small fixed indices and write records directly,
// without DimNextPrimitive, so the count is set at the end of the generation.
DimPrimitive& Slot(int32_t i) { return DimSharedPrimitives().records[i]; }

// Sets the type, kind, end points and terminators only. The remaining fields keep the zeros that
// DimGenerateCircular wrote before the layout ran.
DimPrimitive& Line(int32_t i, int32_t kind, GeoPoint start, GeoPoint end, int32_t startEnd = 0, int32_t endEnd = 0) {
    DimPrimitive& line = Slot(i);
    line.type = kLine;
    line.kind = kind;
    line.start = start;
    line.end = end;
    line.startTerminator = startEnd;
    line.endTerminator = endEnd;
    return line;
}
// A layout settles only the kind and alignment of the text. Its angle, base point and height
// follow in the placing functions, which read this alignment.
void TextKind(int32_t kind, int32_t alignment) {
    Slot(kTextSlot).kind = kind;
    Slot(kTextSlot).alignment = alignment;
}
double LineDirection(int32_t i) { return DirectionOf(Slot(i).start, Slot(i).end); }

bool Read(uint64_t entity, uint8_t* record) { return entity != 0 && HostReadEntity(entity, 0, record) != nullptr; }

// ---- the text ----

// The text record of the dimension: the text entity's, or the current text attributes with the
// dimension's font, sizes and layer.
void FillTextRecord(uint8_t* record) {
    uint8_t entity[kHostEntityRecordBytes];
    if (Read(g.textEntity, entity)) {
        // An existing text is taken over whole, with its own font, height, colour and layer; the
        // dimension's attributes below apply only to a new text.
        std::memcpy(record, entity, sizeof entity);
        return;
    }
    std::memset(record, 0, kHostEntityRecordBytes);
    HostGetCurrentTextAttributes(record + kTextAttributes);
    const uint8_t* dim = dim_set::Bytes144(g.set);
    Set<uint16_t>(record, kType, kText);
    host_record::SetText(record, g.text);
    Set<uint16_t>(record, kCharCount, static_cast<uint16_t>(std::strlen(g.text)));
    Set<uint16_t>(record, kLayer, dim_set::Get<uint16_t>(g.set.block228, dim_set::kFixedLayer));
    // With the style flag at 0 the font, width factor and spacing stay those of the current text
    // attributes read above. Colour, style word and height are set in either case.
    if (g.styleFlag != 0) {
        std::memcpy(record + kFontName, dim + dim_set::kTextFont, dim_set::kTextFontBytes);
        Set<double>(record, kWidthFactor, dim_set::Get<double>(dim, dim_set::kTextWidthFactor));
        Set<double>(record, kSpacing, dim_set::Get<double>(dim, dim_set::kTextSpacing));
    }
    Set<int16_t>(record, kColour, dim_set::Get<int16_t>(dim, dim_set::kTextColour));
    Set<uint16_t>(record, kAttributeWord, dim_set::Get<uint16_t>(dim, dim_set::kTextStyle));
    Set<double>(record, kHeight, g.height);
    Set<uint16_t>(record, kTextFlags, Get<uint16_t>(record, kTextFlags) | kTextPaperSizes);
    DimApplyTextStyle(record + kTextAttributes);
}

// The frame of the text record at its place: the four corners in the order of the geometry library.
void Corners(uint8_t* record, GeoPoint* c) {
    // The frame has to be recomputed first, because callers have just changed the origin,
    // alignment or characters in the record and the corners are read from it.
    GeoUpdateTextFrame(record);
    GeoTextEntityCorners(record, &c[0], &c[1], &c[2], &c[3]);
}

// The text width W along its direction; false when the text entity is no text.
bool DimCircularTextSetup() {
    uint8_t* record = DimWorkTextRecord();
    uint8_t entity[kHostEntityRecordBytes];
    g.textAngle = 0;
    if (g.textEntity != 0) {
        // A text entity that cannot be read, or is of another type, makes the whole generation
        // answer -1.
        if (!Read(g.textEntity, entity) || Type(entity) != kText) return false;
        g.textAngle = GeoVectorAngle(Point(entity, kBaseCos));
        // The characters of the entity replace the caller's text, so the finished text record
        // shows what the entity holds.
        DimCopyCut(g.text, Text(entity), sizeof g.text - 1);
    }
    FillTextRecord(record);
    if (g.textEntity == 0) SetPoint(record, kBaseCos, {1, 0});
    // The text is laid at the origin only to be measured. The width is a distance between two
    // corners, so it holds for any base direction, and the placing functions fill the record again
    // for the real position.
    record[kAlignment] = 6;
    SetPoint(record, kOrigin, {0, 0});
    Set<uint16_t>(record, kLayer, DimGetOutputLayer());
    GeoPoint c[4];
    Corners(record, c);
    g.W = GeoDistance(c[1], c[2]);
    return true;
}

void FrameLines(uint8_t* record) {
    GeoPoint c[4];
    Corners(record, c);
    // The frame takes the four records after the layout's last one, with the fourth line closing
    // back to the first corner. With n = 2 these are records 3 to 6, so n must be final before the
    // text is placed.
    for (int32_t i = 0; i < 4; ++i) Line(g.n + 1 + i, 0, c[i], c[(i + 1) % 4]);
    g.preview = 4;
}

void DimCircularPlaceText() {
    double alpha = g.theta;
    if (g.opposite || g.flip) alpha += kPi;
    alpha = Reduce(alpha);
    // Keeps the text readable from below or from the right: a direction of 200° gives a text at
    // 20°, 270° gives 90°, and 90° itself stays.
    if (alpha > kPi / 2 && alpha <= 3 * kPi / 2) alpha -= kPi;
    // Variants 6 to 8 put the text on a horizontal landing line that starts at P, so its angle is
    // 0 and its base point is offset in plain x and y.
    const bool landing = g.variant >= 6 && g.variant <= 8;
    DimPrimitive& text = Slot(kTextSlot);
    text.angle = landing ? 0 : alpha;
    if (g.variant == 9 && !g.batch && g.d >= g.r) g.p = g.a;
    GeoPoint base = g.atCentre ? g.c : g.p;
    const double t = g.T;
    if (!landing) {
        // The text gap lifts the base point off the line, at right angles to the turned reading
        // direction, so the text sits above the line whichever way the leader points.
        base = Along(base, Length(kTextGap), alpha + kPi / 2);
        if (g.batch && GeoDistance(base, g.c) > g.r)
            base = Along(base, g.W / 2, text.alignment == 3 ? alpha + kPi : alpha);
        // Moves the text back along its reading direction by the tolerance share. For these
        // variants it is half the extent, as set in DimGenerateCircular; on a landing only the
        // left-hand case shifts, by the whole extent.
        if (t != 0) base = Along(base, t, alpha + kPi);
    } else if (text.alignment == 3) {
        base = {g.p.x + Length(kLandingOffset), g.p.y + Length(kTextGap)};
    } else {
        base = {g.p.x - Length(kLandingOffset) - t, g.p.y + Length(kTextGap)};
    }
    text.basePoint = base;
    text.height = g.height;
    uint8_t* record = DimWorkTextRecord();
    // The working record still holds the measuring position and alignment 6, so it is filled again
    // before the frame is taken at the final place.
    FillTextRecord(record);
    SetPoint(record, kBaseCos, U(text.angle));
    record[kAlignment] = static_cast<uint8_t>(text.alignment);
    SetPoint(record, kOrigin, base);
    FrameLines(record);
}

// An existing text kept on the first segment of the bent leader (a fixed leader length).
void DimCircularPlaceTextOnLeader() {
    uint8_t* record = DimWorkTextRecord();
    FillTextRecord(record);
    GeoPoint c[4];
    Corners(record, c);
    const double h = GeoDistance(c[1], c[2]) / 2;
    const GeoPoint p1 = Slot(1).start, p2 = Slot(1).end;
    const double e = LineDirection(1), half = GeoDistance(p1, p2) / 2;
    GeoPoint middle{};
    GeoMidpoint(&middle, p1, p2);
    GeoPoint point = g.p;
    const double fromMiddle = GeoDistance(point, middle);
    // Pulls the text to the middle of the leader when it is wide or already close. On a leader of
    // 100, a text 60 wide goes there from up to 50 away, while a text 20 wide does so only from up
    // to 10 away.
    if ((2 * h >= half && fromMiddle <= half) || fromMiddle <= half / 5) point = middle;
    GeoPoint foot{};
    GeoFootOnLine(point, p1, p2, &foot);
    const GeoPoint candidate = Along(p1, GeoDistance(p1, foot), e);
    const double length = 2 * half;
    const double turn = std::fabs(std::remainder(DirectionOf(p1, candidate) - e, kTwoPi));
    // The place must leave more than half the text width to both ends. On a leader of 100 with a
    // text 20 wide, a place 10 from an end is refused and one 11 away is accepted.
    const bool refused = GeoDistance(candidate, p1) >= length || GeoDistance(candidate, p2) >= length || turn > 0.001 ||
                         GeoDistance(candidate, p1) <= h || GeoDistance(candidate, p2) <= h;
    // A refused place falls back to the point accepted last. That point lies outside the Circular
    // state, so it survives from one generation to the next.
    if (!refused) g_lastTextPoint = candidate;
    const double psi = Reduce(g.textAngle);
    DimPrimitive& text = Slot(kTextSlot);
    // The existing text keeps its own direction here; unlike DimCircularPlaceText, this function
    // does not turn it to the leader.
    text.angle = psi;
    text.basePoint = Along(g_lastTextPoint, Length(kTextGap), psi + kPi / 2);
    text.height = Double(record, kHeight);
    SetPoint(record, kBaseCos, U(psi));
    record[kAlignment] = static_cast<uint8_t>(text.alignment);
    SetPoint(record, kOrigin, text.basePoint);
    FrameLines(record);
}

// ---- direction and auxiliary arcs ----

// One auxiliary arc on the measured circle from point `from` to point `to`, kind 120 and no
// terminators; at most two are kept.
void DimCircularAddAuxArc(GeoPoint from, GeoPoint to) {
    if (g.auxCount >= 2) return;
    DimPrimitive& arc = g.aux[g.auxCount++];
    arc = DimPrimitive{};
    arc.type = kArc;
    arc.kind = kDimCircularInsideKind;
    arc.centre = g.c;
    arc.radius = g.r;
    arc.startDirection = U(DirectionOf(g.c, from));
    arc.endDirection = U(DirectionOf(g.c, to));
}

// The arc runs counter-clockwise from a1 to a2, and a2 below a1 means that it passes through 0.
// From 350° to 20° the directions 355° and 10° are on it and 100° is not.
bool OnArc(double phi, double a1, double a2) {
    return a2 >= a1 ? (phi >= a1 && phi <= a2) || (phi == 0 && a2 == kTwoPi) : phi <= a2 || phi >= a1;
}

// The test whether direction φ misses the arc: 0 when it meets it (or the element is a circle, or
// in batch mode); else, with auxiliary arcs suppressed, 100 (φ on the opposite arc) or 110 plus the
// side of the nearer end; otherwise the auxiliary arc is added and 1 answered. A first test starts
// the auxiliary arcs afresh.
int32_t DimCircularAuxArc(double phi, int32_t* side, bool second) {
    if (!second) {
        // Only the first test resets. The diameter layouts test the opposite end with `second`
        // set, so that the arc added for the first end is kept.
        g.auxDirection = g.theta;
        g.auxCount = 0;
    }
    if (!g.arc || g.batch) return 0;
    double a1 = DirectionOf(g.c, Along(g.c, g.r, std::atan2(g.startDir.y, g.startDir.x)));
    double a2 = DirectionOf(g.c, Along(g.c, g.r, std::atan2(g.endDir.y, g.endDir.x)));
    // A start at a full turn becomes 0 and an end at 0 becomes a full turn, so an arc from 270° to
    // 0° is compared as the plain range 270° to 360°.
    if (a1 == kTwoPi) a1 = 0;
    if (a2 == 0) a2 = kTwoPi;
    phi = Reduce(phi);
    if (OnArc(phi, a1, a2)) return 0;
    const double o1 = Reduce(a1 + kPi);
    double o2 = Reduce(a2 + kPi);
    if (o2 == 0) o2 = kTwoPi;
    // For an arc from 0° to 90° the opposite arc is 180° to 270°. With arcs suppressed, 200° gives
    // 102 and 120° gives 112, the 2 standing for the nearer end at 90°. Layouts compare with 109
    // to tell the two cases apart.
    const int32_t code = OnArc(phi, o1, o2) ? 100 : 110;
    const GeoPoint q = Along(g.c, g.r, phi);
    const GeoPoint start = Along(g.c, g.r, a1), end = Along(g.c, g.r, a2);
    int32_t s = GeoDistance(q, start) < GeoDistance(q, end) ? 1 : 2;
    // When the other end of a diameter has already extended this end of the arc, the second
    // auxiliary arc starts from the remaining end, so the two do not leave from the same place.
    if (*side != 0 && *side == s) s = 3 - s;
    GeoPoint gap{}, over{};
    // Beyond the start the auxiliary arc runs clockwise from the element, beyond the end
    // counter-clockwise. Both points are shifted along the tangent, and DimCircularAddAuxArc uses
    // only their directions from the centre, which brings them back onto the circle.
    if (s == 1) {
        gap = Along(start, -Length(kArcGap), a1 + kPi / 2);
        over = Along(q, -Length(kArcOvershoot), phi + kPi / 2);
    } else {
        gap = Along(end, Length(kArcGap), a2 + kPi / 2);
        over = Along(q, Length(kArcOvershoot), phi + kPi / 2);
    }
    // Returning before the arc is added leaves the auxiliary count, `side` and the output
    // direction unchanged.
    if (g.suppress) return code + s;
    // Arcs are stored counter-clockwise, so on the start side the overshoot comes first and the
    // gap last; on the end side the order is reversed.
    if (s == 1) {
        DimCircularAddAuxArc(over, gap);
    } else {
        DimCircularAddAuxArc(gap, over);
    }
    *side = s;
    g.auxDirection = DirectionOf(g.c, g.p);
    return 1;
}

int32_t FirstAuxTest() {
    int32_t side = 0;
    return DimCircularAuxArc(g.theta, &side, false);
}

// The given angle (degrees) as the dimension direction (radians); P is moved onto it.
double DimCircularGivenDirection() {
    if (g.angle == -1) return -1;
    // Batch and rebuild calls take the angle exactly as given; 99 skips both adjustments to the
    // side on which P lies.
    const int32_t mode = g.batch || g.rebuild ? 99 : g.angleMode;
    const double rho = GeoDistance(g.p, g.c);
    const double pointDegrees = DirectionOf(g.c, g.p) * 180 / kPi;
    double degrees = g.angle;
    // The angle is measured from the horizontal and mirrored into the quadrant of P. For 30° this
    // gives 150° at the upper left, 210° at the lower left and 330° at the lower right.
    if (mode == 0) {
        const bool left = g.p.x < g.c.x, below = g.p.y < g.c.y;
        if (left && !below) degrees = 180 - g.angle;
        if (left && below) degrees = g.angle + 180;
        if (!left && below) degrees = 360 - g.angle;
    } else if (mode != 99) {
        double b1 = g.angle + 90, b2 = b1 + 180;
        if (b1 > 360) b1 -= 360;
        if (b2 > 360) b2 -= 360;
        if (b1 > b2) std::swap(b1, b2);
        if (pointDegrees > b1 && pointDegrees <= b2) {
            degrees = g.angle + 180;
            if (degrees > 360) degrees -= 360;
        }
    }
    const double result = degrees * kPi / 180;
    const GeoPoint kept = g.p;
    double moved = result;
    // A flipped dimension puts P on the far side of the centre at the same distance, while the
    // returned direction stays unflipped.
    if (g.flip) moved = result < kPi ? result + kPi : result - kPi;
    g.p = Along(g.c, rho, moved);
    // A rebuild keeps the point it was given; only the direction is taken from this function.
    if (g.rebuild) g.p = kept;
    return result;
}

void DimCircularAdjustPoint() {
    const double rho = GeoDistance(g.p, g.c), a = GeoDistance(g.p, g.a);
    const bool near = std::fabs(rho - g.r) > 1e-8 && rho - g.r < g.m;
    const double outer = g.r + g.S + Length(kClearance);
    const double inner = g.S + Length(kClearance) + g.T + g.W / 2;
    if (!near || a > inner || g.r <= 2 * g.W) {
        // A point on the circle or outside it is pushed out until arrow and clearance fit. With
        // radius 50, arrow 3 and clearance 2, a point at 52 goes to 55 when the minimum length is
        // below 3, and one at 60 stays.
        if (!near && outer - rho > g.m) g.p = Along(g.c, outer, g.theta);
    } else if (g.variant != 2) {
        // The inner shift is reduced by half the text width, except for the diameter of variant 1,
        // whose text is centred. With arrow 3, clearance 2, no tolerance and width 10, P ends 5
        // from the arrow point, or 10 for that diameter.
        const double h = g.family == kDimCircularDiameter && g.variant == 1 ? 0 : g.W / 2;
        g.p = Along(g.a, -(inner - h), g.theta);
    }
}

// The measured element, the direction θ and the arrow point A; false for another element.
bool DimCircularPrepare() {
    uint8_t record[kHostEntityRecordBytes] = {};
    uint16_t type = 0;
    // Without a measured entity the caller's record 0 describes the circle or arc, so
    // DimBeginGeneration must have copied it before this runs.
    const DimPrimitive& tpl = Slot(0);
    int32_t direction = 0;
    if (g.measured != 0) {
        if (!Read(g.measured, record)) return false;
        type = Type(record);
        if (Get<uint16_t>(record, kKind) == kFilletArcKind) g.suppress = true;
        g.c = Point(record, kCentre);
        g.r = Double(record, kRadius);
        g.startDir = Point(record, kArcStartCos);
        g.endDir = Point(record, kArcEndCos);
        direction = Get<uint16_t>(record, kArcDirection);
    } else {
        type = tpl.type;
        g.c = tpl.centre;
        g.r = tpl.radius;
        g.startDir = tpl.startDirection;
        g.endDir = tpl.endDirection;
        direction = tpl.arcDirection;
    }
    // Settings 0 and 1 decide for themselves and override what the fillet kind chose above; 2
    // leaves that choice in force. The order of these steps therefore matters.
    if (g.auxSetting == 0) g.suppress = true;
    if (g.auxSetting == 1) g.suppress = false;
    if (type == kCircle) {
        // Family 0 asks for a choice by the element: a circle gets a diameter, an arc a radius.
        // The layouts and the point adjustment read the family afterwards.
        if (g.family == 0) g.family = kDimCircularDiameter;
    } else if (type == kArc) {
        if (g.family == 0) g.family = kDimCircularRadius;
    } else {
        return false;
    }
    g.arc = type == kArc;
    // An arc with a set direction flag has its ends exchanged, because OnArc and the auxiliary
    // arcs read start to end counter-clockwise.
    if (g.arc && direction != 0) std::swap(g.startDir, g.endDir);
    if (g.angleMode == 0 && g.angle < 0) {
        g.theta = DirectionOf(g.c, g.p);
    } else {
        g.theta = Reduce(DimCircularGivenDirection());
    }
    int32_t reported = 0;
    if (!g.rebuild && !g.batch) {
        int32_t side = 0;
        reported = DimCircularAuxArc(g.theta, &side, false);
        // Once an auxiliary arc was added, the dimension follows the direction of P, which is what
        // the arc test left as its output direction.
        if (reported > 0 && !g.suppress) g.theta = g.auxDirection;
    }
    SetArrow();
    if (reported != 0 && g.suppress) {
        // With auxiliary arcs suppressed, a miss puts the arrow on the opposite side of the circle
        // while the direction still points to P. The layouts that accept this exchange the
        // direction themselves through SwapDirection.
        g.opposite = true;
        g.a = Along(g.c, g.r, g.theta + kPi);
    }
    // This needs the arrow point, so it follows SetArrow. Opposite arrows and variants 6 and above
    // keep P where it is.
    if (!g.opposite && g.variant <= 5) DimCircularAdjustPoint();
    return true;
}

// Diameters of variants 1 and 2 take the text to the centre when it is as wide as the radius with
// the point inside, or when the point lies within a fifth of the radius of the centre.
void DimCircularTextAtCentre() {
    g.atCentre = g.family == kDimCircularDiameter && g.variant <= 2 && !g.batch && !g.rebuild &&
                 ((g.W >= g.r && g.d <= g.r) || g.d <= g.r / 5);
}

// ---- layouts ----

int32_t Arrow(bool on) { return on ? kArrow : 0; }
// How far a leader must reach past P to carry the text. In batch mode half the width is enough,
// because DimCircularPlaceText shifts the text by the other half: with width 10 and extra 2 it is
// 7 instead of 12.
double LeaderText() { return (g.batch ? g.W / 2 : g.W) + g.T + Length(kLeaderExtra); }

int32_t DimCircularDiameterVariant1() {
    int32_t side = 0;
    const int32_t first = DimCircularAuxArc(g.theta, &side, false);
    if (g.suppress && first != 0) return kFailed;
    // A diameter touches the circle twice, so the far end is tested too and may add a second
    // auxiliary arc. Its answer is not needed, since suppression is settled by the first test.
    DimCircularAuxArc(g.theta + kPi, &side, true);
    const GeoPoint far = Along(g.c, g.r, g.theta + kPi);
    // With P inside, one line with arrows at both ends and a centred text are enough. With P
    // outside, a leader carries the text beyond the circle.
    if (g.d < g.r) {
        Line(1, kDimCircularInsideKind, far, g.a, kArrow, kArrow);
        TextKind(kDimCircularInsideKind, 6);
        g.n = 2;
        return 0;
    }
    // Variant 10 differs from variant 1 only by leaving out the stub beyond the far end, record 4.
    g.n = g.variant == 10 ? 3 : 4;
    // The arrows sit either on the diameter line, when the variant was given with 100 added, or on
    // the leader and stub outside it, so the two conditions have to stay opposite.
    Line(1, kDimCircularOutsideLine, far, g.a, Arrow(g.plus100), Arrow(g.plus100));
    const bool right = RightHalf(g.theta);
    Line(3, right ? kDimCircularLeftLeader : kDimCircularRightLeader, Along(g.c, g.d + LeaderText(), g.theta), g.a, 0,
         Arrow(!g.plus100));
    if (g.n == 4) {
        Line(4, right ? kDimCircularOutsideStub : kDimCircularInsideStub,
             Along(g.c, g.r + Length(kStub), g.theta + kPi), far, 0, Arrow(!g.plus100));
    }
    if (right) {
        TextKind(kDimCircularLeftLeader, 3);
    } else {
        TextKind(kDimCircularRightLeader, 9);
    }
    return 0;
}

int32_t DimCircularDiameterVariant2() {
    int32_t side = 0;
    const int32_t first = DimCircularAuxArc(g.theta, &side, false);
    if (g.suppress && first != 0) return kFailed;
    DimCircularAuxArc(g.theta + kPi, &side, true);
    g.n = 4;
    // This variant keeps its text inside, so a point on or beyond the circle is replaced by the
    // centre before the text is placed.
    if (g.d >= g.r) g.p = g.c;
    const GeoPoint far = Along(g.c, g.r, g.theta + kPi);
    Line(1, kDimCircularDiameterLine2, far, g.a, Arrow(g.plus100), Arrow(g.plus100));
    TextKind(kDimCircularInsideKind, 6);
    Line(3, kDimCircularInsideStub, Along(g.c, g.r + Length(kStub), g.theta), g.a, 0, Arrow(!g.plus100));
    Line(4, kDimCircularOutsideStub, Along(g.c, g.r + Length(kStub), g.theta + kPi), far, 0, Arrow(!g.plus100));
    return 0;
}

int32_t DimCircularDiameterVariant3to5(int32_t k) {
    const int32_t first = FirstAuxTest();
    // The codes from 101 to 102 mean that the opposite side meets the arc. Layouts 1 and 2 can use
    // that side, while layout 3 refuses every miss.
    if (g.suppress && (first > 109 || (k == 3 && first != 0))) return kFailed;
    const bool right = RightHalf(g.theta);
    if (g.d < g.r || g.opposite) {
        g.n = 2;
        if (g.opposite) SwapDirection();
        GeoPoint start = g.c;
        // Layout 3 draws the line from the centre itself. The others start from the arrow, run
        // through the centre direction and go past P far enough to hold the text.
        if (k != 3) {
            GeoPoint v{};
            GeoUnitDirection(&v, g.a, g.c);
            const double l = GeoDistance(g.p, g.a) + g.W + g.T + Length(kLeaderExtra);
            start = {g.a.x + l * v.x, g.a.y + l * v.y};
        }
        Line(1, kDimCircularRadiusLeader, start, g.a, 0, kArrow);
        // The side is read from the finished line, which runs towards the arrow. A line pointing
        // right therefore has its text at the left end, the reverse of the outside leader below.
        if (RightHalf(LineDirection(1))) {
            TextKind(kDimCircularRightLeader, 9);
        } else {
            TextKind(kDimCircularLeftLeader, 3);
        }
        return 0;
    }
    g.n = 3;
    // Exactly one of the two lines gets the arrow: the outside leader, or the inner line for
    // layout 2 and for variants given with 100 added.
    const bool arrowOnLeader = k != 2 && !g.plus100;
    Line(1, right ? kDimCircularLeftLeader : kDimCircularRightLeader, Along(g.c, g.d + LeaderText(), g.theta), g.a, 0,
         Arrow(arrowOnLeader));
    const GeoPoint inner = k == 3 ? g.c : Along(g.a, Length(kStub), g.theta + kPi);
    Line(3, right ? kDimCircularOutsideStub : kDimCircularInsideStub, inner, g.a, 0, Arrow(!arrowOnLeader));
    if (right) {
        TextKind(kDimCircularLeftLeader, 3);
    } else {
        TextKind(kDimCircularRightLeader, 9);
    }
    return 0;
}

double LandingLength() { return g.W + g.T + Length(kLandingExtra) + Length(kLandingOffset); }
int32_t TemplateAlignment() { return Slot(0).alignment; }
// The two landing layouts call each other. The radius form draws layout 2 of an arc itself and
// hands over the rest, and the diameter form hands over only layout 2 of an arc, so the calls end
// after one exchange.
int32_t DimCircularRadiusVariant6to8(int32_t k);

int32_t DimCircularDiameterVariant6to8(int32_t k) {
    const int32_t first = FirstAuxTest();
    if (g.suppress && first > 109) return kFailed;
    const double h = LandingLength();
    Slot(kTextSlot).kind = kDimCircularOutsideLine;
    if (g.d < g.r) {
        g.n = 3;
        int32_t alignment = TemplateAlignment();
        // A template alignment of 0 lets the direction decide. With P inside, the landing runs
        // away from the arrow: an arrow on the right gives 9 and a landing to the left.
        if (alignment == 0) alignment = RightHalf(g.theta) ? 9 : 3;
        const bool toRight = alignment == 3;
        Line(1, toRight ? kDimCircularRightLeader : kDimCircularLeftLeader, g.p, g.a, 0, kArrow);
        Line(3, kDimCircularLanding, {g.p.x + (toRight ? h : -h), g.p.y}, g.p);
        Slot(kTextSlot).alignment = toRight ? 3 : 9;
        return 0;
    }
    if (g.flip) SwapDirection();
    if (k == 2 && g.arc) {
        g.auxCount = 0;
        DimCircularRadiusVariant6to8(2);
        return 0;
    }
    // All layouts are first built in the full form of layout 2, with five records. The others keep
    // 3 or 4 of them and are packed together at the end.
    g.n = k == 1 ? 3 : k == 2 ? 5 : 4;
    const GeoPoint far = Along(g.c, g.r, g.theta + kPi);
    const bool bothOnDiameter = g.plus100 && k != 1;
    Line(1, kDimCircularOutsideLine, far, g.a, Arrow(bothOnDiameter), Arrow(bothOnDiameter));
    Line(3, 0, g.p, g.a, 0, Arrow(!bothOnDiameter));
    Line(4, 0, Along(g.c, g.r + Length(kStub), g.theta + kPi), far, 0, Arrow(!bothOnDiameter));
    int32_t alignment = TemplateAlignment();
    // With P outside, the landing continues away from the circle, so the right half gives 3 here
    // where it gave 9 inside.
    if (alignment == 0) alignment = RightHalf(g.theta) ? 3 : 9;
    if (alignment == 9) {
        Line(5, kDimCircularLanding, {g.p.x - h, g.p.y}, g.p);
        Slot(3).kind = kDimCircularRightLeader;
        Slot(4).kind = kDimCircularInsideStub;
    } else {
        Line(5, kDimCircularLanding, {g.p.x + h, g.p.y}, g.p);
        Slot(3).kind = kDimCircularLeftLeader;
        Slot(4).kind = kDimCircularOutsideStub;
        alignment = 3;
    }
    Slot(kTextSlot).alignment = alignment;
    if (k != 2) {
        // The leader moves to record 1 before record 3 takes the landing; the other order would
        // lose the leader. The old landing in record 5 lies past n and is overwritten by the text
        // frame.
        Slot(1) = Slot(3);
        Slot(3) = Slot(5);
        if (k == 3) Line(4, kDimCircularRadiusLeader, g.c, g.a, 0, Arrow(g.plus100));
    }
    return 0;
}

int32_t DimCircularRadiusVariant6to8(int32_t k) {
    const int32_t first = FirstAuxTest();
    if (g.suppress && first > 109) return kFailed;
    if (k != 2 || !g.arc) {
        g.auxCount = 0;
        DimCircularDiameterVariant6to8(k);
        return 0;
    }
    const double h = LandingLength();
    Line(1, kDimCircularRadiusLeader, g.p, g.a, 0, Arrow(!g.plus100));
    Slot(kTextSlot).kind = kDimCircularOutsideLine;
    const bool right = RightHalf(LineDirection(1));
    // The landing runs against the leader's direction: a leader pointing right to the arrow gets
    // its landing and text on the left.
    Line(3, kDimCircularLanding, {g.p.x + (right ? -h : h), g.p.y}, g.p);
    Slot(kTextSlot).alignment = right ? 9 : 3;
    g.n = 3;
    // Beyond the circle a stub is added on the inner side of the arrow point, and it takes the
    // arrow when the variant was given with 100 added.
    if (g.d > g.r) {
        Line(4, right ? kDimCircularInsideStub : kDimCircularOutsideStub, Along(g.a, Length(kStub), g.theta + kPi), g.a,
             0, Arrow(g.plus100));
        g.n = 4;
    }
    return 0;
}

int32_t DimCircularDiameterVariant9() {
    const int32_t first = FirstAuxTest();
    if (g.suppress && first != 0) return kFailed;
    g.n = 4;
    TextKind(kDimCircularInsideStub, 6);
    const DimPrimitive& tpl = Slot(0);
    // In batch mode 1 the bends are not computed: the template's start, end and base point are
    // used as the corners of the leader.
    if (g.batchMode == 1) {
        const GeoPoint p1 = tpl.start, p2 = tpl.end, base = tpl.basePoint;
        Line(1, kDimCircularBentLeader1, p1, g.a, 0, kArrow);
        Line(3, kDimCircularBentLeader2, p1, p2);
        Line(4, kDimCircularBentLeader3, p2, base);
        return 0;
    }
    const double rho = g.batch ? g.d : std::min(g.d, g.r);
    // A fixed leader length wins over the computed one. Otherwise, with radius 50, P at 30 from
    // the centre, width 10, no tolerance and extra 2, the first segment is 20 + 10 + 2 = 32 long.
    // Outside batch mode a point beyond the circle counts as lying on it.
    const double l = g_leaderLength > 0 ? g_leaderLength : (g.r - rho) + g.W + g.T + Length(kLeaderExtra);
    const GeoPoint start = Along(g.a, l, g.theta + kPi);
    Line(1, kDimCircularBentLeader1, start, g.a, 0, kArrow);
    const bool right = RightHalf(LineDirection(1));
    const double beta1 = GeoVectorAngle(Point(g.set.block228, kBend1));
    const double beta2 = GeoVectorAngle(Point(g.set.block228, kBend2));
    // The bend angles are stored as direction vectors for one side and mirrored for the other, so
    // the leader bends symmetrically on the left and right halves.
    const GeoPoint second = Along(start, Length(kBentLength2), right ? g.theta - beta1 : g.theta + beta1);
    Line(3, kDimCircularBentLeader2, start, second);
    const double back = DirectionOf(second, start);
    Line(4, kDimCircularBentLeader3, second, Along(second, Length(kBentLength3), right ? back + beta2 : back - beta2));
    return 0;
}

// Kinds of a leader in record i, its text and two stubs after it, by the leader's direction.
void DimCircularLeaderKinds(int32_t i) {
    const double e = LineDirection(i);
    // The leader runs towards its arrow, so a line pointing left carries its text at the right
    // end, with alignment 3.
    const bool left = e > kPi / 2 && e <= 3 * kPi / 2;
    Slot(i).kind = left ? kDimCircularLeftLeader : kDimCircularRightLeader;
    Slot(i + 1).kind = left ? kDimCircularLeftLeader : kDimCircularRightLeader;
    Slot(i + 1).alignment = left ? 3 : 9;
    for (int32_t j = i + 2; j <= std::min(i + 3, g.n); ++j) {
        Slot(j).kind = left ? kDimCircularOutsideStub : kDimCircularInsideStub;
    }
    // The radius family replaces only the leader's kind, and does so last; the text and stubs keep
    // the kinds chosen by direction.
    if (g.family == kDimCircularRadius) Slot(i).kind = kDimCircularRadiusLeader;
}

int32_t DimCircularRadiusVariant1() {
    const int32_t first = FirstAuxTest();
    if (g.suppress && first > 109) return kFailed;
    g.n = 2;
    GeoPoint start{};
    if (g.d < g.r || g.opposite) {
        // The leader goes from the arrow point inwards to P, r - d away, and then on by the text
        // width, tolerance and extra length. With the arrow on the opposite side the real distance
        // from P to the arrow is used instead.
        double l = (g.r - g.d) + Length(kLeaderExtra) + g.W + g.T;
        if (g.opposite) {
            l = GeoDistance(g.p, g.a) + Length(kLeaderExtra) + g.W + g.T;
            SwapDirection();
        }
        start = Along(g.a, l, g.theta + kPi);
    } else {
        const double l = g.d + LeaderText();
        // FirstAuxTest left either the dimension direction or the direction of P here, and the
        // outside end of the leader follows it. A flip replaces it with the exchanged direction.
        double phi = g.auxDirection;
        if (g.flip) {
            SwapDirection();
            phi = g.theta;
        }
        start = Along(g.c, l, phi);
    }
    Line(1, 0, start, g.a, 0, kArrow);
    DimCircularLeaderKinds(1);
    return 0;
}

// The radius family's variant 2 is the diameter layout of variant 2; a failure of it still leaves
// the text and its frame to be placed.
int32_t DimCircularRadiusVariant2() {
    DimCircularDiameterVariant2();
    return 0;
}
int32_t DimCircularRadiusVariant3to5(int32_t k) { return DimCircularDiameterVariant3to5(k); }
// The bent leader of the radius family reports a failure as 1: nothing is made and the cursor stays.
int32_t DimCircularRadiusVariant9() {
    const int32_t result = DimCircularDiameterVariant9();
    return result == kFailed ? 1 : result;
}

int32_t RunLayout() {
    // Variants 3 to 5 and 6 to 8 both reach their layouts as 1 to 3. Variant 10 has to be caught
    // before the range tests, or it would end in the bent leader of variant 9.
    const int32_t v = g.variant;
    if (g.family == kDimCircularDiameter) {
        if (v == 1 || v == 10) return DimCircularDiameterVariant1();
        if (v == 2) return DimCircularDiameterVariant2();
        if (v <= 5) return DimCircularDiameterVariant3to5(v - 2);
        if (v <= 8) return DimCircularDiameterVariant6to8(v - 5);
        return DimCircularDiameterVariant9();
    }
    if (v == 1 || v == 10) return DimCircularRadiusVariant1();
    if (v == 2) return DimCircularRadiusVariant2();
    if (v <= 5) return DimCircularRadiusVariant3to5(v - 2);
    if (v <= 8) return DimCircularRadiusVariant6to8(v - 5);
    return DimCircularRadiusVariant9();
}

void MoveCursorToCentre() {
    const double centre[2] = {g.c.x, g.c.y};
    int32_t screen[2] = {};
    // The cursor moves only when the host could convert the point; otherwise it stays where it is.
    if (HostDrawingPointToScreen(centre, screen) != 0) SetCursorPos(screen[0], screen[1]);
}

}  // namespace

uintptr_t DimForceAuxiliaryArcs(uintptr_t value) { return g_forceAux = value; }

int32_t DimCircularAuxArcSetting() {
    int32_t diameter = 0, radius = 0;
    uint16_t aux = 2;
    DimGetArcSignFlags(&diameter, &radius, &aux);
    // The forcing switch changes only a setting of 0, which becomes 1. Settings 1 and 2 pass
    // through, and DimCircularPrepare gives the three their meaning.
    return aux == 0 && g_forceAux != 0 ? 1 : aux;
}

int32_t DimCircularResetCounts() {
    g.n = 0;
    g.preview = 0;
    return 0;
}

uintptr_t* DimSwapPointers(uintptr_t* a, uintptr_t* b) {
    std::swap(*a, *b);
    return b;
}

// Zero stands for a computed length, so negative, zero, infinite and undefined values all switch
// the fixed length off.
void DimSetCircularLeaderLength(double length) { g_leaderLength = std::isfinite(length) && length > 0 ? length : 0; }
double DimGetCircularLeaderLength() { return g_leaderLength; }

int32_t DimGenerateCircular(int32_t family, int32_t variant, int32_t angleMode, uint64_t textEntity,
                            uint64_t measuredEntity, double angle, double toleranceExtent, const char* text,
                            GeoPoint point, DimPrimitive* primitives, int32_t capacity) {
    // The full capacity is demanded even when a layout fills fewer records, so the copy at the end
    // needs no further check.
    if (primitives == nullptr || capacity < kDimCircularRecords) return -1;
    const GeoPoint lastTextPoint = g_lastTextPoint;
    g = Circular{};
    g_lastTextPoint = lastTextPoint;
    uint8_t block2111[kHostDrawingBlockSize] = {};
    HostReadDrawingBlock2111(block2111);
    g.m = Double(block2111, 12);
    g.rebuild = DimIsRebuildMode() != 0;
    int32_t flags[5] = {1, 1, 1, 1, 1};
    DimGetProportionFlags(&flags[0], &flags[1], &flags[2], &flags[3], &flags[4]);
    g.batchMode = DimGetBatchMode();
    g.batch = g.batchMode != 0;
    if (g.batch) {
        DimGetAttributeSet(&g.set);
        // Batch mode takes its whole set from DimGetAttributeSet, and the flags are forced to 1 so
        // that font and height come from that set and not from the current text attributes.
        std::fill(std::begin(flags), std::end(flags), 1);
    } else {
        g.set = DimReadHostAttributes();
    }
    g.styleFlag = flags[0];
    g.heightFlag = flags[1];
    g.height = dim_set::Get<double>(dim_set::Bytes144(g.set), dim_set::kTextHeight);
    if (g.heightFlag == 0) {
        // The working text record only serves as a buffer here; DimCircularTextSetup fills it
        // again.
        uint8_t* work = DimWorkTextRecord();
        HostGetCurrentTextAttributes(work + kTextAttributes);
        g.height = Double(work, kHeight);
    }
    g.auxSetting = DimCircularAuxArcSetting();
    g.plus100 = variant >= 100;
    // Variant 106 becomes variant 6 with the arrows placed differently. The range check has to
    // follow this subtraction.
    if (g.plus100) variant -= 100;
    if (variant < 1 || variant > 10) return -1;
    g.family = family;
    g.variant = variant;
    g.angleMode = angleMode;
    g.textEntity = textEntity;
    g.measured = measuredEntity;
    g.angle = angle;
    g.p = point;
    DimCopyCut(g.text, text != nullptr ? text : "", sizeof g.text - 1);
    // On a landing the whole tolerance extent counts, elsewhere half: an extent of 8 gives 8 for
    // variants 6 to 8 and 4 for the others. The leader lengths and the text position use the same
    // value.
    g.T = variant >= 6 && variant <= 8 ? toleranceExtent : toleranceExtent / 2;
    g.S = DimGetTerminatorSize(g.set.block228[dim_set::kTerminatorType]);
    if (textEntity == 0 && g.text[0] == '\0') return -1;
    if (!DimCircularTextSetup()) return -1;
    DimBeginGeneration(primitives);
    const DimPrimitive& tpl = Slot(0);
    if (g.batch && (variant == 1 || variant == 6)) {
        const double a = DirectionOf(tpl.centre, g.p) * 180 / kPi;
        g.flip = GeoDistance(g.p, tpl.centre) > tpl.radius && std::fabs(a - angle) > 90;
    }
    if (!DimCircularPrepare()) return -1;
    // The distance is taken only now because DimCircularPrepare may have moved P; the layouts
    // compare it with the radius to tell inside from outside.
    g.d = GeoDistance(g.p, g.c);
    DimCircularTextAtCentre();
    // The array still holds records of earlier generations, and the layouts set only some fields,
    // so the records are cleared first. Record 0 is spared because the landing and bent leader
    // layouts read the template from it.
    for (int32_t i = 1; i < kDimCircularRecords; ++i) Slot(i) = DimPrimitive{};
    const int32_t result = RunLayout();
    if (result == 0) {
        if (variant == 9 && g_leaderLength > 0 && !g.batch && textEntity != 0) {
            DimCircularPlaceTextOnLeader();
        } else {
            DimCircularPlaceText();
        }
    }
    const int32_t shown = result == 0 ? g.n + g.preview : 0;
    // The caller's array is left untouched in this case, and the answer is 0.
    if (shown == 0) {
        if (result == kFailed) MoveCursorToCentre();
        return 0;
    }
    for (int32_t i = 1; i <= shown; ++i) {
        DimPrimitive& slot = Slot(i);
        if (i == kTextSlot) {
            slot.type = kText;
            std::memcpy(slot.text, g.text, sizeof g.text);
        } else if (i > g.n) {
            // Records after n are the text frame; type 9 marks them as lines for the preview only.
            slot.type = 9;
        } else if (slot.type != kArc) {
            slot.type = kLine;
        }
    }
    // The auxiliary arcs follow the frame. With n = 2 the frame is 3 to 6 and two arcs take 7 and
    // 8, so the count becomes 8. It is set directly because the layouts wrote by index, and
    // DimFinishGeneration copies by this count.
    for (int32_t i = 0; i < g.auxCount; ++i) Slot(shown + 1 + i) = g.aux[i];
    DimSharedPrimitives().count = shown + g.auxCount;
    return DimFinishGeneration(primitives);
}
