// Checks that run before a record is stored: degenerate geometry is refused, and invalid colour,
// line-type and line-width indexes are repaired with the host's defaults.
#pragma once

#include <cstdint>

// 1 when the record may be stored, 0 when it is degenerate (ε = 1e-11): a line shorter than ε,
// a circle or arc of radius below ε, an arc whose start and end directions coincide, a text
// that is null, empty or ends in a lone lead byte, an ellipse without axis or ratio, a spline
// without knots or control points (or weights when rational), an image without extent.
int32_t HostValidateGeometry(const void* record);
