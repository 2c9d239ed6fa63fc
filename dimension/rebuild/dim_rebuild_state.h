// The module state of breaking and rebuilding dimensions, in one object with one reset: the
// rebuild-mode switch that the part makers, generators and output functions consult, the current
// record whose attributes and text they take while a record is rebuilt, the small settings of the
// breaks and the array a break gave out last.
#pragma once

#include <cstdint>

#include "dimension/rebuild/dim_segment_records.h"
#include "geometry/geo_records.h"

struct DimRebuildModuleState {
    // Rebuild mode with what a switch-on saved, the switches and the current record
    // (dim_rebuild_state).
    int32_t on = 0;
    uint16_t savedSizeMode = 0;
    int32_t skipGroupRecords = 0;
    uint16_t lineSearchMode = 0;
    int32_t centreAnchor = 0;
    DimAttributeHead head{};
    DimTextBlock text{};
    uint16_t direction[2] = {2, 2};
    uint16_t breakKindMask = 55;
    uint16_t spare = 1;
    double circleDistance = 0;
    double drawingScale = 1.0;

    // The address of the last array a break gave out, and whether the element whose terminators
    // were filled last is a dimension line of kind 118 that draws both terminators itself
    // (dim_break).
    DimSegmentRecord* segments = nullptr;
    bool ownSymbols = false;
};

// The one state object of the rebuild code, and its reset to the state at load. The reset forgets
// the array a break gave out without freeing it (its caller owns it) and gives nothing back to
// the host.
DimRebuildModuleState& DimRebuildModule();
void DimResetRebuildModule();

// Switching on saves the host's search conditions, writes the rebuild filter into condition set
// 6 and sets the host's size mode 2; switching off gives both back. Switching on while on and off
// while off change nothing (brackets do not nest: one off ends rebuild mode).
void DimSetRebuildMode(int32_t on);
int32_t DimIsRebuildMode();
void DimSetSkipGroupRecords(int32_t value);
int32_t DimGetSkipGroupRecords();
void DimSetLineSearchMode(uint16_t mode);
uint16_t DimGetLineSearchMode();
void DimSetCentreAnchorFlag(int32_t flag);
int32_t DimGetCentreAnchorFlag();

// The current record.
DimAttributeHead* DimSetRecordAttributes(uint64_t element, DimAttributeHead* head);
void DimSetCurrentAttributeHead(const DimAttributeHead& head);  // a record's head, as a rebuild takes it
int32_t DimGetRecordLayer(int32_t* group, int32_t* layer);
void DimGetRecordColour(int16_t* colour);
void DimGetRecordLineType(uint8_t* lineType);
void DimGetRecordLineWidth(uint8_t* width);
double DimRecordLengthFromPaper(double length);
void DimFetchCurrentTextBlock(DimTextBlock* block);
const DimTextBlock* DimSetCurrentTextBlock(const DimTextBlock& block);  // answers the current block
void DimGetRecordFontName(char* name);                                  // 36 bytes
// The text fitted to the current block's box: the width factor (which 0) or the character height
// in paper units (which 1), as the rebuilt text is made with its sizes in paper units.
double DimGetRecordTextFit(int32_t which);
double DimGetRecordTextHeight();
double DimGetRecordTextSpacing();
int32_t DimIsRecordTextSlanted();

// The drawing scale as last refreshed from the host (rebuild mode and the paper conversions
// refresh it); 1.0 before the first refresh and without a drawing.
double DimRebuildDrawingScale();
double DimRefreshRebuildDrawingScale();

// Direction codes: slot 0 holds 1 when the angle of p2 - p1 lies in (90, 270], else 2; slot 1
// (any other slot) holds 2 when the angle of p1 - p2 does, else 1.
uint16_t DimStoreDirectionCode(GeoPoint p1, GeoPoint p2, const void* unused, uint8_t unusedByte, int32_t slot);
uint16_t DimGetDirectionCode(int32_t slot);
int32_t DimIsLeftward(GeoPoint p1, GeoPoint p2);

void DimSetBreakKindMask(uint16_t mask);
uint16_t DimGetBreakKindMask();
void DimSetSpareSetting(uint16_t value);
uint16_t DimGetSpareSetting();
void DimSetCircleDistance(double distance);
double DimGetCircleDistance();

// Neutral terminator codes of the records and the host's line-end codes.
int32_t DimTerminatorToNeutral(int32_t hostCode);
int32_t DimTerminatorFromNeutral(int32_t neutralCode);
