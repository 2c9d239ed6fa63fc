// korvan's dimension verbs: host dimension commands that call the library's radius, diameter,
// chamfer, angular and arc-length dimensions as the host would. The measured element is found at
// the picked point (the angle's second line and the arc's second end at a second point), the
// dimension is placed at another point and joins the current drawing as one group.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "geometry/geo_records.h"
#include "hostsim/sim_host.h"

namespace hostsim {

// The command id korvan runs the dimension verbs under.
inline constexpr int32_t kKorvanDimCommand = 4762;

struct KorvanDimOptions {
    std::string kind;             // radius, diameter, chamfer, angular, arc-length
    std::string pick;             // X,Y on the measured element (arc-length: the first end)
    std::string second;           // X,Y on the second line (angular) or the second end (arc-length)
    std::string at;               // X,Y where the dimension goes (the pick when empty)
    int32_t variant = 1;          // angular: layout 1 to 3; arc-length: 1 radial, 2 parallel extension lines
    std::optional<double> angle;  // degrees; automatic when none
    double textHeight = 2.5;      // the dimension text height korvan gives the host
};

struct KorvanDimResult {
    int status = 2;       // 0 made, 1 nothing made (the library's answer), 2 bad input
    std::string message;  // one line for the user
    bool made = false;    // the dimension joined the drawing, worth saving
};

// The dimension settings korvan gives the host before a dimension verb: the text height and width
// factor, gaps and lengths of an ordinary drawing, filled arrows.
void KorvanDimensionSettings(SimHost& host, double textHeight);

// Runs a dimension verb in the host over its current drawing.
KorvanDimResult RunKorvanDimVerb(SimHost& host, const KorvanDimOptions& options);

}  // namespace hostsim
