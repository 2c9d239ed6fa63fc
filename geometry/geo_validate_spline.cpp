// Checks of spline records: closure, counts, degree, knot order, arrays, weights and the
// parameter range, each seeing the repairs of the checks before it.
#include <cstring>

#include "geometry/geo_validate.h"
#include "geometry/geo_vector.h"

namespace {

uint16_t CheckCounts(GeoSplineRecord& s, bool repair) {
    uint16_t mask = 0;
    if (s.closure < -1) {
        mask |= 0x1;
        if (repair) {
            s.closure = -1;
        }
    }
    // A zero degree also sets 0x10 below. With 8 knots and 4 points, the expected degree is 8 - 4
    // - 1 = 3, so the mask gains 0x12 and a repair writes 3.
    mask |= s.degree == 0 ? 0x2 : 0;  // repaired below with the degree the counts give
    if (s.knotCount == 0) {
        mask |= 0x4;
        if (repair) {
            s.knotCount = 1;
        }
    }
    if (s.pointCount == 0) {
        mask |= 0x8;
        if (repair) {
            s.pointCount = 1;
        }
    }
    // 32-bit: with no more knots than control points there is no degree to write.
    const int32_t expected = int32_t{s.knotCount} - int32_t{s.pointCount} - 1;
    if ((mask & 0x2) || s.degree != expected) {
        mask |= 0x10;
        if (repair && expected >= 1) {
            s.degree = static_cast<uint16_t>(expected);
        }
    }
    return mask;
}

// Every pair of neighbouring knots, the last one included.
uint16_t CheckKnots(GeoSplineRecord& s, bool repair) {
    // A missing array is reported but cannot be repaired.
    if (!s.knots) {
        return 0x20;
    }
    uint16_t mask = 0;
    for (int32_t i = 0; i + 1 < s.knotCount; ++i) {
        if (s.knots[i] > s.knots[i + 1]) {
            mask |= 0x20;
            if (repair) {
                // Raising the later knot carries the repair forward: 0, 3, 1, 2 becomes 0, 3, 3,
                // 3. This writes to the array the record points to, not to the local copy.
                s.knots[i + 1] = s.knots[i];
            }
        }
    }
    return mask;
}

bool AllPointsEqual(const GeoSplineRecord& s, uint16_t storedCount) {
    // Each point is compared with the first, not with its neighbour, so small steps that add up
    // are not taken for one point. A single point counts as all equal.
    for (uint16_t i = 1; i < storedCount; ++i) {
        if (!GeoPointsEqual(s.points[i], s.points[0])) {
            return false;
        }
    }
    return true;
}

uint16_t CheckWeightsAndRange(GeoSplineRecord& s, bool repair) {
    uint16_t mask = 0;
    if ((s.flags & kGeoSplineRational) && !s.weights) {
        mask |= 0x80;
        if (repair) {
            s.flags = static_cast<uint16_t>(s.flags & ~kGeoSplineRational);
        }
    }
    // Reported only; neither the flag nor the pointer is changed.
    if (s.weights && !(s.flags & kGeoSplineRational)) {
        mask |= 0x100;
    }
    // Written as a negated "less than" so that a NaN bound fails too. The repair zeroes both
    // bounds as it drops the flag, so the next check does not add 0x400.
    if ((s.flags & kGeoSplineExplicitRange) && !(s.paramStart < s.paramEnd)) {
        mask |= 0x200;
        if (repair) {
            s.paramStart = s.paramEnd = 0;
            s.flags = static_cast<uint16_t>(s.flags & ~kGeoSplineExplicitRange);
        }
    }
    if (!(s.flags & kGeoSplineExplicitRange) && (s.paramStart != 0 || s.paramEnd != 0)) {
        mask |= 0x400;
        if (repair) {
            s.paramStart = s.paramEnd = 0;
        }
    }
    return mask;
}

}  // namespace

uint16_t GeoValidateSpline(void* record, uint16_t mode) {
    const bool repair = mode == kGeoRepair;
    GeoSplineRecord s;
    std::memcpy(&s, record, sizeof s);
    // Taken before CheckCounts can raise a count of 0 to 1; with the raised count, an empty spline
    // would also be reported as having all points equal.
    const uint16_t storedPoints = s.pointCount;
    uint16_t mask = CheckCounts(s, repair);
    mask |= CheckKnots(s, repair);
    if (!s.points) {
        mask |= 0x40;
    } else if (storedPoints > 0 && AllPointsEqual(s, storedPoints)) {
        mask |= 0x800;
    }
    mask |= CheckWeightsAndRange(s, repair);
    if (repair) {
        // Only the fixed part is written back, once every check has seen the earlier repairs.
        std::memcpy(record, &s, sizeof s);
    }
    return mask;
}
