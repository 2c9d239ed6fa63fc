// Helpers on the host entities that make up a dimension: terminators of dimension lines and arcs,
// the style bits of dimension texts, the kind code of new dimension groups, small questions about
// parts, groups and layer scales, and the list of elements drawn or shown for a while, the one
// module state of the parts code.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

struct DimPartsModuleState {
    // The host list of the elements drawn or shown for a while; 0 while none is collected.
    uint64_t displayList = 0;
};

// The one state object of the parts code, and its reset to the state at load. The reset forgets
// the list without giving it back to the host (whose lists a new host does not keep).
DimPartsModuleState& DimPartsModule();
void DimResetPartsModule();

// ---- terminators (host line-end symbol kinds 1 to 12; 2, 5 and 6 are dimension terminators) ----
int32_t DimIsDimensionTerminator(int32_t code);  // by the low byte
// Each end byte of the 228-byte record that is set and not a dimension terminator becomes the
// attribute set's terminator type.
void DimValidateTerminators(uint8_t* record);
// The terminator step before a dimension line or arc is committed: in batch mode every set end
// byte takes the set's terminator type (start) or end terminator type (end); outside it, only an
// end byte that is not a dimension terminator takes the terminator type.
void DimSetTerminatorsFromAttributes(uint8_t* record);
// 0 for a code whose low byte is 0; else the attribute set's terminator type, with 1, 7, 8 and 9
// given as 2 and 3, 4 and 12 as 5.
int32_t DimGetDimensionTerminatorType(int32_t code);
// The size of a terminator from its host definition: half the size at byte 20 for kinds 2, 5 and
// 6, the size at byte 28 for kinds 10 and 11, else the size at byte 12; over the drawing scale.
double DimGetTerminatorSize(int32_t code);
double DimGetTerminatorSizeUnscaled(int32_t code);

// ---- dimension texts ----
// Prepares the 128-byte text attribute block of a dimension text: base offset 0, paper sizes
// (not in rebuild mode) and, when the attribute file says so, the style bits of its text style.
void DimApplyTextStyle(uint8_t* attributes);

// ---- dimension groups ----
// 301 in rebuild mode; else by batch mode: 0 none, 302, 303, 304 for modes 1, 2 and others.
int32_t DimGetGroupCode();
int32_t DimIsRebuiltDimensionGroup(uint64_t element);
void DimSetGroupFlag(uint64_t element, int32_t on);
uint64_t DimGetTaggedOwnerGroup(uint64_t element);
uint64_t DimGetTaggedGroup(uint64_t element);
// The owner group for the kinds whose members belong to a group as a whole, else 0.
uint64_t DimGetOwnerGroupByKind(uint64_t element);
// 1 for a group and for an element inside a group, 0 for a composite, a loose element and one that
// cannot be read.
int32_t DimIsGroupedElement(uint64_t element);
// Moves `member` ahead of `before` in the group by taking out and adding again every member from
// `before` on; answers how many were added again (0 when the walk does not meet `before`).
int32_t DimPlaceGroupMemberBefore(uint64_t group, uint64_t before, uint64_t member);

// ---- kind filters ----
int32_t DimGetLinearPartRole(uint16_t kind);  // 0 not linear, 1 an extension line, 2 another part
int32_t DimIsLinearOtherPart(uint16_t kind);
int32_t DimIsKind19Pair(const uint8_t* first, const uint8_t* second);

// ---- layer scales ----
// 1 when an element (mode 0: in the search box around p; 1: in the box p, q; 2: of listB, then
// listA) lies on a layer whose group scale differs from the current layer's.
int32_t DimHasScaleMismatch(GeoPoint p, GeoPoint q, int32_t mode, uint64_t listA, uint64_t listB);
int32_t DimOutputLayerScaleDiffers();

void DimEnableHostInputOptions(int32_t ignored);

// ---- elements drawn or shown for a while ----
void DimDrawElementsTemporary(int32_t count, const uint64_t* elements, int32_t draw);
void DimRefreshElements(int32_t count, const uint64_t* elements);
// Both collectors share one module list: collecting appends, the other steps draw (or show) the
// list and release it.
void DimCollectForTemporaryDrawing(uint64_t element, int32_t collect, int32_t draw, int32_t release);
void DimCollectForShowing(uint64_t element, int32_t collect, int32_t show, int32_t release);
uint64_t DimDisplayList();
