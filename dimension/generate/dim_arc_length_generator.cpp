// The arc-length dimension generator: measuring the arc between two points, the extension lines
// and the dimension arc, the value text (straight or along the arc) with its frame, the arc symbol
// and the outer arcs of a text beyond either end.
#include "dimension/generate/dim_arc_length_generator.h"

#include <cmath>
#include <cstring>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_attribute_settings.h"
#include "dimension/attributes/dim_settings_files.h"
#include "dimension/attributes/dim_units.h"
#include "dimension/generate/dim_generate_state.h"
#include "dimension/parts/dim_element_helpers.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_text_split.h"
#include "dimension/text/dim_value_format.h"
#include "dimension/text/dim_value_group_records.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_constants.h"
#include "geometry/geo_intersect_dispatch.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_coordinates.h"
#include "host/host_current_attributes.h"
#include "host/host_drawing_blocks.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"

namespace {

using namespace host_record;

constexpr double kPi = kGeoPi, kTwoPi = 2 * kGeoPi;
constexpr size_t kTextBytes = DimGenerateModuleState::kArcLengthTextBytes;
// Records are numbered from 1, since slot 0 belongs to the caller, so the highest usable index is
// one below the capacity.
constexpr int32_t kLastSlot = kDimPrimitiveCapacity - 1;
// Lengths of the attribute set's 228-byte block.
constexpr size_t kTextGap = 0, kExtensionGap = 8, kOvershoot = 16, kTailLength = 24, kLeaderLength = 40;
// Fields of the current text attributes (128-byte block).
constexpr size_t kCurrentHeight = kHeight - kTextAttributes, kCurrentWidthFactor = kWidthFactor - kTextAttributes,
                 kCurrentSpacing = kSpacing - kTextAttributes, kCurrentFont = kFontName - kTextAttributes,
                 kCurrentFlags = kTextFlags - kTextAttributes;
// Diameter of the symbol in front, in half character widths. With height 4 and width factor 1, hc
// is 2 and the radius is 1.41 * 2 = 2.82 paper units.
constexpr double kSymbolSize = 3 * 0.94;

// Both switches live outside the per-run state, so the reset at the start of a generation leaves
// them as they were set.
int32_t& g_frameOnly = DimGenerateModule().arcLengthFrameOnly;
int32_t& g_keepText = DimGenerateModule().arcLengthKeepText;

using Corners = DimGenerateModuleState::Corners;
using ArcLength = DimGenerateModuleState::ArcLength;
// Working state of one generation, through which the helpers below hand on their results. Their
// order of calls therefore matters: each reads fields that an earlier one filled.
ArcLength& g = DimGenerateModule().arcLength;

DimPrimitive* Slots() { return DimSharedPrimitives().records; }
int32_t& Count() { return DimSharedPrimitives().count; }

double Length(size_t offset) { return dim_set::Get<double>(g.set.block228, offset); }
GeoPoint U(double angle) { return {std::cos(angle), std::sin(angle)}; }
GeoPoint Add(GeoPoint p, double length, GeoPoint u) { return {p.x + length * u.x, p.y + length * u.y}; }
GeoPoint Polar(GeoPoint centre, double radius, double angle) { return Add(centre, radius, U(angle)); }
// An angle in [0, 2 pi), through (-pi, pi] and degrees.
double Reduce(double angle) {
    // An angle of -pi / 2 becomes -90 degrees, then 270, and comes back as 3 pi / 2.
    double degrees = GeoRadiansToDegrees(angle);
    if (degrees < 0) degrees += 360;
    return degrees * kPi / 180;
}
double AngleFromCentre(GeoPoint p) { return Reduce(GeoPointAngle(g.c, p)); }
GeoPoint Unit(GeoPoint from, GeoPoint to) {
    GeoPoint u{};
    GeoUnitDirection(&u, from, to);
    return u;
}

// ---- the text record ----

uint8_t* TextBlock() { return dim_set::Bytes144(g.set); }

// Sizes come from the state but the font from the attribute set, so PrepareText has to fill both
// first. Alignment 6 is the default here; StraightText replaces it when the symbol stands in
// front.
void SetTextSizes(uint8_t* record, double spacing) {
    Set<uint16_t>(record, kType, kText);
    Set<double>(record, kHeight, g.h);
    Set<double>(record, kWidthFactor, g.w);
    Set<double>(record, kSpacing, spacing);
    std::memcpy(record + kFontName, TextBlock() + dim_set::kTextFont, dim_set::kTextFontBytes);
    record[kAlignment] = 6;
    Set<uint16_t>(record, kTextFlags, Get<uint16_t>(record, kTextFlags) | kTextPaperSizes);
}

// The count is in bytes, so a two-byte character counts twice.
void SetString(uint8_t* record, const char* text) {
    SetText(record, text);
    Set<uint16_t>(record, kCharCount, static_cast<uint16_t>(std::strlen(text)));
}

// The frame must be brought up to date before the corners are asked for. Callers rely on the
// corner order: 0 and 1 bound the start of the text, 2 and 3 its end, so the distance from 1 to 2
// is its length.
Corners Frame(uint8_t* record) {
    GeoUpdateTextFrame(record);
    Corners f;
    GeoTextEntityCorners(record, &f.c[0], &f.c[1], &f.c[2], &f.c[3]);
    return f;
}

// The text sizes from the dimension text element (the first form reads its string too) or the
// current text attributes, and the length of the text in a record of them.
void PrepareText(bool first) {
    uint8_t element[kHostEntityRecordBytes];
    uint8_t* text = TextBlock();
    // Cleared because an edit runs this method a second time, from RecomputeText.
    g.baseAngle = 0;
    if (g.textElement != 0 && HostReadEntity(g.textElement, 0, element) && Type(element) == kText) {
        std::memcpy(g.work, element, sizeof element);
        g.h = Get<double>(element, kHeight);
        g.w = Get<double>(element, kWidthFactor);
        g.sp = Get<double>(element, kSpacing);
        // With the keep-text switch set, the caller's string stays and the element gives only its
        // sizes and direction.
        if (first && g_keepText == 0) DimCopyCut(g.text, Text(element), kTextBytes - 1);
        g.baseAngle = Reduce(GeoVectorAngle(Point(element, kBaseCos)));
    } else {
        std::memset(g.work, 0, sizeof g.work);
        HostGetCurrentTextAttributes(g.work + kTextAttributes);
        const uint8_t* current = g.work + kTextAttributes;
        // A zero style flag lets the current text attributes replace those of the set. They are
        // written into the set as well as used, because SetTextSizes reads the font from there.
        if (g.styleFlag == 0) {
            dim_set::Set<uint16_t>(text, dim_set::kTextFlags, Get<uint16_t>(current, kCurrentFlags));
            dim_set::Set<uint16_t>(text, dim_set::kTextStyle, Get<uint16_t>(current, 0));
            dim_set::Set<double>(text, dim_set::kTextWidthFactor, Get<double>(current, kCurrentWidthFactor));
            dim_set::Set<double>(text, dim_set::kTextSpacing, Get<double>(current, kCurrentSpacing));
            std::memcpy(text + dim_set::kTextFont, current + kCurrentFont, dim_set::kTextFontBytes);
        }
        // Height has its own flag, so it can follow the current attributes while the style stays
        // with the set, or the reverse.
        if (g.heightFlag == 0) dim_set::Set<double>(text, dim_set::kTextHeight, Get<double>(current, kCurrentHeight));
        g.h = dim_set::Get<double>(text, dim_set::kTextHeight);
        g.w = dim_set::Get<double>(text, dim_set::kTextWidthFactor);
        g.sp = dim_set::Get<double>(text, dim_set::kTextSpacing);
    }
    // Half a character width in paper units, the measure for the symbol and its distances: height
    // 5 with width factor 0.8 gives 2.
    g.hc = g.h * g.w / 2;
    // Measured on a copy, so that g.work stays the template for the records placed later.
    uint8_t measure[kHostEntityRecordBytes];
    std::memcpy(measure, g.work, sizeof measure);
    SetTextSizes(measure, g.sp);
    SetString(measure, g.text);
    SetPoint(measure, kBaseCos, U(g.baseAngle));
    SetPoint(measure, kOrigin, {0, 0});
    Set<double>(measure, kOffsetX, 0);
    Set<double>(measure, kOffsetY, 0);
    Set<uint16_t>(measure, kLayer, static_cast<uint16_t>(DimGetOutputLayer()));
    Set<int16_t>(measure, kColour, 0);
    const Corners f = Frame(measure);
    // A first length only; the measuring call of StraightText replaces it with one that includes a
    // margin.
    g.tw = GeoDistance(f.c[1], f.c[2]);
}

// ---- measuring ----

// The point of the element on the radial line from the centre through `p`: the nearer of the
// crossings (the second at equal distance). False when there is none or the first lies only on
// the radial line's extension.
bool Project(const uint8_t* element, GeoPoint p, GeoPoint* out) {
    // Starting from a copy of the element lets the line share its other attributes, such as the
    // layer; only type and end points are replaced.
    uint8_t line[kHostEntityRecordBytes];
    std::memcpy(line, element, sizeof line);
    Set<uint16_t>(line, kType, kLine);
    SetPoint(line, kLineStart, g.c);
    SetPoint(line, kLineEnd, p);
    GeoPoint x0{}, x1{};
    uint16_t f0 = 0, f1 = 0;
    GeoIntersectEntities(line, element, &x0, &f0, &x1, &f1);
    if (f0 == 0 || f0 == 2) return false;
    *out = f1 != 0 && GeoDistance(x1, p) <= GeoDistance(x0, p) ? x1 : x0;
    return true;
}

// The text of an edit: the bare number of the arc length in the dimension's unit and format.
bool RecomputeText(const uint8_t* element) {
    // The kept change settings apply only while drawTimeFlg is 0. Each of them also needs its own
    // flag; otherwise the value read from the existing text stands.
    const DimChangeDimSettings& rules = DimKeptChangeDimSettings();
    const bool change = rules.drawTimeFlg == 0;
    int32_t unit = DimGetGroupUnitCode(g.textElement);
    if (change && rules.unitFlg != 0) unit = rules.dimUnit;
    // The length is radius times sweep, converted to the unit and multiplied by the radius field
    // of slot 0. The caller fills that slot, and the generator keeps it when it clears the others.
    double v = DimLengthToUnitCode(unit, g.r * g.sigma) * Slots()[0].radius;
    int32_t grouping = 0;
    char prefix[kTextBytes], number[kTextBytes], suffix[kTextBytes];
    // Only the grouping is used from the split; prefix and suffix are dropped, so the new text
    // holds the number alone.
    DimSplitText(g.textElement, &grouping, prefix, number, suffix);
    if (change && rules.commaFlg != 0) grouping = rules.commaNo;
    int32_t flag = 0, format = 1;
    // Formats with zero suppression start at 3: a flag of 2 gives format 5, and taking 3 off again
    // below stores 2. When no flag can be read the format stays 1.
    if (DimGetZeroSuppression(g.textElement, &flag) != 0) {
        format = (change && rules.zeroSupFlg != 0 ? rules.chgZeroSupFlg : flag) + 3;
    }
    int32_t precision = 0;
    DimGetTextPrecision(g.textElement, &precision);
    if (change && rules.decimalFlg != 0) precision = rules.decimalNo;
    g.unit = unit;
    g.grouping = grouping;
    g.zeroSuppression = format - 3;
    g.precision = precision;
    HostLengthToStored(Layer(element), &v);
    char formatted[kDimValueTextSize] = {};
    if (DimFormatValue(v, formatted, format, precision, grouping) == 0) return false;
    DimCopyCut(g.text, formatted, kTextBytes - 1);
    // The string has changed, so its length must be measured again. Passing false keeps the
    // element's old string from overwriting the new one.
    PrepareText(false);
    return true;
}

// Needs the centre, the radius and both projected points. It leaves the angles, the sweep, the
// direction of the parallel extension lines and the angle of the offset point for the steps that
// follow.
bool Measure(const uint8_t* element, GeoPoint q) {
    g.a1 = AngleFromCentre(g.p1);
    g.a2 = AngleFromCentre(g.p2);
    // The sweep runs counter-clockwise from the first point to the second. From 350 to 20 degrees
    // the difference is -330, which becomes 30.
    double degrees = (g.a2 - g.a1) * 180 / kPi;
    if (degrees < 0) degrees += 360;
    g.sigma = degrees * kPi / 180;
    // The direction runs from the second point to the first; a quarter turn added to it points
    // from the chord towards the middle of the arc.
    g.chi = Reduce(GeoPointAngle(g.p2, g.p1));
    // Has to follow the sweep, from which the new number is computed.
    if (g.editMode != kDimArcLengthNew && !RecomputeText(element)) return false;
    // Sign for parallel extension lines: 1 for a sweep up to a half turn, -1 beyond it, where the
    // lines must leave on the other side of the chord. From 350 to 20 degrees the second condition
    // of the first branch holds and gives 1; from 0 to 270 it stays -1.
    g.g = -1;
    if ((g.a1 >= kPi && ((g.a1 <= g.a2 && g.a2 <= kTwoPi) || (0 <= g.a2 && g.a2 <= g.a1 + kPi - kTwoPi))) ||
        (g.a1 < kPi && g.a1 <= g.a2 && g.a2 <= g.a1 + kPi)) {
        g.g = 1;
    } else if (g.kind == kDimArcLengthParallel && g.tau > std::fabs(std::fabs(g.a1 - g.a2) - kPi)) {
        // Near a half turn rounding could tip the sign either way, so for parallel lines a
        // difference within the tolerance counts as a half turn.
        g.g = 1;
    }
    g.thq = AngleFromCentre(q);
    GeoMidpoint(&g.m, g.p1, g.p2);
    return true;
}

// ---- extension lines and the dimension arc ----

void SetLine(int32_t slot, int32_t kind, GeoPoint start, GeoPoint end) {
    // Terminators are cleared too, as a slot may be written more than once: slots 1 and 2 first
    // hold trial lines and then the final ones.
    DimPrimitive& line = Slots()[slot];
    line.type = kLine;
    line.kind = kind;
    line.startTerminator = 0;
    line.endTerminator = 0;
    line.start = start;
    line.end = end;
}

void SetArc(DimPrimitive& arc, int32_t kind, double radius, GeoPoint centre, GeoPoint from, GeoPoint to,
            int32_t startTerminator, int32_t endTerminator, uint16_t type = kArc) {
    arc.type = type;
    arc.kind = kind;
    arc.radius = radius;
    arc.centre = centre;
    arc.startDirection = from;
    arc.endDirection = to;
    arc.arcDirection = 0;
    arc.startTerminator = startTerminator;
    arc.endTerminator = endTerminator;
}

// Where the segment of `slot` meets the dimension circle; slots 1 and 2 give the dimension arc's
// start and end direction.
bool MeetCircle(int32_t slot, GeoPoint* out) {
    const DimPrimitive& p = Slots()[slot];
    uint8_t line[kHostEntityRecordBytes] = {}, circle[kHostEntityRecordBytes] = {};
    Set<uint16_t>(line, kType, kLine);
    SetPoint(line, kLineStart, p.start);
    SetPoint(line, kLineEnd, p.end);
    Set<uint16_t>(circle, kType, kCircle);
    SetPoint(circle, kCentre, g.c);
    Set<double>(circle, kRadius, g.rd);
    GeoPoint x[2] = {};
    uint16_t f[2] = {};
    GeoIntersectEntities(line, circle, &x[0], &f[0], &x[1], &f[1]);
    // When both crossings carry flag 5, the one nearer the offset point wins, the second on a tie.
    // Otherwise a crossing flagged 5 goes before one flagged 6, and any other flag counts as no
    // crossing.
    int which = -1;
    if (f[0] == 5 && f[1] == 5) {
        which = GeoDistance(x[0], g.q) < GeoDistance(x[1], g.q) ? 0 : 1;
    } else {
        for (uint16_t flag : {uint16_t{5}, uint16_t{6}}) {
            for (int i = 0; i < 2 && which < 0; ++i) {
                if (f[i] == flag) which = i;
            }
        }
    }
    if (which < 0) return false;
    *out = x[which];
    // The directions are parked in slot 3 before that slot becomes an arc; ExtensionLines passes
    // them back to SetArc.
    if (slot == 1) Slots()[3].startDirection = Unit(g.c, *out);
    if (slot == 2) Slots()[3].endDirection = Unit(g.c, *out);
    return true;
}

bool ExtensionLines() {
    const double eG = Length(kExtensionGap), ov = Length(kOvershoot);
    GeoPoint dir[2];
    const GeoPoint p[2] = {g.p1, g.p2};
    // The sign turns the lines inward when the dimension circle is smaller than the measured one;
    // parallel lines also take the side found by Measure.
    const double factor = g.kind == kDimArcLengthRadial ? g.s : g.g * g.s;
    for (int i = 0; i < 2; ++i) {
        dir[i] = U(g.kind == kDimArcLengthRadial ? (i == 0 ? g.a1 : g.a2) : g.chi + kPi / 2);
        // Trial lines from the measured points, only there to find the crossings with the
        // dimension circle. The final ones overwrite them below.
        SetLine(i + 1, 0, p[i], Add(p[i], g.length * factor, dir[i]));
    }
    // Slots 1 to 3 are taken, so until the text is placed the count names the next free slot.
    Count() = 4;
    GeoPoint x[2];
    if (!MeetCircle(1, &x[0]) || !MeetCircle(2, &x[1])) return false;
    // Slot 3 serves for a moment as the line from the centre to the offset point, which gives the
    // text anchor on the circle. It becomes the dimension arc at the end.
    Slots()[3].start = g.c;
    Slots()[3].end = g.q;
    if (!MeetCircle(3, &g.qa)) return false;
    const int32_t kind = g.kind == kDimArcLengthRadial ? 180 : 181;
    // The final lines leave the gap free and pass the circle by the overshoot. For a radial line
    // with point at radius 100, circle 120, gap 2 and overshoot 3 it runs from 102 to 123; with
    // circle 80 the factor is -1 and it runs from 98 to 77.
    for (int i = 0; i < 2; ++i) {
        SetLine(i + 1, kind, Add(p[i], eG * factor, dir[i]),
                Add(p[i], (GeoDistance(p[i], x[i]) + ov) * factor, dir[i]));
    }
    DimPrimitive& arc = Slots()[3];
    SetArc(arc, 182, g.rd, g.c, arc.startDirection, arc.endDirection, 1, 1);
    return true;
}

// ---- the text ----

int32_t TextKind(int32_t position) {
    const int32_t base = position == 1 ? 184 : position == 2 ? 186 : 182;
    return base + (g.kind == kDimArcLengthParallel ? 1 : 0);
}

// The straight text at slot 4 (the measuring call only measures it) and its frame lines after it.
void StraightText(int32_t position, bool measuring) {
    uint8_t* record = DimWorkTextRecord();
    std::memcpy(record, g.work, kHostEntityRecordBytes);
    double spacing = g.sp;
    // With the symbol in front the spacing comes from the current text attributes instead of the
    // prepared state, and is kept for SymbolInFront.
    if (g.arcMode == kDimArcSymbolInFront) {
        uint8_t current[kTextAttributeBytes] = {};
        HostGetCurrentTextAttributes(current);
        spacing = Get<double>(current, kCurrentSpacing);
    }
    SetTextSizes(record, spacing);
    Set<uint16_t>(record, kKind, static_cast<uint16_t>(TextKind(measuring ? 0 : position)));
    SetString(record, g.text);
    const double gap = Length(kTextGap);
    GeoPoint origin;
    double angle;
    // In the lower half the text goes on the side towards the centre and is turned so that it does
    // not stand on its head. At 270 degrees the angle is 270 - 270 = 0, and at 90 degrees in the
    // other branch it is 90 - 90 = 0.
    if (g.lower) {
        origin = Add(g.qa, -gap, U(g.thq));
        angle = g.thq - 3 * kPi / 2;
        if (angle < 0) angle += kTwoPi;
    } else {
        origin = Add(g.qa, gap, U(g.thq));
        angle = g.thq - kPi / 2;
    }
    // Kept before the shift below, because SymbolAbove builds its arc from the middle of the text.
    g.z = origin;
    if (g.arcMode == kDimArcSymbolInFront) {
        record[kAlignment] = 3;
        // Alignment 3 goes with an origin half a text length back along the reading direction, so
        // the text still spreads to both sides of the anchor.
        origin = Add(origin, -g.tw / 2, U(angle));
    }
    SetPoint(record, kOrigin, origin);
    SetPoint(record, kBaseCos, U(angle));
    const Corners f = Frame(record);
    // The measuring call writes this slot as well, but does not raise the count, so the real text
    // overwrites it.
    DimStoreTextPrimitive(Count());
    if (measuring) {
        // The overshoot length is added as a margin; later positions and the outer arcs use this
        // longer value.
        g.tw = GeoDistance(f.c[1], f.c[2]) + Length(kOvershoot);
        return;
    }
    g.straight = f;
    g.textOrigin = origin;
    g.textSpacing = spacing;
    for (int32_t i = 0; i < 4; ++i) {
        SetLine(Count() + 1 + i, 0, f.c[i], f.c[(i + 1) % 4]);
        Slots()[Count() + 1 + i].type = 9;
    }
    // From here the count names the last slot in use instead of the next free one. With a symbol
    // that is the slot reserved for it, which the symbol method fills.
    Count() += 4 + (g.arcMode != kDimArcSymbolNone ? 1 : 0);
}

// One record per character along a circle about the centre, then the frame of two edges and two
// arcs.
void TextAlongArc(int32_t position) {
    uint8_t* record = DimWorkTextRecord();
    std::memcpy(record, g.work, kHostEntityRecordBytes);
    SetTextSizes(record, g.sp);
    Set<uint16_t>(record, kKind, static_cast<uint16_t>(TextKind(position)));
    const double gap = Length(kTextGap);
    const GeoPoint normal = U(g.thq), tangent = U(g.thq + kPi / 2);
    GeoPoint b0 = Add(g.qa, g.lower ? -gap : gap, normal);
    // The radius must be taken before the shifts below, which start again from the anchor on the
    // dimension circle. After them b0 supplies only the starting angle.
    const double rho = GeoDistance(g.c, b0);
    // The text length is a drawing length; the height (paper units) becomes one by the scale.
    const double half = g.h / g.k / 2;
    // Characters run clockwise in the upper half and counter-clockwise in the lower, so the start
    // is moved against the reading direction. With length 20 and half height 2, a text within the
    // range starts 8 back, and one that must end near the anchor 18 back. The two remaining cases
    // start at the anchor and run away from the dimension.
    if (position == 0) {
        b0 = Add(g.qa, (g.lower ? -1 : 1) * (g.tw / 2 - half), tangent);
    } else if (position == 1 && !g.lower) {
        b0 = Add(g.qa, g.tw - half, tangent);
    } else if (position == 2 && g.lower) {
        b0 = Add(g.qa, -(g.tw - half), tangent);
    }
    double theta = GeoSafeAtan2(b0.y - g.c.y, b0.x - g.c.x);
    GeoPoint at = Polar(g.c, rho, theta);
    double delta = 0;
    bool shifted = false;
    const char* p = g.text;
    for (int32_t index = 0; *p != '\0'; ++index) {
        const size_t bytes = DimCharBytes(p);
        char* character = g.character;
        std::memset(character, 0, sizeof g.character);
        std::memcpy(character, p, bytes);
        p += bytes;
        // The first two-byte character after a one-byte one moves on by half the previous
        // character's angle. Only its own position changes, not theta, so the following characters
        // are placed without the shift. The first character of the text is exempt.
        if (bytes == 2 && index > 0 && !shifted) {
            at = Polar(g.c, rho, g.lower ? theta + delta / 2 : theta - delta / 2);
            shifted = true;
        } else if (bytes == 1) {
            shifted = false;
        }
        // Upright at the top and at the bottom: theta of 90 degrees gives 360, and 270 gives 0 in
        // the lower half.
        const double phi = g.lower ? theta - 3 * kPi / 2 : theta + 3 * kPi / 2;
        SetString(record, character);
        SetPoint(record, kBaseCos, U(phi));
        SetPoint(record, kOrigin, at);
        const Corners f = Frame(record);
        // Even when the characters are not stored their corners are computed, since the frame and
        // the symbol depend on them.
        if (g_frameOnly == 0) {
            DimStoreTextPrimitive(Count());
            ++Count();
        }
        // The angle a character takes up is its width over the radius: 5 at radius 100 is 0.05.
        delta = GeoDistance(f.c[0], f.c[3]) / rho;
        if (index == 0) {
            g.firstC1 = f.c[0];
            g.firstC2 = f.c[1];
            g.firstOrigin = at;
        }
        g.lastC3 = f.c[2];
        g.lastC4 = f.c[3];
        g.lastOrigin = at;
        theta += g.lower ? delta : -delta;
        at = Polar(g.c, rho, theta);
    }
    const int32_t c = Count();
    SetLine(c, 0, g.firstC1, g.firstC2);
    SetLine(c + 1, 0, g.lastC3, g.lastC4);
    Slots()[c].type = Slots()[c + 1].type = 9;
    GeoPoint outer[2] = {Unit(g.c, g.firstC1), Unit(g.c, g.lastC4)};
    GeoPoint inner[2] = {Unit(g.c, g.firstC2), Unit(g.c, g.lastC3)};
    // Arcs run counter-clockwise from start to end, but an upper text reads clockwise, so its
    // first and last corners change places.
    if (!g.lower) {
        std::swap(outer[0], outer[1]);
        std::swap(inner[0], inner[1]);
    }
    SetArc(Slots()[c + 2], 0, GeoDistance(g.c, g.firstC1), g.c, outer[0], outer[1], 0, 0, 10);
    SetArc(Slots()[c + 3], 0, GeoDistance(g.c, g.lastC3), g.c, inner[0], inner[1], 0, 0, 10);
    // The four frame records end at c + 3, so the count again names the last slot used, or the one
    // reserved for the symbol.
    Count() += 3 + (g.arcMode != kDimArcSymbolNone ? 1 : 0);
    GeoMidpoint(&g.z, g.firstOrigin, g.lastOrigin);
    // SymbolInFront works back from the last character, not from the first.
    g.textOrigin = g.lastOrigin;
}

// Arc over the whole text: its ends lie one paper unit beyond the top corners, and its centre one
// text length away on the other side of the text. In the lower half the sign turns both towards
// the opposite side, because the top of the text faces the centre there.
void SymbolAbove() {
    const double t = g.lower ? -1 : 1;
    GeoPoint e1 = g.alongArc != 0 ? g.lastC4 : g.straight.c[3];
    GeoPoint e2 = g.alongArc != 0 ? g.firstC1 : g.straight.c[0];
    e1 = Add(e1, t / g.k, U(GeoPointAngle(g.c, e1)));
    e2 = Add(e2, t / g.k, U(GeoPointAngle(g.c, e2)));
    const GeoPoint centre = Add(g.z, -t * g.tw, U(GeoPointAngle(g.c, g.z)));
    SetArc(Slots()[Count()], 188, GeoDistance(centre, e1), centre, Unit(centre, e1), Unit(centre, e2), 0, 0);
}

void SymbolInFront() {
    const double n = static_cast<double>(std::strlen(g.text));
    const double phi0 = GeoSafeAtan2(g.textOrigin.y - g.c.y, g.textOrigin.x - g.c.x);
    const double rho0 = GeoDistance(g.c, g.textOrigin);
    // Angle from the last character back to the symbol: n - 0.5 half widths for the text and 1.5
    // more for the symbol. With hc 2, scale 1, four bytes and radius 100 this is 0.07 + 0.03 =
    // 0.1. The byte count makes a two-byte character count as two half widths.
    const double r = (1.5 * g.hc / g.k) / rho0 + (g.hc / g.k) * (n - 0.5) / rho0;
    const double t = g.lower ? -1 : 1;
    GeoPoint from, to, centre;
    if (g.alongArc != 0) {
        // Both branches draw a half circle that bulges towards the top of the text: away from the
        // centre in the upper half, towards it in the lower.
        from = g.lower ? U(phi0 - r + kPi / 2) : U(phi0 + r - kPi / 2);
        to = g.lower ? U(phi0 - r + 3 * kPi / 2) : U(phi0 + r + kPi / 2);
        // A quarter of the symbol size is half its radius; lowering the centre by that much sets
        // the half circle evenly about the middle of the text height.
        centre = Polar(g.c, rho0 + t * (g.h / 2 - (kSymbolSize / 4) * g.hc) / g.k, phi0 + t * r);
    } else {
        from = g.lower ? U(g.thq + kPi / 2) : U(g.thq - kPi / 2);
        to = g.lower ? U(g.thq + 3 * kPi / 2) : U(g.thq + kPi / 2);
        GeoPoint mc{};
        GeoMidpoint(&mc, g.straight.c[0], g.straight.c[1]);
        // Moves from the middle of the starting edge to the place before the text, which lies on
        // opposite sides for the upper and lower half.
        centre = Add(mc, t * (1.5 * g.hc + g.textSpacing) / g.k, U(g.thq + kPi / 2));
        centre = Add(centre, -t * (kSymbolSize / 4) * g.hc / g.k, U(g.thq));
    }
    g.z = centre;
    SetArc(Slots()[Count()], 189, (kSymbolSize / 2) * g.hc / g.k, centre, from, to, 0, 0);
}

// The end of a text outside, as an angle from the centre; `side` +1 beyond the end, -1 beyond
// the start.
double OutsideTextEnd(double side) {
    const double gap = Length(kTextGap);
    if (g.arcMode == kDimArcSymbolInFront && g.alongArc != 0) {
        // Along the arc, text and symbol are an arc length, so dividing by the radius gives the
        // angle; the symbol takes three half widths.
        return AngleFromCentre(g.q) + side * (g.tw + 3 * g.hc / g.k) / (g.rd + gap);
    }
    // A straight text is centred on its anchor and reaches out by half its length, while one along
    // the arc lies wholly on one side of it.
    double distance = g.alongArc != 0 ? g.tw : g.tw / 2;
    if (g.arcMode == kDimArcSymbolInFront) distance = g.tw / 2 + (1.5 * g.hc + g.sp / 2) / g.k;
    return AngleFromCentre(Add(g.q, distance, U(g.thq + side * kPi / 2)));
}

// Runs last, once the count names the last used slot. The dimension arc gives up its terminators
// to two outer arcs: one runs on past the text, the other is a short tail at the far end. Each has
// its terminator where it meets the dimension arc.
void OutsideArcs() {
    DimPrimitive& arc = Slots()[3];
    arc.startTerminator = arc.endTerminator = 0;
    // Lengths become angles on the dimension circle: a tail of 5 at radius 100 is 0.05.
    const double tail = Length(kTailLength) / g.rd, leader = Length(kLeaderLength) / g.rd;
    DimPrimitive& first = Slots()[Count() + 1];
    DimPrimitive& second = Slots()[Count() + 2];
    const double beta = GeoVectorAngle(g.position == 1 ? arc.startDirection : arc.endDirection);
    if (g.position == 1) {
        const double alpha = OutsideTextEnd(1);
        SetArc(first, 184, g.rd, g.c, arc.endDirection, U(Reduce(alpha + leader)), 1, 0);
        SetArc(second, 187, g.rd, g.c, U(beta - tail), arc.startDirection, 0, 1);
    } else {
        SetArc(first, 185, g.rd, g.c, arc.endDirection, U(beta + tail), 1, 0);
        const double alpha = OutsideTextEnd(-1);
        SetArc(second, 186, g.rd, g.c, U(Reduce(alpha - leader)), arc.startDirection, 0, 1);
    }
    Count() += 2;
}

// Where the text stands: 0 within the dimension's angular range, 1 beyond its end, 2 beyond its
// start.
int32_t TextPosition() {
    if (g.editMode != kDimArcLengthNew) return 0;
    double a = g.a1, b = g.a2;
    // Parallel lines reach the dimension circle at other angles than the measured points, so their
    // outer ends bound the range.
    if (g.kind == kDimArcLengthParallel) {
        a = AngleFromCentre(Slots()[1].end);
        b = AngleFromCentre(Slots()[2].end);
    }
    const double t = g.thq;
    // A start angle above the end angle means that the range passes through zero, and is tested in
    // two pieces.
    if (a > b ? (a < t && t < kTwoPi) || (0 <= t && t < b) : a <= t && t < b) return 0;
    // The angle opposite the middle of the range divides the outside in two. For 30 to 90 degrees
    // it is 60 + 180 = 240, so 100 lies beyond the end and 300 beyond the start.
    const double e = a > b ? b - g.sigma / 2 + kPi : a + g.sigma / 2 + kPi;
    // Here the dividing angle itself has passed a full turn. For 200 to 260 degrees it is 410,
    // that is 50, so 20 counts as beyond the end and 100 as beyond the start.
    if (e >= kTwoPi) return t <= e - kTwoPi || (b <= t && t <= e) ? 1 : 2;
    return b <= t && t <= e ? 1 : 2;
}

void Anchor() {
    const double mid = g.a1 * 180 / kPi + g.sigma * 180 / kPi / 2, band = g.sigma * 180 / kPi / 10;
    const double degrees = g.thq * 180 / kPi;
    // A text within a tenth of the sweep from the middle snaps to it, and edits centre the text
    // regardless. For 30 to 90 degrees, angles from 54 to 66 become 60.
    if ((mid - band <= degrees && degrees <= mid + band) || g.editMode != kDimArcLengthNew) {
        g.thq = mid * kPi / 180;
        g.qa = Polar(g.c, g.rd, g.thq);
    }
    // Worked out again because the snap may have moved the angle. Exactly 0 and 180 degrees count
    // as upper.
    g.lower = kPi < g.thq && g.thq < kTwoPi;
    if (g.arcMode != kDimArcSymbolInFront) return;
    if (g.alongArc == 0) {
        // The text moves along its reading direction to make room for the symbol before it.
        g.qa = Add(g.qa, (g.lower ? 1 : -1) * (1.5 * g.hc + g.sp) / g.k, U(g.thq + kPi / 2));
    } else if (g.position == 0) {
        const double e = 1.5 * g.hc / g.k / g.rd;
        g.qa = Polar(g.c, g.rd, g.lower ? g.thq + e : g.thq - e);
    } else {
        // Only a text that starts at the anchor has to give way, by the full three half widths:
        // with hc 2, scale 1 and radius 100 that is 0.06. In the other two cases the symbol stands
        // at the far end, where OutsideTextEnd allows for it.
        const double f = 3 * g.hc / g.k / GeoDistance(g.c, g.qa);
        if (g.position == 1 && g.lower) g.qa = Polar(g.c, g.rd, g.thq + f);
        if (g.position == 2 && !g.lower) g.qa = Polar(g.c, g.rd, g.thq - f);
    }
}

// The records a text along the arc needs: the characters, the frame, the symbol and the outer
// arcs after the three first records.
bool AlongArcFits() {
    if (g.alongArc == 0) return true;
    int32_t characters = 0;
    for (const char* p = g.text; *p != '\0'; p += DimCharBytes(p)) ++characters;
    // Six characters with a symbol and outer arcs need 3 + 6 + 4 + 1 + 2 = 16 records.
    // TextAlongArc does not check the capacity itself, so this test has to come before it.
    const int32_t needed = 3 + (g_frameOnly != 0 ? 0 : characters) + 4 + (g.arcMode != kDimArcSymbolNone ? 1 : 0) +
                           (g.position != 0 ? 2 : 0);
    return needed <= kLastSlot;
}

// The order is fixed: measuring gives the length, the position decides how many records are
// needed, and Anchor settles the final angle before text is placed. The symbol then fills its
// reserved slot and the outer arcs are appended.
bool PlaceText() {
    g.lower = kPi < g.thq && g.thq < kTwoPi;
    StraightText(0, true);
    g.position = TextPosition();
    if (!AlongArcFits()) return false;
    Slots()[3].kind = g.position == 0 ? 182 : 183;
    Anchor();
    if (g.alongArc != 0) {
        TextAlongArc(g.position);
    } else {
        StraightText(g.position, false);
    }
    if (g.arcMode == kDimArcSymbolAbove) SymbolAbove();
    if (g.arcMode == kDimArcSymbolInFront) SymbolInFront();
    if (g.position != 0) OutsideArcs();
    return true;
}

void ReadSettings() {
    const double scale = DimPositiveDrawingScale();
    // The scale is a divisor throughout, so a value that is not positive is replaced by 1.
    g.k = scale > 0 ? scale : 1.0;
    uint8_t block[kHostDrawingBlockSize] = {};
    HostReadDrawingBlock2111(block);
    g.tau = Get<double>(block, 12);
    if (DimGetBatchMode() != 0) {
        DimGetAttributeSet(&g.set);
    } else {
        g.set = DimReadHostAttributes();
    }
    int32_t colour = 1, line = 1, leader = 1;
    DimGetProportionFlags(&g.styleFlag, &g.heightFlag, &colour, &line, &leader);
    if (g.heightFlag == 0) {
        uint8_t current[kTextAttributeBytes] = {};
        HostGetCurrentTextAttributes(current);
        dim_set::Set<double>(TextBlock(), dim_set::kTextHeight, Get<double>(current, kCurrentHeight));
    }
    int32_t terminator = 0, style = 0, count = 0;
    double height = 0;
    // Only zero suppression, precision, grouping and unit are kept; for an edit RecomputeText
    // replaces them with those of the existing text.
    DimGetAttributeSettings(0, &g.zeroSuppression, &g.precision, &terminator, &style, &height, &count, &g.grouping,
                            &g.unit);
}

}  // namespace

// Answers the number of records, or 0 when the input cannot be dimensioned. Moving an end also
// writes the offset point into the caller's first or second point.
int32_t DimGenerateArcLength(int32_t editMode, int32_t kind, int32_t /*sharedMode*/, int32_t alongArc,
                             uint64_t textElement, uint64_t element, double radius, double /*toleranceExtent*/,
                             const char* text, GeoPoint* firstPoint, GeoPoint* secondPoint, const GeoPoint* offsetPoint,
                             DimPrimitive* primitives) {
    if (primitives == nullptr || firstPoint == nullptr || secondPoint == nullptr || offsetPoint == nullptr) return 0;
    g = ArcLength{};
    g.editMode = editMode;
    g.kind = kind;
    g.textElement = textElement;
    g.alongArc = alongArc;
    ReadSettings();
    if (editMode == kDimArcLengthMoveFirst || editMode == kDimArcLengthMoveSecond) {
        double gap = 0, overshoot = 0;
        // A moved dimension keeps the gap and overshoot it was drawn with, where they can be read,
        // instead of those of the set.
        if (DimGetExtensionLengths(textElement, &gap, &overshoot) != 0) {
            dim_set::Set<double>(g.set.block228, kExtensionGap, gap);
            dim_set::Set<double>(g.set.block228, kOvershoot, overshoot);
        }
    }
    DimBeginGeneration(primitives);
    // Clearing starts at 1 because slot 0 carries input: its centre in batch mode 1 and its radius
    // for the text of an edit.
    for (int32_t i = 1; i < kDimPrimitiveCapacity; ++i) Slots()[i] = DimPrimitive{};
    primitives[0].type = 0;
    g.batch1 = DimGetBatchMode() == 1;
    // In this mode there is no element to read: the centre comes from slot 0 and the points are
    // used as given. The along-arc argument carries the symbol mode instead, so the text is
    // straight.
    if (g.batch1) {
        g.c = Slots()[0].centre;
        g.p1 = *firstPoint;
        g.p2 = *secondPoint;
        g.r = GeoDistance(g.c, g.p1);
        g.arcMode = alongArc;
        g.alongArc = 0;
        DimSetBatchArcFlag(g.arcMode);
    }
    DimCopyCut(g.text, text, kTextBytes - 1);
    // An empty string is accepted with a text element, since PrepareText can read the string from
    // it.
    if (textElement == 0 && g.text[0] == '\0') return 0;
    if (editMode == kDimArcLengthMoveFirst) *firstPoint = *offsetPoint;
    if (editMode == kDimArcLengthMoveSecond) *secondPoint = *offsetPoint;
    if (!g.batch1) {
        // The general flag is read first, then the one belonging to the existing dimension may
        // replace it.
        DimGetArcLengthArcFlag(0, &g.arcMode);
        if (textElement != 0) DimGetArcLengthArcFlag(textElement, &g.arcMode);
    }
    PrepareText(true);
    uint8_t record[kHostEntityRecordBytes] = {};
    if (!g.batch1) {
        if (!HostReadEntity(element, 0, record) || (Type(record) != kCircle && Type(record) != kArc)) return 0;
        g.c = Point(record, kCentre);
        g.r = Get<double>(record, kRadius);
        if (!Project(record, *firstPoint, &g.p1) || !Project(record, *secondPoint, &g.p2)) return 0;
    }
    if (kind != kDimArcLengthRadial && kind != kDimArcLengthParallel) return 0;
    if (!Measure(record, *offsetPoint)) return 0;
    g.q = *offsetPoint;
    // A given radius overrides the distance of the offset point, which then supplies only the
    // direction.
    if (radius != 0) {
        g.rd = radius;
        g.q = Polar(g.c, radius, g.thq);
    } else {
        g.rd = GeoDistance(g.c, g.q);
    }
    g.length = GeoDistance(g.m, g.q);
    g.s = g.rd >= g.r ? 1 : -1;
    // Inside the measured circle the trial lines are made as long as its radius, so that radial
    // ones reach the centre.
    if (g.s == -1 && radius == 0) g.length = GeoDistance(g.c, g.p1);
    if (g.rd <= 0 && DimGetBatchMode() == 0) return 0;

    if (!ExtensionLines()) {
        // When the lines miss the dimension circle the result is still finished, with slot 0
        // marked by type 9 and no text placed.
        primitives[0].type = 9;
        return DimFinishGeneration(primitives);
    }
    if (!PlaceText()) return 0;
    const int32_t count = DimFinishGeneration(primitives);
    // Only the first text record gets the value and its format, so of a text along the arc just
    // the first character carries them. Radius 100 and a quarter turn give 157.08.
    for (int32_t i = 1; i <= count; ++i) {
        if (primitives[i].type != kText) continue;
        primitives[i].value = g.r * g.sigma;
        primitives[i].precision = g.precision;
        primitives[i].unit = g.unit;
        primitives[i].zeroSuppression = g.zeroSuppression;
        primitives[i].grouping = g.grouping;
        break;
    }
    return count;
}

// The generator reads the switch without clearing it, so the caller has to set it back to 0.
int32_t DimSetArcLengthFrameOnly(int32_t flag) { return g_frameOnly = flag; }
int32_t DimSetArcLengthKeepText(int32_t flag) { return g_keepText = flag; }

int32_t DimGetOwnerPartInfo(uint64_t element, int32_t* subKind, int32_t* attributeWord, int32_t* layer) {
    const uint64_t owner = HostGetOwnerGroup(element);
    uint8_t record[kHostEntityRecordBytes];
    // Without an owner, or with one of another type, the answer is -1 and the output arguments are
    // left untouched.
    if (owner == 0 || !HostReadEntity(owner, 0, record) || Type(record) != 8) return -1;
    *subKind = Get<uint16_t>(record, kKind);
    *attributeWord = Get<uint16_t>(record, kAttributeWord);
    *layer = Layer(record);
    return 0;
}
