// The circular dimension generator: the lines, the value text, the text frame and the auxiliary
// arcs of a radius or a diameter dimension of a circle or an arc, as primitive records. Two layout
// families (1 diameter, 2 radius) with ten layout variants each; a variant plus 100 moves the
// arrows of the outside layouts onto the lines inside. The generator reads the host's settings,
// the measured entity and a given text entity, and creates nothing on the host.
#pragma once

#include <cstdint>

#include "dimension/generate/dim_primitive.h"
#include "geometry/geo_records.h"

inline constexpr int32_t kDimCircularDiameter = 1, kDimCircularRadius = 2;
// Records a generation may write, the template included: at most five lines, the text, four
// frame lines and two auxiliary arcs.
inline constexpr int32_t kDimCircularRecords = 12;

// Kind codes of the parts.
inline constexpr int32_t kDimCircularInsideKind = 120, kDimCircularDiameterLine2 = 121, kDimCircularRightLeader = 122,
                         kDimCircularOutsideStub = 123, kDimCircularLeftLeader = 124, kDimCircularInsideStub = 125,
                         kDimCircularOutsideLine = 126, kDimCircularRadiusLeader = 127, kDimCircularBentLeader1 = 146,
                         kDimCircularBentLeader2 = 147, kDimCircularBentLeader3 = 148, kDimCircularLanding = 193;

// Generates the dimension into records 1 to n of `primitives` and answers n (the lines, the text in
// record 2, the four frame lines of type 9 after them and the auxiliary arcs of kind 120 last);
// -1 when the text is empty without a text entity, the text entity is no text, the measured element
// (the entity, or the template in record 0 when there is none) is neither a circle nor an arc, the
// variant is outside 1 to 10 (after the 100), or the caller's array holds fewer than
// kDimCircularRecords records. 0 when the dimension direction misses the arc while auxiliary arcs
// are off: the cursor then moves to the arc's centre.
// family: 1 diameter, 2 radius, 0 by the element (1 circle, 2 arc). angle: degrees, -1 automatic
// (the direction of the point). text: at most 263 bytes are taken.
int32_t DimGenerateCircular(int32_t family, int32_t variant, int32_t angleMode, uint64_t textEntity,
                            uint64_t measuredEntity, double angle, double toleranceExtent, const char* text,
                            GeoPoint point, DimPrimitive* primitives, int32_t capacity);

// While the value is not null, an auxiliary-arc setting of 0 counts as 1. Answers the value.
uintptr_t DimForceAuxiliaryArcs(uintptr_t value);
// The auxiliary-arc setting a generation takes: 0 none, 1 always, 2 except on fillet arcs.
int32_t DimCircularAuxArcSetting();
// Zeroes the primitive count and the preview count of the last generation; answers 0.
int32_t DimCircularResetCounts();
// Exchanges the two values and answers the second address.
uintptr_t* DimSwapPointers(uintptr_t* a, uintptr_t* b);

// The fixed leader length of the bent leader (variant 9), 0 when none is in force. Only the
// radius creator with the full leader geometry sets it, for the one generation it runs.
void DimSetCircularLeaderLength(double length);
double DimGetCircularLeaderLength();
