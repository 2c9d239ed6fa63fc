// The nearest point of an element's whole curve to a point, as the fillet solvers take it: the
// library's snap candidates with every mode accepted and no filter.
#pragma once

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

// False, with out untouched, when the element has no candidate (a spline whose nearest point
// cannot be found).
bool FilletNearestOn(const HostEntityRecord* element, GeoPoint p, GeoPoint* out);
