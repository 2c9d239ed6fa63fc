// The angle the export writes for a direction the host holds: the one the import turns back into
// exactly that direction, so that a drawing exported, imported and exported again gives the same
// file. The host keeps directions as cosine and sine, a JW file keeps angles; an angle taken
// from the direction alone is off by a unit in the last place now and then, and it moved on at
// every trip.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

#include "geometry/geo_constants.h"
#include "geometry/geo_records.h"

// Units in the last place searched on either side of the first guess. An angle that a direction
// came from lies within a few of its arc tangent; the parameter of an ellipse point, which the
// import turns into a direction through an arc cosine, may lie dozens away from the guess.
inline constexpr int kJwExactAngleSteps = 8;
inline constexpr int kJwEllipseAngleSteps = 64;

// The values that give one result are a run of neighbouring doubles, and which of them the
// export writes must not hang on its first guess, which moves from trip to trip: it writes the
// roundest of the run (the one with the most trailing zero bits), which is the round value a
// user gave where the run holds it. A run may be thousands of doubles long (the arc cosine of the
// ellipse point angle moves in steps near 0 and pi), so its ends are found by doubling steps and
// halving.
inline int64_t JwOrderedKey(double v) {
    const int64_t bits = std::bit_cast<int64_t>(v);
    return bits < 0 ? -(bits & INT64_MAX) : bits;
}
inline double JwFromOrderedKey(int64_t key) {
    return key < 0 ? std::bit_cast<double>(-key | INT64_MIN) : std::bit_cast<double>(key);
}

// The key of the far end of the run through `key` for which `hits` holds, towards `direction`
// (-1 or 1).
template <typename Hits>
int64_t JwEndOfRun(int64_t key, int direction, Hits hits) {
    int64_t hit = key;
    int64_t miss = key;
    for (int64_t step = 1;; step *= 2) {
        if (step > (int64_t(1) << 52)) return hit;
        miss = hit + direction * step;
        if (!hits(JwFromOrderedKey(miss))) break;
        hit = miss;
    }
    while (miss - hit > 1 || hit - miss > 1) {
        const int64_t middle = hit + (miss - hit) / 2;
        (hits(JwFromOrderedKey(middle)) ? hit : miss) = middle;
    }
    return hit;
}

// The roundest double of the run through `value` for which `hits` holds. The doubling steps that
// find a run's ends may leap over a value inside it for which `hits` fails (where the import's
// way is not monotonic), so a value is taken only once it is seen to hit: the roundest was such
// a gap now and then, and the next trip then searched from the other result it gives.
template <typename Hits>
double JwRoundestOfRun(double value, Hits hits) {
    const int64_t key = JwOrderedKey(value);
    const int64_t low = JwEndOfRun(key, -1, hits), high = JwEndOfRun(key, 1, hits);
    if (low <= 0 && high >= 0 && hits(0.0)) return 0.0;
    const bool negative = high < 0;
    const int64_t from = negative ? -high : low, to = negative ? -low : high;
    auto hitting = [&](int64_t magnitude) {
        return magnitude >= from && magnitude <= to && hits(JwFromOrderedKey(negative ? -magnitude : magnitude));
    };
    for (int bit = 62; bit > 0; --bit) {
        const int64_t mask = (int64_t(1) << bit) - 1;
        const int64_t rounded = to & ~mask;
        if (rounded < from) continue;
        if (hitting(rounded)) return JwFromOrderedKey(negative ? -rounded : rounded);
        const int64_t up = (from + mask) & ~mask;
        if (up != rounded && hitting(up)) return JwFromOrderedKey(negative ? -up : up);
    }
    return value;
}

// The roundest double of the run for which `hits` holds that lies next to `guess` (itself first,
// then outwards, up to `steps` units in the last place, then at doubling distances); `guess` when
// it holds for none of them.
template <typename Hits>
double JwExactValue(double guess, Hits hits, int steps = kJwExactAngleSteps) {
    if (!std::isfinite(guess)) return guess;
    if (hits(guess)) return JwRoundestOfRun(guess, hits);
    double above = guess;
    double below = guess;
    for (int step = 0; step < steps; ++step) {
        above = std::nextafter(above, INFINITY);
        if (hits(above)) return JwRoundestOfRun(above, hits);
        below = std::nextafter(below, -INFINITY);
        if (hits(below)) return JwRoundestOfRun(below, hits);
    }
    // Further out at doubling distances: where the import's way is flat (the arc cosine of an
    // ellipse point near its axis), each result is a run of millions of values, and the one
    // wanted may start far beyond the steps above.
    const int64_t key = JwOrderedKey(guess);
    for (int64_t distance = 2 * int64_t(steps); distance <= (int64_t(1) << 40); distance *= 2) {
        for (const int64_t side : {distance, -distance}) {
            const double v = JwFromOrderedKey(key + side);
            if (std::isfinite(v) && hits(v)) return JwRoundestOfRun(v, hits);
        }
    }
    return guess;
}

inline bool JwSameResult(double a, double b) { return a == b; }
inline bool JwSameResult(GeoPoint a, GeoPoint b) { return a.x == b.x && a.y == b.y; }

// Targets tried in turn by JwStableValue before it gives up on finding one that comes back.
inline constexpr int kJwStableTargets = 6;

// The value whose `result` (the import's way of turning it into what the host holds) is exactly
// `target`, searched next to `guessFor(target)` (the export's first guess for a target). Where
// none is, `target` cannot come back (a direction a block's turn gave): then the value for the
// result that the guess gives, searched next to the guess for that result, and so on until a
// search finds its target. The value returned is then the one the search for its own result
// finds, which is how the next trip, whose target that result is, looks for it: it writes the
// same value again. Taking the run of the first guess instead, a next trip that started elsewhere
// ended on another run now and then. The search for the result a guess gives is made from the
// guess for that result however far off it lies (next to an ellipse's axis end the direction of
// -6e-9 is the one of 0, which the next trip guesses); where it finds nothing and the guess lies
// off the value that gave it (a guess that places a text otherwise than the import does), the
// search goes no further: the roundest value that gives what the guess gives. An angle's guess
// that lies a whole `period` off the value is as near (an ellipse point's direction next to its
// axis end guessed at pi one trip and at -pi the next).
template <typename GuessFor, typename Result, typename Target>
double JwStableValue(GuessFor guessFor, Target target, Result result, int steps = kJwExactAngleSteps,
                     double period = 0) {
    Target wanted = target;
    double guess = guessFor(wanted);
    auto search = [&](double from) {
        return JwExactValue(
            from, [&](double v) { return JwSameResult(result(v), wanted); }, steps);
    };
    double found = search(guess);
    if (!std::isfinite(guess) || JwSameResult(result(found), wanted)) return found;
    for (int i = 1; i < kJwStableTargets; ++i) {
        const double previous = guess;
        wanted = result(previous);
        guess = guessFor(wanted);
        found = search(guess);
        if (!std::isfinite(guess) || JwSameResult(result(found), wanted)) return found;
        const double off = period > 0 ? std::remainder(guess - previous, period) : guess - previous;
        if (!(std::fabs(off) <= 1e-9 * std::max(1.0, std::fabs(previous)))) {
            return JwRoundestOfRun(previous, [&](double v) { return JwSameResult(result(v), wanted); });
        }
    }
    return guess;
}

// The angle that `direction` (the import's way of turning an angle into a direction) turns into
// exactly `target`, as JwStableValue finds it next to `guessFor(target)`; `period` is a whole
// turn in the angle's unit.
inline constexpr double kJwTurnDegrees = 360;
template <typename GuessFor, typename Direction>
double JwExactAngle(GuessFor guessFor, GeoPoint target, Direction direction, int steps = kJwExactAngleSteps,
                    double period = kGeoTwoPi) {
    return JwStableValue(guessFor, target, direction, steps, period);
}

// The direction of an angle in radians, as the import gives a JWW arc's ends.
inline GeoPoint JwDirection(double radians) { return {std::cos(radians), std::sin(radians)}; }

// The angle of the ellipse point at parameter p, seen from the centre, before the tilt: the
// direction the import gives an elliptic arc's end. The ratio is clamped to [-1, 1], so that a
// rounding above 1 cannot give NaN.
inline double JwEllipsePointAngle(double p, double flatness) {
    const double x = std::cos(p);
    const double y = flatness * std::sin(p);
    const double h = std::hypot(x, y);
    const double angle = std::acos(std::clamp(x / h, -1.0, 1.0));
    return y < 0 ? -angle : angle;
}

// An ellipse's axis as a JW arc record keeps it: the radius and the tilt from the centre.
struct JwAxis {
    double radius = 0;
    double tilt = 0;
};

// The radius and tilt next to `guess` from which the import's (centre + radius (cos tilt, sin
// tilt)) times `scale` gives exactly `axisEnd`; false when no pair near it does.
inline bool JwAxisNear(GeoPoint centre, GeoPoint axisEnd, JwAxis guess, JwAxis* axis, double scale = 1) {
    auto radiusFor = [&](double tilt, double* radius) {
        const double c = std::cos(tilt), s = std::sin(tilt);
        auto hits = [&](double r) {
            return (centre.x + r * c) * scale == axisEnd.x && (centre.y + r * s) * scale == axisEnd.y;
        };
        *radius = JwExactValue(guess.radius, hits);
        return hits(*radius);
    };
    double radius = guess.radius;
    const double tilt = JwExactValue(guess.tilt, [&](double t) { return radiusFor(t, &radius); });
    if (!radiusFor(tilt, &radius)) return false;
    *axis = {radius, tilt};
    return true;
}

// The radius and tilt next to the ones measured (the distance and the angle from the centre to
// the axis end, an axis pointing left keeping its angle of pi) from which the import gives back
// exactly this axis end. `centre` is in JW units, `axisEnd` in the host's, which the import's
// multiplication by `scale` gives: the one search over the import's whole way, for two searches
// one after the other (the axis end in JW units, then the pair) ended on other values at the
// next trip where the first found no exact value. Where no pair gives the axis end, the pair for
// the axis end that the measured pair gives, searched as the next trip will search for it.
inline JwAxis JwExactAxis(GeoPoint centre, GeoPoint axisEnd, double scale = 1) {
    auto measure = [&](GeoPoint end) {
        const double dx = end.x / scale - centre.x, dy = end.y / scale - centre.y;
        return JwAxis{std::hypot(dx, dy), dx == 0 && dy == 0 ? 0.0 : std::atan2(dy == 0 ? 0.0 : dy, dx)};
    };
    const JwAxis measured = measure(axisEnd);
    JwAxis axis;
    if (JwAxisNear(centre, axisEnd, measured, &axis, scale)) return axis;
    const GeoPoint own{(centre.x + measured.radius * std::cos(measured.tilt)) * scale,
                       (centre.y + measured.radius * std::sin(measured.tilt)) * scale};
    if (JwAxisNear(centre, own, measure(own), &axis, scale)) return axis;
    return JwAxisNear(centre, own, measured, &axis, scale) ? axis : measured;
}
