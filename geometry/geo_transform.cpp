// Entity records through similarities and mirrors: points and directions through the matrix,
// lengths by the square root of the determinant, direction flags and text alignments turned
// over by a mirror, arrays copied.
#include <cmath>
#include <cstring>

#include "geometry/geo_angle.h"
#include "geometry/geo_entity_fields.h"
#include "geometry/geo_matrix.h"
#include "geometry/geo_text.h"
#include "geometry/geo_transform.h"
#include "geometry/geo_transform_record.h"
#include "geometry/geo_spline.h"
#include "geometry/geo_vector.h"

using namespace geo_transform_record;

namespace {

// For a similarity of scale k the determinant is k squared, negative under a mirror, so the root
// of its absolute value is k: a determinant of -4 doubles the radius at 50. Matrices with unequal
// axis scales reach here only if the caller did not go through GeoTransformEntityGeneral.
void Circular(Out& o, const GeoMatrix& m, size_t flag, bool isArc) {
    o.Copy(24, 8);
    o.Point(32);
    o.Put(50, o.D(50) * GeoSafeSqrt(std::fabs(GeoMatrixDeterminant(m))));
    if (isArc) {
        o.Direction(58);
        o.Direction(74);
    }
    o.Flag(flag);
}

void Elliptic(Out& o, size_t flag, bool isArc) {
    o.Copy(24, 8);
    o.Point(32);
    o.Point(50);
    // The double at 68 is a ratio of the two axes, which a similarity leaves unchanged, so it is
    // copied where Circular has to scale its radius.
    o.Copy(68, 8);
    if (isArc) {
        o.Direction(76);
        o.Direction(92);
    }
    o.Flag(flag);
}

// Swaps the left and right columns of the alignment grid and keeps the row: 2 becomes 8, 8 becomes
// 2, and 4 to 6 stay. The two codes outside the grid change places through 21 - c, so 10 becomes
// 11 and 11 becomes 10.
uint8_t MirroredAlignment(uint8_t c) {
    if (c < 4) return static_cast<uint8_t>(c + 6);
    if (c <= 6) return c;
    if (c <= 9) return static_cast<uint8_t>(c - 6);
    return static_cast<uint8_t>(21 - c);
}

// The text's own x and y scale under the matrix: W along the base direction, F across it.
void TextScales(GeoPoint d, const GeoMatrix& m, double* W, double* F) {
    // The direction d must have length 1, or its length would enter both scales. With x scaled by
    // 2 and y by 3, a text along (1, 0) gets W = 2 and F = 3, one along (0, 1) gets W = 3 and F =
    // 2.
    const GeoPoint x{m.m00 * d.x + m.m01 * d.y, m.m10 * d.x + m.m11 * d.y};
    const GeoPoint y{-m.m00 * d.y + m.m01 * d.x, -m.m10 * d.y + m.m11 * d.x};
    *W = std::sqrt(x.x * x.x + x.y * x.y);
    *F = std::sqrt(y.x * y.x + y.y * y.y);
}

void Text(Out& o, const GeoMatrix& m) {
    const double s = GeoSafeSqrt(std::fabs(GeoMatrixDeterminant(m)));
    o.Copy(24, 4);
    o.Put(30, o.D(30) * s);
    o.Put(38, o.D(38) * s);
    o.Direction(46);
    o.Copy(62, 16);
    GeoPoint d = o.P(46);
    // A zero or non-finite direction would give useless scales, so such a text is measured as if
    // it ran along the x axis.
    if ((d.x == 0 && d.y == 0) || !std::isfinite(d.x) || !std::isfinite(d.y)) {
        d = GeoPoint{1, 0};
    }
    double W, F;
    TextScales(d, m, &W, &F);
    o.Copy(78, 24);
    // The sizes copied just before stay as they are if either scale is zero, which also keeps the
    // division by F defined. Otherwise the character width, height times factor, grows by W alone:
    // height 10 and factor 0.8 under W = 2, F = 3 give 30 and 0.533, a width of 16 instead of 8.
    if (W > 0 && F > 0) {
        const bool vertical = (o.Byte(134) & 0x20) != 0;
        o.Put(78, o.D(78) * F);
        o.Put(86, o.D(86) * W / F);
        // Spacing follows the run, which goes across the base direction in a vertical text.
        o.Put(94, o.D(94) * (vertical ? F : W));
    }
    o.Copy(102, 50);  // font name, text flags, third direction
    o.Point(152);
    // The stored frame is moved rather than measured again from the text.
    GeoTextFrame frame;
    std::memcpy(&frame, o.src + 170, sizeof frame);
    const GeoTextFrame moved = GeoTransformTextFrame(frame, m);
    std::memcpy(o.out + 170, &moved, sizeof moved);
    if (o.det > 0) {
        o.Copy(28, 1);
    } else {
        o.out[28] = MirroredAlignment(o.Byte(28));
        // Reads the direction already transformed in the output, so it has to follow the Direction
        // call for 46. Negating it keeps a mirrored text readable and matches the negation in
        // GeoTransformTextFrame; the swapped alignment then makes up for the reversed run.
        const GeoPoint b = o.P(46, o.out);
        o.PutPoint(46, GeoPoint{-b.x, -b.y});
    }
    // Takes the character count and the text pointer, so source and result share one string.
    o.Copy(218, 10);
}

void Spline(Out& o, const GeoMatrix& m) {
    GeoSplineRecord source, copy;
    std::memcpy(&source, o.src, sizeof source);
    // Only the new points are moved, so the source's arrays stay untouched. After a failed copy
    // the record is still written, with a null points pointer.
    if (GeoCopySpline(source, &copy)) {
        GeoTransformSplinePoints(copy, m);
    }
    std::memcpy(o.out, &copy, sizeof copy);
}

// Kinds that keep their whole record and move a placement (26, 32) or compose a matrix (28).
void Placement(Out& o, const GeoMatrix& m, size_t bytes, double scale) {
    // The whole record goes first, because the scaled and moved fields below overwrite parts of
    // it.
    o.Copy(0, bytes);
    o.Put(32, o.D(32) * scale);
    GeoPoint r, d;
    GeoMatrixRotationDirection(&r, m);
    GeoRotateVector(&d, o.P(40), r);
    o.PutPoint(40, d);
    o.Point(56);
}

void Body(Out& o, const GeoMatrix& m) {
    const double s = GeoSafeSqrt(std::fabs(o.det));
    switch (o.type) {
        case 1:
            o.Copy(24, 8);
            o.Point(32);
            o.Point(50);
            break;
        case 2:
            o.Copy(24, 8);
            o.Point(32);
            break;
        case 3:
            Circular(o, m, 58, false);
            break;
        case 4:
            Circular(o, m, 90, true);
            break;
        case 5:
            Text(o, m);
            break;
        case 6:
            Elliptic(o, 76, false);
            break;
        case 7:
            Elliptic(o, 108, true);
            break;
        case kGeoPolyline:
            // The return value can be ignored because GeoTransformPolyline skips a null points
            // pointer.
            GeoCopyPolyline(o.src, o.out);
            GeoTransformPolyline(o.out, m);
            break;
        case 10:
            Spline(o, m);
            break;
        case 11: {
            o.Copy(0, 154);
            GeoTextFrame frame;
            std::memcpy(&frame, o.src + 82, sizeof frame);
            const GeoTextFrame moved = GeoTransformTextFrame(frame, m);
            std::memcpy(o.out + 82, &moved, sizeof moved);
            break;
        }
        case 26:
            Placement(o, m, 82, s);
            break;
        case 28: {
            o.Copy(0, 92);
            GeoMatrix stored;
            std::memcpy(&stored, o.src + 40, sizeof stored);
            GeoMatrix product = GeoMatrixMultiply(m, stored);
            product.flag = 0;
            std::memcpy(o.out + 40, &product, sizeof product);
            break;
        }
        case 32:
            // This kind takes its scale from the matrix's first column, the x scale, instead of
            // the determinant.
            Placement(o, m, 74, GeoSafeSqrt(m.m00 * m.m00 + m.m10 * m.m10));
            break;
        default:
            break;
    }
}

}  // namespace

GeoTextFrame GeoTransformTextFrame(const GeoTextFrame& frame, const GeoMatrix& m) {
    GeoPoint first{frame.x1, frame.y1}, second{frame.x2, frame.y2}, dir{frame.cosine, frame.sine};
    GeoPoint d;
    GeoTransformDirection(&d, dir, m);
    if (GeoMatrixDeterminant(m) <= 0) {
        GeoPoint c[4];
        // A mirror reverses the run, so the frame is rebuilt from its other diagonal. The corners
        // are found before the move, while the frame's own angle still applies to them.
        GeoTextFrameCorners(frame, &c[0], &c[1], &c[2], &c[3]);
        first = c[3];
        second = c[1];
        d = GeoPoint{-d.x, -d.y};
    }
    GeoTransformPoint(&first, first, m);
    GeoTransformPoint(&second, second, m);
    return GeoTextFrame{first.x, first.y, second.x, second.y, d.x, d.y};
}

void* GeoTransformEntity(void* out, const void* record, const GeoMatrix& m) {
    // The result is built in a zeroed local buffer and copied out last, so out may be the record
    // itself. For a spline or polyline that overwrites the pointers to the old arrays, which the
    // caller must then have kept in order to free them.
    unsigned char result[kRecordBytes] = {};
    Out o(result, static_cast<const unsigned char*>(record), m);
    o.Copy(16, 8);
    Body(o, m);
    std::memcpy(out, result, kRecordBytes);
    return out;
}

void* GeoInverseTransformEntity(void* out, const void* record, const GeoMatrix& m) {
    // The inverse has a determinant of the same sign, so mirrors are handled alike in both
    // directions.
    return GeoTransformEntity(out, record, GeoMatrixInverse(m));
}
