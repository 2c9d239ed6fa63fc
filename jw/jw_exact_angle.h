// The values the export writes for what the host holds, chosen so that the import gives the
// host's values back and a drawing exported, imported and exported again gives the same file.
//
// The host holds a value h in its own form: a coordinate times its group's scale, a direction as
// a cosine and a sine, a text's origin after the import's alignment shift. The JW file holds a
// double v, which the import turns into the host's form by its own way I. For each h the export
// writes W(h), searched next to its first guess G(h) (the quotient by the scale, the arc tangent
// of the direction), and keeps this invariant:
//
//   - where a value near G(h) gives h (I(v) == h), W(h) is such a value: the host's value comes
//     back;
//   - the next export writes the same value again: W(I(W(h))) == W(h).
//
// The second follows from the first where h comes back, W depending on h alone. Where no value
// near the guess gives h (a direction that a block insert's turn gave), W(h) is the value for
// h1 = I(G(h)), what the guess itself gives back, searched as the next trip, whose target h1 is,
// searches for it (and so on for a few targets). Where none is found next to its own guess (the
// export measures a value otherwise than the import takes it back), the search gives up and
// writes G(h), and says so: a later export may then write another value (JwStableValue).
//
// "Near" is first the window of kJwNearUlps units in the last place on either side of the guess:
// of the values there that give h, the roundest (the most trailing zero bits, or for a value a
// user types the fewest decimal digits) is written, so that a round value a user gave stays where the host holds no
// difference between it and its neighbours (a group scale of 150, an elliptic arc's end at pi), and otherwise the guess
// itself where it gives h. Zero, the roundest value of all, is written wherever it gives h within the search's reach.
// Past the window the search probes at doubling distances up to its reach, a bound each caller takes from how far its
// import's way may carry a value from the guess, and, for an angle, in the window a whole turn off the guess.
#pragma once

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "geometry/geo_constants.h"
#include "geometry/geo_records.h"

// Units in the last place on either side of a guess within which the roundest value is taken.
inline constexpr int kJwNearUlps = 4;

// The reach of an angle's search in radians: a direction's arc tangent lies within a few units in
// the last place of an angle that gives it, and an arc's sweep within a few units of the sum of
// start and sweep that the import turns; 2^-40 (about 2,000 units at pi) leaves room for both.
inline constexpr double kJwAngleReach = 0x1p-40;
// The reach of an elliptic arc's parameters: next to an axis end the import's arc cosine of the
// ellipse point gives one direction for every parameter within about 1.5e-8 / flatness of the
// end, so the parameter that gives a direction there may lie that far from the guess; 2^-20
// (about 1e-6) covers flatnesses down to 0.015.
inline constexpr double kJwEllipseReach = 0x1p-20;
// Evaluations (a tilt tried, an ellipse direction) that the search for an axis along which an
// elliptic arc's ends come back may make for one set of ends: a few milliseconds of work. The
// axes that serve the arcs next to a half turn are found within a few thousand; where no tilt
// that gives the axis end serves (a start that no parameter gives along any of them), the search
// would try them all, each with searches of its own, some two million evaluations.
inline constexpr int64_t kJwServingEvaluations = 40000;
// Evaluations that a tilt tried in that search takes: its sine and cosine and the search for the
// radii along it cost as much as three ellipse directions.
inline constexpr int64_t kJwTiltEvaluations = 3;
inline constexpr double kJwTurnRadians = kGeoTwoPi;
inline constexpr double kJwTurnDegrees = 360;

// Doubles in the order of their values as integers: neighbouring doubles have neighbouring keys.
inline int64_t JwOrderedKey(double v) {
    const int64_t bits = std::bit_cast<int64_t>(v);
    return bits < 0 ? -(bits & INT64_MAX) : bits;
}
inline double JwFromOrderedKey(int64_t key) {
    return key < 0 ? std::bit_cast<double>(-key | INT64_MIN) : std::bit_cast<double>(key);
}

// `count` units in the last place of `magnitude`: a reach for a value that the import's way takes
// through a sum of that size.
inline double JwUlps(double magnitude, int count) {
    const double m = std::fabs(magnitude);
    if (!std::isfinite(m)) return 0;
    return count * (std::nextafter(m, INFINITY) - m);
}

// How round a value is: the trailing zero bits of its key, zero the roundest.
inline int JwRoundness(double v) {
    const int64_t key = JwOrderedKey(v);
    return key == 0 ? 64 : std::countr_zero(uint64_t(key < 0 ? -key : key));
}

// How round a value that a user types is: the fewer significant digits its shortest decimal
// form has, the rounder (150, not 149.99999999999997; 0.3, not 0.30000000000000004), then by
// JwRoundness.
inline int JwDecimalRoundness(double v) {
    if (v == 0) return 2048;
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, v).ptr;
    int digits = 0;
    for (const char* c = text; c != end && *c != 'e'; ++c) {
        if (*c >= '1' ? *c <= '9' : *c == '0' && digits > 0) ++digits;
    }
    return (20 - digits) * 128 + JwRoundness(v);
}

// How round a value that hits is, for the search to prefer: its own roundness.
struct JwOwnRoundness {
    int operator()(double v) const { return JwRoundness(v); }
};

// The roundest value within kJwNearUlps of `guess` for which `hits` holds (`rank` says how round
// a value is), the nearer the guess among equally round ones (the lower at one distance); none
// when no value of the window hits. The guess's own run is walked while it hits, the rest of the
// window only where the guess does not: a guess that comes back costs a call or two beyond its
// own.
template <typename Hits, typename Rank = JwOwnRoundness>
std::optional<double> JwRoundestNear(double guess, Hits hits, Rank rank = {}) {
    const int64_t key = JwOrderedKey(guess);
    std::optional<double> best;
    auto take = [&](double v) {
        if (!best || rank(v) > rank(*best)) best = v;
    };
    auto at = [&](int64_t offset) { return JwFromOrderedKey(key + offset); };
    if (hits(guess)) {
        best = guess;
        for (const int side : {-1, 1}) {
            for (int64_t n = 1; n <= kJwNearUlps; ++n) {
                const double v = at(side * n);
                if (!std::isfinite(v) || !hits(v)) break;
                take(v);
            }
        }
        return best;
    }
    for (int64_t n = 1; n <= kJwNearUlps; ++n) {
        for (const int side : {-1, 1}) {
            const double v = at(side * n);
            if (std::isfinite(v) && hits(v)) take(v);
        }
    }
    return best;
}

// Units in the last place on either side of a guess that the probing past the window tries one
// by one, within the reach: where two values together must come back (an ellipse's radius and
// tilt), the values that do lie apart, and a probe at doubling distances leaps over them.
inline constexpr int kJwDenseUlps = 64;

// Steps between two doubling distances that the probing past the window tries once the doubling
// distances have missed: a run of values that hit may lie between two of them (a tilt of an
// ellipse far from the origin, whose radius along it gives the axis end only in runs some
// thousands of units long, as many units off the guess). A run longer than a sixteenth of its
// distance from the guess is found.
inline constexpr int64_t kJwStepsPerDoubling = 16;

// The first value that hits past the window, up to `reach` away: one by one up to kJwDenseUlps,
// then at doubling distances, the lower side first, then at kJwStepsPerDoubling even steps
// between each two doubling distances, the nearer first; the roundest of the window around it.
template <typename Hits, typename Rank = JwOwnRoundness>
std::optional<double> JwProbeOut(double guess, Hits hits, double reach, Rank rank = {}) {
    const int64_t key = JwOrderedKey(guess);
    // The value `distance` keys off the guess on `side` where it lies within the reach.
    auto within = [&](int64_t side, int64_t distance) -> std::optional<double> {
        if (key > INT64_MAX - distance || key < INT64_MIN + distance) return std::nullopt;
        const double v = JwFromOrderedKey(key + side * distance);
        if (!std::isfinite(v) || !(std::fabs(v - guess) <= reach)) return std::nullopt;
        return v;
    };
    int64_t farthest = 0;  // the last doubling distance within the reach on either side
    for (int64_t distance = kJwNearUlps + 1; distance < (int64_t(1) << 62);
         distance = distance < kJwDenseUlps ? distance + 1 : 2 * distance) {
        bool inside = false;
        for (const int64_t side : {-1, 1}) {
            const auto v = within(side, distance);
            if (!v) continue;
            inside = true;
            farthest = distance;
            if (hits(*v)) return JwRoundestNear(*v, hits, rank);
        }
        if (!inside) break;
    }
    for (int64_t from = kJwDenseUlps; from > 0 && from <= farthest; from *= 2) {
        for (int64_t step = 1; step < kJwStepsPerDoubling; ++step) {
            for (const int64_t side : {-1, 1}) {
                const auto v = within(side, from + step * (from / kJwStepsPerDoubling));
                if (v && hits(*v)) return JwRoundestNear(*v, hits, rank);
            }
        }
    }
    return std::nullopt;
}

// The value written for `guess` from its window: zero where it hits within `reach` of the guess;
// else the roundest that hits within kJwNearUlps of the guess. With a `period`, for a guess at
// half a period the window a period off the guess is searched with the guess's own (an angle
// guessed at pi whose value is -pi). None when none of them hits.
template <typename Hits, typename Rank = JwOwnRoundness>
std::optional<double> JwValueInWindow(double guess, Hits hits, double reach = 0, double period = 0, Rank rank = {}) {
    if (!std::isfinite(guess)) return std::nullopt;
    if (guess != 0 && std::fabs(guess) <= reach && hits(0.0)) return 0.0;
    // The same angle a turn off, at half a turn (a guess of pi for a value of -pi), is as near as
    // the guess itself: the rounder of the two windows is taken. Elsewhere a turn off is not
    // searched: an angle is written within its turn.
    const double alias = guess - std::copysign(period, guess);
    const bool halfTurn = period > 0 && std::fabs(std::fabs(guess) - period / 2) <= period * 0x1p-30;
    const auto near = JwRoundestNear(guess, hits, rank);
    if (halfTurn) {
        const auto turned = JwRoundestNear(alias, hits, rank);
        if (turned && (!near || rank(*turned) > rank(*near))) return turned;
    }
    return near;
}

// The value written for `guess`: JwValueInWindow's; else the first that hits at doubling
// distances from the guess, up to `reach` away, the lower side first, and the roundest of the
// window around it (JwProbeOut). None when none of them hits.
template <typename Hits, typename Rank = JwOwnRoundness>
std::optional<double> JwValueNear(double guess, Hits hits, double reach = 0, double period = 0, Rank rank = {}) {
    if (const auto near = JwValueInWindow(guess, hits, reach, period, rank)) return near;
    if (!std::isfinite(guess)) return std::nullopt;
    return JwProbeOut(guess, hits, reach, rank);
}

inline bool JwSameResult(double a, double b) { return a == b; }
inline bool JwSameResult(GeoPoint a, GeoPoint b) { return a.x == b.x && a.y == b.y; }

// What JwStableValue writes: the value, and whether the next export writes it again (false where
// the search gave up and wrote the first guess).
struct JwWritten {
    double value = 0;
    bool settled = false;
};

// Targets JwStableValue tries before it gives up: the host's value, then what each guess gives
// back. The guess for what a guess gives lies nearer the value that gave it at each step (the
// export's guess and the import's way are near inverses), so that one of the first few targets is
// found next to its guess wherever the two ways agree.
inline constexpr int kJwStableTargets = 6;

// W(target) of the invariant above: `guessFor` is the export's first guess G, `result` the
// import's way I, `reach` and `period` those of JwValueNear. The host's value is searched next
// to its guess; where no value there gives it, what the guess gives (I(G(h))), next to its own
// guess, and so on, up to kJwStableTargets targets. The value found for a target gives that
// target exactly, and the next trip, whose target it is, searches for it next to the same guess:
// it writes the value again. Where none of the targets is found the search gives up with the
// first guess, not settled.
template <typename GuessFor, typename Result, typename Target, typename Rank = JwOwnRoundness>
JwWritten JwStableValue(GuessFor guessFor, Target target, Result result, double reach = 0, double period = 0,
                        Rank rank = {}) {
    Target wanted = target;
    for (int i = 0; i < kJwStableTargets; ++i) {
        const double guess = guessFor(wanted);
        const auto found = JwValueNear(
            guess, [&](double v) { return JwSameResult(result(v), wanted); }, reach, period, rank);
        if (found) return {*found, true};
        if (!std::isfinite(guess)) break;
        wanted = result(guess);
    }
    return {guessFor(target), false};
}

// The angle that `direction` (the import's way of turning an angle into a direction) turns into
// exactly `target`, as JwStableValue finds it next to `guessFor(target)`. `period`, a whole turn
// in the angle's unit, is given for an angle that may be written a turn off (a start, a text's
// angle), never for an end or a sweep, which a turn off would send the other way round.
template <typename GuessFor, typename Direction>
double JwExactAngle(GuessFor guessFor, GeoPoint target, Direction direction, double reach = kJwAngleReach,
                    double period = 0) {
    return JwStableValue(guessFor, target, direction, reach, period).value;
}

// The value in JW units of a host value that the import multiplies by `scale`: the quotient
// itself or one of its neighbours (a quotient lies within a unit in the last place of the exact
// one), the roundest of them that the multiplication turns back into `value`; for a value that no
// product of the scale gives, the one for the product next to it.
inline double JwDividedBack(double value, double scale) {
    if (scale == 1.0) return value;
    return JwStableValue([scale](double v) { return v / scale; }, value, [scale](double v) { return v * scale; }).value;
}

// The direction of an angle in radians, as the import gives a JWW arc's ends.
inline GeoPoint JwDirection(double radians) { return {std::cos(radians), std::sin(radians)}; }

// The ellipse point at parameter p as the import measures its angle: the cosine of the angle
// (x over the distance from the centre), clamped to [-1, 1] so that a rounding above 1 cannot give
// NaN, and whether the point lies below the axis.
struct JwEllipsePoint {
    double cosine;
    bool below;
};
inline JwEllipsePoint JwEllipsePointCosine(double p, double flatness) {
    const double x = std::cos(p);
    const double y = flatness * std::sin(p);
    return {std::clamp(x / std::hypot(x, y), -1.0, 1.0), y < 0};
}
// The angle the import takes for a cosine of a point on the side given.
inline double JwEllipseAngleOf(double cosine, bool below) {
    const double angle = std::acos(cosine);
    return below ? -angle : angle;
}

// The angle of the ellipse point at parameter p, seen from the centre, before the tilt: the
// direction the import gives an elliptic arc's end.
inline double JwEllipsePointAngle(double p, double flatness) {
    const JwEllipsePoint point = JwEllipsePointCosine(p, flatness);
    return JwEllipseAngleOf(point.cosine, point.below);
}

// An ellipse's axis as a JW arc record keeps it: the radius and the tilt from the centre.
struct JwAxis {
    double radius = 0;
    double tilt = 0;
};

// The import's axis end of a pair: (centre + radius (cos tilt, sin tilt)) times `scale`.
inline GeoPoint JwAxisEnd(GeoPoint centre, JwAxis axis, double scale) {
    return {(centre.x + axis.radius * std::cos(axis.tilt)) * scale,
            (centre.y + axis.radius * std::sin(axis.tilt)) * scale};
}

// The roundest value of [low, high] (low <= high): the one whose key has the most trailing zero
// bits, zero where the interval holds it. It is the only one of its roundness there.
inline double JwRoundestBetween(double low, double high) {
    int64_t a = JwOrderedKey(low), b = JwOrderedKey(high);
    if (a <= 0 && b >= 0) return 0.0;
    const bool negative = b < 0;
    if (negative) {  // the magnitudes, a <= b
        const int64_t smaller = -b;
        b = -a;
        a = smaller;
    }
    for (int bits = 62; bits > 0; --bits) {
        const int64_t m = b & ~((int64_t(1) << bits) - 1);
        if (m >= a) return JwFromOrderedKey(negative ? -m : m);
    }
    return high;
}

// The last value from `from` towards `limit` up to which every value hits, where the values that
// hit form one run through `from` (a monotonic way): doubling steps while they hit, then halving.
// The offsets are counted as unsigned: the keys of an interval across zero lie more than INT64_MAX
// apart, and a step doubled past half the span would leave the signed range.
template <typename Hits>
double JwRunEnd(double from, double limit, Hits hits) {
    const uint64_t start = uint64_t(JwOrderedKey(from)), end = uint64_t(JwOrderedKey(limit));
    const bool up = JwOrderedKey(limit) >= JwOrderedKey(from);
    const uint64_t span = up ? end - start : start - end;
    auto at = [&](uint64_t offset) { return JwFromOrderedKey(int64_t(up ? start + offset : start - offset)); };
    uint64_t good = 0;
    std::optional<uint64_t> miss;
    for (uint64_t step = 1; good<span; step = step> span / 2 ? span : 2 * step) {
        const uint64_t next = span - good <= step ? span : good + step;
        if (!hits(at(next))) {
            miss = next;
            break;
        }
        good = next;
    }
    while (miss && *miss - good > 1) {
        const uint64_t middle = good + (*miss - good) / 2;
        (hits(at(middle)) ? good : *miss) = middle;
    }
    return at(good);
}

// Whether `target` lies between what `way`, monotonic on [low, high], gives at its ends: where it
// does not, no value there gives it, which the ends tell without the halving (an axis search asks
// for every tilt it tries).
template <typename Way>
bool JwBetweenEnds(double low, double high, Way way, double target) {
    const double atLow = way(low), atHigh = way(high);
    return atHigh >= atLow ? !(target < atLow || target > atHigh) : !(target > atLow || target < atHigh);
}

// The values of [low, high] that `way`, monotonic there (rising or falling), turns into exactly
// `target`: the first and the last, found by halving; none where no value does.
struct JwRun {
    double low = 0;
    double high = 0;
};
template <typename Way>
std::optional<JwRun> JwRunBetween(double low, double high, Way way, double target) {
    if (!JwBetweenEnds(low, high, way, target)) return std::nullopt;
    const double atLow = way(low), atHigh = way(high);
    if (atLow == target && atHigh == target) return JwRun{low, high};  // the whole interval, the way flat there
    const bool rising = atHigh >= atLow;
    auto before = [&](double v) { return rising ? way(v) < target : way(v) > target; };
    auto upTo = [&](double v) { return rising ? way(v) <= target : way(v) >= target; };
    // The first key in [a, b] for which `past` holds, b + 1 where none does; `past` holds from one key on.
    auto first = [](int64_t a, int64_t b, auto past) {
        while (a <= b) {
            // Halved as unsigned: the keys of an interval across zero lie more than INT64_MAX apart.
            const int64_t middle = a + int64_t((uint64_t(b) - uint64_t(a)) / 2);
            if (past(JwFromOrderedKey(middle))) {
                b = middle - 1;
            } else {
                a = middle + 1;
            }
        }
        return a;
    };
    const int64_t a = JwOrderedKey(low), b = JwOrderedKey(high);
    const int64_t from = first(a, b, [&](double v) { return !before(v); });
    const int64_t to = first(a, b, [&](double v) { return !upTo(v); }) - 1;
    if (from > to) return std::nullopt;
    return JwRun{JwFromOrderedKey(from), JwFromOrderedKey(to)};
}

// The values of [low, high] that both `x` and `y`, each monotonic there, turn into exactly the
// axis end's coordinates: where the two runs meet.
template <typename X, typename Y>
std::optional<JwRun> JwRunOfBoth(double low, double high, X x, Y y, GeoPoint axisEnd) {
    if (!JwBetweenEnds(low, high, x, axisEnd.x) || !JwBetweenEnds(low, high, y, axisEnd.y)) return std::nullopt;
    const auto xs = JwRunBetween(low, high, x, axisEnd.x);
    if (!xs) return std::nullopt;
    const auto ys = JwRunBetween(low, high, y, axisEnd.y);
    if (!ys || std::max(xs->low, ys->low) > std::min(xs->high, ys->high)) return std::nullopt;
    return JwRun{std::max(xs->low, ys->low), std::min(xs->high, ys->high)};
}

// Evaluations that searches nested in one another may make in all, so that their work is
// bounded however they nest: each evaluation takes one, and once none are left an evaluation asked
// for misses at once, and so does every search through it. What was taken is kept (Used).
class JwBudget {
public:
    explicit JwBudget(int64_t evaluations) : m_left(evaluations) {}

    // Takes `count` evaluations, or what is left of them; false when none was left.
    bool Take(int64_t count = 1) {
        if (m_left <= 0) return false;
        const int64_t taken = std::min(count, m_left);
        m_left -= taken;
        m_used += taken;
        return true;
    }
    bool Spent() const { return m_left <= 0; }
    int64_t Used() const { return m_used; }

private:
    int64_t m_left;
    int64_t m_used = 0;
};

// Any axis serves.
struct JwAnyAxis {
    bool operator()(double) const { return true; }
};

// The radius and tilt near `guess` whose axis end (JwAxisEnd) is exactly `axisEnd` and whose tilt
// `serves` (an elliptic arc's ends come back along it, which the import turns by the tilt alone):
// the tilt searched with, for each tilt tried, the radius that gives the end along it, the pair of
// the roundest radius preferred, then of the roundest tilt (a user gives a radius; the tilt follows
// from the axis end). The reaches are a few units in the last place of the sum the import makes
// (centre plus radius), for the tilt taken round the circle of the radius. The import sees a radius
// only through that sum, so every radius along a tilt that gives the end is one run of values, the
// roundest of it within kJwNearUlps units of the sum's last place of the guess written (12.5 for an
// ellipse drawn so, not the guess 8 units of the radius off, which the import cannot tell from it).
// With a budget, each tilt tried takes kJwTiltEvaluations of it, and a tilt tried once none are
// left misses. With `windowOnly`, the tilts of the guess's window alone are tried (JwValueInWindow).
template <typename Serves = JwAnyAxis>
std::optional<JwAxis> JwAxisNear(GeoPoint centre, GeoPoint axisEnd, JwAxis guess, double scale, Serves serves = {},
                                 JwBudget* budget = nullptr, bool windowOnly = false) {
    const double sum = std::fabs(centre.x) + std::fabs(centre.y) + std::fabs(guess.radius);
    const double radiusReach = JwUlps(sum, 16);
    const double radiusNear = JwUlps(sum, kJwNearUlps);
    const double tiltReach = guess.radius > 0 ? radiusReach / guess.radius : 0;
    const double smallest = std::numeric_limits<double>::denorm_min();
    auto gives = [&](double r, double c, double s) {
        return (centre.x + r * c) * scale == axisEnd.x && (centre.y + r * s) * scale == axisEnd.y;
    };
    auto radiusFor = [&](double tilt) -> std::optional<double> {
        const double c = std::cos(tilt), s = std::sin(tilt);
        auto along = [&](double r) { return gives(r, c, s); };
        auto found = JwValueInWindow(guess.radius, along, radiusReach);
        if (!found) {
            // Past the window, the nearest radius of the run within the reach: each of the
            // import's sums rises or falls with the radius, so the run is found by halving
            // wherever it lies (a radius 89 units off its guess from a centre far larger).
            const auto run = JwRunOfBoth(
                guess.radius - radiusReach, guess.radius + radiusReach,
                [&](double r) { return (centre.x + r * c) * scale; },
                [&](double r) { return (centre.y + r * s) * scale; }, axisEnd);
            if (!run) return std::nullopt;
            found = JwRoundestNear(run->high < guess.radius ? run->high : run->low, along);
        }
        if (*found <= 0) return found;
        const double low = JwRunEnd(*found, std::max(std::min(*found, guess.radius - radiusNear), smallest), along);
        const double high = JwRunEnd(*found, std::max(*found, guess.radius + radiusNear), along);
        return JwRoundestBetween(low, high);
    };
    // Whether a radius gives the axis end along a tilt, as radiusFor finds one (the radii of the
    // window and zero lie in the reach, whose run holds every radius that gives it): the guess's,
    // else the run, without the walk to its roundest, which only the tilts compared need.
    auto givesEnd = [&](double tilt) {
        const double c = std::cos(tilt), s = std::sin(tilt);
        return gives(guess.radius, c, s) || JwRunOfBoth(
                                                guess.radius - radiusReach, guess.radius + radiusReach,
                                                [&](double r) { return (centre.x + r * c) * scale; },
                                                [&](double r) { return (centre.y + r * s) * scale; }, axisEnd)
                                                .has_value();
    };
    auto rank = [&](double t) { return 128 * JwRoundness(radiusFor(t).value_or(guess.radius)) + JwRoundness(t); };
    auto hits = [&](double t) {
        if (budget != nullptr && !budget->Take(kJwTiltEvaluations)) return false;
        return givesEnd(t) && serves(t);
    };
    const auto tilt = windowOnly ? JwValueInWindow(guess.tilt, hits, tiltReach, kJwTurnRadians, rank)
                                 : JwValueNear(guess.tilt, hits, tiltReach, kJwTurnRadians, rank);
    if (!tilt) return std::nullopt;
    const JwAxis found{*radiusFor(*tilt), *tilt};
    // The tilts next to the guess are finer than the sum's last place, so the radius drawn may go
    // with a tilt beyond the guess's window: the roundest radius of the window is taken with the
    // roundest tilt within the reach that gives the axis end with it, where that tilt serves.
    const double roundest = JwRoundestBetween(std::max(guess.radius - radiusNear, smallest), guess.radius + radiusNear);
    if (JwRoundness(roundest) <= JwRoundness(found.radius)) return found;
    const auto tilts = JwRunOfBoth(
        found.tilt - tiltReach, found.tilt + tiltReach,
        [&](double t) { return (centre.x + roundest * std::cos(t)) * scale; },
        [&](double t) { return (centre.y + roundest * std::sin(t)) * scale; }, axisEnd);
    if (!tilts) return found;
    const JwAxis drawn{roundest, JwRoundestBetween(tilts->low, tilts->high)};
    return gives(drawn.radius, std::cos(drawn.tilt), std::sin(drawn.tilt)) && serves(drawn.tilt) ? drawn : found;
}

// The first guess of an ellipse's radius and tilt: the distance and the angle from the centre to
// the axis end in JW units (an axis pointing left keeps its angle of pi).
inline JwAxis JwAxisGuess(GeoPoint centre, GeoPoint axisEnd, double scale = 1) {
    const double dx = axisEnd.x / scale - centre.x, dy = axisEnd.y / scale - centre.y;
    return JwAxis{std::hypot(dx, dy), dx == 0 && dy == 0 ? 0.0 : std::atan2(dy == 0 ? 0.0 : dy, dx)};
}

// The radius and tilt to write for an ellipse whose centre is `centre` in JW units and whose axis
// end the host holds at `axisEnd`, which the import's multiplication by `scale` gives (the one
// search over the import's whole way): JwStableValue's targets for a pair, guessed by
// JwAxisGuess; `settled` is set as JwStableValue's.
inline JwAxis JwExactAxis(GeoPoint centre, GeoPoint axisEnd, double scale = 1, bool* settled = nullptr) {
    GeoPoint wanted = axisEnd;
    for (int i = 0; i < kJwStableTargets; ++i) {
        const JwAxis guess = JwAxisGuess(centre, wanted, scale);
        if (const auto axis = JwAxisNear(centre, wanted, guess, scale)) {
            if (settled != nullptr) *settled = true;
            return *axis;
        }
        wanted = JwAxisEnd(centre, guess, scale);
    }
    if (settled != nullptr) *settled = false;
    return JwAxisGuess(centre, axisEnd, scale);
}
