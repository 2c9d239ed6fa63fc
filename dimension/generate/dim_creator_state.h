// What the creators of rebuilt dimensions share: the two terminator slots that a rebuild fills
// before a creator runs, the terminator entries of the pieces of the dimension line or arc, the
// kind code of the next part, the part list and the dimension arc of the creation; and the makers
// that turn one piece into a host part (line, arc, value text) and fill the group record.
//
// Plain module state on the host's user-interface thread; a creation is not reentrant. Nothing is
// reset after a creation: the state keeps its values until the next rebuild overwrites them.
#pragma once

#include <cstdint>

#include "dimension/rebuild/dim_anchor_records.h"
#include "dimension/rebuild/dim_segment_records.h"
#include "geometry/geo_records.h"

// The terminator at one end of a piece: neutral code in bits 0-5, flags 0x40 and 0x80; 0 none.
struct DimPartTerminator {
    uint8_t byte;
    double scale;
};
static_assert(sizeof(DimPartTerminator) == 16);

// Slot 1 belongs to the first end, slot 2 to the second. The staged copy keeps what the rebuild
// stored; the creators change only the current copy. A current state of -1 in slot 2 means the
// dimension has no second end.
struct DimTerminatorSlot {
    DimTerminatorPart staged;
    DimTerminatorPart current;
};

// The terminator entries at the start and at the end of pieces 0, 1 and 2.
struct DimPartTerminators {
    DimPartTerminator start[3];
    DimPartTerminator end[3];
};

inline constexpr int32_t kDimRebuiltGroupKind = 301;

// Which 1 or 2: stages the part in that slot and makes it the current copy (code 0 when its
// state is 0). Which 0: as 1, then slot 2's current state becomes -1. Other values: nothing.
void DimStoreTerminatorPart(int32_t which, const DimTerminatorPart& part);
// Slot 1 or 2 (any other value: slot 2).
DimTerminatorSlot& DimGetTerminatorSlot(int32_t which);
DimPartTerminators& DimGetPartTerminators();
// Clears the start and end entries of pieces 0 to count - 1.
void DimClearPartTerminators(int32_t count);

void DimSetCurrentPartKind(int32_t kind);
int32_t DimGetCurrentPartKind();
void DimSetPartList(uint64_t list);
uint64_t DimGetPartList();
void DimSetArcLineData(const DimArcLineRecord& data);
const DimArcLineRecord& DimGetArcLineData();

// The number of line records the line maker stored instead of creating them (never reset). A
// rebuilt angular dimension takes back the records of slots 1 and 2 when it reads 2, else slot 1.
int32_t DimGetPendingPartCount();

// A non-zero byte: its neutral code (bits 0-5) becomes the host's code, flags 0x40 and 0x80 kept.
void DimTerminatorByteToHost(int32_t end, uint8_t* byte);

// The 228-byte group record of a rebuilt dimension: type 1 linear, 2 diameter, 3 radius,
// 4 angular, 5 arc length (dimension type 1, 2, 2, 3, 8; arc-length flag 1 for 5 only).
void DimBuildGroupHeader(int32_t type, uint16_t subType, uint16_t layoutCode, uint8_t* record);

// One line part from start to end with the current part kind and the current record's
// attributes, appended to list. Non-zero entries get flag 0x40 in the caller's entry, and a scale
// within 1e-8 of 0 becomes 1.0 there. With list 0 the record is kept as a pending text record and
// nothing is created. The new part, or 0.
uint64_t DimMakeLinePart(GeoPoint start, GeoPoint end, DimPartTerminator* startTerm, DimPartTerminator* endTerm,
                         uint64_t list);
// One arc part (angles in radians). Equal angles (within 1e-5) stand for a full circle: the end
// direction is turned back by 0.001 and the arc carries the dimension arc of the creation. The
// new part, or 0.
uint64_t DimMakeArcPart(GeoPoint centre, double radius, double startAngle, double endAngle,
                        DimPartTerminator* startTerm, DimPartTerminator* endTerm, uint64_t list);
// The value text part from the current text block, with its value record; 0 when the block is
// empty or the host made no text.
uint64_t DimMakeTextPart(uint64_t list);

// ---- shared by the creators ----

// The entry of a slot's current copy: the low 8 bits of its code and its scale.
DimPartTerminator DimSlotEntry(int32_t which);
// Sets bit 0x80 in the current code of the slot when its state is 2.
void DimMarkSlotTopBit(int32_t which);
// Terminators that sit on one point. dt holds the distance of the two terminators (999 when
// either has none); at 1e-6 or less the case is 1 when the first terminator lies on `first`, 2 on
// `second`, else 3 (dt becomes 3), where distances are taken times `scale` and compared with
// 1e-7; and when both d1 and d2 exceed 1e-6 the smaller (d1 when equal) becomes 0. 0 otherwise.
int32_t DimTerminatorCoincidence(GeoPoint first, GeoPoint second, double scale, double* dt, double* d1, double* d2);
// The extension line of a present block as a part of the current part kind, drawn from its first
// to its second end (reversed: the other way), with empty entries of scale 1.0. `gap` is the
// distance from the first end to the origin, negated when the origin lies on the line. 0 when the
// block is absent.
uint64_t DimMakeExtensionPart(const DimExtensionBlock& block, bool reversed, uint64_t list, double* gap);
// Makes the group of the list with the header of (type, subType, layoutCode), writes its group
// record and frees the list; then stores the gap on each extension line that was made.
uint64_t DimMakeCreatedGroup(int32_t type, uint16_t subType, uint16_t layoutCode, uint64_t list,
                             const uint64_t extensionLines[2], const double gaps[2]);
// An anchor with integers and value 0.
void DimWritePointAnchor(uint64_t group, const char* name, uint16_t code, GeoPoint point);
// "B1" (which 1) or "B2" from the staged copy with the current copy's scale.
void DimWriteTerminatorAnchor(uint64_t group, int32_t which);
