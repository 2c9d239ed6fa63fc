// The export's search for the value the import turns back into what the host holds: the roundest
// of a run, one that really gives the result, and one the next trip finds again.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "jw/jw_exact_angle.h"

namespace {

double Ulps(double v, int64_t n) { return JwFromOrderedKey(JwOrderedKey(v) + n); }

// A run from 3 below 1.0 to 10 above with 1.0 itself left out, as an import's way that is not
// monotonic leaves one: the doubling steps that find the run's ends leap over 1.0, which has the
// most trailing zero bits of them all.
TEST(JwExactValue, TheRoundestOfARunWithAGapIsOneThatHits) {
    auto hits = [](double v) { return v >= Ulps(1.0, -3) && v <= Ulps(1.0, 10) && v != 1.0; };
    const double found = JwRoundestOfRun(Ulps(1.0, 2), hits);
    EXPECT_TRUE(hits(found)) << found;
    EXPECT_EQ(JwRoundestOfRun(Ulps(1.0, 7), hits), found);
}

// Where the import's way is flat, each result is a long run far beyond the steps next to the
// guess.
TEST(JwExactValue, ARunFarFromTheGuessIsFound) {
    const double guess = 0.625;
    auto hits = [&](double v) { return v >= Ulps(guess, 100000) && v <= Ulps(guess, 4000000); };
    const double found = JwExactValue(guess, hits);
    EXPECT_TRUE(hits(found));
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
            const double written = JwStableValue(guessFor, held, result);
            const double back = result(written);
            EXPECT_EQ(JwStableValue(guessFor, back, result), written) << way.name << " " << held;
            if (HasFailure()) return;
        }
    }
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
        const double written = JwExactAngle(frameAngle, held, direction, kJwEllipseAngleSteps);
        const GeoPoint back = direction(written);
        EXPECT_EQ(JwExactAngle(frameAngle, back, direction, kJwEllipseAngleSteps), written) << i;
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
        const double written = JwExactAngle(frameAngle, held, direction, kJwEllipseAngleSteps);
        EXPECT_EQ(JwExactAngle(frameAngle, direction(written), direction, kJwEllipseAngleSteps), written) << k;
        if (HasFailure()) return;
    }
}

}  // namespace
