// Hidden strings: texts drawn over an opaque mask (a filled region under the text's box grown by a
// margin) so that lines crossing them do not show through. A hidden text carries numbered
// attribute 21 = 21 and its margin in the named attribute "HIDDEN_STRING"; a text of a masked
// composite is masked with the whole composite, whose region covers the box of every member and
// whose margin is kept in "HIDDEN_STRING_GROUP". Margins are paper lengths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_region.h"

#pragma pack(push, 1)
// The description record of a mask region.
struct HiddenStringRegionHeader {
    int16_t style;  // 10 for a text box; the caller's style for an outline
    uint16_t one = 1;
    int16_t minusOne = -1;
    uint8_t full[2] = {255, 255};
    uint16_t one2 = 1;
    GeoPoint start;  // the loop's first point
    uint8_t zero[8] = {};
};
#pragma pack(pop)
static_assert(sizeof(HiddenStringRegionHeader) == kHostRegionInfoC0Bytes);
static_assert(offsetof(HiddenStringRegionHeader, full) == 6);
static_assert(offsetof(HiddenStringRegionHeader, start) == 10);

inline constexpr int32_t kHiddenStringAttribute = 21, kHiddenStringMark = 21;
inline constexpr uint32_t kHiddenStringId = 11534, kHiddenStringGroupId = 11535, kDecoId = 10004;
inline constexpr int16_t kHiddenStringTextStyle = 10;

// 1 masked and marked; 0 for a null or unreadable element or when the host refuses the region.
int32_t ApplyHiddenString(uint64_t element, double margin);
// The same with the caller's loop (one point per item, the first is the start point).
int32_t ApplyHiddenStringOutline(uint64_t element, uint16_t count, const GeoPoint* points,
                                 const HostRegionLoopItem* items, int16_t style, double margin);
int32_t RemoveHiddenString(uint64_t element);  // 0 when the element is not marked itself
int32_t IsHiddenString(uint64_t element);
double GetHiddenStringMargin(uint64_t element);
double GetHiddenStringDefaultMargin();  // "HiddenString_Sp" of STRING.INI; 0 without it
// Replaces the record and masks the result again when the element was hidden; -1 for an element
// with members, a refused replace or a refused mask.
uint64_t ReplaceKeepingHiddenString(uint64_t element, void* record);
int32_t RefreshHiddenString(uint64_t element);  // 0 masked again, 1 refused, -1 not hidden

int32_t MarkHiddenString(uint64_t element, double margin);
int32_t SetHiddenStringRecord(uint64_t element, double margin);
int32_t ClearHiddenStringRecord(uint64_t element);
int32_t MarkHiddenStringGroup(uint64_t composite, double margin);
int32_t ClearHiddenStringGroupRecord(uint64_t composite);

// A composite (type 21) of kind 279, 281, 290, 291, 300 or 299.
int32_t IsMaskedComposite(uint64_t element);
int32_t HasDecoRecord(uint64_t element);
// On a masked composite, the operation on its first text member for which it succeeds: 1; 0
// otherwise and for anything else.
int32_t ApplyHiddenStringToComposite(uint64_t composite, double margin);
int32_t RemoveHiddenStringFromComposite(uint64_t composite);
int32_t RefreshCompositeHiddenString(uint64_t composite);
// Drops the masks of the hidden text members of a masked composite; 0.
int32_t DropMemberMasks(uint64_t composite);

// Corners start-top, start-base, end-base, end-top of a text record's box (sizes in paper units
// brought to the drawing when the host asks for it).
void HiddenStringTextCorners(const void* textRecord, GeoPoint* corners);
// The box of every member of a composite along the text direction, turned about the text's first
// corner: left-top, left-bottom, right-bottom, right-top.
void HiddenStringGroupBox(uint64_t composite, const GeoPoint* textCorners, GeoPoint direction, GeoPoint* corners);
// Every side of the box moved out by margin / drawing scale.
void EnlargeHiddenStringBox(double margin, const GeoPoint* corners, GeoPoint* out);
