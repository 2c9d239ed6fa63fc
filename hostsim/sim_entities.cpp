// The substitute host's entity store over one reserved region of fixed slots, handed out and given
// back by chunks.
#include "hostsim/sim_entities.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <span>
#include <vector>

namespace hostsim {

namespace {

constexpr size_t kTypeOffset = 16;
// Memory is asked of the system in runs of whole large pages (where the system has them), from
// one large page for a new store up to a few as it grows: a page first written costs far more
// than its share of a large one, so a store grows by few and large steps.
constexpr size_t kLargePage = size_t{2} << 20;
constexpr size_t kLargestRun = size_t{8} << 20;

// The regions of stores that are gone, kept for the next store of the same size: their pages are
// ready, so a new host does not pay again for memory the process already holds. A few at most.
struct KeptRegion {
    void* mapping;
    size_t mapped;
    uint8_t* base;
    size_t bytes;
    size_t committed;
    size_t written;
};
constexpr size_t kMostKeptRegions = 4;
std::mutex g_keptMutex;
std::vector<KeptRegion> g_kept;

std::atomic<size_t> g_defaultRoom{0};

size_t DefaultRoom() {
    const size_t room = g_defaultRoom;
    return room != 0 ? room : SimEntities::kDefaultRoom;
}

}  // namespace

SimEntities::Reserved::Reserved(size_t bytes) {
    {
        const std::lock_guard lock(g_keptMutex);
        const auto kept =
            std::find_if(g_kept.begin(), g_kept.end(), [&](const KeptRegion& r) { return r.bytes == bytes; });
        if (kept != g_kept.end()) {
            mapping_ = kept->mapping;
            mapped_ = kept->mapped;
            base_ = kept->base;
            bytes_ = kept->bytes;
            committed_ = kept->committed;
            written_ = kept->written;
            g_kept.erase(kept);
            return;
        }
    }
    const size_t mapped = bytes + kLargePage;
    void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) {
        return;
    }
    mapping_ = base;
    mapped_ = mapped;
    const auto aligned = (reinterpret_cast<uintptr_t>(base) + kLargePage - 1) & ~uintptr_t{kLargePage - 1};
    base_ = reinterpret_cast<uint8_t*>(aligned);
    bytes_ = bytes;
    madvise(base_, bytes_, MADV_HUGEPAGE);
}

SimEntities::Reserved::~Reserved() {
    if (!mapping_) {
        return;
    }
    const std::lock_guard lock(g_keptMutex);
    if (g_kept.size() < kMostKeptRegions) {
        g_kept.push_back({mapping_, mapped_, base_, bytes_, committed_, written_});
        return;
    }
    munmap(mapping_, mapped_);
}

// The run's pages are made ready in one call, which costs far less than a fault for each page on
// its first write. Where the system cannot do that, each page comes on its first write; either
// way they read as zeros.
void SimEntities::Reserved::Grow(size_t bytes) {
    const size_t run = std::clamp(committed_, kLargePage, kLargestRun);
    size_t target = std::max(bytes, committed_ + run);
    target = std::min((target + kLargePage - 1) / kLargePage * kLargePage, bytes_);
    if (target > committed_) {
        madvise(base_ + committed_, target - committed_, MADV_POPULATE_WRITE);
        committed_ = target;
    }
}

SimEntities::SimEntities(size_t room)
    : records_(kReservedSlots * kSlotBytes),
      entities_(kReservedSlots * sizeof(SimEntity)),
      usedBefore_((records_.Written() + kSlotBytes - 1) / kSlotBytes),
      room_(room != 0 ? room : DefaultRoom()) {}

// The region goes back with the extent this store wrote, so that the next store knows which of
// its slots to clear.
SimEntities::~SimEntities() { records_.NoteWritten(count_ * kSlotBytes); }

void SimEntities::SetDefaultRoom(size_t room) { g_defaultRoom = room; }

// A new slot holds the record given and zeros after it up to the record size. Slots that no store
// has written read as zeros already; one that an earlier store on the region used is cleared.
uint64_t SimEntities::Create(uint64_t drawing, const void* record, size_t size) {
    if (size > kRecordBytes) {
        return 0;
    }
    if (count_ >= ready_) [[unlikely]] {
        return CreateInNewRoom(drawing, record, size);
    }
    if (drawing != lastDrawing_) [[unlikely]] {
        NoteDrawingInChunk(drawing);
    }
    uint8_t* slot = records_.Base() + count_ * kSlotBytes;
    const bool clear = count_ < usedBefore_;
    auto* entity = new (entities_.Base() + count_ * sizeof(SimEntity)) SimEntity;
    entity->handle = reinterpret_cast<uint64_t>(slot);
    entity->drawing = drawing;
    ++count_;
    if ((record && size != 0) || clear) [[unlikely]] {
        return WriteRecord(slot, record, size, clear);
    }
    return entity->handle;
}

uint64_t SimEntities::CreateInNewRoom(uint64_t drawing, const void* record, size_t size) {
    if (!MakeRoom()) {
        ++refused_;
        return 0;
    }
    return Create(drawing, record, size);
}

uint64_t SimEntities::WriteRecord(uint8_t* slot, const void* record, size_t size, bool clear) {
    const size_t given = record ? size : 0;
    if (given != 0) {
        std::memcpy(slot, record, given);
    }
    if (clear) {
        std::memset(slot + given, 0, kRecordBytes - given);
    }
    return reinterpret_cast<uint64_t>(slot);
}

// Asked when the ready slots are used up, at the latest at the end of every chunk: the chunk
// just filled goes back when no open drawing has entities in it, and the next one starts.
bool SimEntities::MakeRoom() {
    if (!records_.Base() || !entities_.Base() || count_ >= kReservedSlots || Held() >= room_) {
        return false;
    }
    const size_t chunk = count_ / kChunkSlots;
    if (count_ % kChunkSlots == 0) {
        if (chunk > 0 && drawingsIn_[chunk - 1] == 0) {
            ReleaseChunk(chunk - 1);
        }
        drawingsIn_.push_back(0);
        released_.push_back(0);
        lastDrawing_ = kNoDrawing;
    }
    records_.Commit((count_ + 1) * kSlotBytes);
    entities_.Commit((count_ + 1) * sizeof(SimEntity));
    ready_ = std::min({records_.Committed() / kSlotBytes, entities_.Committed() / sizeof(SimEntity),
                       (chunk + 1) * kChunkSlots, releasedSlots_ + room_});
    return true;
}

void SimEntities::NoteDrawingInChunk(uint64_t drawing) {
    const auto chunk = static_cast<uint32_t>(count_ / kChunkSlots);
    std::vector<uint32_t>& chunks = chunksOf_[drawing];
    if (chunks.empty() || chunks.back() != chunk) {
        chunks.push_back(chunk);
        ++drawingsIn_[chunk];
    }
    lastDrawing_ = drawing;
}

// The pages read as zeros if touched again, which nothing does: the chunk's slots find nothing
// from now on and its addresses are never handed out again.
void SimEntities::ReleaseChunk(size_t chunk) {
    if (released_[chunk]) {
        return;
    }
    madvise(records_.Base() + chunk * kChunkSlots * kSlotBytes, kChunkSlots * kSlotBytes, MADV_DONTNEED);
    madvise(entities_.Base() + chunk * kChunkSlots * sizeof(SimEntity), kChunkSlots * sizeof(SimEntity), MADV_DONTNEED);
    released_[chunk] = 1;
    releasedSlots_ += kChunkSlots;
}

void SimEntities::CloseDrawing(uint64_t drawing) {
    const auto found = chunksOf_.find(drawing);
    if (found == chunksOf_.end()) {
        return;
    }
    VisitSlotsOf(drawing, [](SimEntity& entity) {
        entity.deleted = true;
        entity.closed = true;
    });
    // The chunk being filled stays until it is full: later entities go into it.
    const size_t filling = count_ / kChunkSlots;
    for (const uint32_t chunk : found->second) {
        if (--drawingsIn_[chunk] == 0 && chunk < filling) {
            ReleaseChunk(chunk);
        }
    }
    chunksOf_.erase(found);
    if (lastDrawing_ == drawing) {
        lastDrawing_ = kNoDrawing;
    }
}

bool SimEntities::IsDeleted(uint64_t handle) const {
    const ptrdiff_t slot = SlotOf(handle);
    return slot >= 0 && Slots()[slot].deleted && !Slots()[slot].closed;
}

uint8_t* SimEntities::Record(uint64_t handle) { return Find(handle) ? reinterpret_cast<uint8_t*>(handle) : nullptr; }

bool SimEntities::Delete(uint64_t handle) {
    SimEntity* entity = Find(handle);
    if (!entity) {
        return false;
    }
    entity->deleted = true;
    std::memcpy(reinterpret_cast<uint8_t*>(handle) + kTypeOffset, &kDeletedType, sizeof kDeletedType);
    return true;
}

template <typename Visit>
void SimEntities::VisitSlotsOf(uint64_t drawing, Visit visit) const {
    const auto found = chunksOf_.find(drawing);
    if (found == chunksOf_.end()) {
        return;
    }
    for (const uint32_t chunk : found->second) {
        const size_t first = chunk * kChunkSlots;
        for (SimEntity& entity : std::span(Slots() + first, std::min(count_ - first, kChunkSlots))) {
            if (entity.drawing == drawing) {
                visit(entity);
            }
        }
    }
}

std::vector<uint64_t> SimEntities::Handles(uint64_t drawing) const {
    std::vector<uint64_t> handles;
    VisitSlotsOf(drawing, [&](const SimEntity& entity) {
        if (entity.complete && !entity.deleted) {
            handles.push_back(entity.handle);
        }
    });
    return handles;
}

std::vector<uint64_t> SimEntities::Made(uint64_t drawing) const {
    std::vector<uint64_t> handles;
    VisitSlotsOf(drawing, [&](const SimEntity& entity) { handles.push_back(entity.handle); });
    return handles;
}

SimEntity* NoNamedEntity(SimHost& host, HostCall& call, uint64_t handle) {
    char text[64];
    std::snprintf(text, sizeof text, "deleted entity 0x%llx", static_cast<unsigned long long>(handle));
    call.Fail(host.Entities().IsDeleted(handle) ? text : "unknown entity");
    return nullptr;
}

}  // namespace hostsim
