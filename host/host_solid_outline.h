// The outline of a fill region as solids (message 1922 wparam 10 and 11): the host cuts the
// region into triangles and quadrilaterals at a given scale, and takes the pieces back when the
// caller is done with them. The Jw_cad export writes them as polygonal solids.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_records.h"

#pragma pack(push, 1)
// One piece: 3 or 4 corners (a triangle leaves its fourth point as the host put it).
struct HostSolidPiece {
    uint16_t pointCount;
    double points[4][2];
};
#pragma pack(pop)
static_assert(sizeof(HostSolidPiece) == 66);
static_assert(offsetof(HostSolidPiece, points) == 2);

// What the host fills: the piece count and the address of that many pieces, which the host owns
// until `HostReleaseSolidOutline`.
struct HostSolidOutline {
    uint32_t count;
    uint32_t reserved;
    uint64_t pieces;
};
static_assert(sizeof(HostSolidOutline) == 16);
static_assert(offsetof(HostSolidOutline, pieces) == 8);

// The request of wparam 10: {region, address of the scale matrix, address of the outline}.
struct HostSolidOutlineRequest {
    uint64_t region;
    uint64_t matrix;
    uint64_t outline;
};
static_assert(sizeof(HostSolidOutlineRequest) == 24);

// The host's answer: nonzero with the outline filled, 0 when the region cannot be given as solids
// (nothing sent for a null region, matrix or outline).
uint32_t HostGetSolidOutline(uint64_t region, const GeoMatrix* matrix, HostSolidOutline* outline);
// Gives the pieces back; the host's answer (0 without sending for a null outline).
int64_t HostReleaseSolidOutline(HostSolidOutline* outline);

inline const HostSolidPiece* HostSolidOutlinePiece(const HostSolidOutline& outline, uint32_t index) {
    return reinterpret_cast<const HostSolidPiece*>(outline.pieces) + index;
}
