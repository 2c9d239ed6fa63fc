// The substitute host: a window of class "KORVAN" whose window procedure answers the host
// messages (1500 to 2600) over an in-memory state: tolerance record, strict host memory, command
// state, drawing store and coordinate model. Every message is dispatched by number to a handler
// of its family and recorded in the trace.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <unordered_map>
#include <vector>

#include "host/host_tolerance.h"
#include "hostsim/drawing_store.h"
#include "hostsim/message_trace.h"
#include "hostsim/sim_memory.h"
#include "win32/wintypes.h"

namespace hostsim {

// What the host keeps for the running command and its modes.
struct CommandState {
    int32_t commandId = 0;
    bool refuseCommands = false;  // 1772 answers 0 for every id
    int64_t startValue = 0;       // answer of 1986
    int64_t busy = 0;             // set by 2158
    int32_t sizeMode = 1;         // 1860: 1 drawing units, 2 paper units
    int32_t mode1774 = 0;
    int32_t uiLanguage = 1041;       // 1724
    int32_t textWidthMode = 1;       // 2117: widths per character kind
    int32_t lengthUnit = 0;          // 1907 wparam 1
    int32_t angleUnit = 0;           // 1907 wparam 2
    int32_t valueUnit = 0;           // 1907 wparam 3
    int32_t candidateAnswer = 1;     // 1568: the user accepts the candidate
    int32_t inputEvents = 0;         // waiting input events (1798)
    int32_t multiDocument = 1;       // answer of 1994
    int32_t activateNewWindows = 1;  // answer of 1918 wparam 0
    // What 1922 wparam 0 fills for an import started with paths: count, first, last, log mode,
    // discard images (all 0: not part of a file-manager batch).
    int32_t importBatch[5] = {};
    // The host's switches that 2019 answers by subcode (0 to 15); the host does not publish what they mean.
    int64_t switches[16] = {};
    bool switch2502 = false;  // 2502 keeps its lparam
    // The walk of a drawing's windows: 1525 starts it, 1526 steps it.
    uint64_t windowWalkDrawing = 0;
    size_t windowWalkStep = 0;
    // The first entity the running command made (0 before it makes one, from its confirmation on):
    // what it made is its own work, which it changes and deletes on any layer.
    uint64_t firstOwnEntity = 0;
    // The user's current layer while a command works in the layer group of the elements it picked
    // (WorkInGroupOf): the drawing and the layer that EndCommand makes current again.
    uint64_t lentLayerDrawing = 0;
    uint16_t userLayer = 0;
};

// Stored coordinates = plug-in coordinates x the scale of the layer group (identity by default).
struct CoordinateModel {
    uint16_t flags = 0;  // answer of 1773
    std::array<double, 68> groupScale;
    CoordinateModel() { groupScale.fill(1.0); }
};

// Current attributes that new entities get (1826 to 1829). New texts are 2.5 high with width
// factor 1, their directions along x.
struct CurrentAttributes {
    uint8_t entity[8] = {0, 0, 1, 0, 1, 1, 0, 0};  // colour 1, line type 1, width 1
    uint8_t text[128] = {};
    CurrentAttributes() {
        // Offsets in the block (record offset - 24): base, second and third direction cosines,
        // height, width factor.
        for (auto [offset, value] : {std::pair{22, 1.0}, {38, 1.0}, {112, 1.0}, {54, 2.5}, {62, 1.0}}) {
            std::memcpy(text + offset, &value, sizeof value);
        }
    }
};

class SimHost;
class SimEntities;
class SimLists;
class SimGroups;
class SimRegions;
struct SimHostStyles;
struct SimStyleTables;
struct SimSettings;
struct SimEntityOps;
struct HostState;

// The request of a message as its handler reads it: a copy of the record's bytes, kept in the
// call's own fixed buffer when they fit (nearly every request is a few slots) and in a vector only
// beyond that, so that taking a request costs a copy and no allocation or bookkeeping.
class RequestBytes {
public:
    static constexpr size_t kInlineBytes = 64;

    RequestBytes() = default;
    RequestBytes(const RequestBytes&) = delete;
    RequestBytes& operator=(const RequestBytes&) = delete;

    const uint8_t* data() const { return data_; }
    uint8_t* data() { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const uint8_t* begin() const { return data_; }
    const uint8_t* end() const { return data_ + size_; }
    void clear() { size_ = 0; }
    // The bytes from `first` to `last` (not within this request's own bytes).
    void assign(const uint8_t* first, const uint8_t* last) {
        const auto bytes = static_cast<size_t>(last - first);
        if (bytes > kInlineBytes) {
            AssignLarge(first, bytes);
            return;
        }
        data_ = inline_;
        size_ = bytes;
        std::memcpy(inline_, first, bytes);
    }
    // Adds the bytes from `first` to `last` after the request's.
    void append(const uint8_t* first, const uint8_t* last);
    // A copy of the bytes for keeping (the buffer serves the next message).
    std::vector<uint8_t> Copy() const { return {begin(), end()}; }

private:
    void AssignLarge(const uint8_t* first, size_t bytes);

    uint8_t* data_ = inline_;  // inline_ or large_'s bytes
    size_t size_ = 0;
    alignas(8) uint8_t inline_[kInlineBytes];
    std::vector<uint8_t> large_;
};

// One message as a handler sees it. A handler that copies its request itself (variable size)
// fills `request` with `TakeRequest` before it changes anything; the request is then read
// through `Slot` and `Value`, which never read past it.
struct HostCall {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    RequestBytes request;
    std::string diagnostic;
    LRESULT failure = 0;   // the answer that means failure for this message
    bool overrun = false;  // a read past the request: the answer becomes the failure answer

    HostCall(UINT message_, WPARAM wparam_, LPARAM lparam_, LRESULT failure_ = 0)
        : message(message_), wparam(wparam_), lparam(lparam_), failure(failure_) {}
    // Makes the call a new message, keeping its buffers (the host reuses one call per depth of
    // nested messages, so a message costs no allocation).
    void Renew(UINT message_, WPARAM wparam_, LPARAM lparam_, LRESULT failure_) {
        message = message_;
        wparam = wparam_;
        lparam = lparam_;
        failure = failure_;
        overrun = false;
        request.clear();
        diagnostic.clear();
    }

    template <typename T>
    T* Record() const {
        return reinterpret_cast<T*>(lparam);
    }
    // Records misuse and gives the failure answer.
    LRESULT Fail(std::string text) {
        diagnostic = std::to_string(message) + ": " + text;
        return failure;
    }
    // The same for a fixed text: out of line, so that a handler that may fail builds no string
    // on its way to the answer.
    LRESULT Fail(const char* text);
    // Copies `bytes` bytes of the record at lparam as the request; false (with the diagnostic)
    // for a null record.
    bool TakeRequest(size_t bytes) {
        if (lparam == 0) {
            NoteNullRequest();
            return false;
        }
        const auto* from = reinterpret_cast<const uint8_t*>(lparam);
        request.assign(from, from + bytes);
        return true;
    }
    // The value at a byte offset of the request; past its end the read is misuse: 0, the
    // diagnostic, and the failure answer.
    template <typename T>
    T Value(size_t offset) {
        T value{};
        if (offset + sizeof(T) > request.size()) {
            NoteOverrun(offset, sizeof(T));
            return value;
        }
        std::memcpy(&value, request.data() + offset, sizeof(T));
        return value;
    }
    // The 64-bit slot `index` of the request.
    uint64_t Slot(size_t index) { return Value<uint64_t>(index * 8); }
    // A slot that holds a narrower integer T at its start: the value. The sender zero- or
    // sign-extends it to the whole slot; upper bytes that are neither are misuse (the diagnostic;
    // the value is still answered from the low bytes).
    template <typename T>
    T Narrow(size_t index) {
        static_assert(std::is_integral_v<T> && sizeof(T) < 8);
        const uint64_t slot = Slot(index);
        const auto low = static_cast<std::make_unsigned_t<T>>(slot);
        const auto zeroExtended = static_cast<uint64_t>(low);
        const auto signExtended = static_cast<uint64_t>(static_cast<int64_t>(static_cast<std::make_signed_t<T>>(low)));
        if (!overrun && slot != zeroExtended && slot != signExtended) {
            NoteStrayBytes(index, sizeof(T), slot);
        }
        return static_cast<T>(low);
    }

private:
    // The diagnostics of misuse, out of the way of the reads that nearly always succeed.
    void NoteNullRequest();
    void NoteOverrun(size_t offset, size_t bytes);
    void NoteStrayBytes(size_t index, size_t bytes, uint64_t slot);
};

using HostHandler = LRESULT (*)(SimHost& host, HostCall& call);

struct HandlerEntry {
    HostHandler handle = nullptr;
    size_t requestBytes = 0;  // bytes at lparam copied into the trace; 0: lparam is a value
    LRESULT failure = 0;      // the answer that means failure
};

using HandlerTable = std::unordered_map<UINT, HandlerEntry>;

class SimHost {
public:
    SimHost();
    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;
    ~SimHost();

    HWND Window() const { return window_; }
    MessageTrace& Trace() { return trace_; }
    SimMemory& Memory() { return memory_; }
    DrawingStore& Drawings() { return drawings_; }
    CommandState& Command() { return command_; }
    CoordinateModel& Coordinates() { return coordinates_; }
    CurrentAttributes& Attributes() { return attributes_; }
    HostToleranceRecord& Tolerance() { return tolerance_; }

    // What the host keeps of its drawings beside the drawing store (host_state.h).
    HostState& State() { return *state_; }
    // Nearly every entity message asks for the entities: reached without a call.
    SimEntities& Entities() { return *entities_; }
    SimLists& Lists();
    SimGroups& Groups();
    SimRegions& Regions();
    SimHostStyles& Styles();
    // The style tables of a drawing the store knows; null for any other handle.
    SimStyleTables* StyleTables(uint64_t drawing);
    SimSettings& Settings();
    SimEntityOps& EntityOps() { return *entityOps_; }

    // Answers a message with a fixed value instead of its handler (for messages whose meaning
    // only the real host knows). For a message without a handler, `requestBytes` at lparam are
    // copied into the trace.
    void SetAnswer(UINT message, LRESULT answer, size_t requestBytes = 0);
    void ClearAnswer(UINT message);

    // An editing command works where the elements it picked stand: what it makes stands on their
    // sheet, in their group's units, as do the numbers it is given (points, radii, distances). When
    // their layers (`layers`, the first picked first) lie in a group at another scale than the
    // current layer's, the first one becomes the current layer of the current drawing until the
    // command ends; elements in groups at the current layer's scale leave the current layer as it
    // is. Answers why the command cannot work, with nothing changed, when the layers lie in groups
    // at different scales (no one unit serves them), else an empty text.
    std::string WorkInGroupOf(const std::vector<uint16_t>& layers);

    // Ends a command: every host block still live is reported in the trace and counted, and the
    // current layer that WorkInGroupOf changed is the user's again.
    size_t EndCommand();

    // A message whose meaning shows only in the one that follows it: the next message must be one
    // of `uses`, naming `address` (as lparam, or in its 64-bit request slot), else `diagnostic` is
    // noted in the trace.
    static constexpr size_t kLparam = ~size_t{0};
    struct Use {
        UINT message;
        size_t slot;  // kLparam: lparam itself
    };
    void ExpectNext(std::vector<Use> uses, uint64_t address, std::string diagnostic);
    // Notes a pending expectation that no message came to meet (before findings are read).
    void Settle();

    // Answers one host message; called by the window procedure.
    LRESULT Dispatch(UINT message, WPARAM wparam, LPARAM lparam);

    // Scratch record of the last record conversion (2198); its address is the answer.
    uint8_t* ConversionBuffer() { return conversion_.data(); }

    // Host messages lie in this range; others go to the default window procedure.
    static constexpr UINT kFirstMessage = 1500;
    static constexpr UINT kLastMessage = 2600;

private:
    // The window procedure of the host's class: a host message to the window of the last message
    // goes straight to the short way of its host.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // A message that no handler alone answers, or that meets an expectation, a fixed answer or a
    // missing request: the full way, with every check.
    LRESULT DispatchInFull(UINT message, WPARAM wparam, LPARAM lparam);
    // A message with a handler while no expectation and no fixed answer stand: the way of nearly
    // every message, kept short.
    LRESULT DispatchToHandler(const HandlerEntry& handler, UINT message, WPARAM wparam, LPARAM lparam);
    // The answer of a message; `handled` false for one that no handler or fixed answer knows.
    LRESULT Answer(HostCall& call, const HandlerEntry* entry, bool& handled);
    // The answer of a message that has a handler and no fixed answer.
    LRESULT AnswerByHandler(HostCall& call, const HandlerEntry& entry);
    // The handler's answer to a message with a request, on the short way: the request copied
    // first (the failure answer, with the diagnostic, for a null request record).
    LRESULT AnswerWithRequest(HostCall& call, const HandlerEntry& entry);
    // Meets or settles the expectation that the message follows (see ExpectNext).
    void CheckExpectation(UINT message, LPARAM lparam);
    bool MeetsExpectation(UINT message, LPARAM lparam) const;
    // Counts the message in the trace, or keeps it there when the trace keeps it.
    void Trace(HostCall& call, LRESULT answer, bool handled);
    // Keeps a handled message in the trace, with its diagnostic or while the trace records; its
    // answer (the failure answer after a read past the request).
    LRESULT TraceHandled(HostCall& call, LRESULT answer);
    // Points the short way's index at the handlers, or at none while an expectation or a fixed
    // answer stands; called whenever either changes.
    void ChooseDirectHandlers();

    // The call of the messages answered at one depth of nesting (a handler may send a message in
    // turn), renewed for each message: a request is copied into its call's buffer and the trace
    // takes its own copy only of what it keeps, so a message costs no allocation. Each level
    // leads to the next deeper one once a message has been answered at its depth.
    // A level knows its host, so that the short way keeps only the level across the handler.
    struct CallLevel {
        explicit CallLevel(SimHost& host_) : host(host_) {}
        HostCall call{0, 0, 0};
        CallLevel* deeper = nullptr;
        SimHost& host;
    };
    std::vector<std::unique_ptr<CallLevel>> levels_;  // by depth
    CallLevel* next_ = nullptr;                       // the level of the next message
    // The level the next message takes, its deeper level made if there is none yet.
    CallLevel& EnterLevel();
    // Makes a level the next one again, its call at rest, when an exception leaves its handler.
    static void LeaveOnException(CallLevel& level);
    // The handlers by message - kFirstMessage (see HandlerAt).
    const HandlerEntry* handlerIndex_;
    // What the short way reads: handlerIndex_, or an index of no handlers while an expectation or
    // a fixed answer stands, so that every message then takes the full way.
    const HandlerEntry* directHandlers_;

    struct NextMessage {
        std::vector<Use> uses;  // empty: nothing expected
        uint64_t address = 0;
        std::string diagnostic;
    };
    NextMessage expected_;

    HWND window_ = nullptr;
    MessageTrace trace_;
    SimMemory memory_;
    DrawingStore drawings_;
    CommandState command_;
    CoordinateModel coordinates_;
    CurrentAttributes attributes_;
    HostToleranceRecord tolerance_{};
    std::unique_ptr<HostState> state_;
    SimEntities* entities_;    // in state_
    SimEntityOps* entityOps_;  // in state_
    struct FixedAnswer {
        LRESULT answer;
        size_t requestBytes;
    };
    std::unordered_map<UINT, FixedAnswer> fixedAnswers_;
    std::array<uint8_t, 228> conversion_{};
    // The handler of a host message; null for one without.
    const HandlerEntry* HandlerAt(UINT message) const {
        const UINT place = message - kFirstMessage;  // wraps for a message below the range
        if (place > kLastMessage - kFirstMessage || !handlerIndex_[place].handle) return nullptr;
        return &handlerIndex_[place];
    }
};

// The drawing and the buffer of a {drawing, address} request; null with the failure diagnostic
// when the drawing is unknown or the address null (named by `bufferName`).
SimDrawing* RequestedDrawing(SimHost& host, HostCall& call, uint8_t** buffer, const char* bufferName);

// Whether the substitute host registers a handler for `message`.
bool HasHandler(UINT message);

// The families of handlers, one file each.
void AddToleranceHandlers(HandlerTable& table);
void AddMemoryHandlers(HandlerTable& table);
void AddCommandHandlers(HandlerTable& table);
void AddCoordinateHandlers(HandlerTable& table);
void AddDrawingHandlers(HandlerTable& table);
void AddDrawingBlockHandlers(HandlerTable& table);
void AddFrameHandlers(HandlerTable& table);
void AddTextCharacterHandlers(HandlerTable& table);  // 2166
void AddDialogHandlers(HandlerTable& table);         // 1569

// The registered window class names.
constexpr const char* kHostClassName = "KORVAN";
constexpr const char* kViewClassName = "KORVANVIEW";

}  // namespace hostsim
