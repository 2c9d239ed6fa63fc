// Frame lines around a dimension text: the corners of the text's frame moved out by the margin
// along both of its axes, four lines of kind 399 made, found by the value record or by a search
// around the text, fitted again and deleted.
#include "dimension/text/dim_frame_lines.h"

#include <cmath>

#include "dimension/attributes/dim_settings_files.h"
#include "dimension/parts/dim_element_ops.h"
#include "dimension/search/dim_search_conditions.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/text/dim_value_group_records.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_text.h"
#include "host/host_command_state.h"
#include "host/host_display.h"
#include "host/host_drawings.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_layers.h"
#include "host/host_list.h"
#include "host/host_search.h"

namespace {

using namespace host_record;

// Everything here rests on four corners: a text record is read, its frame recomputed, and its
// corners pushed outwards, after which side n joins corner n to corner (n + 1) % 4. Creating lines
// enters their handles in the text's value record, and finding reads them from there before it
// falls back on a host search. Finding also sets the module's text-box element, and deleting takes
// from it whose value record to change, so a find for the same text belongs before a delete. The
// primitive variant uses the same margin but touches no host entities.
constexpr double kPi = 3.141592653589793;
constexpr double kFrameMargin = 0.5;  // paper units
constexpr int16_t kSearchSet = 4;
constexpr uint32_t kLinesAndGroups = 0x200001;
constexpr int32_t kSearchInside = 1;

// A scale of 0 or below counts as 1, because callers divide by the result.
double DrawingScale() {
    const double scale = HostGetDrawingScale();
    return scale > 0 ? scale : 1.0;
}

// The buffer is also filled when the element is of another type, so callers use it only after
// true.
bool ReadText(uint64_t text, uint8_t* record) {
    return text != 0 && HostReadEntity(text, 0, record) != nullptr && Type(record) == kText;
}

GeoPoint Moved(GeoPoint p, double distance, double angle) {
    return {p.x + distance * std::cos(angle), p.y + distance * std::sin(angle)};
}

// The corners of the frame at margin m around the text: each corner moved out along both of the
// text's axes, u = the base direction at angle a and v = u turned by +90 degrees.
void EnlargedCorners(double a, double m, GeoPoint c[4]) {
    // With a = 0 and m = 0.5, corner 0 moves by (-0.5, +0.5), corner 1 by (-0.5, -0.5), corner 2
    // by (+0.5, -0.5) and corner 3 by (+0.5, +0.5), so a 10 by 4 frame becomes 11 by 5. This holds
    // only for corners in the order start-top, start-base, end-base, end-top.
    const double back = a + kPi, up = a + kPi / 2, down = a + 3 * kPi / 2;
    c[0] = Moved(Moved(c[0], m, back), m, up);
    c[1] = Moved(Moved(c[1], m, back), m, down);
    c[2] = Moved(Moved(c[2], m, a), m, down);
    c[3] = Moved(Moved(c[3], m, a), m, up);
}

double BaseAngle(const uint8_t* text) {
    const double a = GeoVectorAngle(Point(text, kBaseCos));
    return a < 0 ? a + 2 * kPi : a;
}

// The text's frame enlarged by the drawing margin; false for an element that is no text.
bool TextFrame(uint64_t text, uint8_t* record, GeoPoint c[4]) {
    if (!ReadText(text, record)) return false;
    // The frame has to be recomputed before the corners are taken from the record.
    GeoUpdateTextFrame(record);
    GeoTextEntityCorners(record, &c[0], &c[1], &c[2], &c[3]);
    // The margin is a paper length: at scale 0.1 the 0.5 becomes 5 drawing units.
    EnlargedCorners(BaseAngle(record), kFrameMargin / DrawingScale(), c);
    return true;
}

void SetSide(uint8_t* line, const GeoPoint c[4], int slot) {
    SetPoint(line, kLineStart, c[slot]);
    // The modulo closes the rectangle: slot 3 runs from corner 3 back to corner 0.
    SetPoint(line, kLineEnd, c[(slot + 1) % 4]);
}

int32_t FromRecord(const DimValueRecord& record, uint64_t lines[4]) {
    if (record.frameLines == 0) return 0;
    int32_t count = 0;
    // Slots keep their side, gaps included: with slot 1 empty the count is 3, yet slot 3 is still
    // in use. Callers therefore test each slot instead of looping up to the count.
    for (int slot = 0; slot < 4; ++slot) {
        lines[slot] = record.frames[slot];
        count += record.frames[slot] != 0 ? 1 : 0;
    }
    return count;
}

// The lines of kind 399 inside a frame a little larger than the text's, other than the text.
int32_t SearchAround(uint64_t text, uint64_t lines[4]) {
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadText(text, record)) return 0;
    // With factor 1 and scale 1 this gives 0.6, so lines drawn at 0.5 lie clearly inside the
    // search frame.
    const double m = (kFrameMargin * DimGetTextBoxSearchFactor() + 0.1) / DrawingScale();
    GeoUpdateTextFrame(record);
    GeoPoint c[4];
    GeoTextEntityCorners(record, &c[0], &c[1], &c[2], &c[3]);
    EnlargedCorners(BaseAngle(record), m, c);
    GeoPoint u = Point(record, kBaseCos);
    // Rounding residue such as 6e-17 for the cosine of 90 degrees is cleared, so that an upright
    // or level text gives a direction exactly along an axis.
    if (std::fabs(u.x) < 1e-8) u.x = 0;
    if (std::fabs(u.y) < 1e-8) u.y = 0;
    HostSearchFrame frame{c[1], c[3], u};

    // The conditions set below replace those in force, so no return may come between this call and
    // the restore at the end.
    DimSaveSearchConditions();
    HostSetConditionItem3(kSearchSet, kLinesAndGroups);
    HostSetConditionItem12b(6, 2);
    HostSetConditionItem14(0, 12);
    HostSetConditionItem16(kSearchInside);
    uint64_t list = 0, second = 0;
    int32_t count = 0;
    if (HostSearchEntitiesInFrame(&frame, &list, &second) != 0) {
        const int64_t n = HostCountListEntities(list);
        HostRewindEntityList(list);
        for (int64_t i = 0; i < n && count < 4; ++i) {
            const int64_t next = HostNextListEntity(list);
            if (next <= 0) break;
            const auto entity = static_cast<uint64_t>(next);
            uint8_t found[kHostEntityRecordBytes];
            if (entity == text || HostReadEntity(entity, 0, found) == nullptr) continue;
            // Hits are packed in list order, so unlike the slots of a value record their position
            // says nothing about the side a line is on.
            if (Type(found) == kLine && Get<uint16_t>(found, kKind) == kDimFrameLineKind) lines[count++] = entity;
        }
        HostEndListIteration(list);
        HostFreeEntityList(list);
        if (second != 0) HostFreeEntityList(second);
    }
    DimRestoreSearchConditions();
    return count;
}

}  // namespace

void DimCreateTextBoxLines(uint64_t text, uint64_t lines[4]) {
    uint8_t record[kHostEntityRecordBytes];
    GeoPoint c[4];
    // For an element that is no text, lines is left as the caller passed it.
    if (!TextFrame(text, record, c)) return;
    const uint64_t group = HostGetOwnerGroup(text);
    const uint64_t drawing = HostGetCurrentDrawing();

    // The text's own colour goes in as the starting value for the settings call.
    int16_t colour = Get<int16_t>(record, kColour);
    uint8_t width = 0;
    DimGetTextBoxSettings(drawing, &colour, &width);
    // The text's record is reused as the template of the lines; fields not overwritten here, such
    // as the layer, carry over from the text.
    Set<uint16_t>(record, kType, kLine);
    Set<uint16_t>(record, kKind, kDimFrameLineKind);
    Set<int16_t>(record, kColour, colour);
    record[kLineType] = 0;
    record[kLineWidth] = width;
    record[kStartLineEnd] = record[kEndLineEnd] = 0;
    for (int slot = 0; slot < 4; ++slot) {
        SetSide(record, c, slot);
        lines[slot] = HostAddEntity(record);
        // A refused side is skipped and the remaining ones are still made.
        if (lines[slot] == 0) continue;
        HostRedrawEntity(lines[slot], 0);
        if (group != 0) HostAddToGroup(reinterpret_cast<const void*>(group), lines[slot], 0);
    }

    DimValueRecord value{};
    value.element = text;
    // The record is read before it is changed so that its other fields survive the store. A text
    // without one keeps its lines unlisted, and DimFindTextBoxLines then has to search for them.
    if (DimReadValueRecord(&value) != 1) return;
    for (int slot = 0; slot < 4; ++slot) value.frames[slot] = lines[slot];
    value.frameLines = 1;
    DimStoreValueRecord(&value);
}

int32_t DimFindTextBoxLines(uint64_t text, uint64_t lines[4]) {
    // Cleared first, since neither way of finding writes the slots it has nothing for.
    for (int slot = 0; slot < 4; ++slot) lines[slot] = 0;
    DimSetTextBoxElement(text);
    DimValueRecord value{};
    value.element = text;
    if (DimReadValueRecord(&value) == 1) return FromRecord(value, lines);
    return SearchAround(text, lines);
}

void DimFitTextBoxLines(uint64_t text, const uint64_t lines[4]) {
    // Set before the text is read, so the mode changes even when nothing is fitted.
    HostSetSizeMode(2);
    uint8_t record[kHostEntityRecordBytes];
    GeoPoint c[4];
    if (!TextFrame(text, record, c)) return;
    for (int slot = 0; slot < 4; ++slot) {
        uint8_t line[kHostEntityRecordBytes];
        // Checking the kind keeps a stale handle from reshaping an unrelated entity.
        if (lines[slot] == 0 || HostReadEntity(lines[slot], 0, line) == nullptr ||
            Get<uint16_t>(line, kKind) != kDimFrameLineKind) {
            continue;
        }
        SetSide(line, c, slot);
        // The old picture is erased while the host still holds the old geometry; after the
        // replacement the erase would work on the new position.
        HostEraseEntityDisplay(lines[slot], 0);
        DimReplaceElement(lines[slot], 0, line);
        HostRedrawEntity(lines[slot], 0);
    }
}

void DimDeleteTextBoxLines(const uint64_t lines[4]) {
    for (int slot = 0; slot < 4; ++slot) {
        if (lines[slot] == 0) continue;
        HostEraseEntityDisplay(lines[slot], 0);
        DimDeleteElement(lines[slot], 0);
    }
    DimValueRecord value{};
    value.element = DimGetTextBoxElement();
    // The handles stay in the record; clearing the flag is enough, because FromRecord ignores them
    // when it is 0.
    if (DimReadValueRecord(&value) == 1 && value.frameLines != 0) {
        value.frameLines = 0;
        DimStoreValueRecord(&value);
    }
}

int32_t DimAddTextBoxPrimitives(int32_t* count, DimPrimitive* primitives, double angle, GeoPoint* c1, GeoPoint* c2,
                                GeoPoint* c3, GeoPoint* c4) {
    GeoPoint c[4] = {*c1, *c2, *c3, *c4};
    // fmod keeps the sign, so -pi/2 stays negative and the next line turns it into 3 pi/2.
    double a = std::fmod(angle, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    EnlargedCorners(a, kFrameMargin / DrawingScale(), c);
    *c1 = c[0];
    *c2 = c[1];
    *c3 = c[2];
    *c4 = c[3];
    for (int slot = 0; slot < 4; ++slot) {
        // The array needs room for four more entries: a count of 6 fills 6 to 9 and becomes 10.
        DimPrimitive& p = primitives[*count + slot];
        p.type = kLine;
        p.kind = kDimFrameLineKind;
        p.startTerminator = p.endTerminator = 0;
        p.start = c[slot];
        p.end = c[(slot + 1) % 4];
    }
    *count += 4;
    return *count;
}
