// korvan's fillet: a host editing command that calls the library's FilletElements as the host
// would. The two elements are found at the picked points, filleted by the radius, written back
// trimmed, and the arc joins the current drawing. What the host answers to each write is checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/geo_records.h"
#include "hostsim/sim_host.h"

namespace hostsim {

// The command id korvan runs the fillet under (the arc's creating command).
inline constexpr int32_t kKorvanFilletCommand = 4760;

struct KorvanFilletResult {
    int status = 2;       // 0 built, 1 no fillet or not stored, 2 bad input
    std::string message;  // one line for the user
    bool made = false;    // the fillet is in the drawing, worth saving
};

// "X,Y" as a point of the drawing, each coordinate one the host holds (store_limits.h); false for
// anything else, and when the text is a point beyond those limits `why` says so (else it stays).
bool ParseKorvanPoint(const std::string& text, GeoPoint* out, std::string* why);
// A point as "X,Y" for korvan's messages.
std::string KorvanPointText(GeoPoint p);
// A line, circle, arc, ellipse, elliptic arc or spline: the kinds the editing verbs work on.
bool KorvanCurveKind(uint16_t type);

// Runs the fillet command in the host over its current drawing.
KorvanFilletResult RunKorvanFillet(SimHost& host, GeoPoint pick1, GeoPoint pick2, double radius);
// The same from the verb's options: two picks "X,Y"; status 2 when they are not.
KorvanFilletResult RunKorvanFilletVerb(SimHost& host, const std::vector<std::string>& picks, double radius);

}  // namespace hostsim
