// What the JWW export writes of a host entity record: the writer refuses an element beyond these
// (with its kind's error), the JWW import refuses the same (so that what it builds can be written
// back), and korvan's store loader refuses the same values, so that a drawing it takes in is one
// the export takes out. Each limit is defined here once and the three test values with the checks
// below.
#pragma once

#include <cmath>
#include <numbers>

#include "geometry/geo_records.h"
#include "geometry/geo_text.h"

namespace host_record {

// A coordinate lies from -1e100 to 1e100.
inline constexpr double kExportCoordinateLimit = 1e100;
// A length that makes a figure (a line's ends apart, a radius, a text's height and its height x
// width factor, an ellipse's centre and axis end apart) is above this.
inline constexpr double kExportLengthLimit = 1e-6;
// An arc's or elliptic arc's end direction is another than its start direction when their angles
// lie more than `tolerance` radians apart, a whole turn counting as none: the ends of one that is
// not lie together on the sheet, an arc of no sweep whose record the import cannot tell from a
// whole circle or ellipse (207, 209). The export judges by the host's angle tolerance, the store
// loader by its own (1e-6, the host's).
inline bool ExportEndsApart(GeoPoint start, GeoPoint end, double tolerance) {
    const double turn = 2 * std::numbers::pi;
    auto angle = [turn](GeoPoint d) {
        const double a = std::atan2(d.y, d.x);
        return a < 0 ? a + turn : a;
    };
    const double d = std::fabs(angle(start) - angle(end));
    return !(d <= tolerance || std::fabs(d - turn) <= tolerance);
}
// A record's colour index is below this (the colour conversion's table, 202 above), its line
// type below this (the line-type conversion's table, 201 above).
inline constexpr int kExportColourCount = 256;
inline constexpr int kExportLineTypeCount = 32;
// The kind of a composite that is a polyline: the export writes it as its pieces, each a line or
// an arc record, with the group number they share.
inline constexpr unsigned short kPolylineKind = 9;
// Groups and composites that hold one another go out as blocks, each defined inside the block of
// the one that holds it; the import builds blocks up to this many definitions deep (213 deeper),
// so a nesting the export writes comes back whole.
inline constexpr int kExportBlockNesting = 100;
// A direction is a unit vector within the host's distance tolerance.
inline constexpr double kExportUnitTolerance = 1e-6;
// A drawing's scale and a layer group's scale (paper over real units) lie from 1e-9 to 1e9
// (1:1,000,000,000 to 1,000,000,000:1), so that a scale, its denominator and the product of the
// two are finite and above 0.
inline constexpr double kExportScaleLow = 1e-9;
inline constexpr double kExportScaleHigh = 1e9;

// A coordinate from -1e100 to 1e100; not a number and infinity lie nowhere.
inline bool HeldCoordinate(double value) { return value >= -kExportCoordinateLimit && value <= kExportCoordinateLimit; }
inline bool HeldPoint(double x, double y) { return HeldCoordinate(x) && HeldCoordinate(y); }
// A length that makes a figure (a radius, a distance, a text's width factor): above 0, no farther
// than a coordinate goes.
inline bool HeldLength(double value) { return value > 0 && value <= kExportCoordinateLimit; }
// A size of a figure (a radius, a text's height, an ellipse's axis): above the length limit.
inline bool HeldSize(double value) { return value > kExportLengthLimit && value <= kExportCoordinateLimit; }
// An ellipse's ratio: from the length limit.
inline bool HeldRatio(double value) { return value >= kExportLengthLimit && value <= kExportCoordinateLimit; }
// A unit vector [cos, sin]: finite, each part from -1 - 1e-6 to 1 + 1e-6 and its squared length
// within 1e-6 of 1.
inline bool HeldDirection(double cos, double sin) {
    const double bound = 1 + kExportUnitTolerance;
    return std::isfinite(cos) && std::isfinite(sin) && std::fabs(cos) <= bound && std::fabs(sin) <= bound &&
           std::fabs(1 - (cos * cos + sin * sin)) <= kExportUnitTolerance;
}
// Two points at these offsets lie more than the length limit apart, as the export and the host's
// entity check both see it (a squared length that underflows to 0 is none).
inline bool HeldApart(double dx, double dy) {
    return std::hypot(dx, dy) > kExportLengthLimit && !(dx * dx + dy * dy < kExportLengthLimit * kExportLengthLimit);
}
// A text moved by its offset stays within the coordinate limit: JW texts have no offset, so the
// export writes the text where the offset, turned with its base line, puts it. With an offset, each
// coordinate of the origin and both parts of the offset together lie within the limit, short of it
// by the rounding of the export's sums.
inline bool HeldTextPlace(double x, double y, double dx, double dy) {
    if (dx == 0 && dy == 0) return true;
    const double bound = kExportCoordinateLimit * (1 - 0x1p-48);
    const double moved = std::fabs(dx) + std::fabs(dy);
    return std::fabs(x) + moved <= bound && std::fabs(y) + moved <= bound;
}
// A picture's box (an image record's frame: two opposite corners and the direction of its base, as
// the picture is turned) holds a picture: its direction a unit vector, its four corners within the
// coordinate limit, and its width and height sizes (above the length limit, up to 1e100). The
// import places no picture whose box is another (the text that carries it stays, 215), and the
// store loader refuses one.
inline bool HeldPictureBox(const GeoTextFrame& box) {
    if (!HeldDirection(box.cosine, box.sine)) return false;
    GeoPoint c[4];
    GeoTextFrameCorners(box, &c[0], &c[1], &c[2], &c[3]);
    for (const GeoPoint& corner : c) {
        if (!HeldPoint(corner.x, corner.y)) return false;
    }
    return HeldSize(std::hypot(c[1].x - c[0].x, c[1].y - c[0].y)) &&
           HeldSize(std::hypot(c[2].x - c[1].x, c[2].y - c[1].y));
}
inline bool HeldScale(double value) { return value >= kExportScaleLow && value <= kExportScaleHigh; }
// A colour of a drawing's colour table: an RGB value (COLORREF, its high byte 0).
inline constexpr unsigned kExportColourValueHigh = 0xFFFFFF;
inline bool HeldColourValue(unsigned value) { return value <= kExportColourValueHigh; }
// A line type's pitch (a dash or a gap on paper): from 0 to 1e100.
inline bool HeldPitch(double value) { return value >= 0 && value <= kExportCoordinateLimit; }

}  // namespace host_record
