// The substitute host's entities: each record lives in a fixed slot of address space reserved as
// the store grows, in runs at ever higher addresses, so that its address (the entity's handle)
// stays put for the entity's life and handles grow with creation order. Slots are handed out in
// chunks of one large page; a chunk's memory and addresses go back to the system once every
// drawing with an entity in it is closed, and its addresses are never handed out again by the
// store, so a host that opens and closes drawings one after the other holds the memory of the
// drawings it has open, and a handle of a closed drawing finds nothing. Also the host's
// undo-recording state (2239 to 2242) and its text frames.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/host_command_start.h"
#include "hostsim/sim_host.h"

namespace hostsim {

class SimHost;

struct SimEntity {
    uint64_t handle = 0;
    uint64_t drawing = 0;
    bool complete = false;  // taken into the drawing (2054)
    bool deleted = false;   // deleted, or gone with its closed drawing
    bool closed = false;    // gone with its closed drawing
};

// What the host records for undo while recording is on.
struct SimRecording {
    bool on = false;
    std::vector<uint64_t> additions;     // 2239
    std::vector<uint64_t> replacements;  // 2240
    int32_t closedSteps = 0;             // 2242
};

class SimEntities {
public:
    static constexpr size_t kRecordBytes = 228;
    // A power of two, so that a handle's slot is found with a shift and a mask (every message
    // that names an entity asks it); it keeps every record 8-byte aligned.
    static constexpr size_t kSlotBytes = 256;
    // Slots in a chunk: 2 MB of records, one large page.
    static constexpr size_t kChunkSlots = size_t{1} << 13;
    static constexpr size_t kChunkBytes = kChunkSlots * kSlotBytes;
    // Address space is reserved a run at a time, a sixteenth of the chunks the open drawings hold
    // (one at least) and at most this many (1 GB): what a run holds ahead counts against an
    // address-space limit as memory in use does (and a control group's room bounds korvan's
    // address space so), so it stays a small share of what the store holds.
    static constexpr size_t kLargestRunChunks = 512;
    static constexpr size_t kRunShare = 16;
    // The entities a host holds at once (8,388,608: 2 GB of records) unless it is told otherwise.
    static constexpr size_t kDefaultRoom = kHostEntityRoom;
    // The type a deleted entity's record carries from its deletion on: no entity has it, so a
    // read of the record after the deletion is seen for what it is.
    static constexpr uint16_t kDeletedType = 0xDEAD;

    // A store with room for `room` entities at once (0: the default room).
    explicit SimEntities(size_t room = 0);
    SimEntities(const SimEntities&) = delete;
    SimEntities& operator=(const SimEntities&) = delete;
    ~SimEntities();

    // The room of the stores made from now on (0: the default); a test's knob.
    static void SetDefaultRoom(size_t room);

    // A new entity of the drawing whose record starts as `size` bytes of `record` (zeros for a
    // null record) and zeros up to 228; 0 when the store is full or the size is too large, and
    // std::bad_alloc (ThrowOutOfMemory) when the system gives no memory for it.
    uint64_t Create(uint64_t drawing, const void* record, size_t size);
    // The live entity of a handle; null for an address that is no entity's, a deleted one or one
    // of a closed drawing. Nearly every entity message asks it, so it is answered inline.
    SimEntity* Find(uint64_t handle) {
        SimEntity* entity = EntityOf(handle);
        return entity && !entity->deleted ? entity : nullptr;
    }
    uint8_t* Record(uint64_t handle);
    // Marks the entity deleted and poisons its record's type; the slot is never reused.
    bool Delete(uint64_t handle);
    bool IsDeleted(uint64_t handle) const;
    // Complete live entities of a drawing in creation order.
    std::vector<uint64_t> Handles(uint64_t drawing) const;
    // Every entity made for the drawing in creation order, taken in or not, deleted or not.
    std::vector<uint64_t> Made(uint64_t drawing) const;
    // Calls `visit` with the handle of every entity Made lists, in the same order, taking no
    // memory: what a drawing that used up the memory is closed with.
    template <typename Visit>
    void VisitMade(uint64_t drawing, Visit visit) const {
        VisitSlotsOf(drawing, [&](const SimEntity& entity) { visit(entity.handle); });
    }
    // The drawing an entity was made for, live or not; 0 for an address that is no slot's or one of
    // a chunk given back.
    uint64_t DrawingOf(uint64_t handle) const {
        const SimEntity* entity = EntityOf(handle);
        return entity ? entity->drawing : 0;
    }
    // The drawing is closed: its entities are gone, and every chunk that holds entities of open
    // drawings no more gives its memory back.
    void CloseDrawing(uint64_t drawing);
    // Entities made over the store's life.
    size_t Count() const { return count_; }
    // Slots whose memory the store holds: those of chunks not given back.
    size_t Held() const { return count_ - releasedSlots_; }
    // Entities of the drawings still open (deleted ones too): what counts against the room.
    size_t Live() const { return live_; }
    size_t Room() const { return room_; }
    // New entities refused for want of room, over the store's life.
    size_t Refused() const { return refused_; }
    // New entities refused because the system gave no memory for them, over the store's life.
    size_t Unavailable() const { return unavailable_; }

    SimRecording& Recording() { return recording_; }

private:
    // Address space reserved in one piece: chunks firstChunk to firstChunk + chunks - 1.
    struct Run {
        uint8_t* base;
        size_t firstChunk;
        size_t chunks;
    };

    // The entity of a slot's address, live or not; null for an address that is no slot's or one
    // of a chunk given back.
    SimEntity* EntityOf(uint64_t handle) const {
        const auto after = std::upper_bound(runs_.begin(), runs_.end(), handle, [](uint64_t h, const Run& run) {
            return h < reinterpret_cast<uint64_t>(run.base);
        });
        if (after == runs_.begin()) return nullptr;
        const Run& run = *std::prev(after);
        const uint64_t offset = handle - reinterpret_cast<uint64_t>(run.base);
        const size_t slot = run.firstChunk * kChunkSlots + offset / kSlotBytes;
        if (offset % kSlotBytes != 0 || offset >= run.chunks * kChunkBytes || slot >= count_) return nullptr;
        SimEntity* chunk = entities_[slot / kChunkSlots].get();
        return chunk ? chunk + slot % kChunkSlots : nullptr;
    }
    // The address of a chunk's first record.
    uint8_t* ChunkBase(size_t chunk) const;
    // Starts the chunk of the next slot: its records' memory, after the last chunk's (in a new
    // run when the last is used up), and its entities; false when the system gives no memory.
    bool StartChunk();
    // Reserves address space for the next chunk and later ones; false when there is none.
    bool ReserveRun();
    // The drawing has an entity in the chunk being filled.
    void NoteDrawingInChunk(uint64_t drawing);
    // Gives a chunk's memory and addresses back to the system.
    void ReleaseChunk(size_t chunk);
    // Gives back the addresses of the last run reserved ahead of the chunks started.
    void ReleaseReservedAhead();
    // Calls `visit` with every slot of the drawing's chunks that is the drawing's.
    template <typename Visit>
    void VisitSlotsOf(uint64_t drawing, Visit visit) const {
        const auto found = chunksOf_.find(drawing);
        if (found == chunksOf_.end()) {
            return;
        }
        for (const uint32_t chunk : found->second) {
            const size_t first = chunk * kChunkSlots;
            for (SimEntity& entity : std::span(entities_[chunk].get(), std::min(count_ - first, kChunkSlots))) {
                if (entity.drawing == drawing) {
                    visit(entity);
                }
            }
        }
    }
    // Create once room is made (0 when there is none); apart from Create, which thus calls
    // nothing on its usual way.
    uint64_t CreateInNewRoom(uint64_t drawing, const void* record, size_t size);
    // Writes a new slot's record (see Create); the slot's handle.
    uint64_t WriteRecord(uint8_t* slot, const void* record, size_t size, bool clear);

    std::vector<Run> runs_;  // by address, which is the order of their chunks
    // Per chunk its entities, one per slot; null for a chunk given back.
    std::vector<std::unique_ptr<SimEntity[]>> entities_;
    size_t count_ = 0;
    size_t ready_ = 0;         // slots that may be handed out before room is made again
    uint8_t* next_ = nullptr;  // the record of slot count_ while it is ready
    SimEntity* nextEntity_ = nullptr;
    // Slots that an earlier store on the first run may have written: a new record there is
    // cleared; every later slot holds zeros already. Below `populated_` the first run's pages are
    // ready.
    size_t usedBefore_ = 0;
    size_t populated_ = 0;
    size_t room_;
    size_t live_ = 0;
    // Per chunk: how many open drawings have entities in it, and whether it was given back.
    std::vector<uint32_t> drawingsIn_;
    std::vector<uint8_t> released_;
    size_t releasedSlots_ = 0;
    size_t refused_ = 0;
    size_t unavailable_ = 0;
    // Per open drawing: the chunks that hold its entities, in order.
    std::unordered_map<uint64_t, std::vector<uint32_t>> chunksOf_;
    // The drawing of the entity made last in the chunk being filled (none at a chunk's start).
    static constexpr uint64_t kNoDrawing = ~uint64_t{0};
    uint64_t lastDrawing_ = kNoDrawing;
    SimRecording recording_;
};

// The handlers of the record family: registering (2054), record conversions for storing a
// replacement (2201) and loading (2199), the text frame (2165) and undo recording (2239 to 2242).
void AddEntityRecordHandlers(HandlerTable& table);

// The diagnostic of a message that names no live entity ("deleted entity" or "unknown entity");
// null.
SimEntity* NoNamedEntity(SimHost& host, HostCall& call, uint64_t handle);

// The live entity that a message names; null with the diagnostic for a deleted entity ("deleted
// entity") or any other address ("unknown entity").
inline SimEntity* NamedEntity(SimHost& host, HostCall& call, uint64_t handle) {
    SimEntity* entity = host.Entities().Find(handle);
    return entity ? entity : NoNamedEntity(host, call, handle);
}

}  // namespace hostsim
