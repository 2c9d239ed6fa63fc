// Polynomial roots: worked quadratics, cubics and quartics in the order the solvers give them,
// double roots reported once, and the square quartics that have no splitting resolvent.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geo_test_support.h"
#include "geometry/geo_roots.h"

namespace {

class GeoRoots : public GeoTest {};

struct QuadraticCase {
    double c[3];
    std::vector<double> roots;
};

TEST_F(GeoRoots, QuadraticRootsInSolverOrder) {
    const QuadraticCase cases[] = {
        {{-1, 0, 1}, {1, -1}}, {{1, -2, 1}, {1}},     {{1, 0, 1}, {}},
        {{2, 4, 0}, {-0.5}},   {{2, 1e-8, 1e-8}, {}}, {{-6, 1, 1}, {2, -3}},
    };
    for (const auto& c : cases) {
        double roots[2] = {7, 7};
        ASSERT_EQ(GeoSolveQuadratic(c.c, roots), c.roots.size()) << c.c[0] << " " << c.c[1];
        for (size_t i = 0; i < c.roots.size(); ++i) {
            EXPECT_NEAR(roots[i], c.roots[i], 1e-12);
        }
        for (size_t i = c.roots.size(); i < 2; ++i) {
            EXPECT_EQ(roots[i], 0.0);  // cleared first
        }
    }
}

TEST_F(GeoRoots, QuadraticDoubleRootThresholdFollowsTheDistanceTolerance) {
    const double nearDouble[3] = {1.0 + 1e-14, -2.0, 1.0};  // discriminant -4e-14
    double roots[2];
    EXPECT_EQ(GeoSolveQuadratic(nearDouble, roots), 1);
    EXPECT_NEAR(roots[0], 1.0, 1e-12);
    SetTolerances(1e-9, 1e-6);
    EXPECT_EQ(GeoSolveQuadratic(nearDouble, roots), 0);
}

struct CubicCase {
    double c[4];
    std::vector<double> roots;
};

TEST_F(GeoRoots, CubicRootsInSolverOrder) {
    const CubicCase cases[] = {
        {{-6, 11, -6, 1}, {3, 1, 2}}, {{-1, 0, 0, 1}, {1}},           {{0, 0, 0, 1}, {0, 0, 0}},
        {{-2, 5, -4, 1}, {2, 1, 1}},  {{-12, 22, -12, 2}, {3, 1, 2}},  // not monic: the caller's array stays
        {{6, -5, 1, 0}, {3, 2}},                                       // a quadratic in disguise
    };
    for (const auto& c : cases) {
        double coefficients[4] = {c.c[0], c.c[1], c.c[2], c.c[3]};
        double roots[3] = {7, 7, 7};
        ASSERT_EQ(GeoSolveCubic(coefficients, roots), c.roots.size()) << c.c[0];
        for (size_t i = 0; i < c.roots.size(); ++i) {
            EXPECT_NEAR(roots[i], c.roots[i], 1e-7) << c.c[0] << " root " << i;
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(coefficients[i], c.c[i]);
        }
    }
}

struct QuarticCase {
    double c[5];
    std::vector<double> roots;
};

TEST_F(GeoRoots, QuarticRootsInSolverOrder) {
    const QuarticCase cases[] = {
        {{4, 0, -5, 0, 1}, {2, -2, 1, -1}},
        {{0, 0, -1, 0, 1}, {1, -1, 0}},
        {{24, -50, 35, -10, 1}, {2, 1, 4, 3}},
        {{4, -12, 13, -6, 1}, {1, 2}},  // each double root once
        {{1, 0, 1, 0, 1}, {}},
        {{-6, 11, -6, 1, 0}, {3, 1, 2}},  // c4 = 0: the cubic
    };
    for (const auto& c : cases) {
        double coefficients[5] = {c.c[0], c.c[1], c.c[2], c.c[3], c.c[4]};
        double roots[4] = {7, 7, 7, 7};
        ASSERT_EQ(GeoSolveQuartic(coefficients, roots), c.roots.size()) << c.c[0] << " " << c.c[1];
        for (size_t i = 0; i < c.roots.size(); ++i) {
            EXPECT_NEAR(roots[i], c.roots[i], 1e-6) << c.c[0] << " root " << i;
        }
        for (size_t i = c.roots.size(); i < 4; ++i) {
            EXPECT_EQ(roots[i], 0.0);
        }
    }
}

TEST_F(GeoRoots, QuarticDividesTheCallersArrayByTheLeadingCoefficient) {
    double coefficients[5] = {8, 0, -10, 0, 2};
    double roots[4];
    ASSERT_EQ(GeoSolveQuartic(coefficients, roots), 4);
    EXPECT_NEAR(roots[0], 2, 1e-12);
    EXPECT_NEAR(roots[1], -2, 1e-12);
    EXPECT_NEAR(roots[2], 1, 1e-12);
    EXPECT_NEAR(roots[3], -1, 1e-12);
    const double divided[5] = {4, 0, -5, 0, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(coefficients[i], divided[i]);
    }
}

// (x - 1)^4 and its relatives: the resolvent's roots give l = 0, so no pair of quadratics splits
// the quartic; the quartic is a square and its double roots are found all the same.
TEST_F(GeoRoots, SquareQuarticsReportTheirRoots) {
    const QuarticCase cases[] = {
        {{1, -4, 6, -4, 1}, {1}},            // (x - 1)^4
        {{16, -32, 24, -8, 1}, {2}},         // (x - 2)^4
        {{2, -8, 12, -8, 2}, {1}},           // 2 (x - 1)^4
        {{0.0625, 0.5, 1.5, 2, 1}, {-0.5}},  // (x + 0.5)^4
        {{5, -8, 8, -4, 1}, {}},             // (x^2 - 2x + 2)^2 + 1: no real root
    };
    for (const auto& c : cases) {
        double coefficients[5] = {c.c[0], c.c[1], c.c[2], c.c[3], c.c[4]};
        double roots[4];
        ASSERT_EQ(GeoSolveQuartic(coefficients, roots), c.roots.size()) << c.c[0];
        for (size_t i = 0; i < c.roots.size(); ++i) {
            EXPECT_NEAR(roots[i], c.roots[i], 1e-6);
        }
    }
}

TEST_F(GeoRoots, QuarticWithADoubleAndTwoSimpleRootsFindsThemAll) {
    // (x^2 - 2x)^2 - 1 = (x - 1)^2 (x^2 - 2x - 1): roots 1, 1 + sqrt 2 and 1 - sqrt 2. The split
    // into quadratics may part the double root, so it may come twice.
    double coefficients[5] = {-1, 0, 4, -4, 1};
    double roots[4];
    const uint16_t n = GeoSolveQuartic(coefficients, roots);
    std::vector<double> distinct;
    for (uint16_t i = 0; i < n; ++i) {
        const double x = roots[i];
        EXPECT_NEAR(((x * x - 2 * x) * (x * x - 2 * x)) - 1, 0.0, 1e-9);
        if (std::none_of(distinct.begin(), distinct.end(), [x](double d) { return std::fabs(d - x) < 1e-6; })) {
            distinct.push_back(x);
        }
    }
    std::sort(distinct.begin(), distinct.end());
    ASSERT_EQ(distinct.size(), 3u);
    EXPECT_NEAR(distinct[0], 1 - std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(distinct[1], 1, 1e-6);
    EXPECT_NEAR(distinct[2], 1 + std::sqrt(2.0), 1e-9);
}

TEST_F(GeoRoots, ResolventValueJustAboveZeroGivesFiniteRoots) {
    // For these quartics the chosen resolvent value l lies in (0, 1e-17): its guarded square
    // root is 0, and dividing by it would give terms that are no number. Each has two real
    // roots near plus and minus the fourth root of -c0.
    const double cases[][5] = {
        {-98.577577806041958, 3.0941164713313019e-07, 0.0091482869937964378, 0, 1},
        {-51.647911479726083, 1.2549245621745505e-07, 0.0019089402274188282, 0, 1},
        {-66.975862788978461, 5.7801582854920138e-07, 0.0005680093719756615, 4.7234594143601297e-05, 1},
    };
    for (const auto& c : cases) {
        double coefficients[5] = {c[0], c[1], c[2], c[3], c[4]};
        double roots[4];
        ASSERT_EQ(GeoSolveQuartic(coefficients, roots), 2) << c[0];
        for (int i = 0; i < 2; ++i) {
            const double x = roots[i];
            ASSERT_TRUE(std::isfinite(x));
            EXPECT_NEAR(std::fabs(x), std::pow(-c[0], 0.25), 1e-3);
            const double value = (((x + c[3]) * x + c[2]) * x + c[1]) * x + c[0];
            EXPECT_NEAR(value, 0.0, 1e-5) << "root " << x;
        }
        EXPECT_LT(roots[0] * roots[1], 0.0);
    }
}

TEST_F(GeoRoots, NearSquareQuarticsGiveFiniteRootsNearTheDoubleRoot) {
    for (double e : {1e-19, 1e-18, 5e-18, 1e-16, 1e-14}) {
        double coefficients[5] = {1 + e, -4, 6, -4, 1};
        double roots[4];
        const uint16_t n = GeoSolveQuartic(coefficients, roots);
        for (uint16_t i = 0; i < n; ++i) {
            EXPECT_TRUE(std::isfinite(roots[i])) << e;
            EXPECT_NEAR(roots[i], 1.0, 1e-3) << e;
        }
    }
}

}  // namespace
