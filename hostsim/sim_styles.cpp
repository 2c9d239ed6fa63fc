// The substitute host's style tables and line-end definitions, kept per host beside its drawing
// store.
#include "hostsim/sim_styles.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace hostsim {

namespace {

// The eight basic colours of a new drawing, entries 0 to 7 (COLORREF: 0x00BBGGRR).
constexpr uint32_t kBasicColours[8] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

template <typename Table, typename Used>
int FirstFree(const Table& table, Used used) {
    for (size_t i = 0; i < table.size(); ++i) {
        if (!used(table[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The host's own line types 2 to 15: their dashes and gaps, in units of the 32-bit patterns the
// export gives these types (one unit a bit), dash first.
const std::vector<std::vector<double>> kStandardPitches = {{11, 5},
                                                           {27, 5},
                                                           {3, 5},
                                                           {3, 3, 7, 3},
                                                           {5, 5, 17, 5},
                                                           {2, 2, 2, 2, 6, 2},
                                                           {4, 4, 4, 4, 12, 4},
                                                           {2, 3, 2, 3, 2, 3, 14, 3},
                                                           {1, 2, 3, 2},
                                                           {7, 5, 3, 5, 7, 5},
                                                           {2, 3, 2, 3, 3, 3},
                                                           {6, 4, 2, 4, 2, 4, 6, 4},
                                                           {3, 4, 3, 4, 3, 4, 7, 4},
                                                           {3, 5}};

}  // namespace

// Every new drawing starts from one set of tables built once: a copy costs a fraction of
// building the line types' names and patterns again.
SimStyleTables::SimStyleTables() : SimStyleTables(NewDrawingTables()) {}

const SimStyleTables& SimStyleTables::NewDrawingTables() {
    static const SimStyleTables tables(kBuild);
    return tables;
}

SimStyleTables::SimStyleTables(BuildTag) {
    for (int i = 0; i < 8; ++i) {
        colours.Use(i, kBasicColours[i]);
    }
    // The styles of the current attributes (colour 1, line type 1, width 1) are always defined.
    lineTypes[0].defined = true;
    lineTypes[0].name = "Default";
    lineTypes[1].defined = true;
    lineTypes[1].number = 1;
    lineTypes[1].name = "Solid";
    // A new drawing of the host starts with the host's own line types 0 to 15 (15 the auxiliary
    // line); user line types take the slots from 16.
    for (size_t i = 0; i < kStandardPitches.size(); ++i) {
        SimLineType& type = lineTypes[i + 2];
        type.defined = true;
        type.number = static_cast<uint16_t>(kStandardPitches[i].size());
        std::memcpy(type.pattern.data(), kStandardPitches[i].data(), kStandardPitches[i].size() * sizeof(double));
        type.name = i + 2 == 15 ? "Auxiliary" : "Standard " + std::to_string(i + 2);
    }
    widths[0] = {true, 0.0, 0};
    widths[1] = {true, 0.13, 13};
}

int SimStyleTables::FreeColor() const { return colours.Free(); }
int SimStyleTables::FreeLineType() const {
    return FirstFree(lineTypes, [](const auto& e) { return e.defined; });
}
int SimStyleTables::FreeWidth() const {
    return FirstFree(widths, [](const auto& e) { return e.inUse; });
}

void SimColorTable::Use(int index, uint32_t colour) {
    entries_[index] = {true, colour};
    end_ = std::max(end_, index + 1);
}

int SimColorTable::Find(uint32_t colour) const {
    for (int i = 0; i < end_; ++i) {
        if (entries_[i].inUse && entries_[i].colour == colour) {
            return i;
        }
    }
    return -1;
}

int SimColorTable::Free() const {
    for (int i = 0; i < end_; ++i) {
        if (!entries_[i].inUse) {
            return i;
        }
    }
    return end_ < kHostColorCount ? end_ : -1;
}

int SimColorTable::Count() const {
    for (int i = end_; i > 0; --i) {
        if (entries_[i - 1].inUse) {
            return i;
        }
    }
    return 0;
}

SimHostStyles::SimHostStyles() {
    for (int kind = 1; kind <= kLineEndKindCount; ++kind) {
        LineEndDefinition& definition = lineEnds[kind - 1];
        definition.figure = static_cast<uint16_t>(kind);
        definition.angle = 30.0;
        definition.sizeL = 3.0;
        definition.sizeD = 1.5;
        definition.sizeW = 1.0;
    }
}

}  // namespace hostsim
