// Masks behind dimension texts: a hidden-string region (style 12) whose outline takes in the
// text's frame lines and tolerance texts and reaches to the line or arc that carries the text,
// the parts of the dimension marked with numbered attribute 15 = 12, and the library's writers of
// changed and deleted elements that keep such masks in step.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

inline constexpr int32_t kDimMaskPartCapacity = 150;
inline constexpr int16_t kDimMaskStyle = 12;  // the region style and the value of attribute 15

// The parts of the mask being built that get attribute 15: the texts of a split value text, the
// frame lines, the tolerance texts and the carrier. A part past the capacity is not listed.
struct DimMaskPartList {
    uint64_t parts[kDimMaskPartCapacity];
    int32_t count;
};
DimMaskPartList& DimMaskParts();

// Builds the mask of a hidden text again with its own margin: the result of the creation, 0 when
// the text is no hidden string, -1 when the mask could not be built again (the text keeps its mark
// and margin so that the next refresh tries again).
int32_t DimRefreshTextMask(uint64_t text);
// Masks a dimension text with the margin, the host's refresh left pending; 0 when nothing was done
// (no maskable text, or masked already with this very margin).
int32_t DimApplyTextMask(uint64_t text, double margin);
// 1 masked, 0 not (the first text of a split value text masked already, or a refused region). A
// margin of 0 or less counts as 1. Defer 1 leaves the host's refresh pending.
int32_t DimCreateTextMask(uint64_t text, double margin, int32_t defer);
// Turns the text's corners (start-top, start-base, end-base, end-top) into the mask outline.
void DimBuildTextMaskOutline(uint64_t text, double margin, GeoPoint corners[4]);
// Raises the top to the upper deviation text and lowers the base to the lower one; lists the
// tolerance texts. Angles in radians.
void DimExtendMaskByTolerance(uint64_t text, GeoPoint corners[4], double down, double up, double back);
// Where the line from a through b meets the arc (on the segment or the arc, not beyond both); else b.
GeoPoint DimMaskEdgeOnArc(GeoPoint a, GeoPoint b, uint64_t arc);
// For a text of an angular or arc-length dimension: the text members of its group after the first
// are listed and get attribute 15 = 12.
void DimMarkGroupTexts(uint64_t text);
// 1 for texts and for every kind but the extension lines and centre marks 110, 111, 130, 150, 180,
// 181 and 310; 0 also for an element that cannot be read.
int32_t DimTakesMaskAttribute(uint64_t element);
// 1 for a text of a dimension-part kind other than 100 to 105; with splitTest 1 not for a text of
// a split value text.
int32_t DimIsMaskableText(uint64_t element, int32_t splitTest);

// Brings the parts around a changed dimension text up to date: its tolerance texts, its carrier
// (rebuilt in mode 1), its frame lines and its mask. Answers 1.
int32_t DimRefitTextParts(uint64_t text);

int32_t DimSetMaskRefreshPending(int32_t value);
int32_t DimSetMaskRefreshSuspended(int32_t value);
int32_t DimGetMaskRefreshPending();
// Stores the suspended flag; switching it off with a refresh pending refreshes the host's masking
// and answers that.
int32_t DimSuspendMaskRefresh(int32_t value);
// The host's answer to its switch 9 (2019).
int32_t DimGetHostSwitch9();
// With switch 9 on: mode 1 excludes kind code 14 from the searches of condition set 3, any other
// mode lifts the list; the wrapper's answer. 0 and nothing changed while the switch is off.
int32_t DimFilterKind14Search(int32_t mode);
