// Handlers of the entity operations: owner drawing (2031), reference resolution (2037), new
// records (2034, 2035, 2050), taking a record (2054: records the host issued and a replacement's
// own buffer), overwriting (2038, with deep copies), deletion (2036, 2051, out of the entity's
// owner) and the text, array and string hand-overs (2039, 2052, 2487, 2490).
#include <cstring>

#include "host/host_entity_record.h"
#include "host/host_messages.h"

#include "hostsim/sim_entities.h"
#include "hostsim/sim_entity_ops.h"
#include "hostsim/sim_groups.h"
#include "hostsim/sim_host.h"

namespace hostsim {

namespace {

constexpr size_t kTextField = 220;
constexpr size_t kSplineFields[3] = {60, 68, 76};
constexpr size_t kImageFields[3] = {130, 138, 146};

uint16_t TypeOf(uint64_t entity) {
    uint16_t type = 0;
    std::memcpy(&type, reinterpret_cast<const uint8_t*>(entity) + 16, sizeof type);
    return type;
}

const void* FieldAddress(const uint8_t* record, size_t field) {
    uint64_t address = 0;
    std::memcpy(&address, record + field, sizeof address);
    return reinterpret_cast<const void*>(address);
}

LRESULT OwnerDrawing(SimHost& host, HostCall& call) {
    const SimEntity* entity = NamedEntity(host, call, static_cast<uint64_t>(call.lparam));
    return entity ? static_cast<LRESULT>(entity->drawing) : 0;
}

// {drawing, handle, sub}: a live handle with sub-index 0 is itself; the handle -1 with sub-index
// n is the drawing's nth entity (from 1); anything else is no entity.
LRESULT Resolve(SimHost& host, HostCall& call) {
    const uint64_t handle = call.Slot(1);
    const auto sub = static_cast<int64_t>(call.Slot(2));
    SimEntities& entities = host.Entities();
    if (sub == 0 && handle != 0 && handle != ~uint64_t{0}) {
        // An address that is no entity's resolves to none; a deleted one is a read after delete.
        if (entities.IsDeleted(handle)) {
            NamedEntity(host, call, handle);
        }
        return entities.Find(handle) ? static_cast<LRESULT>(handle) : 0;
    }
    if (handle == ~uint64_t{0} && sub > 0) {
        const std::vector<uint64_t> handles = entities.Handles(call.Slot(0) ? call.Slot(0) : host.Drawings().Current());
        return static_cast<size_t>(sub) <= handles.size() ? static_cast<LRESULT>(handles[sub - 1]) : 0;
    }
    return 0;
}

LRESULT NewRecord(SimHost& host, HostCall& call, uint64_t drawing, uint64_t size) {
    if (!host.Drawings().Find(drawing)) {
        return call.Fail("unknown drawing");
    }
    if (size == 0 || size > SimEntities::kRecordBytes) {
        return call.Fail("record size out of range");
    }
    const uint64_t entity = host.Entities().Create(drawing, nullptr, size);
    uint64_t& firstOwn = host.Command().firstOwnEntity;
    if (firstOwn == 0) {
        firstOwn = entity;
    }
    return static_cast<LRESULT>(entity);
}

// The user edits only what lies on editable layers, and the host lets no command change or
// delete anything else there; what the running command made itself (an import's inserted
// blocks, an export's temporary figures) is its own to change on any layer. Handles grow with
// creation order, so the command's own are those from the first it made on. A refusal is the
// host's answer to a locked layer, no misuse.
bool MayEdit(SimHost& host, uint64_t entity) {
    const uint64_t firstOwn = host.Command().firstOwnEntity;
    if (firstOwn != 0 && entity >= firstOwn) {
        return true;
    }
    const SimDrawing* drawing = host.Drawings().Find(host.Entities().Find(entity)->drawing);
    return drawing == nullptr || drawing->LayerEditable(host_record::Layer(reinterpret_cast<const uint8_t*>(entity)));
}

LRESULT NewEntity(SimHost& host, HostCall& call) { return NewRecord(host, call, call.Slot(0), call.Slot(1)); }

LRESULT NewEntityAt(SimHost& host, HostCall& call) {
    if (!NamedEntity(host, call, call.Slot(1))) {
        return 0;
    }
    return NewRecord(host, call, call.Slot(0), call.Slot(2));
}

// 2054 of a record that is no live entity of the host's.
LRESULT TakeOther(SimHost& host, HostCall& call) {
    if (host.Entities().IsDeleted(static_cast<uint64_t>(call.lparam))) {
        NamedEntity(host, call, static_cast<uint64_t>(call.lparam));
        return 0;
    }
    // The plug-in prepares records in buffers of its own with the same store step: a replacement
    // overwrites its target from the buffer next (2038 {target, buffer}), a record outside the
    // drawing is drawn next (2078, 2083, or 2264 to erase it). A record the host did not issue
    // that is not used so is answered as taken, so that the caller goes on, but kept nowhere and
    // noted.
    host.ExpectNext({{kMsgOverwriteEntity, 1},
                     {kMsgDrawRecord, SimHost::kLparam},
                     {kMsgDrawRecordSample, 2},
                     {kMsgEntityFlags2264, 1}},
                    static_cast<uint64_t>(call.lparam), "2054: ignored: a record the host did not issue");
    return 1;
}

// 2054 takes only records that the host itself handed out.
LRESULT TakeIssued(SimHost& host, HostCall& call) {
    if (call.lparam == 0) {
        return call.Fail("null record");
    }
    SimEntity* entity = host.Entities().Find(static_cast<uint64_t>(call.lparam));
    if (!entity) {
        return TakeOther(host, call);
    }
    entity->complete = true;
    return 1;
}

// Deep copies of the text, arrays or strings that the record at `source` points at.
void CopyData(SimHost& host, uint64_t entity, const uint8_t* source) {
    const uint16_t type = TypeOf(entity);
    if (type == 5) {
        TakeCopy(host, entity, 0, kTextField, FieldAddress(source, kTextField), 0);
    }
    for (int i = 0; i < 3 && (type == 10 || type == 11); ++i) {
        const size_t field = type == 10 ? kSplineFields[i] : kImageFields[i];
        const size_t bytes = ArrayBytes(source, i);
        const void* from = FieldAddress(source, field);
        TakeCopy(host, entity, i, field, (type == 10 && bytes == 0) ? nullptr : from, bytes);
    }
}

// {target, new data}: the data from byte 16 on replaces the target's; the host's copies of the
// old text and arrays are freed and the new ones copied.
LRESULT Overwrite(SimHost& host, HostCall& call) {
    const uint64_t target = call.Slot(0);
    const auto* data = reinterpret_cast<const uint8_t*>(call.Slot(1));
    if (!NamedEntity(host, call, target)) {
        return 0;
    }
    if (!data) {
        return call.Fail("null data");
    }
    if (!MayEdit(host, target)) {
        return 0;
    }
    std::memmove(reinterpret_cast<uint8_t*>(target) + 16, data + 16, SimEntities::kRecordBytes - 16);
    CopyData(host, target, data);
    return 1;
}

// What the entity holds beside its record goes with it, a group's or composite's members are
// released as by dissolving, and the entity leaves its owner; an owner that it leaves without
// members goes as well, and leaves its own owner in turn.
void DeleteFromOwner(SimHost& host, uint64_t entity) {
    SimGroups& groups = host.Groups();
    for (uint64_t next = entity; next != 0;) {
        const uint64_t owner = groups.OwnerOf(next);
        if (owner != 0) groups.Remove(owner, next);
        groups.Dissolve(next);
        ReleaseEntityData(host, next);
        host.Entities().Delete(next);
        const SimGroup* left = owner != 0 ? groups.Find(owner) : nullptr;
        next = left != nullptr && left->count == 0 && host.Entities().Find(owner) != nullptr ? owner : 0;
    }
}

LRESULT Delete(SimHost& host, HostCall& call) {
    const uint64_t entity = call.Slot(1);
    if (!NamedEntity(host, call, entity) || !MayEdit(host, entity)) {
        return 0;
    }
    DeleteFromOwner(host, entity);
    return 1;
}

// {drawing, entity, text}: wparam 0 attaches a copy, 2 releases it.
LRESULT HandText(SimHost& host, HostCall& call) {
    const uint64_t entity = call.Slot(1);
    if (!NamedEntity(host, call, entity)) {
        return 0;
    }
    if (TypeOf(entity) != 5) {
        return call.Fail("no text entity");
    }
    const void* text = call.wparam == 0 ? reinterpret_cast<const void*>(call.Slot(2)) : nullptr;
    TakeCopy(host, entity, 0, kTextField, text, 0);
    return 1;
}

// {drawing, entity, three addresses}: wparam 0 and 4 attach copies, 2 and 5 release them.
LRESULT HandArrays(SimHost& host, HostCall& call) {
    const uint64_t entity = call.Slot(1);
    const uint16_t wanted = call.message == kMsgSplineArrays ? 10 : 11;
    if (!NamedEntity(host, call, entity)) {
        return 0;
    }
    if (TypeOf(entity) != wanted) {
        return call.Fail("entity of another type");
    }
    const bool attach = call.wparam == 0 || call.wparam == 4;
    uint8_t source[SimEntities::kRecordBytes];
    std::memcpy(source, reinterpret_cast<const void*>(entity), sizeof source);
    for (int i = 0; i < 3; ++i) {
        const size_t field = wanted == 10 ? kSplineFields[i] : kImageFields[i];
        const uint64_t address = attach ? call.Slot(2 + i) : 0;
        std::memcpy(source + field, &address, sizeof address);
    }
    CopyData(host, entity, source);
    return 1;
}

}  // namespace

void AddEntityOpsHandlers(HandlerTable& table) {
    table[kMsgOwnerDrawing] = {OwnerDrawing, 0};
    table[kMsgResolveEntity] = {Resolve, 24};
    table[kMsgAddEntity] = {NewEntity, 16};
    table[kMsgAddWorkEntity] = {NewEntity, 16};
    table[kMsgAddEntityAt] = {NewEntityAt, 24};
    table[kMsgTakeIntoDrawing] = {TakeIssued, 0};
    table[kMsgOverwriteEntity] = {Overwrite, 16};
    table[kMsgDeleteEntity] = {Delete, 16};
    table[kMsgDeleteWorkEntity] = {Delete, 16};
    table[kMsgAddEntityText] = {HandText, 24};
    table[kMsgWorkEntityText] = {HandText, 24};
    table[kMsgSplineArrays] = {HandArrays, 40};
    table[kMsgImageStrings] = {HandArrays, 40};
}

}  // namespace hostsim
