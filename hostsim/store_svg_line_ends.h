// The line-end symbols of an entity as the host draws them in its picture: the symbol code of each
// end (the low four bits of the record's line-end byte; bit 7 turns the figure about the end) names
// one of the host's line-end definitions, whose figure (arrow, circle, square, slash, flag or wave)
// is drawn at the end point, turned along the element and sized on paper, so that a dimension's
// arrowheads are as large on the sheet at any scale. Lines, arcs and elliptic arcs carry them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "geometry/geo_records.h"
#include "host/host_line_end.h"

namespace hostsim {

struct SvgLineEnds {
    std::string path;        // SVG path data, y negated as the picture writes it; empty for none
    GeoPoint low{}, high{};  // the figures' extent in the entity's own coordinates
};

// The figures of both ends of the record by the definitions of symbol codes 1 to 12, with
// `paperUnit` the length in the entity's coordinates of one millimetre on paper.
SvgLineEnds DrawLineEnds(const uint8_t* record, const std::array<LineEndDefinition, kLineEndKindCount>& definitions,
                         double paperUnit);

}  // namespace hostsim
