// The snap query behind every nearest point of the fillet solvers.
#include "curve/fillet_nearest.h"

#include "geometry/geo_snap.h"

namespace {
constexpr uint16_t kEveryCandidate = 3;
}

bool FilletNearestOn(const HostEntityRecord* element, GeoPoint p, GeoPoint* out) {
    const GeoIntersectionPoint* found = GeoSnapToEntity(p, element, kEveryCandidate, nullptr, 0);
    if (found == nullptr) {
        return false;
    }
    *out = {found->x, found->y};
    return true;
}
