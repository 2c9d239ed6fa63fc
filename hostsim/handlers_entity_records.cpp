// Handlers of the record family (taking a record, 2054, is the entity-operations family's): the record
// conversions for storing a replacement (2201) and for loading (2199), the text frame (2165) and
// the undo recording (2239 additions, 2240 replacements, 2241 state, 2242 step closed).
#include <windows.h>

#include <cstring>
#include <utility>

#include "host/host_messages.h"

#include "hostsim/sim_entities.h"
#include "hostsim/sim_host.h"

namespace hostsim {

namespace {

double DoubleAt(const uint8_t* block, size_t offset) {
    double value = 0;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

// The whole-record conversion of the coordinate family, shared by 2199 and 2201.
LRESULT ConvertCopy(SimHost& host, HostCall& call, WPARAM flags, LPARAM record) {
    static const HostHandler convert = [] {
        HandlerTable coordinates;
        AddCoordinateHandlers(coordinates);
        return coordinates[kMsgConvertRecord].handle;
    }();
    HostCall inner(kMsgConvertRecord, flags, record);
    const LRESULT answer = convert(host, inner);
    if (!inner.diagnostic.empty()) {
        call.diagnostic = std::to_string(call.message) + ": " + inner.diagnostic;
    }
    return answer;
}

LRESULT LoadConversion(SimHost& host, HostCall& call) {
    return ConvertCopy(host, call, call.wparam & 0x7FFF, call.lparam);
}

// {flags, drawing, record}.
LRESULT ReplacementConversion(SimHost& host, HostCall& call) {
    if (!host.Drawings().Find(call.Slot(1))) {
        return call.Fail("unknown drawing");
    }
    return ConvertCopy(host, call, static_cast<WPARAM>(call.Slot(0)), static_cast<LPARAM>(call.Slot(2)));
}

// Advance of a text along its base direction: half the height x width factor for a single-byte
// character, the whole for a double-byte one, plus the spacing between characters.
double TextAdvance(const uint8_t* text, double height, double widthFactor, double spacing) {
    double advance = 0;
    int characters = 0;
    for (size_t i = 0; text[i] != 0; ++i, ++characters) {
        const bool wide = IsDBCSLeadByte(text[i]) && text[i + 1] != 0;
        advance += wide ? height * widthFactor : height * widthFactor / 2;
        i += wide ? 1 : 0;
    }
    return characters > 1 ? advance + (characters - 1) * spacing : advance;
}

// The advance of the first character of a text alone (the first when `last` is false, else the
// last), without spacing.
double CharAdvance(const uint8_t* text, double height, double widthFactor, bool last) {
    double advance = 0;
    for (size_t i = 0; text[i] != 0; ++i) {
        const bool wide = IsDBCSLeadByte(text[i]) && text[i + 1] != 0;
        advance = wide ? height * widthFactor : height * widthFactor / 2;
        if (!last) break;
        i += wide ? 1 : 0;
    }
    return advance;
}

// {text, origin, text attributes, frame}: the frame is the box of the text's advance along the
// base direction and its height across it, placed at the origin by the alignment code (1 to 9:
// left, centre, right by top, middle, bottom; 0 and 10 centred on the first character, 11 on the
// last), turned by the base direction; its first corner is the upper left, its second the lower
// right.
LRESULT TextFrame(SimHost&, HostCall& call) {
    const auto* text = reinterpret_cast<const uint8_t*>(call.Slot(0));
    const auto* origin = reinterpret_cast<const uint8_t*>(call.Slot(1));
    const auto* attributes = reinterpret_cast<const uint8_t*>(call.Slot(2));
    auto* frame = reinterpret_cast<uint8_t*>(call.Slot(3));
    if (!text || !origin || !attributes || !frame) {
        return call.Fail("null text, origin, attributes or frame");
    }
    const double height = DoubleAt(attributes, 54);
    const double widthFactor = DoubleAt(attributes, 62);
    const double cosine = DoubleAt(attributes, 22);
    const double sine = DoubleAt(attributes, 30);
    const double advance = TextAdvance(text, height, widthFactor, DoubleAt(attributes, 70));
    const int code = attributes[4];
    double left = 0, top = height / 2;  // in the text's own axes, from the origin
    if (code >= 1 && code <= 9) {
        left = -advance * 0.5 * ((code - 1) / 3);
        top = height * 0.5 * ((code - 1) % 3);
    } else if (code == 11) {
        left = -advance + CharAdvance(text, height, widthFactor, true) / 2;
    } else {
        left = -CharAdvance(text, height, widthFactor, false) / 2;
    }
    const double x = DoubleAt(origin, 0);
    const double y = DoubleAt(origin, 8);
    auto turned = [&](double u, double v) { return std::pair{x + cosine * u - sine * v, y + sine * u + cosine * v}; };
    const auto [x1, y1] = turned(left, top);
    const auto [x2, y2] = turned(left + advance, top - height);
    const double values[6] = {x1, y1, x2, y2, cosine, sine};
    std::memcpy(frame, values, sizeof values);
    return 1;
}

// 2239 records an addition, 2240 a replacement; both only while the host records.
LRESULT RecordChange(SimHost& host, HostCall& call) {
    SimRecording& recording = host.Entities().Recording();
    if (!recording.on) {
        return call.Fail("change recorded while not recording");
    }
    auto& changes = call.message == kMsgRecordChange ? recording.additions : recording.replacements;
    changes.push_back(static_cast<uint64_t>(call.lparam));
    return 1;
}

// Fills the 24-byte state block; its first word tells whether the host records.
LRESULT RecordingState(SimHost& host, HostCall& call) {
    auto* block = call.Record<uint8_t>();
    if (!block) {
        return call.Fail("null state block");
    }
    std::memset(block, 0, 24);
    const uint32_t on = host.Entities().Recording().on ? 1 : 0;
    std::memcpy(block, &on, sizeof on);
    return 1;
}

LRESULT CloseStep(SimHost& host, HostCall& call) {
    SimRecording& recording = host.Entities().Recording();
    if (!recording.on) {
        return call.Fail("step closed while not recording");
    }
    ++recording.closedSteps;
    return 1;
}

}  // namespace

void AddEntityRecordHandlers(HandlerTable& table) {
    table[kMsgLoadEntityRecord] = {LoadConversion, 0};
    table[kMsgReplacementConversion] = {ReplacementConversion, 24};
    table[kMsgComputeTextFrame] = {TextFrame, 32};
    table[kMsgRecordChange] = {RecordChange, 0};
    table[kMsgRecordReplacement] = {RecordChange, 0};
    table[kMsgGetRecordingState] = {RecordingState, 0};
    table[kMsgCloseRecordingStep] = {CloseStep, 0};
}

}  // namespace hostsim
