// korvan's offset: a host editing command that calls the library's chain offset as the host would.
// The chain is the selected elements (found at the given points, in that order); a selection is
// required, as a drawing is no chain. Its offset joins the current drawing, the chain stays as it
// was; elements the host refuses to add are counted and reported.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geometry/geo_records.h"
#include "hostsim/sim_host.h"

namespace hostsim {

// The command id korvan runs the offset under.
inline constexpr int32_t kKorvanOffsetCommand = 4761;

struct KorvanOffsetRequest {
    std::vector<GeoPoint> selection;  // points on the chain's elements, in chain order; required
    double distance = 0;
    std::optional<double> corner;  // given: no connecting arcs, corners rebuilt at this size
    int side = 0;                  // +1 left, -1 right, 0: from the pick
    GeoPoint pick{};
};

struct KorvanOffsetResult {
    int status = 2;       // 0 every element offset, 1 some dropped, none built or refused, 2 bad input
    std::string message;  // one line for the user
    bool made = false;    // offset elements joined the drawing, worth saving
};

// The reason given for an offset without a selection.
inline constexpr const char* kKorvanOffsetNoSelection =
    "offset needs the chain: --select X,Y on each of its elements, in chain order";

// Runs the offset command in the host over its current drawing; status 2 without a selection.
KorvanOffsetResult RunKorvanOffset(SimHost& host, const KorvanOffsetRequest& request);
// The same from the verb's options: --select points "X,Y" (at least one), --side "left" or
// "right" or a pick "X,Y" (exactly one of the two); status 2 when they are not.
KorvanOffsetResult RunKorvanOffsetVerb(SimHost& host, const std::vector<std::string>& selection, double distance,
                                       std::optional<double> corner, const std::string& side, const std::string& pick);

}  // namespace hostsim
