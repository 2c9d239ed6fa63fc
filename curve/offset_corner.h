// Rebuilding a fillet or chamfer corner of a chain offset at a new size: the offset elements F
// (ending at the corner) and S (starting there) are trimmed and the new corner element is written
// into out, the slot that lies between them in the chain.
#pragma once

#include <cstdint>

#include "host/host_entity_record.h"

// Results of OffsetFilletCorner.
inline constexpr int32_t kOffsetCornerNone = 0;     // no arc
inline constexpr int32_t kOffsetCornerBuilt = 1;    // out holds the arc; both elements trimmed
inline constexpr int32_t kOffsetCornerZero = 2;     // E is 0, negative or not finite
inline constexpr int32_t kOffsetCornerRefused = 3;  // a circle, an ellipse or another kind, or F and S apart

// The chamfer line from the point at E back along F to the point at E along S: 1 with both lines
// trimmed, 0 with nothing changed (a cut point off its line, or F or S no line).
int32_t OffsetChamferCorner(HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out);
// The arc of radius E touching F and S, both trimmed to their touching points.
int32_t OffsetFilletCorner(HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out);

// The pair solvers, F and S of the kinds in their names: 1 with the arc in out and both elements
// trimmed (an element whose trim was refused keeps its end and gets the mark word -1), 0 without
// an arc. The closed forms write only out's arc body; the numeric ones the whole arc record.
int32_t OffsetCornerLineLine(HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out);
int32_t OffsetCornerLineArc(HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out);
int32_t OffsetCornerArcArc(HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out);
int32_t OffsetCornerLineEllipticArc(HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out);
int32_t OffsetCornerArcEllipticArc(HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out);
int32_t OffsetCornerEllipticArcs(HostEntityRecord* F, HostEntityRecord* S, double E, HostEntityRecord* out);
