// The export's search for the value the import turns back into what the host holds: the value
// next to the guess (the roundest there), one that really gives the result, within the search's
// reach, the one the next trip finds again, and a give-up that says so.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>
#include <random>

#include "jw/jw_exact_angle.h"

namespace {

double Ulps(double v, int64_t n) { return JwFromOrderedKey(JwOrderedKey(v) + n); }
const double kPi = std::numbers::pi;

// A run from 3 below 1.0 to 10 above with 1.0 itself left out, as an import's way that is not
// monotonic leaves one: the value written hits, the roundest of the guess's own run where the
// guess hits (up to the gap), of the whole window where it does not.
TEST(JwValueNear, TheRoundestValueNearTheGuessIsOneThatHits) {
    auto hits = [](double v) { return v >= Ulps(1.0, -3) && v <= Ulps(1.0, 10) && v != 1.0; };
    struct Case {
        double guess;
        int64_t from;  // the values considered, in units from 1.0
        int64_t to;
    };
    for (const Case c : {Case{Ulps(1.0, 2), 1, 6}, Case{1.0, -3, 4}}) {
        const auto found = JwValueNear(c.guess, hits);
        ASSERT_TRUE(found.has_value());
        EXPECT_TRUE(hits(*found));
        for (int64_t n = c.from; n <= c.to; ++n) {
            if (hits(Ulps(1.0, n))) {
                EXPECT_GE(JwRoundness(*found), JwRoundness(Ulps(1.0, n))) << n;
            }
        }
    }
}

// Round in binary (an end at pi) for the values the import computes, round in decimal for what a
// user types (a scale of 150 or 0.3): of neighbours that give one result, the roundest, the
// guess itself where none is rounder.
TEST(JwValueNear, TheRoundestValueByItsRankNextToTheGuessIsWritten) {
    struct Case {
        double value;
        int64_t guessOff;
        int64_t runBelow;
        int64_t runAbove;
        bool decimal;
    };
    for (const Case c : {Case{150, -1, -2, 2, true}, Case{0.3, 1, -1, 1, true}, Case{0.3, -1, -1, 1, true},
                         Case{kPi, -2, -3, 3, false}, Case{kPi, 2, -3, 3, false}, Case{12.5, 0, 0, 1, false}}) {
        auto hits = [&](double v) { return v >= Ulps(c.value, c.runBelow) && v <= Ulps(c.value, c.runAbove); };
        const double guess = Ulps(c.value, c.guessOff);
        const auto found = c.decimal ? JwValueNear(guess, hits, 0, 0, JwDecimalRoundness) : JwValueNear(guess, hits);
        EXPECT_EQ(found, c.value) << c.value << " " << c.guessOff;
    }
    auto alone = [](double v) { return v == Ulps(0.1, 7); };
    EXPECT_EQ(JwValueNear(Ulps(0.1, 7), alone), Ulps(0.1, 7));
}

// Where a long run gives one result (the arc cosine next to an ellipse's axis end), the value
// written stays next to the guess, never a rounder one millions of units away.
TEST(JwValueNear, ALongRunGivesTheValueNextToTheGuess) {
    auto nearPi = [](double v) { return std::fabs(v - kPi) < 1e-8; };
    for (const int64_t off : {-2, -1, 0, 1, 2}) EXPECT_EQ(JwValueNear(Ulps(kPi, off), nearPi), kPi) << off;
    auto nearOne = [](double v) { return std::fabs(v - 1.0) < 1e-8; };
    EXPECT_EQ(JwValueNear(Ulps(1.0, 101), nearOne), Ulps(1.0, 104));
}

// Zero, the roundest of all values, is written wherever it gives the result within the reach.
TEST(JwValueNear, ZeroIsWrittenWhereItHitsWithinTheReach) {
    auto nearZero = [](double v) { return std::fabs(v) < 1e-8; };
    EXPECT_EQ(JwValueNear(3e-16, nearZero, 1e-6), 0.0);
    EXPECT_EQ(JwValueNear(-3e-16, nearZero, 1e-6), 0.0);
    EXPECT_NE(JwValueNear(3e-16, nearZero), 0.0) << "no reach: the window of the guess";
}

// The probing past the window goes as far as the reach and no further.
TEST(JwValueNear, ARunFarFromTheGuessIsFoundWithinTheReachOnly) {
    const double guess = 0.625;
    auto hits = [&](double v) { return v >= Ulps(guess, 100000) && v <= Ulps(guess, 4000000); };
    const auto found = JwValueNear(guess, hits, 1e-9);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(hits(*found));
    EXPECT_FALSE(JwValueNear(guess, hits, 1e-12).has_value());
    EXPECT_FALSE(JwValueNear(guess, hits).has_value());
    int calls = 0;
    EXPECT_FALSE(JwValueNear(
                     guess, [&](double) { return ++calls < 0; }, 1e-9)
                     .has_value());
    EXPECT_LT(calls, 800) << "a miss costs the window, the one-by-one steps, the doubling ones and the steps "
                             "between these";
    // A short run between two doubling distances (2048 and 4096 units off), on either side, is
    // found by the steps between them.
    for (const int side : {-1, 1}) {
        auto between = [&](double v) {
            const double a = Ulps(guess, side * 3000), b = Ulps(guess, side * 3400);
            return v >= std::min(a, b) && v <= std::max(a, b);
        };
        const auto run = JwValueNear(guess, between, 1e-9);
        ASSERT_TRUE(run.has_value()) << side;
        EXPECT_TRUE(between(*run)) << side;
    }
}

// An angle guessed a whole turn off (at -pi for pi) is found in the window a period away, and
// only where a period is given: a sweep a turn off runs the other way round.
TEST(JwValueNear, AnAngleATurnOffIsFoundWhereAPeriodIsGiven) {
    auto atPi = [](double v) { return v >= Ulps(kPi, -2) && v <= kPi; };
    EXPECT_EQ(JwValueNear(Ulps(-kPi, -1), atPi, 0, 2 * kPi), kPi);
    EXPECT_FALSE(JwValueNear(Ulps(-kPi, -1), atPi, 0).has_value());
}

// A value the import cannot give back: the value written for it, taken back and written again,
// is the same value, whatever the first guess was.
TEST(JwStableValue, WhatATripGivesBackIsWrittenAsBefore) {
    std::mt19937_64 engine(20261215);
    std::uniform_real_distribution<double> any(-5000, 5000);
    struct Way {
        const char* name;
        double scale;
    };
    for (const Way way : {Way{"times 0.3", 0.3}, Way{"times 50", 50}, Way{"times 200", 200}}) {
        const double s = way.scale;
        auto guessFor = [s](double h) { return h / s; };
        auto result = [s](double v) { return v * s; };
        for (int i = 0; i < 2000; ++i) {
            const double held = any(engine);
            const JwWritten written = JwStableValue(guessFor, held, result);
            EXPECT_TRUE(written.settled);
            const double back = result(written.value);
            EXPECT_EQ(JwStableValue(guessFor, back, result).value, written.value) << way.name << " " << held;
            if (HasFailure()) return;
        }
    }
}

// Where the export's guess does not lie next to what the import makes of it (a text the export
// measures otherwise than the import places it), neither the host's value nor the one the guess
// gives is found: the search gives up, says so, and writes the guess.
TEST(JwStableValue, GivesUpWithTheFirstGuessWhereTheGuessMissesWhatItGives) {
    const double shift = 0.5;
    auto guessFor = [&](double h) { return h / 3 + shift; };
    auto result = [](double v) { return v * 3; };
    for (const double held : {10.0, -7.25, 1234.5678}) {
        const JwWritten written = JwStableValue(guessFor, held, result);
        EXPECT_FALSE(written.settled) << held;
        EXPECT_EQ(written.value, guessFor(held)) << held;
    }
    // The same way without the shift settles.
    EXPECT_TRUE(JwStableValue([](double h) { return h / 3; }, 10.0, result).settled);
}

// The plain division by a scale: the quotient where it comes back, the roundest of its
// neighbours that do (so a round value stays), and for a value no product gives, the value the
// next trip writes again.
TEST(JwDividedBack, TakesTheQuotientOrANeighbourThatComesBack) {
    std::mt19937_64 engine(68);
    std::uniform_real_distribution<double> any(-1e5, 1e5);
    for (const double scale : {3.0, 50.0, 150.0, 0.3, 1.0 / 3, 2.0}) {
        for (int i = 0; i < 2000; ++i) {
            const double drawn = any(engine);
            const double held = drawn * scale;
            const double written = JwDividedBack(held, scale);
            EXPECT_EQ(written * scale, held) << scale << " " << drawn;
            const bool onlyOne =
                std::nextafter(drawn, INFINITY) * scale != held && std::nextafter(drawn, -INFINITY) * scale != held;
            if (onlyOne) {
                EXPECT_EQ(written, drawn) << scale;
            }
            const double other = any(engine);
            const double again = JwDividedBack(other, scale);
            EXPECT_EQ(JwDividedBack(again * scale, scale), again) << scale << " " << other;
            if (HasFailure()) return;
        }
    }
    EXPECT_EQ(JwDividedBack(0.1 * 30, 30), 0.1);
}

// An elliptic arc's end near the axis, where the direction the import gives comes through an
// arc cosine: the parameter written for a direction the import gives is found again.
TEST(JwStableValue, AnEllipsePointsDirectionComesBackToItsParameter) {
    std::mt19937_64 engine(77);
    std::uniform_real_distribution<double> angle(-3.1, 3.1), ratio(0.05, 4);
    for (int i = 0; i < 2000; ++i) {
        const double tilt = angle(engine), flatness = ratio(engine);
        const double c = std::cos(tilt), s = std::sin(tilt);
        auto frameAngle = [&](GeoPoint d) { return std::atan2((-d.x * s + d.y * c) / flatness, d.x * c + d.y * s); };
        auto direction = [&](double p) { return JwDirection(JwEllipsePointAngle(p, flatness) + tilt); };
        const GeoPoint held = JwDirection(angle(engine));
        const double written = JwExactAngle(frameAngle, held, direction, kJwEllipseReach, kJwTurnRadians);
        const GeoPoint back = direction(written);
        EXPECT_EQ(JwExactAngle(frameAngle, back, direction, kJwEllipseReach, kJwTurnRadians), written) << i;
        if (HasFailure()) return;
    }
}

// Next to an ellipse's axis end the import's arc cosine gives one direction for every parameter
// from -6e-9 to 1e-9 and more, with gaps between: a direction there that a block's turn gave is
// written as the parameter the next trip finds again for the direction it gives.
TEST(JwStableValue, ADirectionNextToAnEllipsesAxisEndComesBackToItsParameter) {
    const double tilt = 3.14159265236117, flatness = 2.3890196082182222;
    const double c = std::cos(tilt), s = std::sin(tilt);
    auto frameAngle = [&](GeoPoint d) { return std::atan2((-d.x * s + d.y * c) / flatness, d.x * c + d.y * s); };
    auto direction = [&](double p) { return JwDirection(JwEllipsePointAngle(p, flatness) + tilt); };
    for (int k = -2000; k <= 2000; k += 7) {
        const GeoPoint held = JwDirection(tilt + k * 1e-11);
        const double written = JwExactAngle(frameAngle, held, direction, kJwEllipseReach, kJwTurnRadians);
        EXPECT_EQ(JwExactAngle(frameAngle, direction(written), direction, kJwEllipseReach, kJwTurnRadians), written)
            << k;
        if (HasFailure()) return;
    }
}

// An ellipse's axis: the radius and tilt whose axis end the import gives is exactly the one the
// host holds, for centres far larger than the radius too, at any scale; an axis end that no pair
// gives is written as a pair the next trip writes again.
TEST(JwExactAxis, ThePairGivesBackTheHostsAxisEnd) {
    std::mt19937_64 engine(69);
    std::uniform_real_distribution<double> reach(-5000, 5000), size(0.5, 400), turn(-kPi, kPi);
    const double scales[] = {1, 2, 50, 0.3, 150};
    for (int i = 0; i < 3000; ++i) {
        const GeoPoint centre{reach(engine), reach(engine)};
        const double scale = scales[i % 5];
        const GeoPoint axisEnd = JwAxisEnd(centre, {size(engine), turn(engine)}, scale);
        bool settled = false;
        const JwAxis axis = JwExactAxis(centre, axisEnd, scale, &settled);
        EXPECT_TRUE(settled) << i;
        const GeoPoint back = JwAxisEnd(centre, axis, scale);
        EXPECT_TRUE(back.x == axisEnd.x && back.y == axisEnd.y) << i;
        const GeoPoint anyEnd{(centre.x + size(engine)) * scale, (centre.y - size(engine)) * scale};
        const JwAxis written = JwExactAxis(centre, anyEnd, scale);
        const JwAxis again = JwExactAxis(centre, JwAxisEnd(centre, written, scale), scale);
        EXPECT_TRUE(again.radius == written.radius && again.tilt == written.tilt) << i;
        if (HasFailure()) return;
    }
    // An axis pointing left keeps its tilt of pi.
    const JwAxis left = JwExactAxis({12.5, -3.75}, {5.5, -3.75});
    EXPECT_EQ(left.tilt, kPi);
    EXPECT_EQ(left.radius, 7);
}

// Ellipses whose centre lies on an axis line, tilted next to a quarter or a half turn: across the
// line the import's sum is the radius times a sine or a cosine alone, which only a radius or two
// along a tilt give, tens of units in the last place off the distance's guess (at (173, 0) and
// 179 degrees the guess of 0.375 was 89 off, past the one-by-one probing). Each comes back with
// its axis end bit for bit, and a round radius as drawn.
TEST(JwExactAxis, AnEllipseCentredOnAnAxisLineComesBackNextToAQuarterOrHalfTurn) {
    struct Case {
        GeoPoint centre;
        JwAxis drawn;
        double scale;
    };
    const Case cases[] = {{{173, 0}, {0.375, 179 * kPi / 180}, 1},
                          {{0, -1450.1302406164039}, {0.875, -1.5701507320418144}, 150},
                          {{0, 877}, {1.5, 1.5735435805131883}, 2},
                          {{0, -568}, {2.375, -1.5668613041393833}, 2},
                          // Tilts that give the end lie in two runs, 4095 and 2246 units off the guess.
                          {{0, 188.4518471628478}, {2, 0.012762802719656704}, 200}};
    for (const Case& c : cases) {
        const GeoPoint axisEnd = JwAxisEnd(c.centre, c.drawn, c.scale);
        bool settled = false;
        const JwAxis axis = JwExactAxis(c.centre, axisEnd, c.scale, &settled);
        EXPECT_TRUE(settled) << c.drawn.radius;
        EXPECT_EQ(axis.radius, c.drawn.radius);
        const GeoPoint back = JwAxisEnd(c.centre, axis, c.scale);
        EXPECT_EQ(back.x, axisEnd.x) << c.drawn.radius;
        EXPECT_EQ(back.y, axisEnd.y) << c.drawn.radius;
    }
    std::mt19937_64 engine(179);
    std::uniform_real_distribution<double> reach(-5000, 5000), off(-0.06, 0.06), size(0.5, 400);
    std::uniform_int_distribution<int> quarters(-1, 2), eighths(1, 3200);
    const double scales[] = {1, 2, 50, 0.3, 150};
    for (int i = 0; i < 3000; ++i) {
        const double scale = scales[i % 5];
        const double along = i % 4 < 2 ? reach(engine) : std::round(reach(engine));
        const GeoPoint centre = i % 2 == 0 ? GeoPoint{along, 0} : GeoPoint{0, along};
        const double tilt = quarters(engine) * kPi / 2 + off(engine);
        const JwAxis drawn{i % 3 == 0 ? eighths(engine) / 8.0 : size(engine), tilt > kPi ? tilt - 2 * kPi : tilt};
        const GeoPoint axisEnd = JwAxisEnd(centre, drawn, scale);
        const JwAxis axis = JwExactAxis(centre, axisEnd, scale);
        const GeoPoint back = JwAxisEnd(centre, axis, scale);
        EXPECT_TRUE(back.x == axisEnd.x && back.y == axisEnd.y) << i;
        if (i % 3 == 0) {
            EXPECT_EQ(axis.radius, drawn.radius) << i;
        }
        if (HasFailure()) return;
    }
}

// A radius next to zero (a subnormal one): the tilt's reach, the sum's units over the radius,
// spans values of both signs past 2, and the search through them is well defined; the axis end
// comes back.
TEST(JwExactAxis, ASubnormalRadiusComesBack) {
    const double smallest = std::numeric_limits<double>::denorm_min();
    for (const double radius : {smallest, 2 * smallest, 1e-320, 2.5e-310}) {
        for (const double tilt : {-2.1967401359248035, 1.0, 3.0}) {
            for (const GeoPoint centre : {GeoPoint{0, 0}, GeoPoint{1.5, -2}}) {
                const GeoPoint axisEnd = JwAxisEnd(centre, {radius, tilt}, 1);
                const GeoPoint back = JwAxisEnd(centre, JwExactAxis(centre, axisEnd), 1);
                EXPECT_TRUE(back.x == axisEnd.x && back.y == axisEnd.y) << radius << " " << tilt << " " << centre.x;
            }
        }
    }
}

// With a budget, each tilt the axis search tries takes evaluations of it: a search whose tilts never
// serve stops once the budget is spent, having asked no more tilts than it held, and one that
// finds its axis within the budget finds the axis it finds without one.
TEST(JwExactAxis, TheSearchWithABudgetTriesNoMoreTiltsThanItHolds) {
    const GeoPoint centre{1234.5, -678.25};
    const GeoPoint axisEnd = JwAxisEnd(centre, {0.1, 1e-9}, 1);
    const JwAxis guess = JwAxisGuess(centre, axisEnd);
    int asked = 0;
    auto never = [&](double) { return ++asked < 0; };
    EXPECT_FALSE(JwAxisNear(centre, axisEnd, guess, 1, never).has_value());
    const int unbounded = asked;
    ASSERT_GT(unbounded, 200) << "the search without a budget tries many tilts";
    for (const int64_t held : {0, 1, 50, 200}) {
        asked = 0;
        JwBudget budget(held);
        EXPECT_FALSE(JwAxisNear(centre, axisEnd, guess, 1, never, &budget).has_value()) << held;
        EXPECT_EQ(budget.Used(), held);
        EXPECT_LE(asked, held);
    }
    JwBudget budget(unbounded + 100);
    const auto found = JwAxisNear(centre, axisEnd, guess, 1, JwAnyAxis{}, &budget);
    const auto plain = JwAxisNear(centre, axisEnd, guess, 1);
    ASSERT_TRUE(found.has_value() && plain.has_value());
    EXPECT_EQ(found->radius, plain->radius);
    EXPECT_EQ(found->tilt, plain->tilt);
}

// The run of an interval that `way`, rising or falling, turns into the target, its keys on both
// sides of zero as far apart as the whole range of doubles.
TEST(JwRunBetween, FindsTheRunOfAnIntervalAcrossZero) {
    const double largest = std::numeric_limits<double>::max();
    struct Case {
        double low;
        double high;
        double (*way)(double);
        double target;
        std::optional<JwRun> run;
    };
    auto floorOf = [](double v) { return std::floor(v); };
    auto minus = [](double v) { return -v; };
    const Case cases[] = {
        {-3, 3, floorOf, -1, JwRun{-1, -std::numeric_limits<double>::denorm_min()}},
        {-3, 3, floorOf, 2, JwRun{2, Ulps(3.0, -1)}},
        {-largest, largest, floorOf, 0, JwRun{0, Ulps(1.0, -1)}},
        {-largest, largest, minus, 2.5, JwRun{-2.5, -2.5}},
        {-3, 3, floorOf, 7, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto run = JwRunBetween(c.low, c.high, c.way, c.target);
        ASSERT_EQ(run.has_value(), c.run.has_value()) << c.target;
        if (run) {
            EXPECT_EQ(run->low, c.run->low) << c.target;
            EXPECT_EQ(run->high, c.run->high) << c.target;
        }
    }
}

// The end of the run through a value towards a limit, where every value up to a bound hits: the
// bound, or the limit where all of them hit, from one side of zero to the other as far as the whole
// range of doubles, the steps doubling past half the keys between them.
TEST(JwRunEnd, FindsTheEndOfARunAsFarAsTheWholeRangeOfDoubles) {
    const double largest = std::numeric_limits<double>::max();
    struct Case {
        double from;
        double limit;
        double bound;  // the values from `from` up to here hit
        double end;
    };
    const Case cases[] = {
        {1e-300, -0x1p-20, -INFINITY, -0x1p-20},
        {-1e-300, 0x1p-20, INFINITY, 0x1p-20},
        {1e-16, -0x1p-20, -1e-20, -1e-20},
        {-largest, largest, INFINITY, largest},
        {largest, -largest, -INFINITY, -largest},
        {largest, -largest, 2.5, 2.5},
        {-largest, largest, -1e300, -1e300},
        {3.0, 3.0, INFINITY, 3.0},
        {3.0, 5.0, 3.0, 3.0},
    };
    for (const Case& c : cases) {
        const bool up = c.limit >= c.from;
        auto hits = [&](double v) { return up ? v <= c.bound : v >= c.bound; };
        EXPECT_EQ(JwRunEnd(c.from, c.limit, hits), c.end) << c.from << " towards " << c.limit;
    }
}

// The roundest value of an interval, one of a sign, the other or zero.
TEST(JwRoundestBetween, TakesTheValueOfMostTrailingZeroBits) {
    struct Case {
        double low;
        double high;
        double roundest;
    };
    const Case cases[] = {{Ulps(12.5, -3), Ulps(12.5, 9), 12.5},
                          {Ulps(12.5, 1), Ulps(12.5, 1), Ulps(12.5, 1)},
                          {-Ulps(0.5, 5), -Ulps(0.5, -5), -0.5},
                          {-1e-300, 1e-300, 0.0},
                          {3.0, 5.0, 4.0},
                          {Ulps(1.0, 1), Ulps(1.0, 3), Ulps(1.0, 2)}};
    for (const Case& c : cases) EXPECT_EQ(JwRoundestBetween(c.low, c.high), c.roundest) << c.low << " " << c.high;
}

// Ellipses of round radii, as users draw them, at any tilt, on groups at their scales: the radius
// written is the one drawn, though the guess from the axis end lies units in the last place off
// (Test6's ellipse of radius 12.5 at 1:50 went out as 12.500000000000014).
TEST(JwExactAxis, ARoundRadiusComesBackAsDrawn) {
    const GeoPoint test6{95.73858115311626, -61.17359405974398};
    for (const double scale : {1.0, 25.0, 50.0, 100.0, 200.0}) {
        EXPECT_EQ(JwExactAxis(test6, JwAxisEnd(test6, {12.5, 0}, scale), scale).radius, 12.5) << scale;
    }
    std::mt19937_64 engine(74);
    std::uniform_real_distribution<double> reach(-1000, 1000), turn(-kPi, kPi);
    std::uniform_int_distribution<int> halves(1, 800);
    const double scales[] = {1, 2, 50, 0.3, 150, 200};
    for (int i = 0; i < 3000; ++i) {
        const double scale = scales[i % 6];
        const GeoPoint centre{JwDividedBack(reach(engine) * scale, scale), JwDividedBack(reach(engine) * scale, scale)};
        const JwAxis drawn{halves(engine) / 2.0, i % 3 == 0 ? 0.0 : turn(engine)};
        const GeoPoint axisEnd = JwAxisEnd(centre, drawn, scale);
        const JwAxis axis = JwExactAxis(centre, axisEnd, scale);
        EXPECT_EQ(axis.radius, drawn.radius) << i;
        const GeoPoint back = JwAxisEnd(centre, axis, scale);
        EXPECT_TRUE(back.x == axisEnd.x && back.y == axisEnd.y) << i;
        if (drawn.tilt == 0) {
            EXPECT_EQ(axis.tilt, 0) << i;
        }
        if (HasFailure()) return;
    }
}

}  // namespace
