// The radius and diameter commands over the circular generator: the value text composed with "R"
// or the diameter sign, the generation from a pick or from numbers, and the commit into one group
// of the family's header. The stored text of a rebuild is taken while rebuild mode is on.
#include "dimension/commands/dim_radius_commands.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_settings_files.h"
#include "dimension/attributes/dim_units.h"
#include "dimension/commands/dim_commands_state.h"
#include "dimension/generate/dim_commit.h"
#include "dimension/generate/dim_radius_diameter_generator.h"
#include "dimension/parts/dim_element_helpers.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/text/dim_frame_lines.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_text_parts.h"
#include "dimension/text/dim_value_format.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"

namespace {

using namespace host_record;

// A picked circle or arc goes through PickedEntity and DimensionOfElement, while the creators put
// their numbers into template record 0 and go through Create; both end in CommitAndGroup unless
// only a preview is wanted. The value text, its flag, the variant and the stored rebuild text live
// in one shared state object, so calls depend on what earlier steps left there. The text has to be
// composed before the generator runs, because the generator is handed it, and CommitAndGroup later
// writes the same string into the text records. For a diameter the variant and the rebuild state
// must be set before the text is composed.
constexpr double kPi = 3.141592653589793;
constexpr uint16_t kDiameterSignString = 114;
constexpr uint16_t kDiameterSignFlag = 0x40;

// DimResetCommandsModule assigns into the same object instead of replacing it, so this reference
// stays valid after a reset.
DimCommandsModuleState::Circular& g_cmd = DimCommandsModule().circular;

GeoPoint U(double radians) { return {std::cos(radians), std::sin(radians)}; }
// A negative length goes the opposite way, which the diameter creator uses to get the far end of
// the diameter.
GeoPoint Along(GeoPoint p, double length, double radians) {
    return {p.x + length * std::cos(radians), p.y + length * std::sin(radians)};
}
// Takes off a single hundred, so 103 becomes 3 and 3 stays 3.
int32_t BaseVariant(int32_t variant) { return variant >= 100 ? variant - 100 : variant; }

// The radius of a circle or an arc; false for another entity.
bool ReadCircle(uint64_t entity, uint8_t* record) {
    // Id 0 is turned away before the host is asked. The record's radius and centre may be used
    // only after a true result, since another kind of entity can have been read into it.
    if (entity == 0 || HostReadEntity(entity, 0, record) == nullptr) return false;
    return Type(record) == kCircle || Type(record) == kArc;
}

// prefix + (main text, or the formatted value with its sign) + suffix.
void ValueText(double value, const std::string& sign, bool stored) {
    const DimTextInput& in = DimGetTextInput();
    char number[kDimValueTextSize] = {};
    std::string formatted;
    // An override is formatted without the sign and counts as text that was not measured, so the
    // flag becomes 1.
    if (in.valueOverride != 0) {
        DimFormatValue(in.valueOverride, number, 1, DimGetPrecisionCode(), -1);
        formatted = number;
        g_cmd.textFlag = 1;
    } else {
        if (stored) {
            const DimCreatorTextBlock& b = g_cmd.stored;
            // A rebuilt dimension is formatted with the unit, precision and grouping of its stored
            // block, not with the current settings, so that it keeps its look.
            DimFormatValue(DimLengthToUnitCode(b.unit, value), number, b.formatMode, b.precision, b.grouping);
        } else {
            DimFormatValue(DimLengthToUnit(value), number, 1, DimGetPrecisionCode(), -1);
        }
        formatted = sign + number;
        g_cmd.textFlag = 0;
    }
    const size_t mainLength = strnlen(in.text, sizeof in.text);
    if (mainLength > 0) g_cmd.textFlag = 1;
    std::string text(in.prefix, strnlen(in.prefix, sizeof in.prefix));
    // A main text replaces the number together with its sign; prefix and suffix are kept around
    // either. With prefix "2x", sign "R", number "5" and no main text the result is "2xR5".
    text += in.textNumber > 0 ? std::string(in.text, mainLength) : formatted;
    text.append(in.suffix, strnlen(in.suffix, sizeof in.suffix));
    DimCopyCut(g_cmd.text, text.c_str(), sizeof g_cmd.text - 1);
}

// While a stored text is used, its prefix and suffix become the texts of the dimension; its value
// text is not taken, the value is measured afresh.
void TakeStoredTexts() {
    // This overwrites the shared text input, so the stored prefix and suffix stay there after the
    // dimension is made. Emptying the main text and its number is what lets ValueText fall through
    // to the measured value.
    DimTextParts parts{};
    DimTextPartsFromCreatorBlock(&g_cmd.stored, &parts);
    DimTextInput& in = DimGetTextInput();
    DimCopyCut(in.prefix, parts.prefix, sizeof in.prefix - 1);
    DimCopyCut(in.suffix, parts.suffix, sizeof in.suffix - 1);
    in.prefixNumber = in.prefix[0] != '\0' ? 1 : 0;
    in.suffixNumber = in.suffix[0] != '\0' ? 1 : 0;
    in.text[0] = '\0';
    in.textNumber = 0;
    in.fitClass[0] = in.upper[0] = in.lower[0] = '\0';
}

// Reads the rebuild state: the stored text block while a dimension is rebuilt, none otherwise.
void ReadRebuildText() {
    // Outside rebuild mode the stored block keeps whatever an earlier rebuild left, so its readers
    // must test rebuildText first.
    g_cmd.rebuildText = DimIsRebuildMode() != 0;
    if (g_cmd.rebuildText) DimFetchCreatorText(&g_cmd.stored);
}

// What CommitAndGroup writes into the text records beside the string. The defaults mean not
// manual, precision 0 and the generator's unit kept.
struct TextValues {
    double value = 0;
    int32_t manual = 0;
    int32_t precision = 0;
    int32_t unit = -1;  // -1: not written
};

// Commits the generated records into one group of the family's header: the lines, the texts and
// the auxiliary arcs that carry an arc on to a direction outside its sweep, without which the
// leader would point at empty paper. In batch mode 1 a box flag of 1 draws the frame lines around
// the text committed last.
uint64_t CommitAndGroup(bool diameter, DimPrimitive* records, int32_t count, const TextValues& values,
                        int32_t boxFlag = 0) {
    const uint64_t list = HostCreateEntityList();
    // Record 0 is the template and is not counted, so the last generated record is records[count]
    // and count must stay below the array's size.
    for (int32_t i = 1; i <= count; ++i) {
        DimPrimitive& p = records[i];
        if (p.type != kText) continue;
        DimCopyCut(p.text, g_cmd.text, sizeof p.text - 1);
        p.precision = values.precision;
        p.value = values.value;
        // In a text record the start terminator field carries the manual flag.
        p.startTerminator = values.manual;
        if (values.unit >= 0) p.unit = values.unit;
    }
    // The commit fills the list that the group is then made from, so it has to come before
    // DimMakeDimensionGroup.
    const uint64_t lastText = DimCommitPrimitives(records, count, g_cmd.toleranceMode, true, list);
    const uint8_t* header = diameter ? DimFillDiameterGroupHeader(g_cmd.textFlag, g_cmd.variant, g_cmd.toleranceMode)
                                     : DimFillRadiusGroupHeader(g_cmd.textFlag, g_cmd.variant, g_cmd.toleranceMode);
    const uint64_t group = DimMakeDimensionGroup(header, list);
    // The frame lines are drawn after the group is made and their ids are not put into its list.
    if (DimGetBatchMode() == 1 && boxFlag == 1 && lastText != 0) {
        uint64_t lines[4] = {};
        DimCreateTextBoxLines(lastText, lines);
    }
    return group;
}

// The result has two meanings: the record count for commit 0, the group id for commit 1. An entity
// that is no circle or arc is measured as radius 0 here; PickedEntity filters such entities
// beforehand.
int64_t DimensionOfElement(bool diameter, uint64_t entity, int32_t variant, double angle, int32_t commit,
                           GeoPoint point, DimPrimitive* primitives) {
    g_cmd.toleranceMode = DimTextInputToleranceMode();
    uint8_t record[kHostEntityRecordBytes] = {};
    const double radius = ReadCircle(entity, record) ? Double(record, kRadius) : 0;
    if (diameter) {
        // DimDiameterValueText reads both the variant and the rebuild state, so they are set
        // first. The radius text needs neither, and a radius preview therefore leaves the last
        // variant unchanged.
        g_cmd.variant = BaseVariant(variant);
        ReadRebuildText();
        DimDiameterValueText(0, radius);
    } else {
        DimRadiusValueText(0, radius);
    }
    const double extent = diameter ? DimGetTextInput().toleranceExtent : 0;
    // The generator gets the variant with its added 100; just the shared state holds the reduced
    // one.
    const int32_t count = DimGenerateCircular(diameter ? kDimCircularDiameter : kDimCircularRadius, variant, 0, 0,
                                              entity, angle, extent, g_cmd.text, point, primitives, kDimCommandRecords);
    if (commit == 0) return count;
    g_cmd.variant = BaseVariant(variant);
    TextValues values;
    // The record takes the override here, 0 when there is none, whereas the creators write the
    // measured value.
    values.value = DimGetTextInput().valueOverride;
    values.precision = DimGetPrecisionCode();
    return static_cast<int64_t>(CommitAndGroup(diameter, primitives, count, values));
}

// The preview or the commit of a picked entity.
uint64_t PickedEntity(bool diameter, bool commit, uint64_t entity, int32_t variant, GeoPoint point, int32_t angleFlag,
                      double* angle) {
    uint8_t record[kHostEntityRecordBytes];
    // Returns before the angle is touched, so a wrong pick leaves the caller's value as it was.
    if (!ReadCircle(entity, record)) return 0;
    const double given = angleFlag != 0 ? *angle : -1;
    std::vector<DimPrimitive> records(kDimCommandRecords);
    const int64_t result = DimensionOfElement(diameter, entity, variant, given, commit ? 1 : 0, point, records.data());
    // A count of 0 or less shows nothing.
    if (!commit && result > 0) DimPreviewPrimitives(static_cast<int32_t>(result), records.data());
    if (angleFlag == 0) *angle = 0;
    return commit ? static_cast<uint64_t>(result) : 0;
}

// The angle of a creator: the caller's, made non-negative and written back, or -1 without the flag.
double CreatorAngle(int32_t angleFlag, double* angle) {
    if (angleFlag == 0) return -1;
    // One turn is added at most: -30 becomes 330, while -400 becomes -40.
    if (*angle < 0) *angle += 360;
    return *angle;
}

// Replaces the flag that ValueText set: here a main text counts from two bytes on, so a single
// byte or a value override alone gives 0.
void SetTextFlagFromMainText() { g_cmd.textFlag = strnlen(DimGetTextInput().text, 256) >= 2 ? 1 : 0; }

// The value text of a radius creator and the values its text record takes.
TextValues RadiusCreatorText(double radius) {
    // The order matters: composing the text sets the flag, the next call replaces it, and the
    // result is then copied into the values.
    DimRadiusValueText(0, radius);
    SetTextFlagFromMainText();
    TextValues values;
    values.value = radius;
    values.manual = g_cmd.textFlag;
    values.precision = DimGetPrecisionCode();
    return values;
}

// Generation, commit and group of a creator; the template is in record 0.
uint64_t Create(bool diameter, std::vector<DimPrimitive>& records, int32_t variant, GeoPoint textPoint, double angle,
                const TextValues& values, int32_t boxFlag) {
    g_cmd.toleranceMode = DimTextInputToleranceMode();
    g_cmd.toleranceExtent = DimGetTextInput().toleranceExtent;
    // The entity is passed as 0 because the geometry is in records[0]. Unlike the picked path, the
    // tolerance extent is passed for a radius too.
    const int32_t count = DimGenerateCircular(diameter ? kDimCircularDiameter : kDimCircularRadius, variant, 0, 0, 0,
                                              angle, g_cmd.toleranceExtent, g_cmd.text, textPoint, records.data(),
                                              static_cast<int32_t>(records.size()));
    g_cmd.variant = BaseVariant(variant);
    return CommitAndGroup(diameter, records.data(), count, values, boxFlag);
}

std::vector<DimPrimitive> ArcTemplate(GeoPoint centre, double radius, double startAngle, double endAngle,
                                      int32_t arcDirection) {
    std::vector<DimPrimitive> records(kDimCommandRecords);
    DimPrimitive& t = records[0];
    t.type = kArc;
    t.centre = centre;
    t.radius = radius;
    // The template holds directions as unit vectors, so an angle of 90 degrees becomes (0, 1).
    t.startDirection = U(startAngle * kPi / 180);
    t.endDirection = U(endAngle * kPi / 180);
    t.arcDirection = arcDirection;
    return records;
}

bool LandingVariant(int32_t variant) {
    // The added 100 is ignored, so 106 is a landing variant just as 6 is.
    const int32_t v = BaseVariant(variant);
    return v >= 6 && v <= 8;
}

GeoPoint* DefaultPoint(GeoPoint* out, uint64_t entity, int32_t mode, GeoPoint point) {
    *out = point;
    uint8_t record[kHostEntityRecordBytes];
    if (mode < 1 || mode > 3 || !ReadCircle(entity, record)) return out;
    const GeoPoint c = Point(record, kCentre);
    const double r = Double(record, kRadius);
    if (Type(record) == kCircle) {
        *out = mode == 1 ? c : Along(c, r + 2, mode == 2 ? kPi / 4 : 3 * kPi / 4);
        return out;
    }
    // An arc's record holds its ends as direction cosines, so they are scaled by the radius and
    // moved to the centre to become points.
    const GeoPoint s = Point(record, kArcStartCos), e = Point(record, kArcEndCos);
    GeoPoint middle = c;
    // Both chord ends are equally far from the centre, so the foot of the perpendicular from the
    // centre is the chord's middle.
    GeoFootOnLine(c, {c.x + r * s.x, c.y + r * s.y}, {c.x + r * e.x, c.y + r * e.y}, &middle);
    if (mode == 1) {
        *out = middle;
    } else {
        *out = Along(c, r + 2, std::atan2(middle.y - c.y, middle.x - c.x));
    }
    return out;
}

}  // namespace

void DimRadiusValueText(uint64_t entity, double radius) {
    uint8_t record[kHostEntityRecordBytes];
    if (ReadCircle(entity, record)) radius = Double(record, kRadius);
    ValueText(radius, "R", false);
}

void DimDiameterValueText(uint64_t entity, double radius) {
    uint8_t record[kHostEntityRecordBytes];
    if (ReadCircle(entity, record)) radius = Double(record, kRadius);
    // Relies on the rebuild state and variant left in the shared state, so a caller sets these
    // before asking for the text.
    if (g_cmd.rebuildText) TakeStoredTexts();
    std::string sign;
    DimAttributeSet set{};
    DimGetAttributeSet(&set);
    // Variants 1 and 2 carry the sign just when the attribute flag is set; from variant 3 on it is
    // there regardless.
    if ((dim_set::Get<uint16_t>(set.block228, dim_set::kFlagWord) & kDiameterSignFlag) != 0 || g_cmd.variant > 2) {
        char text[256] = {};
        DimGetResourceString(kDiameterSignString, text, sizeof text);
        sign = text;
    }
    ValueText(2 * radius, sign, g_cmd.rebuildText);
}

const char* DimCircularCommandText() { return g_cmd.text; }
int32_t DimCircularCommandTextFlag() { return g_cmd.textFlag; }
int32_t DimCircularCommandVariant() { return g_cmd.variant; }

int64_t DimRadiusDimensionOfElement(uint64_t entity, int32_t variant, double angle, int32_t commit, GeoPoint point,
                                    DimPrimitive* primitives) {
    return DimensionOfElement(false, entity, variant, angle, commit, point, primitives);
}

int64_t DimDiameterDimensionOfElement(uint64_t entity, int32_t variant, double angle, int32_t commit, GeoPoint point,
                                      DimPrimitive* primitives) {
    return DimensionOfElement(true, entity, variant, angle, commit, point, primitives);
}

int32_t DimRadiusPrimitivesOfElement(uint64_t entity, int32_t variant, double angle, GeoPoint point,
                                     DimPrimitive* primitives) {
    // With commit 0 the result is a record count and not a group id, so narrowing it loses
    // nothing.
    return static_cast<int32_t>(DimensionOfElement(false, entity, variant, angle, 0, point, primitives));
}

int32_t DimDiameterPrimitivesOfElement(uint64_t entity, int32_t variant, double angle, GeoPoint point,
                                       DimPrimitive* primitives) {
    return static_cast<int32_t>(DimensionOfElement(true, entity, variant, angle, 0, point, primitives));
}

void DimPreviewRadiusDimension(uint64_t entity, int32_t variant, GeoPoint point, int32_t angleFlag, double* angle) {
    PickedEntity(false, false, entity, variant, point, angleFlag, angle);
}

void DimPreviewDiameterDimension(uint64_t entity, int32_t variant, GeoPoint point, int32_t angleFlag, double* angle) {
    PickedEntity(true, false, entity, variant, point, angleFlag, angle);
}

uint64_t DimCommitRadiusDimension(uint64_t entity, int32_t variant, GeoPoint point, int32_t angleFlag, double* angle) {
    return PickedEntity(false, true, entity, variant, point, angleFlag, angle);
}

uint64_t DimCommitDiameterDimension(uint64_t entity, int32_t variant, GeoPoint point, int32_t angleFlag,
                                    double* angle) {
    return PickedEntity(true, true, entity, variant, point, angleFlag, angle);
}

uint64_t DimCreateRadiusDimension(GeoPoint centre, double radius, double startAngle, double endAngle,
                                  int32_t arcDirection, int32_t variant, GeoPoint* textPoint, GeoPoint landing,
                                  int32_t angleFlag, double* angle, int32_t boxFlag) {
    std::vector<DimPrimitive> records = ArcTemplate(centre, radius, startAngle, endAngle, arcDirection);
    const double given = CreatorAngle(angleFlag, angle);
    // The landing point has to replace the text point first, because the direction and distance
    // below are taken from it.
    if (LandingVariant(variant)) *textPoint = landing;
    double a = std::atan2(textPoint->y - centre.y, textPoint->x - centre.x) * 180 / kPi;
    if (a < 0) a += 360;
    const double d = GeoDistance(centre, *textPoint);
    // The text counts as across when its direction is more than 90 degrees from the given angle:
    // 200 against 30 differs by 170 and is across.
    const bool across = std::fabs(a - given) > 90;
    // The added 100 is set aside while the variant is compared and put back for the generator.
    const int32_t plus = variant >= 100 ? 100 : 0;
    int32_t v = BaseVariant(variant);
    // With the text inside or on the circle, variants 3 to 5 fall back to 1 and those from 8 on to
    // 6. For radius 10, a text 4 from the centre and lying across, variant 104 is generated as
    // 101. Outside the circle just variant 5 changes.
    if (radius >= d) {
        if (v >= 3 && v <= 5 && across) v = 1;
        if (v >= 8 && across) v = 6;
    } else if (v == 5 && across) {
        v = 1;
    }
    const TextValues values = RadiusCreatorText(radius);
    const uint64_t group = Create(false, records, v + plus, *textPoint, given, values, boxFlag);
    if (angleFlag == 0) *angle = 0;
    return group;
}

uint64_t DimCreateRadiusDimensionEx(GeoPoint centre, double radius, double startAngle, double endAngle,
                                    int32_t arcDirection, int32_t variant, GeoPoint textPoint, GeoPoint p1, GeoPoint p2,
                                    GeoPoint textBase, double leaderLength, double* angle, int32_t boxFlag) {
    std::vector<DimPrimitive> records = ArcTemplate(centre, radius, startAngle, endAngle, arcDirection);
    // The leader's points travel to the generator in the template record.
    records[0].start = p1;
    records[0].end = p2;
    records[0].basePoint = textBase;
    const TextValues values = RadiusCreatorText(radius);
    // The leader length is state kept outside this call, so it is set just before generation and
    // put back to 0 afterwards; otherwise the next dimension would inherit it.
    DimSetCircularLeaderLength(leaderLength);
    const uint64_t group = Create(false, records, variant, textPoint, *angle, values, boxFlag);
    DimSetCircularLeaderLength(0);
    *angle = 0;
    return group;
}

uint64_t DimCreateDiameterDimension(GeoPoint centre, double radius, int32_t variant, GeoPoint* textPoint,
                                    GeoPoint landing, int32_t angleFlag, double* angle, int32_t boxFlag) {
    std::vector<DimPrimitive> records(kDimCommandRecords);
    DimPrimitive& t = records[0];
    t.type = kCircle;
    t.centre = centre;
    t.radius = radius;
    const double given = CreatorAngle(angleFlag, angle);
    // Rebuild state, variant and text must come in this order, since the text depends on the other
    // two.
    ReadRebuildText();
    g_cmd.variant = BaseVariant(variant);
    DimDiameterValueText(0, radius);
    SetTextFlagFromMainText();
    if (!g_cmd.rebuildText) {
        // A new dimension has its text point moved onto the diameter line: at 0 degrees around the
        // origin, (4, 3) becomes (4, 0). A rebuilt one keeps the point it was given.
        const double phi = given * kPi / 180;
        *textPoint = DimPerpendicularFoot(Along(centre, radius, phi), Along(centre, -radius, phi), *textPoint, 0);
    }
    // Comes after the projection, so a landing point is used exactly as given.
    if (LandingVariant(variant)) *textPoint = landing;
    TextValues values;
    values.value = 2 * radius;
    values.manual = g_cmd.textFlag;
    values.precision = DimGetPrecisionCode();
    if (g_cmd.rebuildText) {
        // The record must agree with the string, which ValueText formatted with the stored
        // precision and unit.
        values.precision = g_cmd.stored.precision;
        values.unit = g_cmd.stored.unit;
    }
    const uint64_t group = Create(true, records, variant, *textPoint, given, values, boxFlag);
    if (angleFlag == 0) *angle = 0;
    return group;
}

int32_t DimRadiusIsGroupedElement(uint64_t entity) { return DimIsGroupedElement(entity); }
int32_t DimDiameterIsGroupedElement(uint64_t entity) { return DimIsGroupedElement(entity); }

GeoPoint* DimRadiusDefaultPoint(GeoPoint* out, uint64_t entity, int32_t mode, GeoPoint point) {
    // Both families share DefaultPoint, so a change there moves the offered points of both.
    return DefaultPoint(out, entity, mode, point);
}

GeoPoint* DimDiameterDefaultPoint(GeoPoint* out, uint64_t entity, int32_t mode, GeoPoint point) {
    return DefaultPoint(out, entity, mode, point);
}
