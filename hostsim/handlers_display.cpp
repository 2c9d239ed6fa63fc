// Handlers of the display family. The substitute draws nothing: redraws (2074) and highlights
// (2204) answer 1 for a live entity, the flag messages (2264 set, 2265 clear, 2266 test) change
// the record's flag word, records outside the drawing are drawn (2078, and 2083 as a sample) from
// the caller's buffer, the temporary pen (2206) is kept and what is drawn with it (2205)
// remembered, lists are shown (2075, 2076), style samples (2080) and region displays (2352, 2354)
// accepted, and the message line (1554) keeps its texts; 1985 answers 0, so the plug-in shows its
// texts on the message line, and message boxes are owned by the host window (1716).
#include <cstring>

#include "host/host_entity_size.h"
#include "host/host_messages.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_entity_ops.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_lists.h"

namespace hostsim {

namespace {

LRESULT LiveEntity(SimHost& host, HostCall& call) {
    return NamedEntity(host, call, static_cast<uint64_t>(call.lparam)) ? 1 : 0;
}

constexpr uint32_t kEraseDrawBit = 0x20000000;
constexpr uint16_t kOwnPen = 0xFFFF;

// Erasing a record outside the drawing: the erase-draw bit is set on it (2264), it is drawn
// (2078, next) and the bit is cleared (2265). The host takes the bit for that draw only.
bool ErasesRecord(SimHost& host, HostCall& call, uint64_t record, uint32_t bits) {
    SimEntities& entities = host.Entities();
    if (bits != kEraseDrawBit || record == 0 || entities.Find(record) || entities.IsDeleted(record)) {
        return false;
    }
    uint64_t& erased = host.EntityOps().erasedRecord;
    if (call.message == kMsgEntityFlags2264) {
        erased = record;
        host.ExpectNext({{kMsgDrawRecord, SimHost::kLparam}}, record,
                        "2264: unknown entity (a record outside the drawing that is not drawn next)");
        return true;
    }
    if (call.message == kMsgEntityFlags2265 && erased == record) {
        erased = 0;
        return true;
    }
    return false;
}

// {bits, entity}.
LRESULT Flags(SimHost& host, HostCall& call) {
    const uint64_t entity = call.Slot(1);
    const auto bits = static_cast<uint32_t>(call.Slot(0));
    if (ErasesRecord(host, call, entity, bits)) {
        return 1;
    }
    if (!NamedEntity(host, call, entity)) {
        return 0;
    }
    uint8_t* record = host.Entities().Record(entity);
    uint32_t flags = 0;
    std::memcpy(&flags, record, sizeof flags);
    if (call.message == kMsgEntityFlags2266) {
        return (flags & bits) == bits ? 1 : 0;
    }
    flags = call.message == kMsgEntityFlags2264 ? (flags | bits) : (flags & ~bits);
    std::memcpy(record, &flags, sizeof flags);
    return 1;
}

// A record that is not part of the drawing (a preview) is drawn from the caller's buffer.
LRESULT DrawnRecord(HostCall& call, const uint8_t* record) {
    if (!record) {
        return call.Fail("null record");
    }
    uint16_t type = 0;
    std::memcpy(&type, record + 16, sizeof type);
    return HostEntityRecordSize(type) != 0 ? 1 : call.Fail("record of no entity type " + std::to_string(type));
}

// wparam is the drawing mode.
LRESULT DrawRecord(SimHost&, HostCall& call) { return DrawnRecord(call, call.Record<const uint8_t>()); }

// {address of a double, value, record}: a sample of the record.
LRESULT DrawSample(SimHost&, HostCall& call) {
    return DrawnRecord(call, reinterpret_cast<const uint8_t*>(call.Slot(2)));
}

// wparam 1 sets the colour, 11 the line type (below 16, or 0xFFFF for the entity's own); the
// answer is the previous value.
LRESULT TemporaryPen(SimHost& host, HostCall& call) {
    SimEntityOps& ops = host.EntityOps();
    if (call.wparam != 1 && call.wparam != 11) {
        return call.Fail("unknown pen subcode " + std::to_string(call.wparam));
    }
    const auto value = static_cast<uint64_t>(call.lparam);
    if (value >= 16 && value != kOwnPen) {
        return call.Fail("temporary pen outside the palette");
    }
    uint16_t& pen = call.wparam == 1 ? ops.penColour : ops.penLineType;
    const uint16_t previous = pen;
    pen = static_cast<uint16_t>(value);
    return previous;
}

// wparam 1 (and the second form, 2) draws an entity or a list with the temporary pen, 0 takes
// that drawing away.
LRESULT DrawTemporary(SimHost& host, HostCall& call) {
    const auto what = static_cast<uint64_t>(call.lparam);
    if (call.wparam > 2) {
        return call.Fail("unknown subcode " + std::to_string(call.wparam));
    }
    if (!host.Lists().Find(what) && !NamedEntity(host, call, what)) {
        return 0;
    }
    std::set<uint64_t>& drawn = host.EntityOps().drawnTemporarily;
    if (call.wparam == 0) {
        drawn.erase(what);
    } else {
        drawn.insert(what);
    }
    return 1;
}

// Showing (2075) or refreshing (2076) the entities of a list; nothing is drawn.
LRESULT ShowList(SimHost& host, HostCall& call) {
    return host.Lists().Find(static_cast<uint64_t>(call.lparam)) ? 1 : call.Fail("unknown list");
}

// A colour or line sample drawn into the device context of an owner-drawn item (36 bytes, the
// device context first).
LRESULT StyleSample(SimHost&, HostCall& call) { return call.Slot(0) != 0 ? 1 : call.Fail("null device context"); }

// The display of a live entity's fill region (2352, 2354).
LRESULT RegionDisplay(SimHost& host, HostCall& call) { return LiveEntity(host, call); }

// The owner of the plug-in's message boxes: the host's main window.
LRESULT MainWindow(SimHost& host, HostCall&) { return reinterpret_cast<LRESULT>(host.Window()); }

LRESULT MessageLine(SimHost& host, HostCall& call) {
    const auto* text = reinterpret_cast<const char*>(call.lparam);
    if (!text) {
        return call.Fail("null text");
    }
    host.EntityOps().messages.emplace_back(text);
    return 1;
}

LRESULT NotShown(SimHost&, HostCall&) { return 0; }

}  // namespace

void AddDisplayHandlers(HandlerTable& table) {
    table[kMsgLiveEntity] = {LiveEntity, 0};
    table[kMsgLiveEntity2204] = {LiveEntity, 0};
    table[kMsgEntityFlags2264] = {Flags, 16};
    table[kMsgEntityFlags2265] = {Flags, 16};
    table[kMsgEntityFlags2266] = {Flags, 16};
    table[kMsgDrawRecord] = {DrawRecord, 0};
    table[kMsgDrawRecordSample] = {DrawSample, 24};
    table[kMsgTemporaryPen] = {TemporaryPen, 0};
    table[kMsgDrawTemporary] = {DrawTemporary, 0};
    table[kMsgShowEntityList] = {ShowList, 0};
    table[kMsgRefreshEntityList] = {ShowList, 0};
    table[kMsgDrawStyleSample] = {StyleSample, 36};
    table[kMsgEntity2352] = {RegionDisplay, 0};
    table[kMsgEntity2354] = {RegionDisplay, 0};
    table[kMsgShowErrorMessage] = {MainWindow, 0};
    table[kMsgMessageLine] = {MessageLine, 0};
    table[kMsgNotShown] = {NotShown, 0};
}

}  // namespace hostsim
