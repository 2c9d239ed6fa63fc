// The dimension attribute set as the library sees it (the host's current dimension settings:
// the 144-byte attribute block, the 102-byte style block and the 228-byte length block), the
// library's module copy of it, the override through which a caller makes the library work with
// a set of its own (batch mode), and the batch settings that go with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/host_entity_record.h"
#include "host/host_settings.h"

// The three blocks of one attribute set. The 144-byte block is two 8-byte attribute words and the
// 128-byte text attributes of dimension texts; offsets below count from the start of each block.
struct DimAttributeSet {
    HostDimTextBlock block144;
    uint8_t block102[kDimStyleBlockSize];
    uint8_t block228[kDimLengthBlockSize];
};

namespace dim_set {

// 102-byte block.
inline constexpr size_t kPrecision = 9, kZeroSuppression = 10, kFitClassShown = 76, kToleranceHeightFactor = 94;
// 228-byte block.
inline constexpr size_t kTextGap = 0, kExtensionGap = 8, kExtensionOvershoot = 16, kTerminatorType = 98,
                        kEndTerminatorType = 99, kFitClassText = 101, kFixedLayer = 128, kFlagWord = 226;
inline constexpr uint16_t kFlagFixedLayer = 1u << 11, kFlagFixedGroup = 1u << 12;
// 144-byte block.
inline constexpr size_t kFirstColour = 2, kLineColour = 10, kTextStyle = 16, kTextColour = 18, kTextHeight = 70,
                        kTextWidthFactor = 78, kTextSpacing = 86, kTextFont = 94, kTextFontBytes = 32, kTextFlags = 126;

// Byte copies at any alignment, as for host records.
using host_record::Get;
using host_record::Set;

inline uint8_t* Bytes144(DimAttributeSet& set) { return reinterpret_cast<uint8_t*>(&set.block144); }
inline const uint8_t* Bytes144(const DimAttributeSet& set) { return reinterpret_cast<const uint8_t*>(&set.block144); }

}  // namespace dim_set

// The current drawing's scale when there is one with a positive scale, else 0.
double DimPositiveDrawingScale();

// Reads the host's current set into the module copy and answers it. When the host gives none
// (no drawing with a positive scale) the copy keeps the set read last (zero at load); `read`
// then receives 0.
const DimAttributeSet& DimReadHostAttributes(int32_t* read = nullptr);
// Writes a set back to the host (lengths multiplied by the drawing scale). 0 when the host has
// no drawing with a positive scale.
int32_t DimWriteHostAttributes(const DimAttributeSet& set);

// The set the generators work with: the host's, or the override copies while the override is
// active (their lengths divided by the drawing scale when there is one with a positive scale).
void DimGetAttributeSet(uint64_t* first, uint64_t* second, uint8_t* text, uint8_t* block102, uint8_t* block228);
void DimGetAttributeSet(DimAttributeSet* set);
// Installs an override and makes it active; its lengths are stored multiplied by the drawing
// scale and the override factor. Answers whether the drawing settings could be read.
int32_t DimSetAttributeOverride(const uint64_t* first, const uint64_t* second, const uint8_t* text,
                                const uint8_t* block102, const uint8_t* block228);
double DimSetOverrideFactor(double factor);
int32_t DimIsOverrideActive();

// Batch mode: 0 none, else the mode the caller began.
void DimBeginBatchMode();
void DimBeginBatchModeN(int32_t mode);
void DimEndBatchMode();
int32_t DimGetBatchMode();
void DimSetBatchLayer(int32_t group, int32_t layer);
// The stored batch layer (result 1), or the current layer when either is unset (-1; result 0).
int32_t DimGetBatchLayer(int32_t* group, int32_t* layer);
uint16_t DimGetBatchLayerCode();

void DimSetTextColour(int32_t colour);  // -1: none
int32_t DimGetTextColour();
int32_t DimSetChangeMode(int32_t mode);
int32_t DimGetChangeMode();
