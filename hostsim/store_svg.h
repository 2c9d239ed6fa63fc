// A drawing of the substitute host drawn as SVG for a person to look at: lines, points, circles,
// arcs, ellipses, elliptic arcs, texts (UTF-8, placed in their frames) and fill regions (filled,
// holes left open) in the colours of the drawing's colour table, dashed by the drawing's own
// line-type table and as wide as its line-width table says (never thinner than a hairline of the
// picture), on a white or black background, y axis up, the view box fitted to what is drawn. The
// settings texts that version-7 drawings carry at (0, -1000) on paper are not drawn, so the view
// box keeps to the figure. Entities on hidden layers
// and hidden entities are left out, as a viewer shows them.
#pragma once

#include <cstdint>
#include <string>

#include "hostsim/sim_host.h"

namespace hostsim {

struct SvgOptions {
    bool blackBackground = false;
    int pixelWidth = 1600;  // width attribute; the height follows the drawing's proportions
};

// What was drawn, for the caller's report.
struct SvgDrawn {
    size_t shapes = 0;                              // entities drawn
    size_t skipped = 0;                             // entities of kinds that are not drawn
    size_t onHiddenLayers = 0;                      // entities not drawn because their layer is hidden
    size_t settingsTexts = 0;                       // texts at (0, -1000) on paper, not drawn
    double minX = 0, minY = 0, maxX = 0, maxY = 0;  // extents in drawing coordinates
};

// Whether a viewer shows the drawing's layer (layers past the table are shown).
bool DrawingLayerShown(const SimDrawing& drawing, uint16_t layer);

// The SVG document of the drawing; an empty drawing gives its paper as the view box.
std::string RenderDrawingSvg(SimHost& host, uint64_t drawing, const SvgOptions& options, SvgDrawn* drawn = nullptr);

}  // namespace hostsim
