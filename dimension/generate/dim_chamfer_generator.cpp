// The chamfer dimension and its analysis. The corner is found by searching boxes at both ends of
// the chamfer line for the lines it cuts; the generator then lays out leader, text, shoulder,
// extension line and frame as primitive records from that corner and the legs.
#include "dimension/generate/dim_chamfer_generator.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_settings_files.h"
#include "dimension/attributes/dim_units.h"
#include "dimension/generate/dim_commit.h"
#include "dimension/generate/dim_generate_state.h"
#include "dimension/generate/dim_primitive.h"
#include "dimension/parts/dim_element_helpers.h"
#include "dimension/search/dim_line_search.h"
#include "dimension/search/dim_search_conditions.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/text/dim_carrier.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_value_format.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_coordinates.h"
#include "host/host_current_attributes.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_language.h"
#include "host/host_layers.h"
#include "host/host_list.h"
#include "host/host_search.h"

namespace {

using namespace host_record;

constexpr double kPi = 3.141592653589793;
constexpr int16_t kFilterSet = 6;
constexpr int16_t kSearchSet = 4;
constexpr uint32_t kLineFilter = 0xA100001;
constexpr int32_t kTwoLists = 11;
constexpr uint16_t kSeparatorString = 113;
// The fallback when the search tolerance is 0, and also the limit DimGetChamferText uses to decide
// whether it can answer a single leg length.
constexpr double kEqualLegs = 1e-5;

// One analysis at a time is held here. Each run of DimIsChamferLine overwrites it, the generator
// and the text builder read it, and DimGetChamferCorner answers from whatever the last run left.
DimGenerateModuleState::Chamfer& g_chamfer = DimGenerateModule().chamfer;

// Element 0 means no element and is refused before the host is asked.
bool Read(uint64_t element, uint8_t* record) { return element != 0 && HostReadEntity(element, 0, record) != nullptr; }

// Within 0.001 degrees of 45, 135, 225 or 315, bounds included.
bool IsFortyFive(GeoPoint p1, GeoPoint p2) {
    // The line's direction matters here, so all four diagonals are tested: a line from (1,1) to
    // (0,0) gives -135, which becomes 225 below and still counts.
    double degrees = std::atan2(p2.y - p1.y, p2.x - p1.x) * 180.0 / kPi;
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0) degrees += 360.0;
    for (double diagonal : {45.0, 135.0, 225.0, 315.0})
        if (degrees >= diagonal - 0.001 && degrees <= diagonal + 0.001) return true;
    return false;
}

// The lines other than the chamfer line in the second result list of the box of half size h
// around p (the first list is freed unread). Only lines of layer groups at the chamfer line's
// group scale count: the host holds each element in its own group's units, so a line of a group
// at another scale that lies in the box in numbers stands elsewhere on the sheet.
std::vector<uint64_t> LinesAround(GeoPoint p, double h, uint64_t chamferLine, double groupScale) {
    // These conditions are changed for good as far as this function goes; the caller must save
    // them before and restore them after.
    HostSetConditionItem16(kTwoLists);
    HostSetConditionItem11(kSearchSet, 1);
    uint64_t first = 0, second = 0;
    std::vector<uint64_t> lines;
    if (HostSearchEntitiesInBox({p.x - h, p.y + h}, {p.x + h, p.y - h}, &first, &second) == 0) return lines;
    if (first != 0) HostFreeEntityList(first);
    DimWalkEntityList(second, chamferLine, [&](uint64_t e, const uint8_t* r) {
        if (Type(r) == kLine && HostGetLayerGroupScale(Layer(r)) == groupScale) lines.push_back(e);
        return false;
    });
    return lines;
}

// The corner: each line at P1 paired with the first line at P2; only pairs that cross give a
// corner, and the last such pair decides. False when no pair crosses.
bool FindCorner(uint64_t chamferLine, double groupScale, double tolerance) {
    // The box is sized in drawing units: a tolerance of 0.5 at drawing scale 2 gives a half size
    // of 0.25. A scale of 0 or less counts as 1, which avoids dividing by zero.
    const double scale = HostGetDrawingScale();
    const double h = tolerance / (scale > 0 ? scale : 1.0);
    GeoMidpoint(&g_chamfer.middle, g_chamfer.p1, g_chamfer.p2);
    // The saved conditions cover the filter set here and the two items set by LinesAround. They
    // are restored before the first return, so no path leaves the search altered.
    DimSaveSearchConditions();
    HostSetConditionItem3(kFilterSet, kLineFilter);
    const std::vector<uint64_t> atFirst = LinesAround(g_chamfer.p1, h, chamferLine, groupScale);
    const std::vector<uint64_t> atSecond = LinesAround(g_chamfer.p2, h, chamferLine, groupScale);
    DimRestoreSearchConditions();
    if (atSecond.empty()) return false;
    bool found = false;
    for (uint64_t line : atFirst) {
        GeoPoint crossing{};
        // A result of 0 means no crossing. The shared corner is written only on a hit, so a failed
        // search leaves the corner of an earlier chamfer in place.
        if (DimIntersectElements({}, {}, {}, {}, line, atSecond.front(), &crossing) == 0) continue;
        g_chamfer.corner = crossing;
        found = true;
    }
    return found;
}

// A size that cannot be formatted adds nothing, and the text built so far stays as it is.
void AppendSize(std::string* text, double size, int32_t precision) {
    char number[kDimValueTextSize] = {};
    if (DimFormatValue(size, number, 1, precision, -1) != 0) *text += number;
}

// Gives an empty string when the resource library cannot be loaded, so the two sizes then stand
// without a separator.
std::string Separator() {
    char separator[256] = {};
    if (HMODULE library = DimLoadResourceLibrary()) {
        HostLoadLangString(library, kSeparatorString, separator, sizeof separator);
        FreeLibrary(library);
    }
    return separator;
}

// What one analysis works from: the generator's arguments, or for a text-only analysis mode 0,
// no text element, text source 0, size factor 1 and the caller's precision.
using Request = DimGenerateModuleState::ChamferRequest;

// The number of chamfers of a mode-3 size factor (its integer part; 0 when it has none).
int32_t ChamferCount(double factor) {
    // The range test comes before the cast because converting NaN or a value beyond int32_t is
    // undefined. 2.9 gives 2.
    return std::isfinite(factor) && std::fabs(factor) < 2147483647.0 ? static_cast<int32_t>(factor) : 0;
}

// Builds the text into the shared state from the legs a and b. Unequal legs outside mode 2 show
// both sizes, smaller first; otherwise a alone is shown. Any non-zero text source takes the
// caller's text for unequal legs, but the single-size form takes it only for source -1.
void BuildText(const Request& r, double a, double b) {
    std::string text;
    // A chamfer at 45 degrees always gets the sign when its text is built from sizes; at other
    // angles the flag decides, and 0 means the sign is shown.
    const bool sign = g_chamfer.is45 || DimGetNonChamferSignFlag() == 0;
    if (g_chamfer.unequal && r.mode != 2) {
        if (r.textSource != 0) {
            text = r.callerText;
        } else {
            if (sign) text += 'C';
            AppendSize(&text, std::fmin(a, b), r.precision);
            text += Separator();
            AppendSize(&text, std::fmax(a, b), r.precision);
        }
    } else if (r.textSource == -1) {
        text = r.callerText;
    } else {
        if (sign) text += 'C';
        AppendSize(&text, a, r.precision);
    }
    // Mode 3 overrides what was built above: a non-empty caller text replaces it, otherwise the
    // count goes in front. Factor 3 turns "C2" into "3-C2"; factor 1 adds nothing.
    if (r.mode == 3) {
        const int32_t n = ChamferCount(r.factor);
        if (r.callerText[0] != '\0') {
            text = r.callerText;
        } else if (n > 1) {
            text = std::to_string(n) + "-" + text;
        }
    }
    DimCopyCut(g_chamfer.text, text.c_str(), sizeof g_chamfer.text - 1);
}

// Ends, corner, legs and (for a new dimension or in mode 2) the text of the chamfer. False when
// the element is no line or has no corner.
bool DimIsChamferLine(uint64_t chamferLine, const Request& r) {
    uint8_t record[kHostEntityRecordBytes];
    const bool readable = Read(chamferLine, record);
    // Refreshed before the tolerance is read, as the generator also does.
    DimRefreshSearchBlock();
    const double tolerance = DimSearchTolerance();
    const DimPrimitive* slots = DimSharedPrimitives().records;
    // Mode 2 takes the ends from slot 0, which the generator has filled from the caller's records.
    // No corner search runs, so the chamfer line need not be readable and the shared corner and
    // middle are not updated.
    if (r.mode == 2) {
        g_chamfer.p1 = slots[0].start;
        g_chamfer.p2 = slots[0].end;
        g_chamfer.is45 = true;
    } else {
        if (!readable || Type(record) != kLine) return false;
        g_chamfer.p1 = Point(record, kLineStart);
        g_chamfer.p2 = Point(record, kLineEnd);
        g_chamfer.is45 = IsFortyFive(g_chamfer.p1, g_chamfer.p2);
        if (!FindCorner(chamferLine, HostGetLayerGroupScale(Layer(record)), tolerance)) return false;
    }

    double a = 0, b = 0;
    if (r.mode == 2) {
        // In mode 2 slot 3 holds the far ends of the two legs: its start belongs to p1 and its end
        // to p2. The generator must not reuse that slot before this point.
        a = GeoDistance(g_chamfer.p1, slots[3].start);
        b = GeoDistance(g_chamfer.p2, slots[3].end);
    } else if (g_chamfer.is45) {
        // At 45 degrees both legs follow from the chamfer's own length: 2.828 times cos 45 gives 2
        // for each. The corner found above does not enter into it.
        a = b = GeoDistance(g_chamfer.p1, g_chamfer.p2) * std::cos(kPi / 4);
    } else {
        a = GeoDistance(g_chamfer.p1, g_chamfer.corner);
        b = GeoDistance(g_chamfer.p2, g_chamfer.corner);
    }
    // Kept before any conversion, because the generator hands these lengths on in the text record.
    g_chamfer.rawA = a;
    g_chamfer.rawB = b;
    // An unreadable element gets this far only in mode 2; the output layer then stands in for the
    // element's layer in the conversion.
    const int32_t layer = readable ? Layer(record) : DimGetOutputLayer();
    HostLengthToStored(layer, &a);
    HostLengthToStored(layer, &b);
    // A drawing without a minimum length (0) still counts legs equal within kEqualLegs as equal.
    g_chamfer.unequal = std::fabs(a - b) >= (tolerance > 0 ? tolerance : kEqualLegs);
    // In mode 3 the factor carries the number of chamfers, so it must not scale the legs.
    const double f = r.mode == 3 ? 1.0 : r.factor;
    // With any other text source, a and b stay in stored lengths, without the factor or the unit
    // conversion.
    if (r.textSource == 0) {
        a = DimLengthToUnit(a * f);
        b = DimLengthToUnit(b * f);
    }
    g_chamfer.a = a;
    g_chamfer.b = b;
    // With an existing text element, the text that PrepareText read from it is kept; mode 2
    // rebuilds it regardless.
    if (r.textElement == 0 || r.mode == 2) BuildText(r, a, b);
    return true;
}

// ---- generation ----

constexpr size_t kGap = 0, kOvershoot = 16, kExtensionStart = 32, kLeaderExtra = 40, kShoulderGap = 48,
                 kShoulderExtra = 56;
// Left and right mark the leader line by the side it runs to, and in style 1 the text gets the
// same kind as its leader. In style 2 the text and the shoulder line have kinds of their own.
constexpr int32_t kKindLeft = 140, kKindRight = 141, kKindExtension = 142, kKindShoulderText = 143, kKindShoulder = 195;

using Generation = DimGenerateModuleState::ChamferGeneration;
// The working state of one generation. DimGenerateChamfer clears it at the start and the helpers
// below read it, so they give usable results only after that function has filled it.
Generation& g_gen = DimGenerateModule().chamferGeneration;

// The offset counts bytes into the attribute block, not elements.
double Length(size_t offset) { return dim_set::Get<double>(g_gen.set.block228, offset); }
GeoPoint Along(GeoPoint p, double length, double angle) {
    return {p.x + length * std::cos(angle), p.y + length * std::sin(angle)};
}
double AngleOf(GeoPoint from, GeoPoint to) { return std::atan2(to.y - from.y, to.x - from.x); }
// Brings an angle into the range from 0 up to but not including 2 pi. The second loop is also
// needed after the first: a tiny negative angle plus 2 pi can round to 2 pi itself, which then
// becomes 0.
double Reduce(double angle) {
    while (angle < 0) angle += 2 * kPi;
    while (angle >= 2 * kPi) angle -= 2 * kPi;
    return angle;
}

// Writes the sizes, text and font into a text record and leaves its origin, direction and layer to
// the caller. The character count is the length in bytes, and the paper-size flag is added without
// clearing the other flags.
void SetTextFields(uint8_t* record, const char* text) {
    Set<uint16_t>(record, kType, kText);
    Set<double>(record, kHeight, g_gen.height);
    Set<double>(record, kWidthFactor, g_gen.widthFactor);
    Set<double>(record, kSpacing, g_gen.spacing);
    host_record::SetText(record, text);
    Set<uint16_t>(record, kCharCount, static_cast<uint16_t>(std::strlen(text)));
    std::memcpy(record + kFontName, dim_set::Bytes144(g_gen.set) + dim_set::kTextFont, dim_set::kTextFontBytes);
    Set<uint16_t>(record, kTextFlags, Get<uint16_t>(record, kTextFlags) | kTextPaperSizes);
}

// The text record of the dimension (the existing text element or the current text attributes)
// and the length of the chamfer text in it.
void PrepareText() {
    // Fills the shared work record and g_gen's text metrics, then measures g_chamfer.text. The
    // width belongs to the text as it is at the time of the call, so a later change of the text
    // calls for another run.
    uint8_t* record = DimWorkTextRecord();
    uint8_t element[kHostEntityRecordBytes];
    const Request& r = g_gen.request;
    g_gen.baseAngle = 0;
    if (Read(r.textElement, element)) {
        std::memcpy(record, element, sizeof element);
        g_gen.height = Get<double>(element, kHeight);
        g_gen.widthFactor = Get<double>(element, kWidthFactor);
        g_gen.spacing = Get<double>(element, kSpacing);
        // Mode 2 keeps the text already in the shared state instead of the element's own.
        if (r.mode != 2) DimCopyCut(g_chamfer.text, Text(element), sizeof g_chamfer.text - 1);
        g_gen.baseAngle = Reduce(std::atan2(Get<double>(element, kBaseSin), Get<double>(element, kBaseCos)));
    } else {
        // Without a readable element the height is not set here; it stays as DimGenerateChamfer
        // chose it.
        std::memset(record, 0, kHostEntityRecordBytes);
        HostGetCurrentTextAttributes(record + kTextAttributes);
        const uint8_t* set = dim_set::Bytes144(g_gen.set);
        g_gen.widthFactor = dim_set::Get<double>(set, dim_set::kTextWidthFactor);
        g_gen.spacing = dim_set::Get<double>(set, dim_set::kTextSpacing);
    }
    // Measuring is done on a copy, so the alignment, origin, layer and colour set for it do not
    // reach the work record.
    uint8_t measure[kHostEntityRecordBytes];
    std::memcpy(measure, record, sizeof measure);
    SetTextFields(measure, g_chamfer.text);
    SetPoint(measure, kBaseCos, {std::cos(g_gen.baseAngle), std::sin(g_gen.baseAngle)});
    measure[kAlignment] = 6;
    SetPoint(measure, kOrigin, {0, 0});
    Set<uint16_t>(measure, kLayer, DimGetOutputLayer());
    Set<int16_t>(measure, kColour, 0);
    GeoUpdateTextFrame(measure);
    GeoPoint c[4];
    GeoTextEntityCorners(measure, &c[0], &c[1], &c[2], &c[3]);
    // The width is a distance between two corners, so the base angle does not affect it.
    g_gen.textWidth = GeoDistance(c[1], c[2]);
}

// Sets only these fields; others in the slot, such as value or text, keep what they held before.
void SetLine(int32_t slot, int32_t kind, GeoPoint start, GeoPoint end, int32_t endTerminator = 0) {
    DimPrimitive& line = DimSharedPrimitives().records[slot];
    line.type = 1;
    line.kind = kind;
    line.startTerminator = 0;
    line.endTerminator = endTerminator;
    line.start = start;
    line.end = end;
}

// The knee: the foot of q on the line through b and f, or f itself when b and f coincide.
GeoPoint Knee(GeoPoint f, GeoPoint b, GeoPoint q) {
    // An orthogonal projection. With b (0,3), f (2,3) and q (1,5): dx is 2, dy 0, s 4 and c -6,
    // which gives (1,3). The test on s prevents a division by zero.
    const double dx = f.x - b.x, dy = f.y - b.y, s = dx * dx + dy * dy;
    if (s == 0) return f;
    const double c = f.y * b.x - f.x * b.y;
    return {(dx * dx * q.x + dx * dy * q.y + dy * c) / s, (dy * dy * q.y + dx * dy * q.x - dx * c) / s};
}

// The result of PlaceLeader. The side is 1 for a leader running to the right and -1 to the left.
// The text base is filled for style 1 only; PlaceText works out its own for style 2.
struct Leader {
    GeoPoint f{}, far{}, textBase{};
    double textAngle = 0;
    int32_t side = 1;
    bool extension = false;
};

// Arrow point, base point, knee and the leader's direction, far end and text placement.
Leader PlaceLeader() {
    const GeoPoint p1 = g_chamfer.p1, p2 = g_chamfer.p2;
    const double tau = g_gen.tolerance, ts = g_gen.terminator, l4 = Length(kExtensionStart);
    // A reference on purpose: when the offset point is moved below, the shared one moves with it.
    GeoPoint& q = g_gen.q;
    Leader leader;
    const GeoPoint foot = DimPerpendicularFoot(p1, p2, q, 0);
    // Style 1 pushes the text out when the offset point is too close for the terminator and gap.
    // With ts 3 and l4 1, a distance of 2.5 gives e = 4, while a distance of 5 gives 0.
    const double e = g_gen.style == 1 && GeoDistance(foot, q) <= ts + l4 ? ts + l4 : 0;
    int32_t snap = DimGetTextInput().snapToFoot;
    if (snap == 0) {
        GeoPoint middle{};
        snap = DimIsAwayFromMiddle(p1, p2, foot, &middle, g_gen.height / g_gen.scale, 0);
    }
    if (g_gen.request.mode == 2) snap = 1;
    GeoPoint b = q;
    leader.f = foot;
    // A snapped leader starts at the foot of the offset point, or at the intersection if one is
    // written, and any result but 5 asks for an extension line. Without snapping, a 45 degree
    // chamfer is led from its middle along the line through the corner; other chamfers use the
    // foot.
    if (snap != 0) {
        leader.extension = DimIntersectElements(p1, p2, foot, q, 0, 0, &leader.f) != 5;
    } else if (g_chamfer.is45) {
        leader.f = g_chamfer.middle;
        b = g_chamfer.corner;
    }
    const double psi = AngleOf(p1, p2);
    // When both points coincide they give no direction, so the base is moved by e along the normal
    // to the chamfer.
    if (GeoDistance(leader.f, b) < tau) {
        b = Along(b, e, psi + kPi / 2);
        q = b;
    }
    const GeoPoint f = leader.f;
    // With a push-out the arrow point is projected onto its own line, so the knee falls on it and
    // g becomes 0. The direction then comes from p1 and the arrow point below.
    GeoPoint k = Knee(f, b, e <= 0 ? q : f);

    const double g = GeoDistance(k, f);
    // A knee level with the arrow point in x or y is laid again at the same distance along the
    // normal to the chamfer.
    if (std::fabs(k.y - f.y) <= tau || std::fabs(k.x - f.x) <= tau) k = Along(f, g, psi + kPi / 2);
    double o = Reduce(g < tau ? AngleOf(p1, f) + kPi / 2 : AngleOf(f, k));
    // For unequal legs the leader is forced onto the normal, on the side it already points to.
    // With the normal w at 120 degrees, o at 100 keeps 120, while o at 280 is more than 90 away
    // both ways and gives 300.
    if (g_chamfer.unequal) {
        double w = Reduce(psi + kPi / 2);
        if (std::fabs(o - w) > tau) {
            const double ccw = Reduce(o - w), cw = Reduce(w - o);
            if (!(ccw <= kPi / 2) && !(cw <= kPi / 2)) w += kPi;
            k = Along(f, g, w);
            o = Reduce(w);
        }
    }
    // The bounds matter: straight up (90 degrees) counts as right, straight down (270) as left.
    leader.side = kPi / 2 < o && o <= 3 * kPi / 2 ? -1 : 1;
    double theta = o;
    // Near-vertical text is fixed at 90 degrees first, so rounding cannot flip it between reading
    // upwards and downwards. Other directions on the left are then turned by half a turn: 120
    // becomes 300.
    if (std::fabs(theta - kPi / 2) <= 1.0 / 18000 || std::fabs(theta - 3 * kPi / 2) <= 1.0 / 18000) theta = kPi / 2;
    if (kPi / 2 < theta && theta <= 3 * kPi / 2) theta += kPi;
    leader.textAngle = theta;
    if (g_gen.style == 1) {
        // On the left the text angle is opposite to the leader, so multiplying e by the side still
        // moves the base away from the arrow point.
        leader.textBase = Along(Along(k, e * leader.side, theta), Length(kGap), theta + kPi / 2);
        leader.far = Along(k, g_gen.textWidth + Length(kLeaderExtra) + e, o);
    } else {
        leader.far = k;
    }
    return leader;
}

// The extension line from the nearer chamfer end to beyond the arrow point.
void Extension(int32_t slot, GeoPoint f) {
    // The nearer end is p1 on a tie. The direction runs from the other end outwards: with p1
    // (0,0), p2 (10,0), an arrow point at (14,0), a start gap of 1 and an overshoot of 2, the line
    // runs from 11 to 16.
    const GeoPoint p1 = g_chamfer.p1, p2 = g_chamfer.p2;
    const bool second = GeoDistance(p1, f) > GeoDistance(p2, f);
    const GeoPoint n = second ? p2 : p1;
    const double beta = Reduce(second ? AngleOf(p1, p2) : AngleOf(p1, p2) + kPi);
    SetLine(slot, kKindExtension, Along(n, Length(kExtensionStart), beta), Along(f, Length(kOvershoot), beta));
}

// Slot 2 and the work record take the text at its place; the frame lines follow the count.
void PlaceText(const Leader& leader, int32_t count) {
    // Expects count to be the last slot already used, since the four frame lines go into the slots
    // after it.
    DimPrimitive* slots = DimSharedPrimitives().records;
    const Request& r = g_gen.request;
    double angle = leader.textAngle;
    // A leader pointing exactly left has its text turned from pi to 2 pi, which is stored as 0.
    if (angle == 2 * kPi) angle = 0;
    if (kPi / 2 < angle && angle <= 3 * kPi / 2) angle -= kPi;
    DimPrimitive& text = slots[2];
    GeoPoint base = leader.textBase;
    // In style 2 the text lies level on the shoulder, set off from the leader's far end towards
    // its side.
    if (g_gen.style == 2) {
        angle = 0;
        const double l6 = Length(kShoulderGap);
        base = {leader.far.x + (leader.side == 1 ? l6 : -l6), leader.far.y + Length(kGap)};
        text.kind = kKindShoulderText;
    } else {
        text.kind = leader.side == -1 ? kKindLeft : kKindRight;
    }
    text.alignment = leader.side == -1 ? 9 : 3;
    text.angle = angle;
    text.basePoint = base;
    std::snprintf(text.text, sizeof text.text, "%s", g_chamfer.text);

    uint8_t* record = DimWorkTextRecord();
    uint8_t element[kHostEntityRecordBytes];
    // An existing element supplies its own attributes and layer. Its text is replaced only in
    // modes 2 and 9; in other modes it stays.
    if ((r.textElement != 0 || r.mode == 2 || r.mode == 9) && Read(r.textElement, element)) {
        std::memcpy(record, element, sizeof element);
        if (r.mode == 2 || r.mode == 9) host_record::SetText(record, g_chamfer.text);
    } else {
        std::memset(record, 0, kHostEntityRecordBytes);
        HostGetCurrentTextAttributes(record + kTextAttributes);
        SetTextFields(record, g_chamfer.text);
        Set<uint16_t>(record, kLayer, dim_set::Get<uint16_t>(g_gen.set.block228, dim_set::kFixedLayer));
        DimApplyTextStyle(record + kTextAttributes);
    }
    // Set for both cases above and before the frame update, because the corners read next depend
    // on the direction, alignment and origin.
    SetPoint(record, kBaseCos, {std::cos(angle), std::sin(angle)});
    record[kAlignment] = static_cast<uint8_t>(text.alignment);
    SetPoint(record, kOrigin, base);
    GeoUpdateTextFrame(record);
    GeoPoint c[4];
    GeoTextEntityCorners(record, &c[0], &c[1], &c[2], &c[3]);
    // The modulo closes the frame: the fourth line runs from corner 3 back to corner 0.
    for (int32_t i = 0; i < 4; ++i) SetLine(count + 1 + i, 0, c[i], c[(i + 1) % 4]);
}

}  // namespace

// Answers the leg length when both agree within kEqualLegs, -1 when they differ and 0 when there
// is no chamfer; the text is then empty. The whole shared text buffer is copied, so the caller's
// must be at least as large. The precision set for the text changes stays in force afterwards.
double DimGetChamferText(uint64_t chamferLine, char* text, int32_t precision) {
    g_chamfer.text[0] = '\0';
    DimTextChange().valuePrecision = precision;  // the text changes format with it
    Request request;
    request.precision = precision;
    const bool analysed = DimIsChamferLine(chamferLine, request);
    std::memcpy(text, g_chamfer.text, sizeof g_chamfer.text);
    if (!analysed) return 0.0;
    return std::fabs(g_chamfer.a - g_chamfer.b) <= kEqualLegs ? g_chamfer.a : -1.0;
}

// Valid only after an analysis that found a corner; a failed one or mode 2 leaves the earlier
// value.
GeoPoint* DimGetChamferCorner(GeoPoint* out) {
    *out = g_chamfer.corner;
    return out;
}

double DimSquare(double x) { return x * x; }

// Lays out the chamfer in slots 1 to n of the shared array and answers n, or 0 when nothing was
// generated. Slot 1 is the leader, 2 the text, then the shoulder (style 2), the extension line if
// needed and four frame lines. With style 2 and an extension line n is 8, so the records need nine
// entries. They may be null outside mode 2's input, and record 0 is not written.
int32_t DimGenerateChamfer(int32_t style, int32_t mode, uint64_t textElement, uint64_t chamferLine, int64_t textSource,
                           double /*unused*/, const char* text, double sizeFactor, const GeoPoint* offset,
                           DimPrimitive* records) {
    Generation& g = g_gen;
    g = Generation{};
    const double scale = DimPositiveDrawingScale();
    g.scale = scale > 0 ? scale : 1.0;
    DimRefreshSearchBlock();
    g.tolerance = DimSearchTolerance();
    const bool batch = DimGetBatchMode() != 0;
    if (batch) {
        DimGetAttributeSet(&g.set);
    } else {
        g.set = DimReadHostAttributes();
    }
    // In batch mode the flags stay 1, so the height comes from the attribute set; otherwise a
    // second flag of 0 takes the current text height.
    int32_t flags[5] = {1, 1, 1, 1, 1};
    if (!batch) DimGetProportionFlags(&flags[0], &flags[1], &flags[2], &flags[3], &flags[4]);
    g.height = dim_set::Get<double>(dim_set::Bytes144(g.set), dim_set::kTextHeight);
    if (flags[1] == 0) {
        uint8_t current[kTextAttributeBytes] = {};
        HostGetCurrentTextAttributes(current);
        g.height = Get<double>(current, kHeight - kTextAttributes);
    }
    g.style = style;
    g.request = Request{mode, textElement, textSource, g.callerText, sizeFactor, -10};
    DimCopyCut(g.callerText, text, sizeof g.callerText - 1);
    DimCopyCut(g_chamfer.text, g.callerText, sizeof g_chamfer.text - 1);
    g.q = offset != nullptr ? *offset : GeoPoint{};
    g.terminator = DimGetTerminatorSize(g.set.block228[dim_set::kTerminatorType]);
    // With no element and no text there is nothing to show, except in mode 3, which can build its
    // text from the legs.
    if (textElement == 0 && g.callerText[0] == '\0' && mode != 3) return 0;
    DimPrimitive* slots = DimSharedPrimitives().records;
    // Must come before the analysis, which reads the ends from slot 0 and the legs from slot 3.
    // Slot 3 is overwritten later by the shoulder, extension or frame line.
    if (mode == 2 && records != nullptr) std::memcpy(slots, records, 4 * sizeof(DimPrimitive));
    // Runs before the analysis so that an existing element's text is in place; modes 2 and 3 can
    // change the text there and are measured again after it.
    PrepareText();
    if (!DimIsChamferLine(chamferLine, g.request)) return 0;
    if (mode == 2 || mode == 3) PrepareText();
    if (style != 1 && style != 2) return 0;

    if ((mode == 2 || mode == 3) && g.textWidth <= 0) PrepareText();
    const Leader leader = PlaceLeader();
    int32_t count = style == 1 ? 2 : 3;
    // Drawn from the far end to the arrow point, so the terminator, set at the line's end, sits on
    // the chamfer.
    SetLine(1, leader.side == 1 ? kKindRight : kKindLeft, leader.far, leader.f,
            g.set.block228[dim_set::kTerminatorType]);
    if (style == 2) {
        const double direction = leader.side == 1 ? 0 : kPi;
        // The shoulder is as long as the text plus the gap before it and the extra length, and
        // ends where the leader begins.
        const double shoulder = g.textWidth + Length(kShoulderExtra) + Length(kShoulderGap);
        SetLine(3, kKindShoulder, Along(leader.far, shoulder, direction), leader.far);
    }
    // The count grows before the call: the extension line takes slot 3 in style 1 and slot 4 in
    // style 2, and the frame starts after it.
    if (leader.extension) Extension(++count, leader.f);
    PlaceText(leader, count);

    for (int32_t i = 1; i <= count + 4; ++i) {
        DimPrimitive& slot = slots[i];
        // SetLine gave the frame lines type 1 as well; here those beyond the count become type 9
        // and the text type 5.
        slot.type = i == 2 ? 5 : i > count ? 9 : 1;
        if (i == 2) {
            // The text record carries the unconverted legs, the first as its value and the second
            // as its radius.
            slot.value = g_chamfer.rawA;
            slot.radius = g_chamfer.rawB;
        }
        if (records != nullptr) records[i] = slot;
    }
    return count + 4;
}
