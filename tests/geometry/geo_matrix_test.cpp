// Affine matrices: builders give exactly their terms, products apply the right-hand matrix
// first, and every mapping answers its fixed failure value on non-finite or singular input.
#include <cmath>
#include <limits>

#include "geo_test_support.h"
#include "geometry/geo_matrix.h"

namespace {

// Builds matrices, maps points and directions through them and compares the results exactly where
// the arithmetic allows it, with a small margin elsewhere. A point maps to (m00 x + m01 y + tx,
// m10 x + m11 y + ty). Failed mappings answer through the result itself, with (1e10, 1e10) for
// points and (1, 0) for non-finite directions, so a caller has to know these values to notice a
// failure. The mapping functions return a pointer, through which many of the tests read the
// result.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares the terms without tolerance and expects flag to be 0, so a builder or product must give
// 0 there whatever its inputs hold.
void ExpectMatrix(const GeoMatrix& m, double m00, double m01, double m10, double m11, double tx, double ty) {
    EXPECT_EQ(m.m00, m00);
    EXPECT_EQ(m.m01, m01);
    EXPECT_EQ(m.m10, m10);
    EXPECT_EQ(m.m11, m11);
    EXPECT_EQ(m.tx, tx);
    EXPECT_EQ(m.ty, ty);
    EXPECT_EQ(m.flag, 0);
}

GeoPoint Apply(const GeoMatrix& m, GeoPoint p) {
    GeoPoint out;
    GeoTransformPoint(&out, p, m);
    return out;
}

TEST(GeoMatrixBuilders, RotationGuardsZeroAndNonFiniteDirections) {
    ExpectMatrix(GeoMatrixRotation(GeoPoint{0, 0}), 1, 0, 0, 1, 0, 0);
    ExpectMatrix(GeoMatrixRotation(GeoPoint{kNaN, 1}), 1, 0, 0, 1, 0, 0);
    ExpectMatrix(GeoMatrixRotation(GeoPoint{2, 0}), 2, 0, 0, 2, 0, 0);  // scales by the length
    ExpectMatrix(GeoMatrixRotation(GeoPoint{0.6, 0.8}), 0.6, -0.8, 0.8, 0.6, 0, 0);
}

TEST(GeoMatrixBuilders, CompositeBuildersGiveTheirTermsExactly) {
    const GeoPoint c{3, -2};
    const GeoPoint d{0.6, 0.8};
    // The translation is c - R c, which keeps c in place: here about (-0.4, -3.2). The expected
    // terms are spelled out in this order because regrouping them could change the last bit, and
    // the comparison is exact.
    ExpectMatrix(GeoMatrixRotationAbout(c, d), 0.6, -0.8, 0.8, 0.6, c.x - 0.6 * c.x + 0.8 * c.y,
                 c.y - 0.8 * c.x - 0.6 * c.y);
    ExpectMatrix(GeoMatrixScaleAbout(c, 2, 5), 2, 0, 0, 5, c.x - 2 * c.x, c.y - 5 * c.y);
    ExpectMatrix(GeoMatrixToLocal(c, d), 0.6, 0.8, -0.8, 0.6, -(0.6 * c.x + 0.8 * c.y), 0.8 * c.x - 0.6 * c.y);
    // A zero direction drops just the turn here and keeps the shift by -c, while
    // GeoMatrixRotationAbout ends up as the full identity.
    ExpectMatrix(GeoMatrixToLocal(c, GeoPoint{0, 0}), 1, 0, 0, 1, -3, 2);
    ExpectMatrix(GeoMatrixRotationAbout(c, GeoPoint{0, 0}), 1, 0, 0, 1, 0, 0);
    ExpectMatrix(GeoMatrixScale(4), 4, 0, 0, 4, 0, 0);
    ExpectMatrix(GeoMatrixScaleXY(4, -1), 4, 0, 0, -1, 0, 0);
}

TEST(GeoMatrixBuilders, ToLocalMapsTheOriginToZeroAndTheDirectionToTheXAxis) {
    const GeoPoint o{5, 7};
    const GeoPoint d{0.6, 0.8};
    const GeoMatrix f = GeoMatrixToLocal(o, d);
    EXPECT_POINT_NEAR(Apply(f, o), 0.0, 0.0, 1e-14);
    EXPECT_POINT_NEAR(Apply(f, GeoPoint{o.x + d.x, o.y + d.y}), 1.0, 0.0, 1e-14);
    // The direction d turned left by 90 degrees lands on +y, so the frame is not mirrored.
    EXPECT_POINT_NEAR(Apply(f, GeoPoint{o.x - d.y, o.y + d.x}), 0.0, 1.0, 1e-14);
}

TEST(GeoMatrixProducts, RightHandMatrixIsAppliedFirst) {
    // The rotation takes (1, 0) to (0, 1), then the shift gives (1, 1). In the other order below,
    // the shift gives (2, 0) and the rotation (0, 2).
    const GeoMatrix m = GeoMatrixMultiply(GeoMatrixTranslation(GeoPoint{1, 0}), GeoMatrixRotation(GeoPoint{0, 1}));
    EXPECT_POINT_EQ(Apply(m, GeoPoint{1, 0}), 1.0, 1.0);
    const GeoMatrix other = GeoMatrixCompose(GeoMatrixRotation(GeoPoint{0, 1}), GeoMatrixTranslation(GeoPoint{1, 0}));
    EXPECT_POINT_EQ(Apply(other, GeoPoint{1, 0}), 0.0, 2.0);
    // The flags 7 and 9 must not reach the product, whose flag ExpectMatrix wants as 0.
    GeoMatrix a{1, 2, 3, 4, 5, 6, 7};
    const GeoMatrix b{-1, 0.5, 2, 3, -4, 1, 9};
    const GeoMatrix c = GeoMatrixMultiply(a, b);
    ExpectMatrix(c, 1 * -1 + 2 * 2, 1 * 0.5 + 2 * 3, 3 * -1 + 4 * 2, 3 * 0.5 + 4 * 3, 1 * -4 + 2 * 1 + 5,
                 3 * -4 + 4 * 1 + 6);
}

TEST(GeoMatrixInverse, UndoesARegularMatrix) {
    const GeoMatrix m{2, 1, -1, 3, 5, -7, 0};
    const GeoMatrix inverse = GeoMatrixInverse(m);
    const GeoPoint p{1.25, -3.5};
    EXPECT_POINT_NEAR(Apply(inverse, Apply(m, p)), p.x, p.y, 1e-14);
    EXPECT_EQ(inverse.flag, 0);
}

TEST(GeoMatrixInverse, SingularMatrixGivesTheAdjugateAndTheDeterminantShowsIt) {
    const GeoMatrix singular = GeoMatrixScaleXY(0, 5);
    EXPECT_EQ(GeoMatrixDeterminant(singular), 0.0);
    // For a singular matrix the terms come back undivided: m00 takes the old m11, 5, and m11 the
    // old m00, 0. Such a result does not look like a failure, so a caller has to check the
    // determinant.
    const GeoMatrix adjugate = GeoMatrixInverse(singular);
    EXPECT_EQ(adjugate.m00, 5.0);
    EXPECT_EQ(adjugate.m11, 0.0);
    // The mapping that needs a true inverse refuses the singular matrix.
    GeoPoint out;
    EXPECT_POINT_EQ(*GeoInverseTransformPoint(&out, GeoPoint{1, 1}, singular), 1e10, 1e10);
}

TEST(GeoMatrixRotationDirection, RotationsMirrorsAndSingularMatrices) {
    GeoPoint out;
    GeoMatrixRotationDirection(&out, GeoMatrix{1, 0, 0, -1, 0, 0, 0});
    EXPECT_POINT_EQ(out, 1.0, 0.0);
    // -0.0 compares equal to 0.0, so the sign of the zero needs its own check.
    EXPECT_TRUE(std::signbit(out.y));
    GeoMatrixRotationDirection(&out, GeoMatrix{0, 1, 1, 0, 0, 0, 0});
    EXPECT_POINT_EQ(out, std::sqrt(0.5), -std::sqrt(0.5));
    EXPECT_POINT_EQ(*GeoMatrixRotationDirection(&out, GeoMatrixScaleXY(0, 1)), 1.0, 0.0);
    EXPECT_POINT_EQ(*GeoMatrixRotationDirection(&out, GeoMatrixRotation(GeoPoint{0, 2})), 0.0, 1.0);
}

TEST(GeoMatrixMapping, TransformPointFailsOnNonFiniteValuesAndProducts) {
    GeoPoint out;
    GeoMatrix m = GeoMatrixTranslation(GeoPoint{1, 2});
    m.tx = kNaN;
    EXPECT_POINT_EQ(*GeoTransformPoint(&out, GeoPoint{0, 0}, m), 1e10, 1e10);
    // The inputs are finite, but 1e300 * 1e10 overflows to infinity, so a check of the inputs
    // alone would not catch this.
    EXPECT_POINT_EQ(*GeoTransformPoint(&out, GeoPoint{1e300, 1e300}, GeoMatrixScaleXY(1e10, 1e10)), 1e10, 1e10);
    EXPECT_POINT_EQ(*GeoTransformPoint(&out, GeoPoint{kNaN, 0}, GeoMatrixScale(1)), 1e10, 1e10);
    EXPECT_POINT_EQ(*GeoTransformPoint(&out, GeoPoint{3, 4}, GeoMatrixTranslation(GeoPoint{1, 2})), 4.0, 6.0);
}

TEST(GeoMatrixMapping, InverseTransformPointUndoesTheMatrixOrFails) {
    GeoPoint out;
    const GeoMatrix m = GeoMatrixMultiply(GeoMatrixTranslation(GeoPoint{3, 1}), GeoMatrixScaleXY(2, 4));
    // Undoes the shift, then the scale: (7 - 3) / 2 = 2 and (9 - 1) / 4 = 2.
    EXPECT_POINT_EQ(*GeoInverseTransformPoint(&out, GeoPoint{7, 9}, m), 2.0, 2.0);
    EXPECT_POINT_EQ(*GeoInverseTransformPoint(&out, GeoPoint{1, 1}, GeoMatrixScaleXY(0, 1)), 1e10, 1e10);
    EXPECT_POINT_EQ(*GeoInverseTransformPoint(&out, GeoPoint{1, 1}, GeoMatrixScale(1e200)), 1e10,
                    1e10);  // m00 m11 overflows
}

TEST(GeoMatrixMapping, DirectionsAreNormalisedUnlessTooShort) {
    GeoPoint out;
    EXPECT_POINT_EQ(*GeoTransformDirection(&out, GeoPoint{1, 0}, GeoMatrixScaleXY(3, 1)), 1.0, 0.0);
    EXPECT_POINT_EQ(*GeoTransformDirection(&out, GeoPoint{1, 0}, GeoMatrixScaleXY(0, 0)), 0.0, 0.0);
    // (0, 1e-9) has the squared length 1e-18, so a caller cannot count on a result of unit length.
    EXPECT_POINT_EQ(*GeoTransformDirection(&out, GeoPoint{0, 1}, GeoMatrixScaleXY(1, 1e-9)), 0.0,
                    1e-9);  // squared length below 1e-17 comes back unnormalised
    GeoMatrix translatedNaN = GeoMatrixScale(2);
    translatedNaN.ty = kNaN;  // the translation is not examined
    EXPECT_POINT_EQ(*GeoTransformDirection(&out, GeoPoint{0, 1}, translatedNaN), 0.0, 1.0);
    EXPECT_POINT_EQ(*GeoTransformDirection(&out, GeoPoint{kNaN, 1}, GeoMatrixScale(2)), 1.0, 0.0);
}

TEST(GeoMatrixMapping, InverseRotateVectorUndoesTheRotationOfASimilarity) {
    GeoPoint out;
    const GeoMatrix similarity = GeoMatrixRotation(GeoPoint{0, 2});  // 90 degrees, scale 2
    EXPECT_POINT_EQ(*GeoInverseRotateVector(&out, GeoPoint{0, 1}, similarity), 1.0, 0.0);
    // A zero matrix gives (0, 0), while the NaN below gives (1, 0).
    EXPECT_POINT_EQ(*GeoInverseRotateVector(&out, GeoPoint{3, 4}, GeoMatrixScaleXY(0, 0)), 0.0, 0.0);
    GeoMatrix bad = GeoMatrixScale(1);
    bad.m01 = kNaN;
    EXPECT_POINT_EQ(*GeoInverseRotateVector(&out, GeoPoint{3, 4}, bad), 1.0, 0.0);
}

}  // namespace
