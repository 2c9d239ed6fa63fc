// The arc-length dimension of a circle or arc: two extension lines (radial, or normal to the
// chord), the dimension arc concentric with the element, the value text straight and tangent to
// the arc or laid character by character along it, the text frame, an optional arc symbol over
// or in front of the value, and two outer arcs when the text lies beyond an end. The records are
// generated into the shared primitive array and copied to the caller, who previews or commits
// them. The same entry point regenerates a standing arc-length dimension after one end moved.
#pragma once

#include <cstdint>

#include "dimension/generate/dim_primitive.h"
#include "geometry/geo_records.h"

// Edit modes: 0 a new dimension; 1 and 2 move the first or the second end to the offset point;
// any other non-zero value regenerates in place.
inline constexpr int32_t kDimArcLengthNew = 0, kDimArcLengthMoveFirst = 1, kDimArcLengthMoveSecond = 2;
// Extension line kinds: along the radii, or parallel (normal to the chord).
inline constexpr int32_t kDimArcLengthRadial = 1, kDimArcLengthParallel = 2;
// Arc modes: the arc symbol over the value, none, or in front of it.
inline constexpr int32_t kDimArcSymbolAbove = 0, kDimArcSymbolNone = 1, kDimArcSymbolInFront = 2;

// Generates the records of one arc-length dimension into records 1 to n of `primitives` and
// answers n (0 when nothing was generated). `alongArc` lays the text along the arc; in batch mode 1
// it is the arc mode and the text is straight, the centre is record 0's centre and the radius the
// distance from it to the first point. `text` holds at most 255 bytes (cut on a whole character).
// Record 0 gives the value scale (its radius) and on return has type 9 when an extension line
// misses the dimension circle (records 1 to 4 then hold no usable dimension), else 0. In edit
// modes 1 and 2 the offset point is written into the first or second point. A text laid along
// the arc whose records would not fit the shared array generates nothing (0). `primitives` holds
// at least n + 1 records.
int32_t DimGenerateArcLength(int32_t editMode, int32_t kind, int32_t sharedMode, int32_t alongArc, uint64_t textElement,
                             uint64_t element, double radius, double toleranceExtent, const char* text,
                             GeoPoint* firstPoint, GeoPoint* secondPoint, const GeoPoint* offsetPoint,
                             DimPrimitive* primitives);

// With frame-only set a text along the arc generates only its frame; with keep-text set the
// caller's text stays when a dimension text element is read. Both answer the flag.
int32_t DimSetArcLengthFrameOnly(int32_t flag);
int32_t DimSetArcLengthKeepText(int32_t flag);

// The sub-kind, first attribute word and layer of the element's owner of type 8; -1 when it has
// no owner or the owner is of another type, else 0.
int32_t DimGetOwnerPartInfo(uint64_t element, int32_t* subKind, int32_t* attributeWord, int32_t* layer);
