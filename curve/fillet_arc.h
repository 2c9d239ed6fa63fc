// The closing steps that the fillet solvers share: the fillet arc the short way between the two
// touching points, the middle of that arc, the trim of an arc or elliptic arc at its touching
// point so that it keeps the part leading away from the fillet, and the mark word of a trimmed
// line.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

// The header word at byte 12 where the fillet code marks a line: 0, or -1 when it is too short.
inline constexpr size_t kFilletMarkWord = 12;

// The arc of radius R about the centre from t1 to t2, clockwise (flag 1) only when the turn from
// t1 - centre to t2 - centre is clockwise beyond the angle tolerance; filled by the host's builder.
void FilletBuildShortArc(GeoPoint centre, double R, GeoPoint t1, GeoPoint t2, HostEntityRecord* arc);
// The middle of that arc: centre + R unit((t1 - centre) + (t2 - centre)).
GeoPoint FilletArcMiddle(GeoPoint centre, double R, GeoPoint t1, GeoPoint t2);
// An arc or elliptic arc gets the polar direction of its touching point t as its start or end,
// whichever makes the kept part lead away from the fillet's middle.
void FilletTrimCurvedAt(HostEntityRecord* element, GeoPoint middle, GeoPoint t);
// Mark 0, or -1 when the line is shorter than the distance tolerance.
void FilletMarkLine(HostEntityRecord* line);
// 1 when R can be a fillet radius: finite and not negative.
bool FilletRadiusUsable(double R);
