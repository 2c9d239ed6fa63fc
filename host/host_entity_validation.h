// Checks that run before a record is stored: degenerate geometry is refused, and invalid colour,
// line-type and line-width indexes are repaired with the host's defaults.
#pragma once

#include <cstdint>

// 1 when the record may be stored, 0 when it is degenerate (ε = 1e-11): a line shorter than ε,
// a circle or arc of radius below ε, an arc whose start and end directions coincide, a text
// that is null, empty or ends in a lone lead byte, an ellipse without axis or ratio, a spline
// without knots or control points (or weights when rational), an image without extent.
int32_t HostValidateGeometry(const void* record);

// Repairs the record in place: a line type, line width or colour index that the drawing does not
// define (or in use) is replaced by the host's default for new entities (fetched once, again
// while it is 0). Texts keep their line-type and width bytes; kind 26 keeps its none values;
// composites, groups, kind 28 and symbol references are left untouched. Always 1.
int32_t HostValidateAttributes(uint64_t drawing, void* record);
