// Committing generated dimension primitives: each line, arc and text of a primitive array becomes
// a host entity with the dimension attribute settings, collected in an entity list that is then
// made into one group carrying the dimension's group header and group record. Beside it the
// record of texts that the next dimension takes (prefix, main text, suffix, tolerance texts).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dimension/generate/dim_primitive.h"

// The texts the next dimension takes; filled before a command runs, emptied by its clear.
struct DimTextInput {
    char prefix[64];
    int32_t prefixNumber;
    char text[256];
    int32_t textNumber;
    double valueOverride;  // 0: none
    char suffix[64];
    int32_t suffixNumber;
    int32_t toleranceKind;
    char fitClass[5];
    char upper[31];
    char lower[31];
    double toleranceExtent;
    int32_t snapToFoot;
};
DimTextInput& DimGetTextInput();
void DimClearTextInput();
// 1 when the fit class has more than one character, else 2 when either deviation has, else 0.
int32_t DimTextInputToleranceMode();

// 1 committed; 0 when the line is not longer than the drawing's minimum length or the host refused
// it. With list 0 the entity is redrawn at once, else appended to the list.
int32_t DimCommitLinePrimitive(int32_t index, const DimPrimitive* primitives, uint64_t list);
// 1 committed, 0 the host refused the arc.
int32_t DimCommitArcPrimitive(int32_t index, const DimPrimitive* primitives, uint64_t list);
// The new text (0 on failure). Tolerance modes 1 and 2 add the tolerance texts of the text input
// beside it; mode 3 adds them beside the text committed last, if any, and always answers 0.
uint64_t DimCommitTextPrimitive(int32_t index, DimPrimitive* primitives, uint64_t list, int32_t toleranceMode);

// The 54-byte group form of a host record (type 22) that dimension groups are made from.
inline constexpr size_t kDimGroupHeaderBytes = 54;
namespace dim_group_header {
inline constexpr size_t kType = 16, kKind = 18, kCommandId = 20, kLayer = 22, kDimensionType = 32, kSubtype = 34,
                        kUnit = 36, kTextFlag = 38, kVariant = 40, kToleranceMode = 42, kZero44 = 44, kPrecision = 46;
}
// The shared header buffer the fillers write; bytes a filler does not write keep what they held.
const uint8_t* DimGroupHeader();
// Radius (subtype 2) and diameter (subtype 1) groups: dimension type 2, the text flag, the variant,
// the tolerance mode and the precision code of the host's attribute set.
const uint8_t* DimFillRadiusGroupHeader(int32_t textFlag, int32_t variant, int32_t toleranceMode);
const uint8_t* DimFillDiameterGroupHeader(int32_t textFlag, int32_t variant, int32_t toleranceMode);
// Angular groups: dimension type 3, the angular option as subtype and the angle unit code.
const uint8_t* DimFillAngularGroupHeader(int32_t option, int32_t variant, int32_t toleranceMode);

// Commits records 1 to count into `list`: lines, texts (with the tolerance mode) and, when `arcs` is
// set, arcs; other types are skipped. Answers the text committed last (0 when none was).
uint64_t DimCommitPrimitives(DimPrimitive* primitives, int32_t count, int32_t toleranceMode, bool arcs, uint64_t list);
// Makes the group from a filled header and the list, writes its group record and frees the list.
// The group, or 0 when the host made none. The command's last text is forgotten: tolerance mode 3
// of a later command adds nothing until that command has committed a text of its own.
uint64_t DimMakeDimensionGroup(const uint8_t* header, uint64_t list);
