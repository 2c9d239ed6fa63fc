// The linear dimension drawn again from a broken segment: the dimension line as one piece, or cut
// where it runs past an extension line, the terminators on the right piece ends, the extension
// lines, the value text, the group and its records. Called in rebuild mode, after the rebuild has
// stored the record's attributes, text and terminators.
#pragma once

#include <cstdint>

#include "dimension/rebuild/dim_segment_records.h"
#include "geometry/geo_records.h"

// p1 and p2 the ends of the dimension line, ext1 and ext2 the extension lines there. The new
// group, or 0 when the host made none.
uint64_t DimCreateLinearFromRecord(GeoPoint p1, GeoPoint p2, DimExtensionBlock ext1, DimExtensionBlock ext2);
// The layout code of a dimension with one overhanging end: 1.
int32_t DimOneOverhangLayoutCode(GeoPoint p1, GeoPoint p2, DimExtensionBlock ext1, DimExtensionBlock ext2);
