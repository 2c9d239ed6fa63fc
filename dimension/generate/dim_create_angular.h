// Angular and arc-length dimensions drawn again from a broken arc segment: where the extension
// lines meet the dimension arc, the arc cut where a terminator sits beyond that point, the
// terminators, the extension lines, the arc pieces, the value text, the group and its records.
// Called in rebuild mode, after the rebuild has stored the record's attributes, text and
// terminators.
#pragma once

#include <cstdint>

#include "dimension/rebuild/dim_segment_records.h"
#include "geometry/geo_records.h"

// Angles in degrees, counter-clockwise from the x axis; ext1 belongs to the start, ext2 to the
// end. The new group, or 0 when the host made none.
uint64_t DimCreateAngularFromRecord(GeoPoint centre, double radius, double startAngle, double endAngle,
                                    DimExtensionBlock ext1, DimExtensionBlock ext2);
uint64_t DimCreateArcLengthFromRecord(GeoPoint centre, double radius, double startAngle, double endAngle,
                                      DimExtensionBlock ext1, DimExtensionBlock ext2);
