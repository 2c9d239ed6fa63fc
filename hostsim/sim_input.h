// What the substitute host keeps of a command's interaction: the user's input, taken in order
// from a script the test or korvan gives (1592), the figures that follow the cursor (1614,
// 1615) and the temporary previews (1616, 1621), which are recorded and never become part of a
// drawing.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "geometry/geo_records.h"
#include "hostsim/sim_host.h"

namespace hostsim {

// One input as 1592 hands it over: kind 1 a picked point, kind 5 a command code (1 cancel, 2
// end, 3 and 4 start over).
// An answer line (`yes`, `no`) is no 1592 input: 1568 takes it, code 1 yes, 0 no.
inline constexpr uint16_t kSimAnswerStep = 0xFFFF;

struct SimInputStep {
    uint16_t kind = 0;
    uint16_t code = 0;
    GeoPoint point{};
};

struct SimPreview {
    uint32_t subcode = 0;        // the wparam of 1621
    std::vector<uint8_t> bytes;  // the record (by its type's size) or request
    std::string text;            // a text preview's text
};

struct SimInteraction {
    std::deque<SimInputStep> script;  // inputs still to come
    size_t inputsTaken = 0;
    size_t cancels = 0;  // inputs handed over as the user's cancel (a used-up script's included)
    GeoPoint cursor{};   // where the last picked point was
    using FigureRecord = std::array<uint8_t, 84>;
    std::map<int32_t, FigureRecord> figures;   // the figures following the cursor, by id
    std::vector<FigureRecord> figuresStarted;  // every figure started, in order
    int32_t nextFigure = 1;
    std::vector<SimPreview> previews;                        // 1621, in order
    std::vector<std::pair<uint32_t, int64_t>> previews1616;  // {wparam, value}
    int64_t imeState = 0;                                    // the IME state the host keeps (1989)
};

// Reads an input script (hostsim/README.md gives its lines); false with the reason, naming the
// line, for a line it does not know.
bool ParseInputScript(const std::string& text, std::deque<SimInputStep>* steps, std::string* error);
// Reads the script file into the host's inputs still to come.
bool LoadInputScript(SimHost& host, const std::string& path, std::string* error);

SimInteraction& InteractionOf(SimHost& host);
// 1592 input, 1614 and 1615 cursor figures, 1616 and 1621 previews.
void AddInputHandlers(HandlerTable& table);
// 1989 the IME state, and the window messages around dialogs that are only recorded.
void AddUiSupportHandlers(HandlerTable& table);

}  // namespace hostsim
