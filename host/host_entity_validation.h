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

// While a scope stands (the import of one file), HostValidateAttributes asks the host about each
// line type, line width and colour index of a drawing once and takes the same answer for every
// later record of that style; a message that may change the style tables (anything but their
// reads), another drawing or another host window forgets the answers. Without a scope every
// record is asked about afresh.
class HostStyleAnswerScope {
public:
    HostStyleAnswerScope();
    ~HostStyleAnswerScope();
    HostStyleAnswerScope(const HostStyleAnswerScope&) = delete;
    HostStyleAnswerScope& operator=(const HostStyleAnswerScope&) = delete;
};

// Forgets the answers kept for the scope (sent before every style message that may change the
// tables).
void HostForgetStyleAnswers();
