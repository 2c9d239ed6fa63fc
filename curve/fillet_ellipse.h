// The root search of the fillet solvers with an ellipse or elliptic arc: a point runs along the
// curve at the signed offset from the ellipse along its normal, by the ellipse's parametric
// angle, and the callback measures how far it is from being at the same distance from the other
// element.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

struct FilletEllipseRootData {
    GeoPoint centre;
    GeoPoint firstAxis;      // A
    GeoPoint secondAxis;     // B
    GeoPoint offsetPoint;    // written by every evaluation; the fillet centre after the search
    double signedOffset;     // +R outside the ellipse, -R inside
    HostEntityRecord other;  // the element the fillet also touches, as it was passed in
};

// |offset| minus the distance of the offset point at parameter t from the other element's curve;
// a CurveFindRoot callback over a FilletEllipseRootData.
double FilletEllipseDistance(double t, void* context);
