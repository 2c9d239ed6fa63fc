// Affine matrices: builders, products, the inverse and the guarded mappings. The composite
// builders are written out term by term so that their values are exactly the ones stored and
// compared elsewhere.
#include "geometry/geo_matrix.h"

#include <cmath>

#include "geometry/geo_constants.h"
#include "geometry/geo_vector.h"

namespace {

bool Finite(double v) { return std::isfinite(v); }

// The direction mappings test only these four terms, because they never read the translation; a
// non-finite tx or ty does not make them fail.
bool LinearPartFinite(const GeoMatrix& m) { return Finite(m.m00) && Finite(m.m01) && Finite(m.m10) && Finite(m.m11); }

bool MatrixFinite(const GeoMatrix& m) { return LinearPartFinite(m) && Finite(m.tx) && Finite(m.ty); }

bool PointFinite(GeoPoint p) { return Finite(p.x) && Finite(p.y); }

GeoMatrix Make(double m00, double m01, double m10, double m11, double tx, double ty) {
    return GeoMatrix{m00, m01, m10, m11, tx, ty, 0};
}

GeoPoint* BadPoint(GeoPoint* out) {
    *out = {kGeoBadPoint, kGeoBadPoint};
    return out;
}

GeoPoint* BadDirection(GeoPoint* out) {
    *out = {1.0, 0.0};
    return out;
}

}  // namespace

double GeoMatrixDeterminant(const GeoMatrix& m) { return m.m11 * m.m00 - m.m10 * m.m01; }

// For a rotation with uniform scale s the determinant is s squared, so dividing the first column
// by s leaves a unit vector: m00 = 0, m10 = 2, m01 = -2, m11 = 0 gives 4, then 2, then (0, 1). A
// negative determinant means a mirroring, and the result is then built with the half-angle
// formulas from the cosine c; c = 0 gives about (0.707, -0.707).
GeoPoint* GeoMatrixRotationDirection(GeoPoint* out, const GeoMatrix& m) {
    const double det = m.m11 * m.m00 - m.m01 * m.m10;
    if (det > 0.0) {
        const double s = GeoSafeSqrt(det);
        if (s != 0.0) {
            *out = {m.m00 / s, m.m10 / s};
            return out;
        }
    } else if (det < 0.0) {
        const double s = GeoSafeSqrt(-det);
        if (s != 0.0) {
            const double c = m.m00 / s;
            *out = {GeoSafeSqrt((c + 1.0) * 0.5), -GeoSafeSqrt((1.0 - c) * 0.5)};
            return out;
        }
    }
    return BadDirection(out);
}

// The translation of b passes through the linear part of a before that of a is added, so the order
// matters: scaling by 2 as a and a shift of 3 in x as b give tx = 6, swapped they give 3.
GeoMatrix GeoMatrixMultiply(const GeoMatrix& a, const GeoMatrix& b) {
    return Make(a.m00 * b.m00 + a.m01 * b.m10, a.m00 * b.m01 + a.m01 * b.m11, a.m10 * b.m00 + a.m11 * b.m10,
                a.m10 * b.m01 + a.m11 * b.m11, a.m00 * b.tx + a.m01 * b.ty + a.tx, a.m10 * b.tx + a.m11 * b.ty + a.ty);
}

GeoMatrix GeoMatrixCompose(const GeoMatrix& a, const GeoMatrix& b) { return GeoMatrixMultiply(a, b); }

GeoMatrix GeoMatrixTranslation(GeoPoint v) { return Make(1.0, 0.0, 0.0, 1.0, v.x, v.y); }

GeoMatrix GeoMatrixRotation(GeoPoint d) {
    if ((d.x == 0.0 && d.y == 0.0) || !PointFinite(d)) {
        return Make(1.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    }
    return Make(d.x, -d.y, d.y, d.x, 0.0, 0.0);
}

GeoMatrix GeoMatrixScale(double s) { return Make(s, 0.0, 0.0, s, 0.0, 0.0); }

GeoMatrix GeoMatrixScaleXY(double sx, double sy) { return Make(sx, 0.0, 0.0, sy, 0.0, 0.0); }

GeoMatrix GeoMatrixInverse(const GeoMatrix& m) {
    double det = m.m00 * m.m11 - m.m01 * m.m10;
    if (det == 0.0) {
        det = 1.0;  // the adjugate, kept for callers that rely on it
    }
    const double f = 1.0 / det;
    // The translation is the negated original one taken through the inverted linear part. A scale
    // of 2 with tx = 6 has f = 0.25, which gives m00 = 0.5 and tx = -3, so x = 10 goes back to 2.
    return Make(m.m11 * f, -m.m01 * f, -m.m10 * f, m.m00 * f, (m.ty * m.m01 - m.tx * m.m11) * f,
                (m.tx * m.m10 - m.ty * m.m00) * f);
}

GeoMatrix GeoMatrixRotationAbout(GeoPoint c, GeoPoint d) {
    if ((d.x == 0.0 && d.y == 0.0) || !PointFinite(d)) {
        d = {1.0, 0.0};
    }
    // The translation is the centre minus its rotated image, which keeps the centre fixed. For c =
    // (1, 0) and d = (0, 1) it is (1, -1), and the centre, rotated to (0, 1), lands on (1, 0)
    // again.
    return Make(d.x, -d.y, d.y, d.x, c.x - d.x * c.x + d.y * c.y, c.y - d.y * c.x - d.x * c.y);
}

GeoMatrix GeoMatrixScaleAbout(GeoPoint c, double sx, double sy) {
    return Make(sx, 0.0, 0.0, sy, c.x - sx * c.x, c.y - sy * c.y);
}

// The linear part is the transpose of the one in GeoMatrixRotation, and the translation sends o to
// the origin. With o = (1, 2) and d = (0, 1) the point (1, 5) becomes (3, 0), three units along d.
// An unusable d still gets the shift by o, without a turn.
GeoMatrix GeoMatrixToLocal(GeoPoint o, GeoPoint d) {
    if ((d.x == 0.0 && -d.y == 0.0) || !PointFinite(d)) {
        return Make(1.0, 0.0, 0.0, 1.0, -o.x, -o.y);
    }
    return Make(d.x, d.y, -d.y, d.x, -(d.x * o.x + d.y * o.y), d.y * o.x - d.x * o.y);
}

GeoPoint* GeoTransformPoint(GeoPoint* out, GeoPoint p, const GeoMatrix& m) {
    if (!MatrixFinite(m) || !PointFinite(p)) {
        return BadPoint(out);
    }
    const double xx = p.x * m.m00;
    const double xy = p.y * m.m01;
    const double yx = p.x * m.m10;
    const double yy = p.y * m.m11;
    // Finite factors can still overflow when multiplied, as 1e200 times 1e200 does, so testing the
    // inputs alone would let infinities into the sums.
    if (!Finite(xx) || !Finite(xy) || !Finite(yx) || !Finite(yy)) {
        return BadPoint(out);
    }
    *out = {m.m00 * p.x + m.m01 * p.y + m.tx, m.m10 * p.x + m.m11 * p.y + m.ty};
    return out;
}

GeoPoint* GeoInverseTransformPoint(GeoPoint* out, GeoPoint p, const GeoMatrix& m) {
    if (!MatrixFinite(m) || !PointFinite(p)) {
        return BadPoint(out);
    }
    const double a = m.m00 * m.m11;
    const double b = m.m01 * m.m10;
    // A singular matrix is refused here, whereas GeoMatrixInverse goes on with a determinant of 1.
    if (!Finite(a) || !Finite(b) || a - b == 0.0) {
        return BadPoint(out);
    }
    const double f = 1.0 / (a - b);
    const double u = (p.x - m.tx) * f;
    const double w = (p.y - m.ty) * f;
    *out = {m.m11 * u - m.m01 * w, m.m00 * w - m.m10 * u};
    return out;
}

GeoPoint* GeoTransformDirection(GeoPoint* out, GeoPoint v, const GeoMatrix& m) {
    if (!LinearPartFinite(m) || !PointFinite(v)) {
        return BadDirection(out);
    }
    const GeoPoint w{m.m00 * v.x + m.m01 * v.y, m.m10 * v.x + m.m11 * v.y};
    double length = GeoSafeSqrt(w.x * w.x + w.y * w.y);
    // A vector that maps to zero comes out as (0, 0): the divisor 1 avoids dividing zero by zero.
    if (length == 0.0) {
        length = 1.0;
    }
    *out = {w.x / length, w.y / length};
    return out;
}

// Multiplies by the transpose and divides by the scale, which undoes the turn of a uniformly
// scaled rotation but keeps the length of v. For a quarter turn scaled by 2, (0, 3) becomes (3,
// 0). The absolute determinant admits mirrored matrices too, and a singular one leaves the
// transpose undivided.
GeoPoint* GeoInverseRotateVector(GeoPoint* out, GeoPoint v, const GeoMatrix& m) {
    if (!LinearPartFinite(m) || !PointFinite(v)) {
        return BadDirection(out);
    }
    double s = GeoSafeSqrt(std::fabs(m.m00 * m.m11 - m.m01 * m.m10));
    if (s == 0.0) {
        s = 1.0;
    }
    *out = {(m.m00 * v.x + m.m10 * v.y) / s, (m.m01 * v.x + m.m11 * v.y) / s};
    return out;
}
