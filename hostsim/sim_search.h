// The substitute host's search conditions and searches: the numbered condition sets that the
// plug-in selects and writes (1594 to 1596), the option words of 2405 and 2521, the entity
// searches by box or over the whole drawing (2048), and the write-begin and write-end
// notifications of an export (2097, 2098).
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "hostsim/sim_host.h"

namespace hostsim {

struct SimSearchState {
    std::map<int, std::array<uint8_t, 664>> sets;  // by set number, zeros when first selected
    std::map<int, std::map<int, int64_t>> items;   // written items by set and item number
    int selected = 0;
    int64_t searchMode = 0;             // item 16, shared by every set
    std::map<int, int64_t> option2405;  // by sub-code
    std::map<int, int64_t> option2521;
    struct Result {
        uint64_t reserved = 0;
        uint64_t first = 0;
        uint64_t second = 0;
    } result;
    // The export write running on a drawing: the answer of 2097 until 2098 gives it back.
    int64_t nextWriteToken = 1;
    std::map<int64_t, uint64_t> openWrites;  // token -> drawing
    int32_t writesEnded = 0;
    int32_t excludeEncodedTexts = 0;  // answer of 1730
};

SimSearchState& SearchStateOf(SimHost& host);
void AddSearchHandlers(HandlerTable& table);

}  // namespace hostsim
