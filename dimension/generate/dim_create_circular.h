// Diameter and radius dimensions drawn again from their broken records: the dimension line as
// one piece or cut where a terminator sits away from its end, the terminators on the right piece
// ends, the value text in a fixed order, the group and its records. Neither makes extension
// lines. Called in rebuild mode, after the rebuild has stored the record's attributes, text and
// terminators (the radius: slot 1 only, slot 2 marked absent).
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// p1 and p2 the ends of the dimension line. The new group, or 0 when the host made none.
uint64_t DimCreateDiameterFromRecord(GeoPoint p1, GeoPoint p2);
uint64_t DimCreateRadiusFromRecord(GeoPoint p1, GeoPoint p2);
