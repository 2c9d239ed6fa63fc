// What the substitute host keeps for the dimension library: its dimension output settings (the
// switches 2019 wparam 6 and 7), the fonts that refuse the text style bits (2019 wparam 8) and
// the answer of the selected condition set (1593).
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "hostsim/sim_host.h"

namespace hostsim {

struct SimDimensionState {
    int64_t dimensionTextColour = 0;              // 2019 wparam 6: 1 when dimension texts take the set's colour
    int64_t dimensionLineWidth = 0;               // 2019 wparam 7: line width index of dimension parts
    std::set<std::string> fontsWithoutStyleBits;  // 2019 wparam 8 answers 1 for these font names
};

SimDimensionState& DimensionStateOf(SimHost& host);
void AddDimensionHandlers(HandlerTable& table);

}  // namespace hostsim
