// The primitive records of the dimension generators: the lines, arcs and texts that together
// draw one dimension, the array of them that all generators share, and the working text record
// that a generator fills and measures before it stores it as a text primitive.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_records.h"

#pragma pack(push, 4)
struct DimPrimitive {
    uint16_t type;  // 1 line, 4 arc, 5 text, 9 and 10 line and arc shown in previews only
    uint8_t unused2[2];
    int32_t kind;             // dimension part kind code
    int32_t startTerminator;  // lines and arcs; texts: the manual text-colour flag
    int32_t endTerminator;    // lines and arcs
    GeoPoint start;           // line
    GeoPoint end;             // line
    int32_t arcDirection;     // arc: the host arc's direction flag
    uint8_t unused52[4];
    double radius;            // arc
    GeoPoint centre;          // arc
    GeoPoint startDirection;  // arc: unit vector from the centre to the start
    GeoPoint endDirection;    // arc: unit vector from the centre to the end (counter-clockwise)
    int32_t precision;        // text: precision code of the value
    int32_t unit;             // text: unit code of the value; not committed
    int32_t zeroSuppression;  // text: zero-suppression value of the value; not committed
    int32_t grouping;         // text: digit-grouping mode of the value; not committed
    double value;             // text: the value the text shows
    int32_t alignment;        // text: host alignment code 1 to 9
    GeoPoint basePoint;       // text
    uint8_t unused156[4];
    double height;   // text: paper units
    double angle;    // text: base line direction, radians
    char text[264];  // text: zero-terminated Shift-JIS
};
#pragma pack(pop)
static_assert(sizeof(DimPrimitive) == 440);
static_assert(offsetof(DimPrimitive, kind) == 4 && offsetof(DimPrimitive, startTerminator) == 8);
static_assert(offsetof(DimPrimitive, endTerminator) == 12 && offsetof(DimPrimitive, start) == 16);
static_assert(offsetof(DimPrimitive, end) == 32 && offsetof(DimPrimitive, arcDirection) == 48);
static_assert(offsetof(DimPrimitive, radius) == 56 && offsetof(DimPrimitive, centre) == 64);
static_assert(offsetof(DimPrimitive, startDirection) == 80 && offsetof(DimPrimitive, endDirection) == 96);
static_assert(offsetof(DimPrimitive, precision) == 112 && offsetof(DimPrimitive, unit) == 116);
static_assert(offsetof(DimPrimitive, grouping) == 124 && offsetof(DimPrimitive, value) == 128);
static_assert(offsetof(DimPrimitive, alignment) == 136 && offsetof(DimPrimitive, basePoint) == 140);
static_assert(offsetof(DimPrimitive, height) == 160 && offsetof(DimPrimitive, angle) == 168);
static_assert(offsetof(DimPrimitive, text) == 176);

inline constexpr int32_t kDimPrimitiveCapacity = 200;

// The shared array: record 0 is the caller's template, a generation fills records 1 to count.
struct DimPrimitiveArray {
    DimPrimitive records[kDimPrimitiveCapacity];
    int32_t count;
};
DimPrimitiveArray& DimSharedPrimitives();

// A generation: copies the caller's record 0 in and starts the count at 0.
void DimBeginGeneration(const DimPrimitive* caller);
// The next record to fill (the count grows by one), or null when either the shared array or the
// caller's array of `callerCapacity` records has no room for it.
DimPrimitive* DimNextPrimitive(int32_t callerCapacity);
// Copies records 1 to count into the caller's array at the same indices and answers the count.
int32_t DimFinishGeneration(DimPrimitive* caller);

// The generators' working text record (228 bytes, type 5).
uint8_t* DimWorkTextRecord();
// Makes record `index` of the shared array a text from the working text record: type 5, kind,
// alignment, base point, height, angle of the base direction and a copy of the characters (at
// most 263 bytes). Other fields stay; an index outside the array changes nothing.
void DimCopyTextToPrimitive(int32_t index);
void DimStoreTextPrimitive(int32_t slot);

// Shows records 1 to `count` (what a generation filled; record 0 is the template) as temporary
// drawing of the host: lines (types 1 and 9) from start to end, arcs (types 4 and 10) by centre,
// radius and end directions counter-clockwise; other types are not shown. Answers count.
int32_t DimPreviewPrimitives(int32_t count, const DimPrimitive* records);
