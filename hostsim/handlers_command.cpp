// Handlers of the command state: command id and confirmation, start value, busy state, modes,
// unit codes, interface language, and waiting input events.

#include "host/host_messages.h"

#include "hostsim/sim_host.h"
#include "hostsim/sim_input.h"

namespace hostsim {

namespace {

LRESULT CommandId(SimHost& host, HostCall&) { return host.Command().commandId; }

// The host lets the command run that it started, and only that one.
LRESULT ConfirmCommand(SimHost& host, HostCall& call) {
    CommandState& state = host.Command();
    if (state.refuseCommands) {
        return 0;
    }
    const auto asked = static_cast<uint16_t>(call.lparam & 0xFFFF);
    if (asked != static_cast<uint16_t>(state.commandId)) {
        return call.Fail("command " + std::to_string(asked) + " is not the running command " +
                         std::to_string(state.commandId));
    }
    state.firstOwnEntity = 0;
    return 1;
}

LRESULT StartValue(SimHost& host, HostCall&) { return host.Command().startValue; }
// The next line of the input script when it is an answer, else the host's fixed answer.
LRESULT ConfirmCandidate(SimHost& host, HostCall&) {
    auto& script = InteractionOf(host).script;
    if (script.empty() || script.front().kind != kSimAnswerStep) {
        return host.Command().candidateAnswer;
    }
    const LRESULT answer = script.front().code;
    script.pop_front();
    return answer;
}
LRESULT UiLanguage(SimHost& host, HostCall&) { return host.Command().uiLanguage; }
LRESULT GetBusy(SimHost& host, HostCall&) { return host.Command().busy; }

LRESULT SetBusy(SimHost& host, HostCall& call) {
    host.Command().busy = call.lparam;
    return 1;
}

LRESULT Mode1774(SimHost& host, HostCall& call) {
    const int32_t previous = host.Command().mode1774;
    host.Command().mode1774 = static_cast<uint16_t>(call.wparam);
    return previous;
}

LRESULT SizeMode(SimHost& host, HostCall& call) {
    CommandState& state = host.Command();
    if (call.wparam == 0) {
        return state.sizeMode;
    }
    if (call.wparam != 1 || (call.lparam != 1 && call.lparam != 2)) {
        return call.Fail("size mode must be 1 or 2");
    }
    state.sizeMode = static_cast<int32_t>(call.lparam);
    return 1;
}

LRESULT UnitCode(SimHost& host, HostCall& call) {
    const CommandState& state = host.Command();
    switch (call.wparam) {
        case 1:
            return state.lengthUnit;
        case 2:
            return state.angleUnit;
        case 3:
            return state.valueUnit;
        default:
            return call.Fail("unknown unit kind " + std::to_string(call.wparam));
    }
}

// wparam 1 counts the waiting events; wparam 0 takes one and answers how many are left.
LRESULT InputEvents(SimHost& host, HostCall& call) {
    int32_t& events = host.Command().inputEvents;
    if (call.wparam == 1) {
        return events;
    }
    if (events > 0) {
        --events;
    }
    return events;
}

}  // namespace

void AddCommandHandlers(HandlerTable& table) {
    table[kMsgGetCommandId] = {CommandId, 0};
    table[kMsgConfirmCommand] = {ConfirmCommand, 0};
    table[kMsgQueryStartValue] = {StartValue, 0};
    table[kMsgConfirmCandidate] = {ConfirmCandidate, 0};
    table[kMsgGetUiLanguage] = {UiLanguage, 0};
    table[kMsgGetCommandBusy] = {GetBusy, 0};
    table[kMsgSetCommandBusy] = {SetBusy, 0};
    table[kMsgSetMode1774] = {Mode1774, 0};
    table[kMsgSizeMode] = {SizeMode, 0};
    table[kMsgGetDefaultUnit] = {UnitCode, 0};
    table[kMsgInputEvents] = {InputEvents, 0};
}

}  // namespace hostsim
