// The creators' shared state and their part makers. Each maker builds a host record from the
// current attributes and the rebuild's current record, so rebuilt parts look like the parts they
// came from, shows and collects it, and sets the terminator scales.
#include "dimension/generate/dim_creator_state.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "dimension/attributes/dim_units.h"
#include "dimension/generate/dim_commit.h"
#include "dimension/generate/dim_generate_state.h"
#include "dimension/generate/dim_output.h"
#include "dimension/parts/dim_element_helpers.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/rebuild/dim_text_block.h"
#include "dimension/text/dim_text_parts.h"
#include "dimension/text/dim_value_group_records.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_current_attributes.h"
#include "host/host_display.h"
#include "host/host_end_symbol.h"
#include "host/host_entity_record.h"
#include "host/host_list.h"

namespace {

using namespace host_record;

// Turns pieces of a dimension into host parts and binds them into a group, working on one shared
// block of state. A rebuild stores the terminators first; a creator then adjusts the current slot
// copies, copies them into piece entries, sets the part kind and calls the makers. The line and
// arc makers fill a common record head, output the record, then show and collect the part. The
// group comes after the parts because it is built from their list, and the anchors are written on
// it from the slots.
DimGenerateModuleState::Creator& g_state = DimGenerateModule().creator;

constexpr uint8_t kFlag40 = 0x40, kFlag80 = 0x80;
constexpr double kFullCircleAngle = 1e-5, kFullCircleTurnBack = 0.001, kNoScale = 1e-8;

// The record of a line or an arc up to its body: current attributes, part kind, output layer and
// the current record's colour, line type and width; the terminator bytes in host codes. Non-zero
// entries get flag 0x40 in the caller's entry first.
void BeginLineLike(uint8_t* record, uint16_t type, DimPartTerminator* startTerm, DimPartTerminator* endTerm) {
    // Zeroing comes first, then the current attributes as a base, then the fields that must
    // override them; another order would lose the kind, layer or colour set here.
    std::memset(record, 0, kHostEntityRecordBytes);
    HostGetCurrentAttributes(record + kAttributes);
    Set<uint16_t>(record, kType, type);
    Set<uint16_t>(record, kKind, static_cast<uint16_t>(g_state.partKind));
    Set<uint16_t>(record, kLayer, DimGetOutputLayer());
    int16_t colour = 0;
    DimGetRecordColour(&colour);
    Set<int16_t>(record, kColour, colour);
    for (DimPartTerminator* entry : {startTerm, endTerm}) {
        // Set in the caller's entry before the byte is copied, so both the entry and the record
        // carry it: 0x83 becomes 0xC3.
        if (entry->byte != 0) entry->byte |= kFlag40;
    }
    record[kStartLineEnd] = startTerm->byte;
    record[kEndLineEnd] = endTerm->byte;
    DimGetRecordLineType(&record[kLineType]);
    DimGetRecordLineWidth(&record[kLineWidth]);
    // Only the record's bytes are converted. The caller's entry keeps the neutral code, so it must
    // not be taken for a host code afterwards.
    DimTerminatorByteToHost(0, &record[kStartLineEnd]);
    DimTerminatorByteToHost(1, &record[kEndLineEnd]);
}

// Shows and collects a created line or arc and sets the symbol scales of its terminated ends.
void Collect(uint64_t part, uint64_t list, DimPartTerminator* startTerm, DimPartTerminator* endTerm) {
    HostRedrawEntity(part, 0);
    HostAppendToList(list, part);
    DimPartTerminator* entries[2] = {startTerm, endTerm};
    for (int32_t end = 0; end < 2; ++end) {
        DimPartTerminator* entry = entries[end];
        // An end without a terminator keeps its scale untouched and gets no symbol scale.
        if (entry->byte == 0) continue;
        if (std::fabs(entry->scale) <= kNoScale) entry->scale = 1.0;
        HostSetEndSymbolDisplayScale(part, end, entry->scale);
    }
}

}  // namespace

void DimStoreTerminatorPart(int32_t which, const DimTerminatorPart& part) {
    if (which < 0 || which > 2) return;
    DimTerminatorSlot& slot = g_state.slots[which == 2 ? 1 : 0];
    slot.staged = part;
    slot.current = part;
    // Only the current copy loses its code; the staged one keeps it, and DimWriteTerminatorAnchor
    // writes that.
    if (slot.current.state == 0) slot.current.code = 0;
    // Slot 2's staged copy is left alone and may still hold an earlier dimension's terminator, so
    // a dimension with one end must not write an anchor from it. Storing slot 2 later replaces the
    // -1.
    if (which == 0) g_state.slots[1].current.state = -1;
}

DimTerminatorSlot& DimGetTerminatorSlot(int32_t which) { return g_state.slots[which == 1 ? 0 : 1]; }
DimPartTerminators& DimGetPartTerminators() { return g_state.entries; }

void DimClearPartTerminators(int32_t count) {
    for (int32_t i = 0; i < count && i < 3; ++i) {
        g_state.entries.start[i] = DimPartTerminator{};
        g_state.entries.end[i] = DimPartTerminator{};
    }
}

void DimSetCurrentPartKind(int32_t kind) { g_state.partKind = kind; }
int32_t DimGetCurrentPartKind() { return g_state.partKind; }
void DimSetPartList(uint64_t list) { g_state.list = list; }
uint64_t DimGetPartList() { return g_state.list; }
void DimSetArcLineData(const DimArcLineRecord& data) { g_state.arcLine = data; }
const DimArcLineRecord& DimGetArcLineData() { return g_state.arcLine; }
int32_t DimGetPendingPartCount() { return g_state.pending; }

void DimTerminatorByteToHost(int32_t /*end*/, uint8_t* byte) {
    if (*byte == 0) return;
    // The flags are taken off before the lookup and put back after it: 0xC5 splits into flags 0xC0
    // and code 5, and only the 5 is translated.
    const uint8_t flags = *byte & (kFlag40 | kFlag80);
    const int32_t host = DimTerminatorFromNeutral(*byte & ~(kFlag40 | kFlag80));
    *byte = static_cast<uint8_t>(static_cast<uint8_t>(host) | flags);
}

void DimBuildGroupHeader(int32_t type, uint16_t subType, uint16_t layoutCode, uint8_t* record) {
    uint16_t dimensionType = 0, arcLength = 0;
    switch (type) {
        case 1:
            dimensionType = 1;
            break;
        // Diameter and radius get the same dimension type, so this field alone can't tell them
        // apart. A type outside 1 to 5 leaves it 0 while the rest of the header is still filled.
        case 2:
        case 3:
            dimensionType = 2;
            break;
        case 4:
            dimensionType = 3;
            break;
        case 5:
            dimensionType = 8;
            arcLength = 1;
            break;
        default:
            break;
    }
    std::memset(record, 0, kHostEntityRecordBytes);
    Set<uint16_t>(record, kType, kGroup);
    Set<uint16_t>(record, kKind, kDimRebuiltGroupKind);
    Set<uint16_t>(record, kLayer, DimGetOutputLayer());
    Set<uint16_t>(record, 32, dimensionType);
    Set<uint16_t>(record, 34, subType);
    Set<uint16_t>(record, 36, arcLength);
    Set<uint16_t>(record, 40, layoutCode);
}

uint64_t DimMakeLinePart(GeoPoint start, GeoPoint end, DimPartTerminator* startTerm, DimPartTerminator* endTerm,
                         uint64_t list) {
    uint8_t record[kHostEntityRecordBytes];
    BeginLineLike(record, kLine, startTerm, endTerm);
    SetPoint(record, kLineStart, start);
    SetPoint(record, kLineEnd, end);
    // The counter is raised before it is used, so a record is stored under the count that includes
    // it, starting at 1 from a zero counter. The returned 0 looks the same as a failed creation,
    // and since Collect is skipped a zero scale stays zero in the caller's entry.
    if (list == 0) {
        DimStoreTextRecord(record, ++g_state.pending);
        return 0;
    }
    const uint64_t part = DimOutputElement(record);
    if (part != 0) Collect(part, list, startTerm, endTerm);
    return part;
}

uint64_t DimMakeArcPart(GeoPoint centre, double radius, double startAngle, double endAngle,
                        DimPartTerminator* startTerm, DimPartTerminator* endTerm, uint64_t list) {
    uint8_t record[kHostEntityRecordBytes];
    BeginLineLike(record, kArc, startTerm, endTerm);
    SetPoint(record, kCentre, centre);
    Set<double>(record, kRadius, radius);
    // Compares the plain difference, so a full circle has to be passed as equal angles; 0 and 2 pi
    // do not pass the test.
    const bool fullCircle = std::fabs(startAngle - endAngle) <= kFullCircleAngle;
    // Equal angles would give the same start and end direction and no extent. Start and end both
    // 1.0 give an end direction at 0.999, almost a whole turn away.
    const double to = fullCircle ? endAngle - kFullCircleTurnBack : endAngle;
    SetPoint(record, kArcStartCos, GeoPoint{std::cos(startAngle), std::sin(startAngle)});
    SetPoint(record, kArcEndCos, GeoPoint{std::cos(to), std::sin(to)});
    Set<uint16_t>(record, kArcDirection, 0);
    const uint64_t part = DimOutputElement(record);
    if (part == 0) return 0;
    Collect(part, list, startTerm, endTerm);
    // Uses the arc stored by DimSetArcLineData, which therefore has to be called before a full
    // circle is made.
    if (fullCircle) DimWriteArcLineRecord(part, g_state.arcLine);
    return part;
}

uint64_t DimMakeTextPart(uint64_t list) {
    DimTextBlock block;
    DimFetchCurrentTextBlock(&block);
    if (block.present == 0) return 0;
    // A leading '@' is the Windows mark of a font for vertical writing. The record gets the name
    // without it, and the mark survives only as the mode set on the finished part.
    const bool vertical = block.fontName[0] == '@';
    const char* font = vertical ? block.fontName + 1 : block.fontName;

    uint8_t record[kHostEntityRecordBytes] = {};
    HostGetCurrentTextAttributes(record + kTextAttributes);
    Set<uint16_t>(record, kType, kText);
    Set<uint16_t>(record, kKind, static_cast<uint16_t>(g_state.partKind));
    Set<uint16_t>(record, kLayer, DimGetOutputLayer());
    const char* characters = block.characters.Text();
    Set<uint16_t>(record, kCharCount, static_cast<uint16_t>(std::strlen(characters)));
    // The record holds the address of the characters, not a copy, so `block` must stay alive and
    // unchanged until DimOutputElement has run.
    Set<uint64_t>(record, kTextAddress, reinterpret_cast<uint64_t>(characters));
    std::memset(record + kFontName, 0, kFontNameBytes);
    // At most kFontNameBytes - 1 bytes are copied into the zeroed field, so a longer name is cut
    // and still ends in a zero byte.
    std::memcpy(record + kFontName, font, strnlen(font, kFontNameBytes - 1));
    int16_t colour = 0;
    DimGetRecordColour(&colour);
    Set<int16_t>(record, kColour, colour);
    Set<double>(record, kHeight, DimGetRecordTextFit(1));
    Set<double>(record, kWidthFactor, DimGetRecordTextFit(0));
    Set<double>(record, kSpacing, DimGetRecordTextSpacing());
    Set<uint16_t>(record, kTextFlags, Get<uint16_t>(record, kTextFlags) & ~kTextPaperSizes);
    record[kAlignment] = static_cast<uint8_t>(block.alignment & 0xFF);
    SetPoint(record, kOrigin, block.placement);
    GeoPoint direction{};
    GeoDirectionFromDegrees(&direction, block.angle);
    SetPoint(record, kBaseCos, direction);

    DimApplyTextStyle(record + kTextAttributes);
    // Read again because DimApplyTextStyle has worked on the text attributes in between. Slant and
    // vertical direction are set or cleared explicitly after it, so the block and the current
    // record decide them, not the style.
    uint16_t flags = Get<uint16_t>(record, kTextFlags);
    flags = DimIsRecordTextSlanted() == 1 ? (flags | 0x4) : (flags & ~uint16_t{0x4});
    flags = block.direction == 2 ? (flags | kTextVertical) : (flags & ~kTextVertical);
    Set<uint16_t>(record, kTextFlags, flags);
    Set<uint16_t>(record, kCharCount, static_cast<uint16_t>(std::strlen(characters)));
    // Runs once the characters, sizes, direction and flags are all in the record, and before the
    // record is output.
    GeoUpdateTextFrame(record);

    const uint64_t part = DimOutputElement(record);
    if (part == 0) return 0;
    HostRedrawEntity(part, 0);
    DimCreatorTextBlock creator{};
    DimCreatorTextFromBlock(block, &creator);
    // The number is parsed back from the value text; atof gives 0 when that text doesn't begin
    // with a number.
    DimWriteValueRecord(part, creator.precision, std::atof(creator.valueText), 0);
    HostAppendToList(list, part);
    HostSetEndSymbolMode(part, vertical ? 1 : 0);
    return part;
}

DimPartTerminator DimSlotEntry(int32_t which) {
    // A copy: marking the slot afterwards doesn't reach an entry already taken, so a creator that
    // wants bit 0x80 in a piece has to mark first.
    const DimTerminatorPart& current = DimGetTerminatorSlot(which).current;
    return DimPartTerminator{static_cast<uint8_t>(current.code & 0xFF), current.scale};
}

void DimMarkSlotTopBit(int32_t which) {
    DimTerminatorPart& current = DimGetTerminatorSlot(which).current;
    // Changes the current copy alone, and the bit stays there until the slot is stored again. The
    // staged code, and with it the anchor record, never gets it here.
    if (current.state == 2) current.code |= kFlag80;
}

int32_t DimTerminatorCoincidence(GeoPoint first, GeoPoint second, double scale, double* dt, double* d1, double* d2) {
    if (*dt > 1e-6) return 0;
    // Slot 1's point can stand for both, since the two terminators are at most 1e-6 apart here.
    const GeoPoint s1 = DimGetTerminatorSlot(1).current.at;
    int32_t coincidence = 3;
    if (std::hypot(s1.x - first.x, s1.y - first.y) * scale <= 1e-7) {
        coincidence = 1;
    } else if (std::hypot(s1.x - second.x, s1.y - second.y) * scale <= 1e-7) {
        coincidence = 2;
    } else {
        *dt = 3;
    }
    // Leaves one overhang where there were two, so the line is cut once at the common point: d1 =
    // 4 and d2 = 6 become 0 and 6, and 5 and 5 become 0 and 5.
    if (*d1 > 1e-6 && *d2 > 1e-6) *(*d1 <= *d2 ? d1 : d2) = 0;
    return coincidence;
}

uint64_t DimMakeExtensionPart(const DimExtensionBlock& block, bool reversed, uint64_t list, double* gap) {
    *gap = 0;
    if (block.present == 0) return 0;
    const GeoPoint first = block.firstEnd, second = block.secondEnd, origin = block.origin;
    *gap = std::hypot(origin.x - first.x, origin.y - first.y);
    // The sign tells whether the origin lies on the line. From a first end at (0, 2) to a second
    // at (0, 10), an origin at (0, 0) gives 2 and one at (0, 5) gives -3. An origin on the first
    // end stays 0. Drawing the line reversed doesn't change the gap.
    if (*gap > 0 && GeoPointOnSegment(first, second, origin) != 0) *gap = -*gap;
    DimPartTerminator start{0, 1.0}, end{0, 1.0};
    return reversed ? DimMakeLinePart(second, first, &start, &end, list)
                    : DimMakeLinePart(first, second, &start, &end, list);
}

uint64_t DimMakeCreatedGroup(int32_t type, uint16_t subType, uint16_t layoutCode, uint64_t list,
                             const uint64_t extensionLines[2], const double gaps[2]) {
    uint8_t header[kHostEntityRecordBytes];
    DimBuildGroupHeader(type, subType, layoutCode, header);
    const uint64_t group = DimMakeDimensionGroup(header, list);
    // A null array means no extension lines, and `gaps` is then not read. A line that wasn't made
    // is skipped, though its gap may have been computed.
    for (int32_t i = 0; i < 2 && extensionLines != nullptr; ++i) {
        if (extensionLines[i] != 0) DimSetPartValue(extensionLines[i], gaps[i]);
    }
    return group;
}

void DimWritePointAnchor(uint64_t group, const char* name, uint16_t code, GeoPoint point) {
    GeoPoint base{};
    DimWriteAnchorRecord(group, &base, point, 0, 0, 0, name, code);
}

void DimWriteTerminatorAnchor(uint64_t group, int32_t which) {
    const DimTerminatorSlot& slot = DimGetTerminatorSlot(which);
    GeoPoint base{};
    // Point, code and state come from the staged copy because creators move the current point and
    // mark its code. For a terminator stored with state 0 and code 5, the record still gets 5
    // although the current code is 0.
    DimWriteAnchorRecord(group, &base, slot.staged.at, static_cast<uint16_t>(slot.staged.code),
                         static_cast<uint16_t>(slot.staged.state), slot.current.scale, which == 1 ? "B1" : "B2",
                         static_cast<uint16_t>(which == 1 ? 1 : 2));
}
