// The record of an arc-based solid other than a disc (a sector, segment, tangent corner, ring or
// band), kept with the host region the import built from it. The host holds such a solid only as
// its outline; the export, which cannot tell the record's angles and sizes back from an outline
// exactly, writes the kept record instead as long as the region is the one the record gave (its
// loops unchanged, its layer group at the same scale), and the solid comes back as it came.
#pragma once

#include <cstdint>

#include "jw/jw_region.h"

struct JwKeptSolid {
    double corners[8] = {};  // centre, radius, flatness, tilt, start, sweep, kind value, in JW units
    BYTE penStyle = 0;
};

// Whether the import keeps the record of a solid of this kind.
bool JwKeepsSolidKind(int kind);
// Keeps the solid's record with the region built from it.
void JwKeepSolid(uint64_t region, const CJwRegion& solid);
// The kept record moved with its region by a block insert: scaled by `scaleX` (`scaleY` the same), turned by `turn`
// radians (half a turn more where both scales are negative) and moved by `offset` in JW units. An insert that
// mirrors or stretches the region leaves no record kept.
void JwPlaceKeptSolid(uint64_t region, double scaleX, double scaleY, double turn, GeoPoint offset);
// The record kept with a region whose loops are still those it was built with, at a layer group
// of `scale`; false for any other region.
bool JwKeptSolidOf(uint64_t region, double scale, JwKeptSolid* kept);

// The host layer whose JW group a host region is written on, for every record the region gives
// (its kept record, a circular or polygon solid, its outline's pieces, hatching): its first
// member's, the region's own without a member. The import puts a region and its seed point on
// one layer; a member that a user moved onto another layer takes the region with it.
int JwSolidHostLayer(uint64_t region);
