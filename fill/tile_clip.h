// The clipping of a tile figure at a boundary, one placement at a time, and the point tests it
// rests on. Every figure element is cut where it meets the boundary; the pieces that lie inside
// become entities of kind code 14, collected on the run's list or added to a group the caller
// names. A boundary is an array of host entity records in 228-byte slots (fill_boundary.h) whose
// splines were replaced by arcs; ylo and yhi are the least and greatest y of its box, which the
// inside tests use to reach below and above the whole boundary.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

// The module-wide state of one tile-fill run (one run at a time; not reentrant).
struct TileFillRunState {
    uint64_t list = 0;     // the run's entity list, 0 when there is none
    int32_t produced = 0;  // pieces made by the current run
};
extern TileFillRunState g_tileFillRun;

inline constexpr uint16_t kTileFillPieceKind = 14;
inline constexpr int32_t kTileFillClipDone = 0, kTileFillClipRefused = 5;

using TileFillPieces = std::vector<HostEntityRecord>;

// Clips every figure element at its current place: 0, or kTileFillClipRefused as soon as the host
// refuses a piece (the pieces made before stay). Layer 0xFFFF leaves each piece on its figure
// element's layer.
int32_t TileFillClipElement(int32_t count, const HostEntityRecord* boundary, int32_t figureCount,
                            const HostEntityRecord* figure, double ylo, double yhi, const uint64_t* target,
                            uint16_t commandId, uint16_t layer);

// The inside pieces of one figure element that meets the boundary at the given crossings; the
// pieces are appended to `pieces`.
void TileFillClipLine(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* line,
                      int32_t crossingCount, const GeoPoint* crossings, TileFillPieces* pieces, double ylo, double yhi);
void TileFillClipCircle(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* circle,
                        int32_t crossingCount, const GeoPoint* crossings, TileFillPieces* pieces, double ylo,
                        double yhi);
void TileFillClipArc(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* arc,
                     int32_t crossingCount, const GeoPoint* crossings, TileFillPieces* pieces, double ylo, double yhi);
void TileFillClipEllipse(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* ellipse,
                         int32_t crossingCount, const GeoPoint* crossings, TileFillPieces* pieces, double ylo,
                         double yhi);
void TileFillClipEllipticArc(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* arc,
                             int32_t crossingCount, const GeoPoint* crossings, TileFillPieces* pieces, double ylo,
                             double yhi);

// The vertical line through the point with the joint rule of hatching: 1 inside, 0 outside, -1
// when the line meets no element.
int32_t TileFillPointInside(int32_t count, const HostEntityRecord* boundary, GeoPoint point, double ylo, double yhi);
// 1 when point i - 1 equals point i; 0 when i <= 0 or i >= n.
int32_t TileFillPointsCoincideAt(const GeoPoint* points, int32_t i, int32_t n);
// The vote of three rays from the point: 1 inside, 0 outside (also on the boundary).
int32_t TileFillPointInsideByRays(int32_t count, const HostEntityRecord* boundary, GeoPoint point, double ylo,
                                  double yhi);
// The distinct crossings of the ray (a line record from its start) with the boundary; 0 when the
// ray starts on the boundary or meets it 100 times or more.
int32_t TileFillCountRayCrossings(int32_t count, const HostEntityRecord* boundary, const HostEntityRecord* ray);
// 0 when the element's box lies wholly on one side of the line, else 1.
int32_t TileFillBoxMayCrossLine(const HostEntityRecord* element, const HostEntityRecord* line);
// Brings an angle into 0 to 2 pi (2 pi itself stays).
void TileFillNormalizeAngle(double* angle);
// An arc (elliptic arc) record of the circle (ellipse) with line ends and direction flag 0; the
// caller fills the directions.
void TileFillCircleToArc(HostEntityRecord* destination, const HostEntityRecord* circle);
void TileFillEllipseToEllipticArc(HostEntityRecord* destination, const HostEntityRecord* ellipse);
