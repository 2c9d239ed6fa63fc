// The angle the export writes for a direction the host holds: the one the import turns back into
// exactly that direction, so that a drawing exported, imported and exported again gives the same
// file. The host keeps directions as cosine and sine, a JW file keeps angles; an angle taken
// from the direction alone is off by a unit in the last place now and then, and it moved on at
// every trip.
#pragma once

#include <cmath>

#include "geometry/geo_records.h"

// Units in the last place searched on either side of the first guess. An angle that a direction
// came from lies within a few of its arc tangent.
inline constexpr int kJwExactAngleSteps = 8;

// The double next to `guess` (itself first, then outwards, up to kJwExactAngleSteps units in the
// last place) for which `hits` holds; `guess` when it holds for none of them.
template <typename Hits>
double JwExactValue(double guess, Hits hits) {
    if (!std::isfinite(guess) || hits(guess)) return guess;
    double above = guess;
    double below = guess;
    for (int step = 0; step < kJwExactAngleSteps; ++step) {
        above = std::nextafter(above, INFINITY);
        if (hits(above)) return above;
        below = std::nextafter(below, -INFINITY);
        if (hits(below)) return below;
    }
    return guess;
}

// The angle next to `guess` that `direction` (the import's way of turning an angle into a
// direction) turns into exactly `target`; `guess` when none of them does.
template <typename Direction>
double JwExactAngle(double guess, GeoPoint target, Direction direction) {
    return JwExactValue(guess, [&](double angle) {
        const GeoPoint d = direction(angle);
        return d.x == target.x && d.y == target.y;
    });
}

// The direction of an angle in radians, as the import gives a JWW arc's ends.
inline GeoPoint JwDirection(double radians) { return {std::cos(radians), std::sin(radians)}; }
