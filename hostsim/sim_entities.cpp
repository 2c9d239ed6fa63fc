// The substitute host's entity store over one reserved region of fixed slots.
#include "hostsim/sim_entities.h"

#include <sys/mman.h>

#include <algorithm>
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

SimEntities::SimEntities()
    : records_(kCapacity * kSlotBytes),
      entities_(kCapacity * sizeof(SimEntity)),
      usedBefore_((records_.Written() + kSlotBytes - 1) / kSlotBytes) {}

// The region goes back with the extent this store wrote, so that the next store knows which of
// its slots to clear.
SimEntities::~SimEntities() { records_.NoteWritten(count_ * kSlotBytes); }

// A new slot holds the record given and zeros after it up to the record size. Slots that no store
// has written read as zeros already; one that an earlier store on the region used is cleared.
uint64_t SimEntities::Create(uint64_t drawing, const void* record, size_t size) {
    if (size > kRecordBytes) {
        return 0;
    }
    if (count_ >= ready_) [[unlikely]] {
        return CreateInNewRoom(drawing, record, size);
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
    return MakeRoom() ? Create(drawing, record, size) : 0;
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

// The slots' memory is made ready in runs, so this is asked only when a run is used up.
bool SimEntities::MakeRoom() {
    if (!records_.Base() || !entities_.Base() || count_ >= kCapacity) {
        return false;
    }
    records_.Commit((count_ + 1) * kSlotBytes);
    entities_.Commit((count_ + 1) * sizeof(SimEntity));
    ready_ = std::min({records_.Committed() / kSlotBytes, entities_.Committed() / sizeof(SimEntity), kCapacity});
    return true;
}

bool SimEntities::IsDeleted(uint64_t handle) const {
    const ptrdiff_t slot = SlotOf(handle);
    return slot >= 0 && Slots()[slot].deleted;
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
    for (const SimEntity& entity : std::span(Slots(), count_)) {
        if (entity.drawing == drawing && entity.complete && !entity.deleted) {
            handles.push_back(entity.handle);
        }
    }
    return handles;
}

SimEntity* NoNamedEntity(SimHost& host, HostCall& call, uint64_t handle) {
    char text[64];
    std::snprintf(text, sizeof text, "deleted entity 0x%llx", static_cast<unsigned long long>(handle));
    call.Fail(host.Entities().IsDeleted(handle) ? text : "unknown entity");
    return nullptr;
}

}  // namespace hostsim
