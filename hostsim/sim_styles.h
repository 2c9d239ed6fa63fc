// The substitute host's style tables: per drawing a colour table of 256 entries, a line-type table
// of 32 and a line-width table of 16, each entry with its in-use flag; and, host-wide, the twelve
// line-end definitions and the word lists of message 1941. An index past the end of a table is
// "not defined".
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/host_line_end.h"
#include "host/host_style_records.h"
#include "hostsim/sim_host.h"

namespace hostsim {

struct SimColorEntry {
    bool inUse = false;
    uint32_t colour = 0;
};

// A drawing's colour table: 256 entries, each with its in-use flag. No entry at or past its end
// mark is in use, so the searches stop there (a new drawing uses 8 entries, an import adds a few
// dozen): Use moves the mark on, and a write through the subscript or the iterators moves it to
// the table's end, where it stays, so that the mark is never short.
class SimColorTable {
public:
    SimColorEntry& operator[](size_t index) {
        end_ = kHostColorCount;
        return entries_[index];
    }
    const SimColorEntry& operator[](size_t index) const { return entries_[index]; }
    static constexpr size_t size() { return kHostColorCount; }
    const SimColorEntry* begin() const { return entries_.data(); }
    const SimColorEntry* end() const { return entries_.data() + kHostColorCount; }
    SimColorEntry* begin() {
        end_ = kHostColorCount;
        return entries_.data();
    }
    SimColorEntry* end() { return entries_.data() + kHostColorCount; }

    void Use(int index, uint32_t colour);  // entry `index` in use with this value
    int Find(uint32_t colour) const;       // the first in-use entry of this value; -1 for none
    int Free() const;                      // the first entry not in use; -1 when all are
    int Count() const;                     // the table's length: one past its last entry in use

private:
    std::array<SimColorEntry, kHostColorCount> entries_{};
    int end_ = 0;
};

struct SimLineType {
    bool defined = false;
    uint16_t number = 0;
    std::array<uint8_t, kHostLinePatternSize> pattern{};
    std::string name;
};

struct SimLineWidth {
    bool inUse = false;
    double width = 0;
    int32_t value = 0;
};

struct SimStyleTables {
    SimColorTable colours;
    std::array<SimLineType, kHostLineTypeCount> lineTypes;
    std::array<SimLineWidth, kHostLineWidthCount> widths;

    SimStyleTables();  // the tables of a new drawing
    // First index whose entry is free; -1 when the table is full.
    int FreeColor() const;
    int FreeLineType() const;
    int FreeWidth() const;

private:
    enum BuildTag { kBuild };
    explicit SimStyleTables(BuildTag);
    static const SimStyleTables& NewDrawingTables();
};

struct SimHostStyles {
    std::map<uint64_t, SimStyleTables> drawings;  // made on first use of a known drawing
    std::array<LineEndDefinition, kLineEndKindCount> lineEnds{};
    std::map<uint8_t, std::vector<uint16_t>> wordLists;  // by the caller's byte; first word = length
    uint16_t lineEndValue1 = kLineEndKindCount;
    uint32_t background = 0xFFFFFF;  // answer of 2276

    SimHostStyles();
};

void AddStyleHandlers(HandlerTable& table);
void AddLineEndHandlers(HandlerTable& table);

}  // namespace hostsim
