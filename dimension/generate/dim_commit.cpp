// Committing a generation: each primitive becomes a host entity through the output functions and
// joins one entity list, which becomes the dimension's group with its header and group record.
// The texts the next dimension takes are kept with the commit's state, in the generators' module
// state, because the commit is what produces them.
#include "dimension/generate/dim_commit.h"

#include <cmath>
#include <cstring>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_attribute_settings.h"
#include "dimension/attributes/dim_units.h"
#include "dimension/generate/dim_generate_state.h"
#include "dimension/generate/dim_output.h"
#include "dimension/parts/dim_element_helpers.h"
#include "dimension/parts/dim_element_ops.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/text/dim_text_parts.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "dimension/tolerance/dim_tolerance_texts.h"
#include "geometry/geo_text.h"
#include "host/host_command_state.h"
#include "host/host_current_attributes.h"
#include "host/host_display.h"
#include "host/host_drawing_blocks.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"

namespace {

using host_record::Get;
using host_record::Set;
namespace hr = host_record;

// Turns generated primitives into host entities through one shared record buffer. A commit clears
// the buffer, loads the host's current attributes, lays the dimension's attribute set over them
// and, in rebuild mode, the rebuilt record's values last. It then hands the buffer to the output
// call and puts the new entity on the list. A text also leaves a copy of its record behind, from
// which tolerance texts are placed beside it, either at once or through a later mode 3 call. The
// group step comes last, because it uses up the list and forgets that copy.
DimTextInput& g_input = DimGenerateModule().textInput;
uint8_t (&g_record)[kHostEntityRecordBytes] = DimGenerateModule().record;
DimAttributeSet& g_set = DimGenerateModule().set;
uint8_t (&g_lastText)[kHostEntityRecordBytes] = DimGenerateModule().lastText;
bool& g_haveLastText = DimGenerateModule().haveLastText;
uint8_t (&g_header)[kDimGroupHeaderBytes] = DimGenerateModule().header;

// For the text style and the text and line colours, a nonzero flag puts the attribute set's value
// over the host's current one and zero keeps the current one. The height flag works the other way
// round: zero writes the current height into the set.
struct Flags {
    int32_t style = 0, height = 0, textColour = 0, lineColour = 0, leaderColour = 0;
};

Flags ReadFlags() {
    Flags f;
    DimGetProportionFlags(&f.style, &f.height, &f.textColour, &f.lineColour, &f.leaderColour);
    return f;
}

// In either mode the callers take the attribute set from DimGetAttributeSet instead of asking the
// host for its dimension attributes.
bool BatchOrRebuild() { return DimGetBatchMode() != 0 || DimIsRebuildMode() != 0; }

void ReadSet() {
    if (BatchOrRebuild()) {
        DimGetAttributeSet(&g_set);
    } else {
        HostGetDimensionAttributes(&g_set.block144.a, &g_set.block144.b, g_set.block144.record, g_set.block102,
                                   g_set.block228);
    }
}

// The record of a line or an arc up to its body: header, attributes and terminators.
void BeginLineLike(uint16_t type, const DimPrimitive& p) {
    ReadSet();
    const Flags flags = ReadFlags();
    // The buffer still holds the primitive committed before, perhaps one of another type, so it is
    // cleared before any field is set.
    std::memset(g_record, 0, sizeof g_record);
    // Comes before the lines below because they replace single values of what it fills in; run
    // later, it would undo them.
    HostGetCurrentAttributes(g_record + hr::kAttributes);
    // The member is read as raw bytes from here on: the colour as 16 bits at offset 2, the line
    // type at 4 and the line width at 5.
    const uint8_t* line = reinterpret_cast<const uint8_t*>(&g_set.block144.b);
    Set<uint16_t>(g_record, hr::kType, type);
    Set<uint16_t>(g_record, hr::kKind, static_cast<uint16_t>(p.kind));
    Set<uint16_t>(g_record, hr::kCommandId, 0);
    Set<uint16_t>(g_record, hr::kLayer, DimGetOutputLayer());
    if (flags.lineColour != 0) Set<int16_t>(g_record, hr::kColour, Get<int16_t>(line, 2));
    g_record[hr::kLineType] = line[4];
    g_record[hr::kLineWidth] = line[5];
    // Runs after the set's values so that the colour, line type and width of the record being
    // rebuilt win, whatever the line colour flag says.
    if (DimIsRebuildMode() != 0) {
        int16_t colour = 0;
        DimGetRecordColour(&colour);
        Set<int16_t>(g_record, hr::kColour, colour);
        DimGetRecordLineType(&g_record[hr::kLineType]);
        DimGetRecordLineWidth(&g_record[hr::kLineWidth]);
    }
    g_record[hr::kStartLineEnd] = static_cast<uint8_t>(p.startTerminator);
    g_record[hr::kEndLineEnd] = static_cast<uint8_t>(p.endTerminator);
    DimSetTerminatorsFromAttributes(g_record);
}

void Show(uint64_t entity, uint64_t list) {
    if (list == 0) HostRedrawEntity(entity, 0);
    HostAppendToList(list, entity);
}

// Holds the host in size mode 2 for the length of a text commit and puts the old mode back on each
// of its return paths. Batch mode leaves the size mode alone. The batch mode is asked again on
// destruction, so it must not change while a scope lives. Copying is deleted because a copy would
// restore the mode a second time.
class SizeModeScope {
public:
    SizeModeScope() : mode_(HostGetSizeMode()) {
        if (DimGetBatchMode() == 0) HostSetSizeMode(2);
    }
    ~SizeModeScope() {
        if (DimGetBatchMode() == 0) HostSetSizeMode(static_cast<uint16_t>(mode_));
    }
    SizeModeScope(const SizeModeScope&) = delete;
    SizeModeScope& operator=(const SizeModeScope&) = delete;

private:
    int32_t mode_;
};

// Places the tolerance texts from the kept record of the last text, so one must have been
// committed before. The third corner of that text's frame is the reference point passed on. Up to
// three texts come back, and each joins the list only when its own present flag is set.
void AddToleranceTexts(int32_t mode, double angle, uint64_t list) {
    GeoPoint corners[4] = {};
    GeoTextEntityCorners(g_lastText, &corners[0], &corners[1], &corners[2], &corners[3]);
    DimToleranceTextSet result{};
    // The fit class is handed over in the result structure before the call, and only in batch mode
    // 1; otherwise that structure goes in zeroed.
    if (DimGetBatchMode() == 1 && g_input.fitClass[0] != '\0') {
        std::memcpy(result.fitClass, g_input.fitClass, sizeof g_input.fitClass);
    }
    // The constant counts from 16 bytes before this record, hence the subtraction. The height
    // comes from whichever attribute set was read last.
    const double height = Get<double>(g_set.block144.record, dim_set::kTextHeight - 16);
    DimCreateToleranceTexts(mode, angle, height, corners[2], g_input.upper, g_input.lower, 1, g_lastText, &result);
    if (result.fitPresent != 0) HostAppendToList(list, result.fitText);
    if (result.upperPresent != 0) HostAppendToList(list, result.upperText);
    if (result.lowerPresent != 0) HostAppendToList(list, result.lowerText);
}

}  // namespace

DimTextInput& DimGetTextInput() { return g_input; }
// Assigning a fresh value zeroes every field, so the strings become empty and the value override
// becomes 0, which means none.
void DimClearTextInput() { g_input = DimTextInput{}; }

// One character is not enough to count: a fit class "H7" answers 1, an upper deviation "+0.1"
// without a fit class answers 2, and an upper deviation "0" alone answers 0. The fit class is
// tested first and so wins over deviations. The bounded length keeps the read inside each array.
int32_t DimTextInputToleranceMode() {
    if (strnlen(g_input.fitClass, sizeof g_input.fitClass) > 1) return 1;
    if (strnlen(g_input.upper, sizeof g_input.upper) > 1 || strnlen(g_input.lower, sizeof g_input.lower) > 1) return 2;
    return 0;
}

int32_t DimCommitLinePrimitive(int32_t index, const DimPrimitive* primitives, uint64_t list) {
    const DimPrimitive& p = primitives[index];
    BeginLineLike(hr::kLine, p);
    uint8_t block2111[kHostDrawingBlockSize] = {};
    HostReadDrawingBlock2111(block2111);
    Set<GeoPoint>(g_record, hr::kLineStart, p.start);
    Set<GeoPoint>(g_record, hr::kLineEnd, p.end);
    const GeoPoint a = p.start, b = p.end;
    // A line exactly as long as the minimum is dropped too, so with a minimum of 0 a line without
    // length still makes no entity. Only the shared buffers have changed by then.
    if (std::hypot(b.x - a.x, b.y - a.y) <= Get<double>(block2111, 12)) return 0;
    const uint64_t entity = DimOutputElement(g_record);
    if (entity == 0) return 0;
    Show(entity, list);
    return 1;
}

int32_t DimCommitArcPrimitive(int32_t index, const DimPrimitive* primitives, uint64_t list) {
    const DimPrimitive& p = primitives[index];
    BeginLineLike(hr::kArc, p);
    Set<GeoPoint>(g_record, hr::kCentre, p.centre);
    Set<double>(g_record, hr::kRadius, p.radius);
    const GeoPoint s = p.startDirection, e = p.endDirection;
    // The direction points are stored unchanged as cosine and sine, so they must be unit vectors:
    // an arc starting at 90 degrees needs (0, 1).
    Set<double>(g_record, hr::kArcStartCos, s.x);
    Set<double>(g_record, hr::kArcStartSin, s.y);
    Set<double>(g_record, hr::kArcEndCos, e.x);
    Set<double>(g_record, hr::kArcEndSin, e.y);
    Set<uint16_t>(g_record, hr::kArcDirection, 0);
    const uint64_t entity = DimOutputElement(g_record);
    if (entity == 0) return 0;
    Show(entity, list);
    // Batch mode 1 attaches a value from the attribute set to arcs of kinds 182 to 188, a range
    // that holds the arc kinds of the arc-length creator. The entity must exist first, since the
    // value is set on it.
    if (DimGetBatchMode() == 1 && p.kind >= 182 && p.kind <= 188) {
        DimSetPartValue(entity, Get<double>(g_set.block228, 8));
    }
    return 1;
}

uint64_t DimCommitTextPrimitive(int32_t index, DimPrimitive* primitives, uint64_t list, int32_t toleranceMode) {
    const SizeModeScope sizeMode;
    const DimPrimitive& p = primitives[index];
    // Mode 3 makes no text from this primitive and uses only its angle. Without a fit class of
    // more than one character the deviations are taken, even when both are empty.
    if (toleranceMode == 3) {
        if (g_haveLastText) AddToleranceTexts(DimTextInputToleranceMode() == 1 ? 1 : 2, p.angle, list);
        return 0;
    }
    int32_t manual = 0;
    Flags flags = ReadFlags();
    if (BatchOrRebuild()) {
        DimGetAttributeSet(&g_set);
        // On a text primitive the start terminator field carries the manual flag, because a text
        // has no terminators of its own.
        manual = p.startTerminator;
        // Forces the set's font and colour, and keeps the set's height from being replaced by the
        // current one further down.
        flags.style = flags.height = flags.textColour = 1;
    } else {
        HostGetDimensionAttributes(&g_set.block144.a, &g_set.block144.b, g_set.block144.record, g_set.block102,
                                   g_set.block228);
        manual = DimGetManualTextFlag();
    }
    uint8_t* text = g_set.block144.record;
    std::memset(g_record, 0, sizeof g_record);
    HostGetCurrentTextAttributes(g_record + hr::kTextAttributes);
    // This changes the attribute set and not the record, whose own height is taken from the
    // primitive below.
    if (flags.height == 0) Set<double>(text, 54, Get<double>(g_record, hr::kHeight));
    Set<uint16_t>(g_record, hr::kType, hr::kText);
    Set<uint16_t>(g_record, hr::kKind, static_cast<uint16_t>(p.kind));
    Set<uint16_t>(g_record, hr::kCommandId, 0);
    Set<uint16_t>(g_record, hr::kLayer, DimGetOutputLayer());
    Set<uint16_t>(g_record, hr::kCharCount, static_cast<uint16_t>(strnlen(p.text, sizeof p.text)));
    // The record holds the address of the characters and not the characters themselves. The
    // primitive array must therefore stay alive and in place while this record or its kept copy is
    // in use, which includes later mode 3 calls.
    Set<uint64_t>(g_record, hr::kTextAddress, reinterpret_cast<uint64_t>(primitives[index].text));
    if (flags.style != 0) std::memcpy(g_record + hr::kFontName, text + 78, hr::kFontNameBytes);
    if (flags.textColour != 0) Set<int16_t>(g_record, hr::kColour, Get<int16_t>(text, 2));
    // A manual text outside batch mode takes the colour of its first character, stored one higher
    // than the call gives it: 4 becomes 5. It comes after the set's colour in order to replace it.
    if (manual == 1) {
        int32_t colour = 0;
        DimGetManualCharColor(0, &colour);
        if (DimGetBatchMode() == 0) Set<int16_t>(g_record, hr::kColour, static_cast<int16_t>(colour + 1));
    }
    Set<double>(g_record, hr::kWidthFactor, Get<double>(text, 62));
    Set<double>(g_record, hr::kSpacing, Get<double>(text, 70));
    Set<double>(g_record, hr::kHeight, p.height);
    // The angle is in radians and is stored as a direction, so an angle of 0 gives (1, 0).
    Set<double>(g_record, hr::kBaseCos, std::cos(p.angle));
    Set<double>(g_record, hr::kBaseSin, std::sin(p.angle));
    g_record[hr::kAlignment] = static_cast<uint8_t>(p.alignment);
    Set<GeoPoint>(g_record, hr::kOrigin, p.basePoint);
    Set<uint16_t>(g_record, hr::kAttributeWord, Get<uint16_t>(text, 0));
    // The bit is added with an OR so that the flags already in the word survive.
    Set<uint16_t>(g_record, hr::kTextFlags, Get<uint16_t>(g_record, hr::kTextFlags) | hr::kTextPaperSizes);
    DimApplyTextStyle(g_record + hr::kTextAttributes);
    // The rebuilt record has the last word here as well: its colour, font, height, spacing and
    // width factor replace those set above, including the primitive's height.
    if (DimIsRebuildMode() != 0) {
        int16_t colour = 0;
        DimGetRecordColour(&colour);
        Set<int16_t>(g_record, hr::kColour, colour);
        char font[36] = {};
        DimGetRecordFontName(font);
        std::memcpy(g_record + hr::kFontName, font, hr::kFontNameBytes);
        Set<double>(g_record, hr::kHeight, DimGetRecordTextHeight());
        Set<double>(g_record, hr::kSpacing, DimGetRecordTextSpacing());
        Set<double>(g_record, hr::kWidthFactor, DimGetRecordTextFit(0));
    }
    // Needs the final font, height, spacing and origin, and must run before the copy is taken,
    // because the tolerance texts find the frame corners in that copy.
    GeoUpdateTextFrame(g_record);
    std::memcpy(g_lastText, g_record, sizeof g_record);
    g_haveLastText = true;
    const uint64_t entity = DimOutputElement(g_record);
    if (entity == 0) return 0;
    if (list == 0) HostRedrawEntity(entity, 0);
    DimSetCurrentText(entity);
    DimWriteValueRecord(entity, p.precision, p.value, manual);
    HostAppendToList(list, entity);
    // Runs after the main text has joined the list, so the tolerance texts follow it there.
    if (toleranceMode == 1 || toleranceMode == 2) AddToleranceTexts(toleranceMode, p.angle, list);
    return entity;
}

const uint8_t* DimGroupHeader() { return g_header; }

namespace {

namespace gh = dim_group_header;

void FillCommon(uint16_t dimensionType, uint16_t subtype, int32_t variant, int32_t toleranceMode) {
    // Only the first 32 bytes are cleared; the dimension fields behind them are written one by
    // one. The unit, the text flag and the precision are left to the callers.
    std::memset(g_header, 0, 32);
    Set<uint16_t>(g_header, gh::kType, hr::kGroup);
    Set<uint16_t>(g_header, gh::kKind, static_cast<uint16_t>(DimGetGroupCode()));
    Set<uint16_t>(g_header, gh::kCommandId, 0);
    Set<uint16_t>(g_header, gh::kLayer, DimGetOutputLayer());
    Set<uint16_t>(g_header, gh::kDimensionType, dimensionType);
    Set<uint16_t>(g_header, gh::kSubtype, subtype);
    Set<uint16_t>(g_header, gh::kVariant, static_cast<uint16_t>(variant));
    Set<uint16_t>(g_header, gh::kToleranceMode, static_cast<uint16_t>(toleranceMode));
    Set<uint16_t>(g_header, gh::kZero44, 0);
}

const uint8_t* FillCircular(uint16_t subtype, int32_t textFlag, int32_t variant, int32_t toleranceMode) {
    // Reads into a local set, so filling a header leaves the set used by the commits as it was.
    DimAttributeSet set{};
    HostGetDimensionAttributes(&set.block144.a, &set.block144.b, set.block144.record, set.block102, set.block228);
    FillCommon(2, subtype, variant, toleranceMode);
    Set<uint16_t>(g_header, gh::kUnit, 0);
    Set<uint16_t>(g_header, gh::kTextFlag, static_cast<uint16_t>(textFlag));
    Set<uint16_t>(g_header, gh::kPrecision, set.block102[dim_set::kPrecision]);
    return g_header;
}

}  // namespace

const uint8_t* DimFillRadiusGroupHeader(int32_t textFlag, int32_t variant, int32_t toleranceMode) {
    return FillCircular(2, textFlag, variant, toleranceMode);
}

const uint8_t* DimFillDiameterGroupHeader(int32_t textFlag, int32_t variant, int32_t toleranceMode) {
    return FillCircular(1, textFlag, variant, toleranceMode);
}

const uint8_t* DimFillAngularGroupHeader(int32_t option, int32_t variant, int32_t toleranceMode) {
    FillCommon(3, static_cast<uint16_t>(option), variant, toleranceMode);
    // The unit is asked for here, whereas the circular headers write 0.
    Set<uint16_t>(g_header, gh::kUnit, static_cast<uint16_t>(DimGetUnitCode(~uint64_t{0})));
    Set<uint16_t>(g_header, gh::kTextFlag, 0);
    return g_header;
}

// Slot 0 of the array is not read, so the array needs count + 1 records; a count of 0 or less
// commits nothing. Entities join the list in array order. A refused line, arc or text does not
// stop the loop, and a text that answers 0, as in mode 3, leaves the earlier answer in place.
uint64_t DimCommitPrimitives(DimPrimitive* primitives, int32_t count, int32_t toleranceMode, bool arcs, uint64_t list) {
    uint64_t lastText = 0;
    for (int32_t i = 1; i <= count; ++i) {
        switch (primitives[i].type) {
            case hr::kLine:
                DimCommitLinePrimitive(i, primitives, list);
                break;
            case hr::kText:
                if (const uint64_t text = DimCommitTextPrimitive(i, primitives, list, toleranceMode); text != 0) {
                    lastText = text;
                }
                break;
            case hr::kArc:
                if (arcs) DimCommitArcPrimitive(i, primitives, list);
                break;
            default:
                break;
        }
    }
    return lastText;
}

uint64_t DimMakeDimensionGroup(const uint8_t* header, uint64_t list) {
    g_haveLastText = false;  // its characters lived in the command's own array
    const uint64_t group = HostMakeGroup(header, list);
    DimWriteGroupRecord(group);
    // The list is freed whether or not a group came back, so callers must not use it after this
    // call. It has to outlive HostMakeGroup, which builds the group from it.
    HostFreeEntityList(list);
    return group;
}
