// Line-end symbols as plain geometry. Lines, arcs, elliptic arcs and splines carry a symbol code
// in the low four bits of their end bytes (30 start, 31 end; bit 7 turns the figure by 180
// degrees); the host keeps one `LineEndDefinition` per code. For each end the symbol's figure is
// built as a few line, circle and arc records in a local frame (origin at the end point, +x along
// the element into it, +y to its left, lengths in the definition's units) and placed by one
// matrix: translated to the end, turned along the element, scaled by 1 / scale.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"
#include "host/host_line_end.h"

inline constexpr int kLineEndSlots = 10;

// The figures of one end: a record count and ten 228-byte record slots (2284 bytes). The entry
// points that build both ends take two of them side by side, the start's first.
struct LineEndFigures {
    int32_t count;
    HostEntityRecord records[kLineEndSlots];
};
static_assert(sizeof(LineEndFigures) == 2284);

// Both ends with the host's definitions and the scale of the entity's layer (`LineEndScale`).
void LineEndBuild(const HostEntityRecord* entity, LineEndFigures* figures);
void LineEndBuildScaled(const HostEntityRecord* entity, double scale, LineEndFigures* figures);
void LineEndBuildWithDefinitions(const HostEntityRecord* entity, const LineEndDefinition* definitions,
                                 LineEndFigures* figures);
void LineEndBuildInScaleDrawing(const HostEntityRecord* entity, const LineEndDefinition* definitions,
                                LineEndFigures* figures);
void LineEndBuildHostScaled(const HostEntityRecord* entity, LineEndFigures* figures);
// One end (0 start, 1 end) with the host's definition of the code.
void LineEndBuildOneOfKind(int32_t code, int32_t end, const HostEntityRecord* entity, LineEndFigures* figures);
void LineEndBuildOneKind7(int32_t end, const HostEntityRecord* entity, LineEndFigures* figures);
void LineEndBuildOneKind7Sized(int32_t end, double scale, double sizeL, double sizeW, const HostEntityRecord* entity,
                               LineEndFigures* figures);
// Both ends, each only when its whole end byte equals the code.
void LineEndBuildMatchingKind(int32_t code, const HostEntityRecord* entity, LineEndFigures* figures);
void LineEndBuildMatchingKind7(const HostEntityRecord* entity, LineEndFigures* figures);
void LineEndBuildMatchingWithDefinition(int32_t code, double scale, const LineEndDefinition* definition,
                                        const HostEntityRecord* entity, LineEndFigures* figures);
void LineEndBuildMatchingKind7Sized(double scale, double sizeL, double sizeW, const HostEntityRecord* entity,
                                    LineEndFigures* figures);
// The common worker. A null definition is fetched from the host; a null buffer skips its end. A
// scale that is not a finite value above 0 builds no figure (both counts 0).
void LineEndBuildFigures(const HostEntityRecord* entity, double scale, const LineEndDefinition* startDefinition,
                         const LineEndDefinition* endDefinition, LineEndFigures* startFigures,
                         LineEndFigures* endFigures);

double LineEndScale(uint16_t layer);
double LineEndLayerScale(uint16_t layer);
uint64_t LineEndSetScaleDrawing(uint64_t drawing);
void LineEndClearScaleDrawing();
// 1 with the end's definition (zeros for code 0), sizes times the entity's end-symbol scale when
// the host scales symbols; 0 with zeros for a code above 12.
int32_t LineEndGetDefinition(const HostEntityRecord* entity, int32_t end, LineEndDefinition* definition);

// One figure at P, turned towards Q.
void LineEndBuildOne(GeoPoint p, GeoPoint q, int32_t side, double scale, const LineEndDefinition* definition,
                     const HostEntityRecord* entity, LineEndFigures* figures, int32_t turned);
int32_t LineEndOrientation(const HostEntityRecord* entity);
int32_t LineEndArcOrientation(GeoPoint startDirection, GeoPoint endDirection, int32_t directionFlag);
int32_t LineEndDirectionSide(GeoPoint p, GeoPoint q);

// Records of a figure: cleared, then command id, layer and colour of the source entity.
void LineEndPrepareRecord(HostEntityRecord* record, const HostEntityRecord* entity);
void LineEndAddLine(LineEndFigures* figures, const HostEntityRecord* entity, GeoPoint a, GeoPoint b);
void LineEndAddCircle(LineEndFigures* figures, const HostEntityRecord* entity, GeoPoint centre, double radius);
void LineEndAddArc(LineEndFigures* figures, const HostEntityRecord* entity, GeoPoint centre, double radius,
                   double startAngle, double endAngle);
