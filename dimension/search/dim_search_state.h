// The state that the dimension searches share, in one object with one reset, and the small
// geometry they all use: the text-box search factor and element, the no-candidate-choice flag, 30
// flag slots for the library's callers, the host's per-drawing search block with its tolerance,
// the saved search conditions, the line searches' angle; the foot of a perpendicular, the
// near-the-middle test and the intersections of two elements and of a line with an arc.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_search.h"

constexpr int32_t kDimFlagSlots = 30;
constexpr int32_t kDimSearchBlockBytes = 256;

struct DimSearchModuleState {
    // The shared switches, the flag slots and the host's search block (dim_search_state).
    double textBoxFactor = 1.0;
    uint64_t textBoxElement = 0;
    int32_t noCandidateChoice = 0;
    int32_t slots[kDimFlagSlots] = {};
    int32_t slotValue = 0;
    uint8_t block[kDimSearchBlockBytes] = {};

    // The one saved copy of the host's search conditions: the current set's number and the
    // conditions of set 4 (dim_search_conditions).
    struct Saved {
        uint16_t set = 0;
        uint8_t record[kHostSearchConditionsSize] = {};
    } saved;

    // The angle and mode of the line searches (dim_line_search).
    struct LineAngle {
        double angle = 0;
        int32_t mode = 0;
    } lineAngle;
};

// The one state object of the search code, and its reset to the state at load.
DimSearchModuleState& DimSearchModule();
void DimResetSearchModule();

void DimSetTextBoxSearchFactor(double factor);
double DimGetTextBoxSearchFactor();
void DimSetTextBoxElement(uint64_t text);
uint64_t DimGetTextBoxElement();
void DimSetNoCandidateChoice(int32_t flag);
int32_t DimGetNoCandidateChoice();

void DimClearFlagSlots();
// Stores the value, sets the slot to 1 and slot 29 to the slot's number; a slot outside 0 to 29
// changes nothing.
void DimSetFlagSlot(int32_t value, int32_t slot);
void DimGetFlagSlots(int32_t* value, int32_t slots[kDimFlagSlots]);

// Reads the host's search block of the current drawing (kept when there is none).
void DimRefreshSearchBlock();
// The library's copy of the block, and its tolerance (the double at byte 12).
const uint8_t* DimSearchBlock();
double DimSearchTolerance();

// The foot of the perpendicular from point on the line through the two points, or through the
// element's start and end point when element is not 0. Refreshes the search block and then sets
// the search tolerance to 1e-5 until the next refresh.
GeoPoint DimPerpendicularFoot(GeoPoint lineStart, GeoPoint lineEnd, GeoPoint point, uint64_t element);
// 0 when point lies near the middle of the segment (written to middle), else 1.
int32_t DimIsAwayFromMiddle(GeoPoint segStart, GeoPoint segEnd, GeoPoint point, GeoPoint* middle, double limit,
                            uint64_t element);
// The first intersection of two elements (0 for a line through the two given points) and its
// flag word; 0 with point unchanged when there is none or an element cannot be read.
uint16_t DimIntersectElements(GeoPoint aStart, GeoPoint aEnd, GeoPoint bStart, GeoPoint bEnd, uint64_t elementA,
                              uint64_t elementB, GeoPoint* point);
// The line through a and b with an arc (built from the arguments when arc is 0, angles in
// radians): the flag word of the first intersection, 0 for none; point gets the preferred one.
uint16_t DimIntersectLineArc(GeoPoint a, GeoPoint b, double radius, double startAngle, double endAngle, GeoPoint centre,
                             uint64_t arc, uint16_t directionFlag, GeoPoint* point);

// The thin frame along the segment from a to b: a rectangle oriented along it that reaches
// d / sqrt(2) beyond each end and to each side.
HostSearchFrame DimThinFrame(GeoPoint a, GeoPoint b, double d);
