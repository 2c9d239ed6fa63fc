// The angular dimension commands over the angular generator: the core that finds the vertex of
// two lines, prepares the value text, generates and (when committing) commits the parts into one
// angular group; the preview, the commit of two line entities and the creator from four points.
#include "dimension/commands/dim_angular_commands.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/commands/dim_commands_state.h"
#include "dimension/generate/dim_angular_generator.h"
#include "dimension/generate/dim_commit.h"
#include "dimension/generate/dim_creator_state.h"
#include "dimension/generate/dim_output.h"
#include "dimension/parts/dim_element_helpers.h"
#include "dimension/parts/dim_element_ops.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/text/dim_frame_lines.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_text_parts.h"
#include "dimension/text/dim_value_format.h"
#include "dimension/tolerance/dim_tolerance_texts.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_constants.h"
#include "geometry/geo_intersect_dispatch.h"
#include "geometry/geo_vector.h"
#include "host/host_current_attributes.h"
#include "host/host_display.h"
#include "host/host_drawing_blocks.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_layers.h"
#include "host/host_list.h"

namespace {

using namespace host_record;

// Builds angular dimensions between two lines, as a preview or as a committed group. Both ways
// lead through DimAngularDimensionOfLines to Core, which finds the vertex, settles the value text,
// has the generator fill the record array and, when committing, turns the records into entities
// and a group. The creator from points first picks the sector and adds two temporary lines for
// Core to work on. Vertex, angle point, texts, radius and rebuild state pass between these steps
// in g, so the angle point and the rebuild state have to be set before Core runs.
constexpr double kTwoPi = 2 * kGeoPi;
constexpr size_t kTextBytes = DimCommandsModuleState::kAngularTextBytes;
// Types that Core puts into record 0 before generating. kGivenText switches on the generator's
// keep-text mode; with kGeneratedText the rebuild and batch states decide the mode.
constexpr int32_t kGeneratedText = 9, kGivenText = 0;
// A middle this close to the vertex, as a part of the line's length, is the vertex.
constexpr double kHalvedLine = 1e-9;

DimCommandsModuleState::Angular& g = DimCommandsModule().angular;

double Reduce(double angle) {
    // fmod keeps the sign of its argument, so a negative remainder is lifted by a full turn: -90
    // degrees becomes 270.
    angle = std::fmod(angle, kTwoPi);
    return angle < 0 ? angle + kTwoPi : angle;
}
double DirectionOf(GeoPoint from, GeoPoint to) { return Reduce(std::atan2(to.y - from.y, to.x - from.x)); }
GeoPoint Polar(GeoPoint p, double length, double angle) {
    return {p.x + length * std::cos(angle), p.y + length * std::sin(angle)};
}
GeoPoint Minus(GeoPoint a, GeoPoint b) { return {a.x - b.x, a.y - b.y}; }

// The point that gives a line's side of the vertex: its middle, which lies towards the end
// farther from the vertex; for a line that the vertex halves, whose middle gives no direction,
// its start.
GeoPoint LinePoint(const uint8_t* line, GeoPoint vertex) {
    const GeoPoint start = Point(line, kLineStart), end = Point(line, kLineEnd);
    GeoPoint middle{};
    GeoMidpoint(&middle, start, end);
    // The limit grows with the line, so the test does not depend on the drawing's size. A line
    // from -5 to 5 with the vertex at 0 has its middle on the vertex and gives its start, -5; a
    // line from 0 to 10 gives its middle, 5.
    return GeoDistance(middle, vertex) <= kHalvedLine * GeoDistance(start, end) ? start : middle;
}

bool ReadLine(uint64_t entity, uint8_t* record) {
    // The type test matters as much as the read: the callers take line ends from the record. The
    // preview and creation commands use this as a mere check and drop the record.
    return entity != 0 && HostReadEntity(entity, 0, record) != nullptr && Type(record) == kLine;
}

// Appends as much of `more` as fits the text buffer in whole characters.
void Append(char* text, const char* more) {
    const size_t used = std::strlen(text);
    DimCopyCut(text + used, more, kTextBytes - 1 - used);
}

// The stored creator text as the texts the next dimension takes; no tolerance texts.
void ParseStoredText(const DimCreatorTextBlock& block, DimTextInput* input) {
    DimTextParts parts{};
    DimTextPartsFromCreatorBlock(&block, &parts);
    DimCopyCut(input->prefix, parts.prefix, sizeof input->prefix - 1);
    DimCopyCut(input->text, parts.valueText, sizeof input->text - 1);
    DimCopyCut(input->suffix, parts.suffix, sizeof input->suffix - 1);
    // Counted after the cut, so the numbers match the texts as they now stand in the input rather
    // than the stored ones.
    input->prefixNumber = static_cast<int32_t>(std::strlen(input->prefix));
    input->textNumber = static_cast<int32_t>(std::strlen(input->text));
    input->suffixNumber = static_cast<int32_t>(std::strlen(input->suffix));
    // Core derives its tolerance mode from the lengths of upper and lower right after this, so
    // emptying them gives a rebuilt text mode 0.
    input->fitClass[0] = input->upper[0] = input->lower[0] = '\0';
}

double ToleranceExtent() {
    DimTextInput& input = DimGetTextInput();
    // Core must have set the mode from the present texts before this call; without tolerance texts
    // the generator gets an extent of 0.
    if (g.toleranceMode != 2) return 0;
    int32_t flags[5] = {1, 1, 1, 1, 1};
    DimGetProportionFlags(&flags[0], &flags[1], &flags[2], &flags[3], &flags[4]);
    double height = 0;
    if (flags[1] != 0) {
        DimAttributeSet set{};
        DimGetAttributeSet(&set);
        height = dim_set::Get<double>(dim_set::Bytes144(set), dim_set::kTextHeight);
    } else {
        uint8_t current[kTextAttributeBytes] = {};
        HostGetCurrentTextAttributes(current);
        // The buffer holds the text attributes alone, while kHeight counts from the start of an
        // entity record, hence the difference of the two offsets.
        height = Get<double>(current, kHeight - kTextAttributes);
    }
    char upper[sizeof input.upper + 1] = {}, lower[sizeof input.lower + 1] = {};
    DimCopyCut(upper, input.upper, sizeof input.upper - 1);
    DimCopyCut(lower, input.lower, sizeof input.lower - 1);
    int32_t boxFlags[4] = {};
    return DimMeasureToleranceBoxesOfValue(2, height, upper, lower, boxFlags);
}

// Commits the generated records from `first` to `count` into the list; answers the index of the
// last value text committed (0 for none) and that text in `lastText`.
int32_t CommitRecords(DimPrimitive* primitives, int32_t first, int32_t count, uint64_t list, uint64_t* lastText) {
    const DimTextInput& input = DimGetTextInput();
    int32_t last = 0;
    for (int32_t i = first; i <= count; ++i) {
        DimPrimitive& p = primitives[i];
        if (p.type == kLine) {
            DimCommitLinePrimitive(i, primitives, list);
        } else if (p.type == kArc) {
            DimCommitArcPrimitive(i, primitives, list);
        } else if (p.type == kText && !(p.kind >= 101 && p.kind <= 105)) {
            // Tolerance texts, kinds 101 to 105, do not get here and are not committed as records
            // of their own. Keeping the text in g.text lets DimAngularCommandText answer what was
            // committed.
            DimCopyCut(g.text, p.text, kTextBytes - 1);
            // A rebuilt dimension keeps the precision and unit stored with it, even if the current
            // settings have changed; a new one takes the current precision and the unit its record
            // already has.
            if (g.rebuildText != 0) {
                p.precision = g.stored.precision;
                p.unit = g.stored.unit;
            } else {
                p.precision = DimGetPrecisionCode();
            }
            if (input.valueOverride != 0) p.value = input.valueOverride;
            if (const uint64_t text = DimCommitTextPrimitive(i, primitives, list, g.option == 0 ? g.toleranceMode : 0))
                *lastText = text;
            last = i;
        }
    }
    return last;
}

// The records the line part maker kept instead of creating them, created into the list of a
// rebuilt dimension: both slots when it kept two, otherwise the first. A slot that was never
// filled holds no element and is passed over.
void CreateKeptRecords(uint64_t list) {
    const int32_t slots = DimGetPendingPartCount() == 2 ? 2 : 1;
    for (int32_t slot = 1; slot <= slots; ++slot) {
        uint8_t record[kHostEntityRecordBytes] = {};
        DimLoadTextRecord(record, slot);
        if (Type(record) == 0) continue;
        if (const uint64_t kept = DimOutputElement(record)) {
            HostRedrawEntity(kept, 0);
            HostAppendToList(list, kept);
        }
    }
}

// Answers the number of generated records when commit is 0, otherwise the handle of the new group.
// 0 also stands for unreadable or non-line entities, lines without a crossing, an unknown type and
// an empty result. The order inside is binding: the vertex comes before the value text, the texts
// before the tolerance mode, and that mode before the tolerance extent.
uint64_t Core(uint64_t line1, uint64_t line2, int32_t type, int32_t commit, int32_t option, double radius,
              GeoPoint point, DimPrimitive* primitives, int32_t boxFlag, int32_t capacity) {
    uint8_t first[kHostEntityRecordBytes], second[kHostEntityRecordBytes];
    if (primitives == nullptr || !ReadLine(line1, first) || !ReadLine(line2, second)) return 0;
    GeoPoint x0{}, x1{};
    uint16_t f0 = 0, f1 = 0;
    GeoIntersectEntities(first, second, &x0, &f0, &x1, &f1);
    if (f0 == 0) return 0;
    g.vertex = x0;
    GeoPoint lp[2];
    // In batch mode, and when rebuilding type 1, the sides of the lines come from the points
    // stored by DimSetAngularLinePoints or DimAngularChooseSector; otherwise they are worked out
    // from the line entities.
    if (DimGetBatchMode() != 0 || (DimIsRebuildMode() != 0 && type == 1)) {
        lp[0] = g.linePoints[0];
        lp[1] = g.linePoints[1];
    } else {
        lp[0] = LinePoint(first, x0);
        lp[1] = LinePoint(second, x0);
    }

    DimTextInput& input = DimGetTextInput();
    if (g.rebuildText != 0) {
        ParseStoredText(g.stored, &input);
        g.textFlag = 1;
    } else if (strnlen(input.text, sizeof input.text) >= 2) {
        // A text counts as given from two characters on; with a single character the measured
        // angle is used instead.
        g.textFlag = 1;
    } else {
        g.textFlag = 0;
        DimAngularValueText(lp[0], lp[1]);
    }
    g.option = option;
    g.toleranceMode =
        strnlen(input.upper, sizeof input.upper) > 1 || strnlen(input.lower, sizeof input.lower) > 1 ? 2 : 0;
    if (g.textFlag != 0) {
        g.text[0] = '\0';
        Append(g.text, input.prefix);
        Append(g.text, input.text);
        Append(g.text, input.suffix);
        primitives[0].type = g.extraText != 0 ? kGeneratedText : kGivenText;
    } else {
        primitives[0].type = kGeneratedText;
    }
    if (DimGetBatchMode() == 1 && type == 1) type = 3;
    g.variant = type == 1   ? kDimAngularStandard
                : type == 2 ? kDimAngularArrowsOutside
                : type == 3 ? kDimAngularCarryForward
                            : 0;
    if (g.variant == 0) return 0;
    const int32_t unit = DimGetUnitCode(~uint64_t{0});
    const double extent = ToleranceExtent();
    // The generator keeps a given text only in its keep-text mode.
    const bool given = primitives[0].type == kGivenText;
    const int32_t mode = g.rebuildText != 0 || DimGetBatchMode() != 0 || given ? kDimAngularKeepText : 0;
    const int32_t count =
        DimGenerateAngular(commit, g.variant, mode, option, 0, unit, radius, extent, g.text, input.upper, input.lower,
                           lp[0], lp[1], line1, line2, point, primitives, capacity);
    DimSetAngularOption(0);
    const int32_t s = g.rebuildText != 0 ? 1 : 0;
    for (int32_t i = s; i < count; ++i) {
        // The last arc wins; without one, g.radius keeps the value of an earlier dimension.
        if (primitives[i].type == kArc) g.radius = primitives[i].radius;
    }
    // A preview ends here, before a list or an entity is created; its caller draws from the
    // records left in primitives.
    if (commit == 0 || count == 0) return static_cast<uint64_t>(count);

    const uint64_t list = HostCreateEntityList();
    if (g.rebuildText != 0) CreateKeptRecords(list);
    uint64_t lastText = 0;
    const int32_t last = CommitRecords(primitives, s, count, list, &lastText);
    // With an option set, CommitRecords commits the value texts with tolerance mode 0, and the
    // last one is committed once more here with 3. Index 0 means that no text was committed.
    if (option != 0 && last != 0) DimCommitTextPrimitive(last, primitives, list, 3);
    const uint64_t group = DimMakeDimensionGroup(DimFillAngularGroupHeader(option, g.variant, g.toleranceMode), list);
    // In batch mode 1 a box flag of 1 draws the frame lines around the text committed last.
    if (group != 0 && DimGetBatchMode() == 1 && boxFlag == 1 && lastText != 0) {
        uint64_t lines[4] = {};
        DimCreateTextBoxLines(lastText, lines);
    }
    return group;
}

// The direction and its opposite of the ray from the vertex through `p`.
struct Ray {
    double angle = 0, opposite = 0;
};
Ray RayTo(GeoPoint x, GeoPoint p) {
    Ray r;
    DimDirectionAndOpposite(x, p, &r.angle, &r.opposite);
    return r;
}

// Adds a real line to the drawing, with the current attributes and layer. The caller has to delete
// it again; the answer is 0 when it could not be added.
uint64_t AddTemporaryLine(GeoPoint start, GeoPoint end) {
    uint8_t record[kHostEntityRecordBytes] = {};
    HostGetCurrentAttributes(record + kAttributes);
    Set<uint16_t>(record, kType, kLine);
    Set<uint16_t>(record, kLayer, static_cast<uint16_t>(HostGetCurrentLayer()));
    record[kStartLineEnd] = record[kEndLineEnd] = 0;
    SetPoint(record, kLineStart, start);
    SetPoint(record, kLineEnd, end);
    return HostAddEntity(record);
}

}  // namespace

// Needed before a batch or a type 1 rebuild. DimAngularChooseSector overwrites the same two
// points.
void DimSetAngularLinePoints(GeoPoint p1, GeoPoint p2) {
    g.linePoints[0] = p1;
    g.linePoints[1] = p2;
}

// Points into module state that the next dimension rewrites, so a caller that needs the text
// longer must copy it.
const char* DimAngularCommandText() { return g.text; }

void DimAngularTextHook() {}

void DimAngularValueText(GeoPoint p1, GeoPoint p2) {
    const double a = DirectionOf(g.vertex, g.anglePoint), b = DirectionOf(g.vertex, p1), c = DirectionOf(g.vertex, p2);
    double angle = 0;
    if (b >= c) {
        // The angle point decides between the angle and the rest of the turn. With b = 90 and c =
        // 0 degrees, an angle point at 45 lies between them and gives 90; one at 180 gives 0 + 360
        // - 90 = 270.
        angle = c <= a && a <= b ? b - c : c + kTwoPi - b;
    } else {
        angle = b <= a && a <= c ? c - b : b + kTwoPi - c;
    }
    if (angle < 0) angle += kTwoPi;
    // Two equal directions with the angle point elsewhere give a full turn above, which becomes 0
    // here.
    if (angle >= kTwoPi) angle -= kTwoPi;
    char text[kTextBytes] = {};
    DimFormatValue(angle * 180 / kGeoPi, text, 1, DimGetPrecisionCode(), -1);
    DimCopyCut(g.text, text, kTextBytes - 1);
    DimAngularTextHook();
}

void DimDirectionAndOpposite(GeoPoint from, GeoPoint to, double* angle, double* opposite) {
    *angle = DirectionOf(from, to);
    *opposite = Reduce(*angle + kGeoPi);
}

// Rearranges the two lines so that the angle between them is the one holding the angle point,
// replacing a line by its opposite ray where needed. The line points in g are exchanged along with
// the ends, but keep their places when a ray is reversed.
int32_t DimAngularChooseSector(GeoPoint x, GeoPoint* a, GeoPoint* b, GeoPoint* c, GeoPoint* d, GeoPoint anglePoint,
                               int32_t* type, int32_t* sector) {
    g.linePoints[0] = *a;
    g.linePoints[1] = *c;
    Ray ra = RayTo(x, *a), rc = RayTo(x, *c);
    const GeoPoint va = Minus(*a, x), vc = Minus(*c, x), vp = Minus(anglePoint, x);
    // The signs tell on which side of each line the angle point lies. With x at the origin, a =
    // (1, 0), c = (0, 1) and an angle point of (1, 1), s1 = 1, s2 = 1 and s3 = -1 give sector 4
    // without an exchange. An angle point of (-1, 1) makes s3 = 1: sector 3 with an exchange,
    // after which the second line becomes the ray towards (-1, 0).
    const double s1 = GeoCross(va, vc), s2 = GeoCross(va, vp), s3 = GeoCross(vc, vp);
    bool exchange = false;
    // An angle point exactly on one of the lines belongs to no sector. The caller's sector value
    // then stays; the creator from points passes 0, which leaves the ends and the type as they
    // were.
    if (s2 != 0 && s3 != 0) {
        // Sector code and exchange by the signs of s2 and s3, mirrored for s1 > 0.
        const bool up = s2 > 0, right = s3 > 0;
        if (s1 <= 0) {
            *sector = up ? (right ? 3 : 2) : (right ? 4 : 1);
            exchange = up != right;
        } else {
            *sector = up ? (right ? 3 : 4) : (right ? 2 : 1);
            exchange = up == right;
        }
    }
    if (exchange) {
        // Points, rays and stored line points change places together; the replacement below takes
        // the opposite directions from ra and rc and would reverse the wrong line if they stayed
        // behind.
        std::swap(*a, *c);
        std::swap(*b, *d);
        std::swap(ra, rc);
        std::swap(g.linePoints[0], g.linePoints[1]);
    }
    if (*sector == 4) {
        *type = 1;
        return 0;
    }
    const double scale = DimPositiveDrawingScale();
    // Length of a replacement ray, the inverse of the drawing scale: a scale of 0.5 gives 2. A
    // scale that is not positive counts as 1.
    const double u = 1 / (scale > 0 ? scale : 1.0);
    if (*sector == 1 || *sector == 2) {
        *a = x;
        *b = Polar(x, u, ra.opposite);
    }
    if (*sector == 3 || *sector == 2) {
        *c = x;
        *d = Polar(x, u, rc.opposite);
    }
    return 0;
}

uint64_t DimAngularDimensionOfLines(uint64_t line1, uint64_t line2, int32_t type, int32_t commit, int32_t option,
                                    double radius, GeoPoint point, DimPrimitive* primitives, int32_t boxFlag,
                                    int32_t capacity) {
    return Core(line1, line2, type, commit, option, radius, point, primitives, boxFlag, capacity);
}

int32_t DimAngularPrimitivesOfLines(uint64_t line1, uint64_t line2, int32_t type, int32_t option, double radius,
                                    GeoPoint point, DimPrimitive* primitives, int32_t boxFlag, int32_t capacity) {
    return static_cast<int32_t>(
        DimAngularDimensionOfLines(line1, line2, type, 0, option, radius, point, primitives, boxFlag, capacity));
}

void DimPreviewAngularDimension(uint64_t line1, uint64_t line2, int32_t type, GeoPoint point, int32_t option,
                                int32_t radiusFlag, double* radius) {
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadLine(line1, record) || !ReadLine(line2, record)) return;
    // A non-zero flag uses the caller's radius. Flag 0 generates with 0 and hands back the radius
    // of the generated arc, which the caller can then pass to the creation with a non-zero flag.
    const double used = radiusFlag != 0 && radius != nullptr ? *radius : 0;
    DimPrimitive primitives[kDimAngularCommandRecords] = {};
    const int32_t count =
        DimAngularPrimitivesOfLines(line1, line2, type, option, used, point, primitives, 0, kDimAngularCommandRecords);
    DimPreviewPrimitives(count, primitives);
    if (radiusFlag == 0 && radius != nullptr) *radius = g.radius;
}

uint64_t DimCreateAngularDimension(uint64_t line1, uint64_t line2, int32_t type, GeoPoint point, int32_t option,
                                   int32_t radiusFlag, double* radius) {
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadLine(line1, record) || !ReadLine(line2, record)) return 0;
    // Has to come before 10 is taken off the flag. Flag 10 uses the caller's radius, sets
    // extraText, turns into 0 and so also writes the radius back; flag 11 uses the radius and
    // leaves it as it is.
    const double used = radiusFlag != 0 && radius != nullptr ? *radius : 0;
    g.extraText = radiusFlag >= 10 ? 1 : 0;
    if (radiusFlag >= 10) radiusFlag -= 10;
    DimPrimitive primitives[kDimAngularCommandRecords] = {};
    const uint64_t group = DimAngularDimensionOfLines(line1, line2, type, 1, option, used, point, primitives, 0,
                                                      kDimAngularCommandRecords);
    if (radiusFlag == 0 && radius != nullptr) *radius = g.radius;
    return group;
}

uint64_t DimCreateAngularDimensionFromPoints(GeoPoint a, GeoPoint b, GeoPoint c, GeoPoint d, GeoPoint anglePoint,
                                             int32_t type, GeoPoint point, int32_t option, int32_t radiusFlag,
                                             double* radius, int32_t boxFlag) {
    uint8_t block[kHostDrawingBlockSize] = {};
    HostReadDrawingBlock2111(block);
    const double minimum = Get<double>(block, 12);
    GeoPoint x{};
    const uint16_t crossing = DimIntersectElements(a, b, c, d, 0, 0, &x);
    if (crossing == 0) return 0;
    // Stays set while Core runs, and both exits further down clear it. Left set, it would make the
    // next command on two line entities take its text from g.stored.
    g.rebuildText = DimIsRebuildMode();
    if (g.rebuildText != 0) DimFetchCreatorText(&g.stored);
    // Type 3 becomes 1 when the crossing has code 5 and all four ends are farther from it than the
    // minimum. With a minimum of 0.01, a single end at 0.005 keeps type 3.
    if (type == 3 && crossing == 5 && GeoDistance(a, x) > minimum && GeoDistance(b, x) > minimum &&
        GeoDistance(c, x) > minimum && GeoDistance(d, x) > minimum) {
        type = 1;
    }
    // A rebuilt dimension keeps the ends and the type it was given; choosing a sector again could
    // exchange the lines.
    if (g.rebuildText == 0) {
        int32_t sector = 0;
        DimAngularChooseSector(x, &a, &b, &c, &d, anglePoint, &type, &sector);
    }
    // Core takes line entities, not points, so the ends are put into the drawing for the length of
    // the call. If the second line fails, the first is deleted before leaving.
    const uint64_t line1 = AddTemporaryLine(a, b);
    const uint64_t line2 = line1 != 0 ? AddTemporaryLine(c, d) : 0;
    if (line2 == 0) {
        if (line1 != 0) DimDeleteElement(line1, 0);
        g.rebuildText = 0;
        return 0;
    }
    const double used = radiusFlag != 0 && radius != nullptr ? *radius : 0;
    // The value text measures towards this point, so it must be in place before Core runs.
    g.anglePoint = anglePoint;
    DimPrimitive primitives[kDimAngularCommandRecords] = {};
    const uint64_t group = DimAngularDimensionOfLines(line1, line2, type, 1, option, used, point, primitives, boxFlag,
                                                      kDimAngularCommandRecords);
    if (radiusFlag == 0 && radius != nullptr) *radius = g.radius;
    // Both lines go whether or not a group was made; the group's handle is already held.
    DimDeleteElement(line1, 0);
    DimDeleteElement(line2, 0);
    g.rebuildText = 0;
    return group;
}

void DimAngularDefaultPoint(GeoPoint* out, uint64_t line1, uint64_t line2, int32_t mode, GeoPoint point) {
    uint8_t first[kHostEntityRecordBytes] = {}, second[kHostEntityRecordBytes] = {};
    *out = point;
    if (!ReadLine(line1, first) || !ReadLine(line2, second)) return;
    GeoPoint x{}, x1{};
    uint16_t f0 = 0, f1 = 0;
    GeoIntersectEntities(first, second, &x, &f0, &x1, &f1);
    if (f0 == 0) return;
    const double r = GeoDistance(point, x);
    double directions[2];
    const uint8_t* lines[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        const GeoPoint start = Point(lines[i], kLineStart);
        // The direction comes from the line's start unless that lies within 0.001 of the vertex,
        // where it would be no use as a direction; then the end is taken.
        directions[i] = DirectionOf(x, GeoDistance(start, x) <= 0.001 ? Point(lines[i], kLineEnd) : start);
    }
    // Every mode keeps the distance of the given point from the vertex and changes just its
    // direction. Modes 2 and 3 turn 1 radian, about 57.3 degrees, on from the first or second
    // line; other modes leave the point as given.
    if (mode == 1) {
        const GeoPoint q1 = Polar(x, r, directions[0]), q2 = Polar(x, r, directions[1]);
        // Both points are equally far from the vertex, so the foot is the middle of their chord
        // and lies on the bisector. With directions 0 and 90 degrees and r = 10, the foot is (5,
        // 5) from the vertex and the result lies at 45 degrees, about (7.07, 7.07).
        const GeoPoint foot = DimPerpendicularFoot(q1, q2, x, 0);
        *out = Polar(x, r, DirectionOf(x, foot));
    } else if (mode == 2 || mode == 3) {
        *out = Polar(x, r, Reduce(directions[mode - 2] + 1));
    }
}

GeoPoint* DimOrderLineEnds(GeoPoint* out, GeoPoint reference, GeoPoint* p1, GeoPoint* p2) {
    // Afterwards p1 is the nearer end and p2, also copied to out, the farther one: distances of 10
    // and 3 are exchanged to 3 and 10. Ends at equal distance are exchanged too, so a second call
    // on them restores the first order.
    if (GeoDistance(reference, *p1) >= GeoDistance(reference, *p2)) std::swap(*p1, *p2);
    *out = *p2;
    return out;
}

int32_t DimAngularIsGroupedElement(uint64_t entity) { return DimIsGroupedElement(entity); }
