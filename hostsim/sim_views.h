// What the substitute host keeps of its views, command notices and special entity kinds beyond
// the drawing store: the last value of every view command, view message and notice whose meaning
// is the host's own (by message and subcode), the view switches and the records handed over for
// entity kinds 26 and 27.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hostsim {

struct SimViewState {
    std::map<std::pair<uint32_t, uint64_t>, int64_t> values;          // {message, subcode}: last value
    std::map<int64_t, int64_t> switches;                              // 1918 wparam 12: number, on
    std::vector<std::vector<uint8_t>> handedOver;                     // 2494 and 2495 requests
    std::string viewText;                                             // answered by 2015 wparam 16, 17
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> previews;  // 1607: subcode, what it shows
    double drawingPoint[2] = {};                                      // answered by 1794
    int32_t clientPoint[2] = {};                                      // answered by 1795
};

}  // namespace hostsim
