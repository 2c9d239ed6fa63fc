// The march-and-bisect root finders on plain functions whose roots and steps are known.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "curve/curve_roots.h"

namespace {

// f(x) = slope x + offset, recording every evaluation.
struct Linear {
    double slope;
    double offset;
    std::vector<double> at;
};

double EvaluateLinear(double t, void* user) {
    auto* f = static_cast<Linear*>(user);
    f->at.push_back(t);
    return f->slope * t + f->offset;
}

using Finder = int32_t (*)(double, double, double*, double*, CurveRootFunction, void*);

struct RootCase {
    const char* name;
    Finder find;
    double offset;  // f(x) = x + offset
    double start;
    double step;
    int32_t result;
    // A negative value means the stopping place is not fixed, and only t >= 0 is checked.
    double t;          // where the search stops
    size_t evaluated;  // 0: not checked
};

TEST(CurveFindRoot, WorkedCases) {
    // The bounds are 0 and 1 throughout. Marching onto 0.3 evaluates at 0, 0.1, 0.2 and 0.3, hence
    // 4. With offset -0.35 the sign changes between 0.3 and 0.4, and bisection narrows that step.
    // A root at -0.2 is out of reach and uses up the limit of 100 evaluations.
    const RootCase cases[] = {
        {"root 0.3 marched onto", CurveFindRoot, -0.3, 0.0, 0.1, 1, 0.3, 4},
        {"root beyond the upper bound", CurveFindRoot, -1.2, 0.5, 0.1, 0, 1.0, 0},
        {"root below the lower bound", CurveFindRoot, 0.2, 0.5, -0.1, 0, -1, 100},
        {"forward: root below the lower bound", CurveFindRootForward, 0.2, 0.5, -0.1, 0, -1, 100},
        {"forward: root 0.3", CurveFindRootForward, -0.3, 0.0, 0.1, 1, 0.3, 4},
        {"bisection of a crossed root", CurveFindRoot, -0.35, 0.0, 0.1, 1, 0.35, 0},
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.name);
        Linear f{1.0, c.offset, {}};
        double t = c.start;
        double step = c.step;
        EXPECT_EQ(c.find(0.0, 1.0, &t, &step, EvaluateLinear, &f), c.result);
        if (c.t >= 0) {
            EXPECT_NEAR(t, c.t, 1e-13);
        } else {
            EXPECT_GE(t, 0.0);
        }
        if (c.evaluated) {
            EXPECT_EQ(f.at.size(), c.evaluated);
        }
        EXPECT_LE(f.at.size(), 100u);
    }
}

TEST(CurveFindRoot, StopsAtOnceOnARootOrAHugeValue) {
    for (double offset : {0.0, 1e60}) {
        Linear f{1.0, offset, {}};
        // The first value decides both: 0 is a root at once, and about 1e60 gives up with 0.
        // Neither moves t or step.
        double t = offset == 0.0 ? 0.0 : 0.5;
        double step = 0.25;
        EXPECT_EQ(CurveFindRoot(0.0, 1.0, &t, &step, EvaluateLinear, &f), offset == 0.0 ? 1 : 0);
        EXPECT_EQ(f.at.size(), 1u);
        EXPECT_EQ(t, offset == 0.0 ? 0.0 : 0.5);
        EXPECT_EQ(step, 0.25);
    }
}

TEST(CurveFindRoot, FirstStepIsNotClampedLaterOnesAre) {
    // The root at 5 is outside the bounds. The first step goes from 0.9 to 1.4 unclamped, so an
    // evaluated function must accept arguments beyond the bounds.
    Linear f{1.0, -5.0, {}};
    double t = 0.9;
    double step = 0.5;
    EXPECT_EQ(CurveFindRoot(0.0, 1.0, &t, &step, EvaluateLinear, &f), 0);
    ASSERT_GE(f.at.size(), 3u);
    EXPECT_DOUBLE_EQ(f.at[1], 1.4);  // outside [0, 1]
    for (size_t i = 2; i < f.at.size(); ++i) {
        EXPECT_GE(f.at[i], 0.0);
        EXPECT_LE(f.at[i], 1.0);
    }
}

double Constant(double, void* user) {
    static_cast<std::vector<double>*>(user)->push_back(0);
    return 2.0;
}

TEST(CurveFindRoot, EqualValuesGrowTheStepOnlyInTheTurningSearch) {
    // Equal values on two points: CurveFindRoot multiplies the step by 5, the forward one keeps it.
    for (Finder find : {CurveFindRoot, CurveFindRootForward}) {
        std::vector<double> calls;
        double t = 0.0;
        double step = 1e-6;
        // The bounds are wide enough that clamping cannot disturb the step: even 98
        // multiplications by 5 take 1e-6 to only about 3e62.
        find(-1e300, 1e300, &t, &step, Constant, &calls);
        EXPECT_EQ(calls.size(), 100u);
        if (find == CurveFindRoot) {
            EXPECT_GT(step, 1e-6);
        } else {
            EXPECT_EQ(step, 1e-6);
        }
    }
}

double NotANumber(double, void* user) {
    ++*static_cast<int*>(user);
    return std::nan("");
}

TEST(CurveFindRoot, NotANumberRunsToTheLimitAndFails) {
    int calls = 0;
    double t = 0.5;
    double step = 0.001;
    // Not-a-number compares equal to nothing, itself included, so it counts neither as a root nor
    // as a repeated value that would grow the step; the evaluation limit ends the search.
    EXPECT_EQ(CurveFindRoot(0.0, 1.0, &t, &step, NotANumber, &calls), 0);
    EXPECT_EQ(calls, 100);
    EXPECT_EQ(step, 0.001);
}

}  // namespace
