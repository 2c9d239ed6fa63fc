// What the JWW export writes of a host entity record: the writer refuses an element beyond these
// (with its kind's error), and korvan's store loader refuses the same values, so that a drawing
// it takes in is one the export takes out.
#pragma once

#include <cmath>
#include <numbers>

#include "geometry/geo_records.h"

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

}  // namespace host_record
