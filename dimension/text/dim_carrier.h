// The carrier of a dimension text (the line or arc of its dimension that runs under or beside it)
// found again from the drawing: the text's placement classified by its kind code, a box around an
// anchor point searched for parts of the same dimension, one picked by rules on their kind codes.
// Also the state that the text information, the text changes, this search and the rebuild of the
// carrier share.
#pragma once

#include <cstdint>

#include "dimension/generate/dim_primitive.h"
#include "dimension/tolerance/dim_tolerance_texts.h"
#include "geometry/geo_records.h"

inline constexpr int32_t kDimTextChangePreviewCapacity = 200;
inline constexpr int32_t kDimTextChangeTextBytes = 256;

// One module instance in the text code's module state (`DimTextModuleState`), zero at load. Each
// text operation sets what it needs before it searches or rebuilds; nothing resets the items
// afterwards.
struct DimTextChangeState {
    GeoPoint anchor;          // where the carrier search looks
    double searchDistance;    // half the search box, less the host's search tolerance
    int32_t fallback;         // 1: take the text's next member when the box gives no carrier
    int32_t sideRestriction;  // 1: a text of categories 1 and 5 takes only the side kinds
    GeoPoint corners[4];      // start-top, start-base, end-base, end-top of the text
    double textWidth;         // from start-base to end-base
    double toleranceWidth;    // the tolerance texts beside the value; 0 when none
    uint64_t storedCarrier;   // the carrier a rebuild of mode 2 uses
    int32_t rebuildMode;      // the mode of the last rebuild
    int32_t moveFlag;         // 1: the rebuild moves the text to moveTarget
    GeoPoint moveTarget;      //
    int32_t previewFlag;      // 1: the rebuild appends primitives instead of changing entities
    DimPrimitive preview[kDimTextChangePreviewCapacity];
    int32_t previewCount;    //
    int32_t specialVariant;  // a value text of a variant-5 group of dimension type 2
    uint64_t frameLines[4];  // the text's frame lines, by slot
    int32_t frameLineCount;  //
    DimToleranceTextSet toleranceSet;
    char text[kDimTextChangeTextBytes];  // a changed text's string while the host copies it
    int32_t valuePrecision;              //
    double measuringScale;               // 0: none
    int32_t valueFromRecord;             // 1: the last measured value came from the value record
};
DimTextChangeState& DimTextChange();

// Sets the anchor, search distance, tolerance width and neighbour fallback; the side-kind
// restriction is on exactly when the fallback is off; the preview is switched off.
void DimSetRebuildShift(GeoPoint anchor, double distance, int32_t fallback, double toleranceWidth);

// The placement of a value text: auxiliary 1 when it stands on a leader or shelf line; form 0 a
// line carrier whose start moves (kinds 170 and 370: its end), 1 an arc carrier, 2 a line carrier
// whose end moves; side -1, 0 or +1. Each output starts at 0. Sets the special-variant flag.
void DimClassifyTextPlacement(uint64_t text, int32_t* auxiliary, int32_t* form, int32_t* side);
// For category 1 only kinds 114 and 116, for category 5 only 154 and 156: 1; other categories 1.
int32_t DimIsTextSideKind(int32_t kind);
// The carrier of the text, or 0. Stores the text's corners and width in the state; a carrier of
// kind 108 or 109 sets the form by its start terminator (2 with one, else 0).
uint64_t DimFindTextCarrier(uint64_t text, int32_t auxiliary, int32_t* form);
// The line of the text's group that runs along the text (or against it) and has the foot of the
// point on it; else the member after the text when that is a line; 0 without a group.
uint64_t DimFindLineAlongText(uint64_t text, GeoPoint point);
