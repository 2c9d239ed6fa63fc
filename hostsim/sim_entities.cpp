// The substitute host's entity store over runs of reserved address space of fixed slots, handed
// out and given back by chunks.
#include "hostsim/sim_entities.h"

#include "hostsim/memory_reserve.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace hostsim {

namespace {

constexpr size_t kTypeOffset = 16;

// The first run of a store that is gone, kept for the next store: its pages are ready, so a new
// host does not pay again for memory the process already holds. A few at most.
struct KeptRun {
    uint8_t* base;
    size_t chunks;
    size_t written;    // bytes from the base that stores on it may have written
    size_t populated;  // bytes from the base whose pages are ready
};
constexpr size_t kMostKeptRuns = 4;
std::mutex g_keptMutex;
std::vector<KeptRun> g_kept;

std::atomic<size_t> g_defaultRoom{0};

size_t DefaultRoom() {
    const size_t room = g_defaultRoom;
    return room != 0 ? room : SimEntities::kDefaultRoom;
}

// Free stretches of the address space, [begin, end), in address order: the gaps between the
// process's mappings from 4 GB up to the top of the user address space of 47 bits.
std::vector<std::pair<uintptr_t, uintptr_t>> FreeStretches() {
    constexpr uintptr_t kFloor = uintptr_t{1} << 32;
    constexpr uintptr_t kCeiling = uintptr_t{1} << 47;
    std::vector<std::pair<uintptr_t, uintptr_t>> stretches;
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return stretches;
    uintptr_t previousEnd = kFloor;
    unsigned long begin = 0, end = 0;
    while (std::fscanf(maps, "%lx-%lx%*[^\n]", &begin, &end) == 2) {
        if (begin >= kCeiling) break;
        if (begin > previousEnd) stretches.emplace_back(previousEnd, begin);
        previousEnd = std::max<uintptr_t>(previousEnd, end);
    }
    std::fclose(maps);
    return stretches;
}

uintptr_t AlignUp(uintptr_t address) {
    return (address + SimEntities::kChunkBytes - 1) & ~uintptr_t{SimEntities::kChunkBytes - 1};
}

// Maps `bytes` of address space exactly at `address` (never over a mapping that is there); false
// when that cannot be.
bool MapAt(uintptr_t address, size_t bytes) {
    void* at = reinterpret_cast<void*>(address);
    void* mapped = mmap(at, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (mapped == MAP_FAILED) return false;
    if (mapped != at) {  // a system that took the address for a hint only
        munmap(mapped, bytes);
        return false;
    }
    madvise(mapped, bytes, MADV_HUGEPAGE);
    return true;
}

// Where a new run of `bytes` goes: after `after` (the end of the store's last run) in the first
// free stretch that holds it, or, for a store's first run, in the middle of the largest free
// stretch, so that the store can grow upwards for as long as the process lives; 0 when there is
// no such place.
uintptr_t PlaceOfRun(uintptr_t after, size_t bytes) {
    uintptr_t largest = 0, largestSize = 0;
    for (const auto& [begin, end] : FreeStretches()) {
        if (after != 0) {
            const uintptr_t start = AlignUp(std::max(begin, after));
            if (end > start && end - start >= bytes) return start;
        } else if (end - begin > largestSize) {
            largest = begin;
            largestSize = end - begin;
        }
    }
    if (after != 0 || largestSize < bytes + 2 * SimEntities::kChunkBytes) return 0;
    return AlignUp(largest + (largestSize - bytes) / 2);
}

}  // namespace

SimEntities::SimEntities(size_t room) : room_(room != 0 ? room : DefaultRoom()) {
    const std::lock_guard lock(g_keptMutex);
    if (!g_kept.empty()) {
        const KeptRun kept = g_kept.back();
        g_kept.pop_back();
        runs_.push_back({kept.base, 0, kept.chunks});
        usedBefore_ = (kept.written + kSlotBytes - 1) / kSlotBytes;
        populated_ = kept.populated;
    }
}

// The first run goes to the next store with the extent this store wrote, so that the next store
// knows which of its slots to clear, unless a chunk of it went back; every other chunk still held
// goes back to the system.
SimEntities::~SimEntities() {
    size_t firstHeld = 0;
    if (!runs_.empty()) {
        const Run& first = runs_.front();
        const size_t started = std::min(entities_.size(), first.chunks);
        const bool whole = std::none_of(released_.begin(), released_.begin() + long(started),
                                        [](uint8_t released) { return released != 0; });
        const std::lock_guard lock(g_keptMutex);
        if (whole && first.chunks != 0 && g_kept.size() < kMostKeptRuns) {
            g_kept.push_back(
                {first.base, first.chunks,
                 std::max(usedBefore_ * kSlotBytes, std::min(count_, first.chunks * kChunkSlots) * kSlotBytes),
                 std::max(populated_, started * kChunkBytes)});
            firstHeld = 1;
        }
    }
    for (size_t r = firstHeld; r < runs_.size(); ++r) {
        for (size_t chunk = runs_[r].firstChunk; chunk < runs_[r].firstChunk + runs_[r].chunks; ++chunk) {
            if (chunk >= released_.size() || !released_[chunk]) munmap(ChunkBase(chunk), kChunkBytes);
        }
    }
}

void SimEntities::SetDefaultRoom(size_t room) { g_defaultRoom = room; }

// A new slot holds the record given and zeros after it up to the record size. Slots that no store
// has written read as zeros already; one that an earlier store on the first run used is cleared.
uint64_t SimEntities::Create(uint64_t drawing, const void* record, size_t size) {
    if (size > kRecordBytes) {
        return 0;
    }
    if (count_ >= ready_) {
        return CreateInNewRoom(drawing, record, size);
    }
    if (drawing != lastDrawing_) {
        NoteDrawingInChunk(drawing);
    }
    uint8_t* slot = next_;
    const bool clear = count_ < usedBefore_;
    SimEntity* entity = nextEntity_;
    entity->handle = reinterpret_cast<uint64_t>(slot);
    entity->drawing = drawing;
    next_ += kSlotBytes;
    ++nextEntity_;
    ++count_;
    ++live_;
    if ((record && size != 0) || clear) {
        return WriteRecord(slot, record, size, clear);
    }
    return entity->handle;
}

// Asked when the ready slots are used up, at the latest at the end of every chunk.
uint64_t SimEntities::CreateInNewRoom(uint64_t drawing, const void* record, size_t size) {
    if (live_ >= room_) {
        ++refused_;
        return 0;
    }
    if (count_ % kChunkSlots == 0 && !StartChunk()) {
        // No answer of 0, which callers take for an entity refused (the plug-in for a damaged
        // element): the command that asked stops as out of memory.
        ++unavailable_;
        ThrowOutOfMemory();
    }
    ready_ = std::min((count_ / kChunkSlots + 1) * kChunkSlots, count_ + (room_ - live_));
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

uint8_t* SimEntities::ChunkBase(size_t chunk) const {
    const auto run = std::find_if(runs_.begin(), runs_.end(), [&](const Run& r) {
        return chunk >= r.firstChunk && chunk < r.firstChunk + r.chunks;
    });
    return run->base + (chunk - run->firstChunk) * kChunkBytes;
}

// The chunk just filled goes back when no open drawing has entities in it. The records' pages of
// the new chunk are made ready in one call, which costs far less than a fault for each page on its
// first write; where the system cannot do that, each page comes on its first write.
bool SimEntities::StartChunk() {
    const size_t chunk = count_ / kChunkSlots;
    if ((runs_.empty() || chunk == runs_.back().firstChunk + runs_.back().chunks) && !ReserveRun()) {
        return false;
    }
    uint8_t* records = ChunkBase(chunk);
    const bool ready = runs_.size() == 1 && size_t(records - runs_.front().base) + kChunkBytes <= populated_;
    if (!ready && madvise(records, kChunkBytes, MADV_POPULATE_WRITE) != 0 && errno == ENOMEM) {
        return false;
    }
    std::unique_ptr<SimEntity[]> entities(new (std::nothrow) SimEntity[kChunkSlots]());
    if (!entities) {
        return false;
    }
    if (chunk > 0 && drawingsIn_[chunk - 1] == 0) {
        ReleaseChunk(chunk - 1);
    }
    drawingsIn_.push_back(0);
    released_.push_back(0);
    entities_.push_back(std::move(entities));
    next_ = records;
    nextEntity_ = entities_.back().get();
    lastDrawing_ = kNoDrawing;
    return true;
}

// Grows the last run in place where the addresses after it are free, else starts a new run above
// it, by a sixteenth of the chunks the open drawings hold (what closed drawings held takes no
// addresses ahead); a run that the system refuses is tried again at half the size, down to one
// chunk.
bool SimEntities::ReserveRun() {
    const size_t made = count_ / kChunkSlots;
    for (size_t chunks = std::clamp<size_t>(live_ / kChunkSlots / kRunShare, 1, kLargestRunChunks); chunks >= 1;
         chunks /= 2) {
        const size_t bytes = chunks * kChunkBytes;
        if (runs_.empty()) {
            const uintptr_t place = PlaceOfRun(0, bytes);
            if (place != 0 && MapAt(place, bytes)) {
                runs_.push_back({reinterpret_cast<uint8_t*>(place), made, chunks});
                return true;
            }
            continue;
        }
        Run& last = runs_.back();
        const auto end = reinterpret_cast<uintptr_t>(last.base + last.chunks * kChunkBytes);
        if (MapAt(end, bytes)) {
            last.chunks += chunks;
            return true;
        }
        const uintptr_t place = PlaceOfRun(end, bytes);
        if (place != 0 && MapAt(place, bytes)) {
            runs_.push_back({reinterpret_cast<uint8_t*>(place), made, chunks});
            return true;
        }
    }
    return false;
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

// Nothing touches the chunk's records again: its slots find nothing from now on, and the store
// hands out only addresses above its last run.
void SimEntities::ReleaseChunk(size_t chunk) {
    if (released_[chunk]) {
        return;
    }
    munmap(ChunkBase(chunk), kChunkBytes);
    entities_[chunk].reset();
    released_[chunk] = 1;
    releasedSlots_ += kChunkSlots;
}

void SimEntities::CloseDrawing(uint64_t drawing) {
    const auto found = chunksOf_.find(drawing);
    if (found == chunksOf_.end()) {
        return;
    }
    VisitSlotsOf(drawing, [&](SimEntity& entity) {
        entity.deleted = true;
        entity.closed = true;
        --live_;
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
    if (live_ == 0) {
        ReleaseReservedAhead();
    }
}

// The chunks of the last run that no entity was made in yet go back to the system: the addresses
// a large drawing reserved ahead would count against an address-space limit for the drawings
// after it.
void SimEntities::ReleaseReservedAhead() {
    if (runs_.empty()) {
        return;
    }
    Run& last = runs_.back();
    const size_t started = std::max(entities_.size(), last.firstChunk);
    const size_t end = last.firstChunk + last.chunks;
    if (started >= end) {
        return;
    }
    // The run stays, perhaps of no chunk: the next chunk is reserved at its end, where no entity
    // ever was, so no handle of a closed drawing is handed out again.
    munmap(last.base + (started - last.firstChunk) * kChunkBytes, (end - started) * kChunkBytes);
    last.chunks = started - last.firstChunk;
    if (runs_.size() == 1) {
        populated_ = std::min(populated_, last.chunks * kChunkBytes);
    }
}

bool SimEntities::IsDeleted(uint64_t handle) const {
    const SimEntity* entity = EntityOf(handle);
    return entity && entity->deleted && !entity->closed;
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
