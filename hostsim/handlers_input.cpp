// Handlers of the user's input and what follows the cursor: 1592 hands over the next input of
// the script (a used-up script cancels, noted as misuse: a command that asks on and on would
// otherwise never end), 1614 starts a cursor figure (wparam 0, its 84-byte record; 23 carries
// the same record before it when coordinates are converted) and answers its values, 1615
// removes one figure or all, 1616 and 1621 record previews.
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "hostsim/host_state.h"
#include "hostsim/korvan_paths.h"
#include "hostsim/sim_input.h"

namespace hostsim {

namespace {

constexpr size_t kInputRecordBytes = 20;  // kind, code, point
constexpr size_t kFigureBytes = 84;

LRESULT TakeInput(SimHost& host, HostCall& call) {
    SimInteraction& interaction = InteractionOf(host);
    if (call.lparam == 0) {
        return call.Fail("null input record");
    }
    SimInputStep step{5, 1, {}};
    if (interaction.script.empty()) {
        call.diagnostic = "1592: no input left in the script: the user cancels";
    } else if (interaction.script.front().kind == kSimAnswerStep) {
        call.diagnostic = "1592: the next line of the script answers a candidate question: the user cancels";
    } else {
        step = interaction.script.front();
        interaction.script.pop_front();
        ++interaction.inputsTaken;
    }
    if (step.kind == 1) {
        interaction.cursor = step.point;
    }
    interaction.cancels += step.kind == 5 && step.code == 1 ? 1 : 0;
    uint8_t record[kInputRecordBytes] = {};
    std::memcpy(record, &step.kind, 2);
    std::memcpy(record + 2, &step.code, 2);
    std::memcpy(record + 4, &step.point, 16);
    std::memcpy(reinterpret_cast<void*>(call.lparam), record, sizeof record);
    return step.kind;
}

// Writes `bytes` of `value` into the caller's area at lparam.
LRESULT Fill(HostCall& call, const void* value, size_t bytes, LRESULT answer) {
    if (call.lparam == 0) {
        return call.Fail("null area");
    }
    std::memcpy(reinterpret_cast<void*>(call.lparam), value, bytes);
    return answer;
}

// wparam 0 starts a figure and answers its id; 23 (the record before a start when coordinates
// are converted) and 1 (a request {address, value, value}) are taken and answered 1. The value
// subcodes fill the caller's area: 103 and 109 with zeros, 104 and 106 with the scale 1.0, 105
// with the cursor (the last picked point); 102 answers 1, so the kept values stand; the others
// answer 0.
LRESULT CursorFigure(SimHost& host, HostCall& call) {
    SimInteraction& interaction = InteractionOf(host);
    switch (call.wparam) {
        case 0: {
            if (!call.TakeRequest(kFigureBytes)) {
                return call.failure;
            }
            SimInteraction::FigureRecord record{};
            std::memcpy(record.data(), call.request.data(), kFigureBytes);
            const int32_t id = interaction.nextFigure++;
            interaction.figures[id] = record;
            interaction.figuresStarted.push_back(record);
            return id;
        }
        case 23:
            return call.TakeRequest(kFigureBytes) ? 1 : call.failure;
        case 1:
            return call.TakeRequest(24) ? 1 : call.failure;
        case 102:
            return 1;
        case 103:
        case 109: {
            const uint8_t zeros[24] = {};
            return Fill(call, zeros, sizeof zeros, 1);
        }
        case 104:
        case 106: {
            const double one = 1.0;
            return Fill(call, &one, sizeof one, 1);
        }
        case 105:
            return Fill(call, &interaction.cursor, sizeof interaction.cursor, 1);
        default:
            return 0;
    }
}

LRESULT StopFigure(SimHost& host, HostCall& call) {
    SimInteraction& interaction = InteractionOf(host);
    if (call.wparam == 0) {
        interaction.figures.clear();
        return 1;
    }
    if (interaction.figures.erase(static_cast<int32_t>(call.wparam & 0xFFFF)) == 0) {
        return call.Fail("no figure " + std::to_string(call.wparam));
    }
    return 1;
}

LRESULT Preview1616(SimHost& host, HostCall& call) {
    InteractionOf(host).previews1616.push_back({static_cast<uint32_t>(call.wparam), call.lparam});
    return 1;
}

// The record type each preview subcode takes; 0 for the subcodes with a request of their own.
uint16_t PreviewType(WPARAM subcode) {
    switch (subcode) {
        case 0:
        case 1:
        case 9:
            return host_record::kLine;
        case 2:
            return host_record::kCircle;
        case 3:
            return host_record::kArc;
        case 4:
            return host_record::kEllipse;
        case 5:
            return host_record::kEllipticArc;
        case 6:
            return host_record::kSpline;
        case 10:
            return host_record::kText;
        default:
            return 0;
    }
}

LRESULT Preview(SimHost& host, HostCall& call) {
    if (call.lparam == 0) {
        return call.Fail("null preview record");
    }
    SimPreview preview;
    preview.subcode = static_cast<uint32_t>(call.wparam);
    if (call.wparam == 7 || call.wparam == 8) {
        // 7: {address, 64-bit value, point, int32, int32}; 8: {point, double, int32}.
        if (!call.TakeRequest(call.wparam == 7 ? 48 : 32)) {
            return call.failure;
        }
        for (size_t slot : call.wparam == 7 ? std::vector<size_t>{4, 5} : std::vector<size_t>{3}) {
            call.Narrow<int32_t>(slot);
        }
    } else {
        const uint16_t expected = PreviewType(call.wparam);
        if (expected == 0) {
            return call.Fail("unknown preview subcode " + std::to_string(call.wparam));
        }
        const uint16_t type =
            host_record::Get<uint16_t>(reinterpret_cast<const void*>(call.lparam), host_record::kType);
        if (type != expected) {
            return call.Fail("a record of type " + std::to_string(type) + " under subcode " +
                             std::to_string(call.wparam));
        }
        if (!call.TakeRequest(static_cast<size_t>(HostEntityRecordSize(type)))) {
            return call.failure;
        }
        if (type == host_record::kText) {
            const char* text = host_record::Text(call.request.data());
            preview.text = text != nullptr ? text : "";
        }
    }
    preview.bytes = call.request.Copy();
    InteractionOf(host).previews.push_back(std::move(preview));
    return 1;
}

bool ParseStep(const std::string& line, SimInputStep* step, bool* blank) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::string word;
    *blank = !(in >> word);
    if (*blank) {
        return true;
    }
    const std::map<std::string, uint16_t> commands = {{"cancel", 1}, {"end", 2}, {"restart", 3}};
    if (word == "point") {
        *step = {1, 0, {}};
        in >> step->point.x >> step->point.y;
    } else if (word == "command") {
        *step = {5, 0, {}};
        in >> step->code;
    } else if (commands.count(word) != 0) {
        *step = {5, commands.at(word), {}};
    } else if (word == "yes" || word == "no") {
        *step = {kSimAnswerStep, static_cast<uint16_t>(word == "yes" ? 1 : 0), {}};
    } else if (word == "input") {
        in >> step->kind >> step->code >> step->point.x >> step->point.y;
    } else {
        return false;
    }
    std::string rest;
    return !in.fail() && !(in >> rest);
}

}  // namespace

SimInteraction& InteractionOf(SimHost& host) { return host.State().interaction; }

bool ParseInputScript(const std::string& text, std::deque<SimInputStep>* steps, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        SimInputStep step;
        bool blank = false;
        if (!ParseStep(line, &step, &blank)) {
            *error = "input line " + std::to_string(number) + " is not an input: " + line;
            return false;
        }
        if (!blank) {
            steps->push_back(step);
        }
    }
    return true;
}

bool LoadInputScript(SimHost& host, const std::string& path, std::string* error) {
    if (*error = KorvanNoFileReason(path, "no such input script"); !error->empty()) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "no such input script: " + path;
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::deque<SimInputStep> steps;
    if (!ParseInputScript(text.str(), &steps, error)) {
        return false;
    }
    auto& script = InteractionOf(host).script;
    script.insert(script.end(), steps.begin(), steps.end());
    return true;
}

void AddInputHandlers(HandlerTable& table) {
    table[kMsgGetUserInput] = {TakeInput, 0};
    table[kMsgCursorFigure] = {CursorFigure, 0};
    table[kMsgStopRubberBands] = {StopFigure, 0};
    table[kMsgPreview1616] = {Preview1616, 0};
    table[kMsgShowTemporaryFigure] = {Preview, 0};
}

}  // namespace hostsim
