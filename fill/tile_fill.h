// Tile fill: a closed boundary covered with copies of a small figure laid out on a lattice and
// cut at the boundary (tile_clip.h). The figure comes as a packed stream of line, point, circle,
// arc, ellipse and elliptic-arc records; its copies stand on a grid (rows along x, columns along
// y) or on a rotated lattice of two free directions. The inside pieces become entities of kind
// code 14 gathered into one new composite, or added to a group the caller names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

// Result codes of the entry points and the lattice drivers.
enum TileFillCode : int32_t {
    kTileFillDone = 0,
    kTileFillTooManyElements = 1,  // more than 2048 boundary elements (grid)
    kTileFillNoElements = 2,       // no boundary element
    kTileFillRefused = 5,          // the host refused a piece
    kTileFillBadSize = 6,          // figure size, pitch or lattice unusable, or too many placements
    kTileFillNoMemory = 7,         // no working copy of the boundary
    kTileFillBadFigure = 8,        // more than 1000 figure elements, or a stream that cannot be read
    kTileFillNoFigure = 9,         // no figure element
    kTileFillNothing = 10,         // no piece made, or a spline needing too many arcs
};

inline constexpr int32_t kTileFillMaxBoundary = 2048;
inline constexpr int32_t kTileFillMaxFigure = 1000;
// A run places the figure at most this many times.
inline constexpr int64_t kTileFillMaxPlacements = 1000000;
inline constexpr uint16_t kTileFillEscapeCommand = 4256;

#pragma pack(push, 1)
struct TileFillPattern {
    GeoPoint rowDirection;  // its angle turns the figure
    double horizontalGap;
    double verticalGap;
    double scale;
    double xFactor;
    double yFactor;
    GeoBox figureBox;
    GeoPoint origin;
};
struct TileFillLatticePattern {
    GeoPoint rowDirection;
    double firstAngle;  // radians
    double firstPitch;
    double secondAngle;
    double secondPitch;
    double scale;
    double xFactor;
    double yFactor;
    GeoBox figureBox;
    GeoPoint origin;
};
#pragma pack(pop)
static_assert(sizeof(TileFillPattern) == 13 * 8 && sizeof(TileFillLatticePattern) == 15 * 8);

// Entry points: the stream is unpacked, the figure laid out and the unpacked figure released.
// With the lattice direction (1, 0) or (0, 0) the grid is used, else a rotated lattice of that
// direction and the one perpendicular to it.
int32_t TileFillRegion(int32_t count, const HostEntityRecord* boundary, const void* stream, uint64_t streamBytes,
                       const TileFillPattern* pattern, uint64_t* target, uint16_t commandId, uint16_t layer,
                       const GeoPoint* latticeDirection);
int32_t TileFillRegionRotated(int32_t count, const HostEntityRecord* boundary, const void* stream, uint64_t streamBytes,
                              const TileFillLatticePattern* pattern, uint64_t* target, uint16_t commandId,
                              uint16_t layer);
// The unpacked figure: *elements receives host memory of *count 228-byte slots (null for none),
// which the caller frees. 0, or kTileFillBadFigure for a truncated or unknown record, for more
// than 1000 elements or when memory runs out (nothing is returned then).
int32_t TileFillUnpackStream(const void* stream, uint64_t streamBytes, int32_t* count, HostEntityRecord** elements);

// The lattice drivers; they move the figure in place.
int32_t TileFillGrid(int32_t count, const HostEntityRecord* boundary, int32_t figureCount, HostEntityRecord* figure,
                     double w, double h, double rowAngle, double horizontalGap, double verticalGap, double sx,
                     double sy, GeoPoint* origin, uint64_t* target, uint16_t commandId, uint16_t layer);
int32_t TileFillGridRotated(int32_t count, const HostEntityRecord* boundary, int32_t figureCount,
                            HostEntityRecord* figure, double w, double h, double rowAngle, double firstPitch,
                            double secondPitch, double firstAngle, double secondAngle, double sx, double sy,
                            const GeoPoint* origin, uint64_t* target, uint16_t commandId, uint16_t layer);

// Moves the origin by whole pitches to the lattice position in [least - p/2, least + p/2).
void TileFillSnapOrigin(double xPitch, double yPitch, GeoPoint least, GeoPoint* origin);
// The range of the boundary in lattice coordinates (u along the first direction, v along the
// second, in drawing units); 1.
int32_t TileFillLatticeRange(int32_t count, const HostEntityRecord* boundary, const GeoMatrix& lattice, double* uMin,
                             double* uMax, double* vMin, double* vMax);
// The range of one element; 0 (outputs untouched) for a type without a range.
int32_t TileFillElementLatticeRange(const HostEntityRecord* element, const GeoMatrix& lattice, double* uMin,
                                    double* uMax, double* vMin, double* vMax);
// The lattice matrix of two directions: (u, v) to u (cos a1, sin a1) + v (cos a2, sin a2).
GeoMatrix TileFillLatticeMatrix(double firstAngle, double secondAngle);

void TileFillTranslateElements(int32_t count, HostEntityRecord* elements, double dx, double dy);
int32_t TileFillTranslateElementsTo(int32_t count, const HostEntityRecord* elements, HostEntityRecord* out, double dx,
                                    double dy);
void TileFillScaleRotateElements(int32_t count, HostEntityRecord* elements, double angle, double sx, double sy);
GeoMatrix TileFillScaleMatrix(double sx, double sy);
// The element through the matrix; a circle or arc scaled unequally becomes an ellipse or
// elliptic arc.
void TileFillTransformElement(HostEntityRecord* out, const HostEntityRecord* element, const GeoMatrix& m);
