// The substitute host's window, its class registration and the dispatcher that answers every
// host message through the handler of its family and records it in the trace.
#include "hostsim/sim_host.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "hostsim/host_state.h"
#include "hostsim/sim_host_services.h"
#include "hostsim/selector_controls.h"
#include "hostsim/sim_images.h"
#include "hostsim/sim_symbols.h"

namespace hostsim {

namespace {

// The host of the window that was last sent a message: the plug-in sends nearly all its messages
// to one host window, which thus leads straight to its host. A host forgets it when it goes. The
// window manager serves one thread (win32/winuser.h), so one record serves the process.
struct LastHost {
    HWND window = nullptr;
    SimHost* host = nullptr;
};
LastHost g_lastHost;

SimHost* HostOf(HWND window) {
    auto* host = reinterpret_cast<SimHost*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (host) {  // none yet while the window is being created
        g_lastHost = {window, host};
    }
    return host;
}

// A message to a window other than the last one, outside the host range or without a handler on
// the short way.
LRESULT OtherWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    SimHost* host = window == g_lastHost.window ? g_lastHost.host : HostOf(window);
    if (host && message >= SimHost::kFirstMessage && message <= SimHost::kLastMessage) {
        return host->Dispatch(message, wparam, lparam);
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

const HandlerTable& Handlers() {
    static const HandlerTable table = [] {
        HandlerTable built;
        AddToleranceHandlers(built);
        AddMemoryHandlers(built);
        AddCommandHandlers(built);
        AddCoordinateHandlers(built);
        AddDrawingHandlers(built);
        AddDrawingBlockHandlers(built);
        AddListHandlers(built);
        AddEntityRecordHandlers(built);
        AddStyleHandlers(built);
        AddLineEndHandlers(built);
        AddSettingsHandlers(built);
        AddEntityOpsHandlers(built);  // after the record family: 2054 takes issued records only
        AddExtAttrHandlers(built);
        AddDisplayHandlers(built);
        AddAttachedHandlers(built);
        AddGroupHandlers(built);
        AddRegionHandlers(built);
        AddFrameHandlers(built);
        AddSearchHandlers(built);
        AddDimensionHandlers(built);
        AddInputHandlers(built);
        AddUiSupportHandlers(built);
        AddTextCharacterHandlers(built);
        AddImageHandlers(built);  // after the frame family: 1922 keeps its other requests
        AddDialogHandlers(built);
        AddAttrSearchHandlers(built);
        AddViewHandlers(built);
        AddServiceHandlers(built);
        AddSymbolHandlers(built);
        return built;
    }();
    return table;
}

// The handlers by message number, one place per host message: what Dispatch looks up for every
// message, without a search.
class HandlerIndex {
public:
    explicit HandlerIndex(const HandlerTable& table) : entries_(SimHost::kLastMessage - SimHost::kFirstMessage + 1) {
        for (const auto& [message, entry] : table) {
            if (message >= SimHost::kFirstMessage && message <= SimHost::kLastMessage) {
                entries_[message - SimHost::kFirstMessage] = entry;
            }
        }
    }
    // The entries by message - SimHost::kFirstMessage, one per host message.
    const HandlerEntry* Entries() const { return entries_.data(); }

private:
    std::vector<HandlerEntry> entries_;  // by message - SimHost::kFirstMessage; no handle: none
};

const HandlerIndex& Index() {
    static const HandlerIndex index(Handlers());
    return index;
}

// An index of no handlers, one place per host message.
constexpr HandlerEntry kNoHandlers[SimHost::kLastMessage - SimHost::kFirstMessage + 1] = {};

}  // namespace

// Nearly every message goes to the last host window and is a host message with a handler:
// straight to the short way of its host.
LRESULT CALLBACK SimHost::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const UINT place = message - kFirstMessage;  // wraps for a message below the range
    if (window == g_lastHost.window && place <= kLastMessage - kFirstMessage) {
        SimHost& host = *g_lastHost.host;
        const HandlerEntry& handler = host.directHandlers_[place];
        if (handler.handle) {
            return host.DispatchToHandler(handler, message, wparam, lparam);
        }
    }
    return OtherWindowProc(window, message, wparam, lparam);
}

bool HasHandler(UINT message) { return Handlers().count(message) != 0; }

SimHost::SimHost()
    : handlerIndex_(Index().Entries()),
      directHandlers_(handlerIndex_),
      state_(std::make_unique<HostState>()),
      entities_(&state_->entities),
      entityOps_(&state_->entityOps) {
    next_ = &EnterLevel();  // level 0, with level 1 behind it
    RegisterWindowClassOnce(kHostClassName, WindowProc);
    RegisterWindowClassOnce(kViewClassName, DefWindowProcA);
    RegisterSelectorClasses();
    window_ = CreateWindowExA(0, kHostClassName, "KORVAN", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                              nullptr, nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    tolerance_.distance = 1e-6;
    tolerance_.angle = 1e-6;
}

SimHost::~SimHost() {
    if (g_lastHost.window == window_) {
        g_lastHost = {};
    }
    if (window_) {
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

SimLists& SimHost::Lists() { return state_->lists; }
SimGroups& SimHost::Groups() { return state_->groups; }
SimRegions& SimHost::Regions() { return state_->regions; }
SimHostStyles& SimHost::Styles() { return state_->styles; }
SimSettings& SimHost::Settings() { return state_->settings; }

SimStyleTables* SimHost::StyleTables(uint64_t drawing) {
    SimDrawing* found = drawings_.Find(drawing);
    if (!found) {
        return nullptr;
    }
    if (!found->styles) {
        found->styles = &state_->styles.drawings[drawing];
    }
    return found->styles;
}

std::string SimHost::WorkInGroupOf(const std::vector<uint16_t>& layers) {
    SimDrawing* drawing = drawings_.Find(drawings_.Current());
    if (drawing == nullptr || layers.empty()) {
        return "";
    }
    auto same = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); };
    const double scale = drawing->GroupScale(layers[0]);
    for (uint16_t layer : layers) {
        if (!same(drawing->GroupScale(layer), scale)) {
            return "the elements lie in layer groups " + std::to_string(layers[0] / 16) + " and " +
                   std::to_string(layer / 16) + " at different scales";
        }
    }
    const uint16_t current = drawing->CurrentLayer();
    if (same(drawing->GroupScale(current), scale)) {
        return "";
    }
    if (command_.lentLayerDrawing == 0) {
        command_.lentLayerDrawing = drawing->handle;
        command_.userLayer = current;
    }
    drawing->SetCurrentLayer(layers[0]);
    return "";
}

size_t SimHost::EndCommand() {
    if (SimDrawing* drawing = drawings_.Find(command_.lentLayerDrawing)) {
        drawing->SetCurrentLayer(command_.userLayer);
    }
    command_.lentLayerDrawing = 0;
    Settle();
    const std::vector<uint64_t> left = memory_.LiveBlocks();
    for (uint64_t address : left) {
        char text[96];
        std::snprintf(text, sizeof text, "command end: host block 0x%llx of %llu bytes left over",
                      static_cast<unsigned long long>(address),
                      static_cast<unsigned long long>(memory_.SizeOf(address)));
        trace_.AddNote(text);
    }
    return left.size();
}

void SimHost::SetAnswer(UINT message, LRESULT answer, size_t requestBytes) {
    fixedAnswers_[message] = {answer, requestBytes};
    ChooseDirectHandlers();
}

void SimHost::ClearAnswer(UINT message) {
    fixedAnswers_.erase(message);
    ChooseDirectHandlers();
}

void SimHost::ChooseDirectHandlers() {
    directHandlers_ = expected_.uses.empty() && fixedAnswers_.empty() ? handlerIndex_ : kNoHandlers;
}

void SimHost::ExpectNext(std::vector<Use> uses, uint64_t address, std::string diagnostic) {
    Settle();
    expected_ = {std::move(uses), address, std::move(diagnostic)};
    ChooseDirectHandlers();
}

void SimHost::Settle() {
    if (!expected_.uses.empty()) {
        trace_.AddNote(std::move(expected_.diagnostic));
        expected_ = {};
        ChooseDirectHandlers();
    }
}

bool SimHost::MeetsExpectation(UINT message, LPARAM lparam) const {
    for (const Use& use : expected_.uses) {
        if (use.message != message) {
            continue;
        }
        uint64_t named = static_cast<uint64_t>(lparam);
        if (use.slot != kLparam) {
            // The slot is read only within the request size the message's handler declares.
            const HandlerEntry* handler = HandlerAt(message);
            const size_t requestBytes = handler ? handler->requestBytes : 0;
            if (lparam == 0 || (use.slot + 1) * sizeof named > requestBytes) {
                continue;
            }
            std::memcpy(&named, reinterpret_cast<const uint8_t*>(lparam) + use.slot * sizeof named, sizeof named);
        }
        if (named == expected_.address) {
            return true;
        }
    }
    return false;
}

void SimHost::CheckExpectation(UINT message, LPARAM lparam) {
    if (MeetsExpectation(message, lparam)) {
        expected_ = {};
        ChooseDirectHandlers();
    } else {
        Settle();
    }
}

LRESULT SimHost::AnswerByHandler(HostCall& call, const HandlerEntry& handler) {
    if (handler.requestBytes != 0 && !call.TakeRequest(handler.requestBytes)) {
        return call.failure;
    }
    const LRESULT answer = handler.handle(*this, call);
    return call.overrun ? call.failure : answer;
}

// A handler that reads a request answers only when the request could be taken.
LRESULT SimHost::AnswerWithRequest(HostCall& call, const HandlerEntry& handler) {
    return call.TakeRequest(handler.requestBytes) ? handler.handle(*this, call) : call.failure;
}

SimHost::CallLevel& SimHost::EnterLevel() {
    CallLevel* level = next_;
    if (!level) {  // the first message: level 0
        level = levels_.emplace_back(std::make_unique<CallLevel>(*this)).get();
    }
    if (!level->deeper) {
        level->deeper = levels_.emplace_back(std::make_unique<CallLevel>(*this)).get();
    }
    return *level;
}

void SimHost::LeaveOnException(CallLevel& level) {
    level.host.next_ = &level;
    level.call.diagnostic.clear();
    level.call.overrun = false;
}

LRESULT SimHost::Dispatch(UINT message, WPARAM wparam, LPARAM lparam) {
    const UINT place = message - kFirstMessage;  // wraps for a message below the range
    if (place <= kLastMessage - kFirstMessage && directHandlers_[place].handle) {
        return DispatchToHandler(directHandlers_[place], message, wparam, lparam);
    }
    return DispatchInFull(message, wparam, lparam);
}

// Nothing but the handler and the count: the call is renewed in place, the request copied into
// its buffer (a null request record is answered as the full way answers it), and the trace takes
// the message only when it has a finding or is recording. A call at rest has no diagnostic and
// no overrun (every way out of a message leaves it so), which the short way thus need not clear.
LRESULT SimHost::DispatchToHandler(const HandlerEntry& handler, UINT message, WPARAM wparam, LPARAM lparam) {
    CallLevel* level = next_;
    if (!level->deeper) {
        return DispatchInFull(message, wparam, lparam);
    }
    HostCall& call = level->call;
    call.message = message;
    call.wparam = wparam;
    call.lparam = lparam;
    call.failure = handler.failure;
    call.request.clear();
    next_ = level->deeper;
    LRESULT answer;
    try {
        answer = handler.requestBytes == 0 ? handler.handle(*this, call) : AnswerWithRequest(call, handler);
    } catch (...) {
        LeaveOnException(*level);
        throw;
    }
    // From here on only the level is at hand: its host is read from it.
    SimHost& host = level->host;
    host.next_ = level;
    // A diagnostic comes with every overrun (a read past the request).
    if (!call.diagnostic.empty() || host.trace_.Keeps(true, false)) {
        return host.TraceHandled(call, answer);
    }
    host.trace_.CountOnly();
    return answer;
}

LRESULT SimHost::DispatchInFull(UINT message, WPARAM wparam, LPARAM lparam) {
    if (!expected_.uses.empty()) {
        CheckExpectation(message, lparam);
    }
    const HandlerEntry* handler = HandlerAt(message);
    CallLevel& level = EnterLevel();
    HostCall& call = level.call;
    call.Renew(message, wparam, lparam, handler ? handler->failure : 0);
    LRESULT answer;
    bool handled = true;
    next_ = level.deeper;
    try {
        answer = Answer(call, handler, handled);
    } catch (...) {
        LeaveOnException(level);
        throw;
    }
    next_ = &level;
    call.overrun = false;  // the answer has taken it
    if (trace_.Keeps(handled, !call.diagnostic.empty())) {
        Trace(call, answer, handled);
    } else {
        trace_.CountOnly();
    }
    return answer;
}

LRESULT SimHost::TraceHandled(HostCall& call, LRESULT answer) {
    if (call.overrun) {
        answer = call.failure;
        call.overrun = false;
    }
    Trace(call, answer, true);
    return answer;
}

void SimHost::Trace(HostCall& call, LRESULT answer, bool handled) {
    TraceEntry entry;
    entry.message = call.message;
    entry.wparam = call.wparam;
    entry.lparam = call.lparam;
    entry.request = call.request.Copy();
    entry.answer = answer;
    entry.handled = handled;
    entry.diagnostic = std::move(call.diagnostic);
    trace_.Add(std::move(entry));
    call.diagnostic.clear();  // the call comes to rest
}

LRESULT SimHost::Answer(HostCall& call, const HandlerEntry* handler, bool& handled) {
    const auto fixed = fixedAnswers_.find(call.message);
    if (fixed == fixedAnswers_.end()) {
        handled = handler != nullptr;
        return handler ? AnswerByHandler(call, *handler) : 0;
    }
    // A handler whose requests differ in size by word parameter copies them itself (0 here); a
    // fixed answer's request size then stands.
    const size_t handlerBytes = handler ? handler->requestBytes : 0;
    const size_t requestBytes = handlerBytes != 0 ? handlerBytes : fixed->second.requestBytes;
    if (requestBytes != 0 && call.lparam != 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(call.lparam);
        call.request.assign(bytes, bytes + requestBytes);
    }
    handled = true;
    return fixed->second.answer;
}

void RequestBytes::AssignLarge(const uint8_t* first, size_t bytes) {
    large_.assign(first, first + bytes);
    data_ = large_.data();
    size_ = bytes;
}

void RequestBytes::append(const uint8_t* first, const uint8_t* last) {
    std::vector<uint8_t> joined = Copy();
    joined.insert(joined.end(), first, last);
    assign(joined.data(), joined.data() + joined.size());
}

LRESULT HostCall::Fail(const char* text) { return Fail(std::string(text)); }

void HostCall::NoteNullRequest() { Fail("null request record"); }

void HostCall::NoteOverrun(size_t offset, size_t bytes) {
    if (!overrun) {
        Fail("read of bytes " + std::to_string(offset) + " to " + std::to_string(offset + bytes) +
             " past the request of " + std::to_string(request.size()) + " bytes");
    }
    overrun = true;
}

void HostCall::NoteStrayBytes(size_t index, size_t bytes, uint64_t slot) {
    char text[96];
    std::snprintf(text, sizeof text, "slot %zu holds a %zu-bit value with stray upper bytes (0x%016llx)", index,
                  bytes * 8, static_cast<unsigned long long>(slot));
    Fail(text);
}

}  // namespace hostsim
