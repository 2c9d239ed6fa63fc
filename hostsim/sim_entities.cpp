// The substitute host's entity store over one reserved region of fixed slots.
#include "hostsim/sim_entities.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstring>

namespace hostsim {

namespace {
constexpr size_t kTypeOffset = 16;
}  // namespace

SimEntities::SimEntities() {
    void* region = mmap(nullptr, kCapacity * kSlotBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    region_ = region == MAP_FAILED ? nullptr : static_cast<uint8_t*>(region);
}

SimEntities::~SimEntities() {
    if (region_) {
        munmap(region_, kCapacity * kSlotBytes);
    }
}

uint64_t SimEntities::Create(uint64_t drawing, const void* record, size_t size) {
    if (!region_ || entities_.size() >= kCapacity || size > kRecordBytes) {
        return 0;
    }
    uint8_t* slot = region_ + entities_.size() * kSlotBytes;
    std::memset(slot, 0, kSlotBytes);
    if (record) {
        std::memcpy(slot, record, size);
    }
    SimEntity entity;
    entity.handle = reinterpret_cast<uint64_t>(slot);
    entity.drawing = drawing;
    entities_.push_back(entity);
    return entity.handle;
}

namespace {

// The slot of a handle; -1 for an address that is no slot's.
ptrdiff_t SlotOf(const uint8_t* region, size_t count, uint64_t handle, size_t slotBytes) {
    const auto base = reinterpret_cast<uint64_t>(region);
    if (!region || handle < base || (handle - base) % slotBytes != 0 || (handle - base) / slotBytes >= count) {
        return -1;
    }
    return static_cast<ptrdiff_t>((handle - base) / slotBytes);
}

}  // namespace

SimEntity* SimEntities::Find(uint64_t handle) {
    const ptrdiff_t slot = SlotOf(region_, entities_.size(), handle, kSlotBytes);
    if (slot < 0 || entities_[slot].deleted) {
        return nullptr;
    }
    return &entities_[slot];
}

bool SimEntities::IsDeleted(uint64_t handle) const {
    const ptrdiff_t slot = SlotOf(region_, entities_.size(), handle, kSlotBytes);
    return slot >= 0 && entities_[slot].deleted;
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
    for (const SimEntity& entity : entities_) {
        if (entity.drawing == drawing && entity.complete && !entity.deleted) {
            handles.push_back(entity.handle);
        }
    }
    return handles;
}

SimEntity* NamedEntity(SimHost& host, HostCall& call, uint64_t handle) {
    SimEntity* entity = host.Entities().Find(handle);
    if (!entity) {
        char text[64];
        std::snprintf(text, sizeof text, "deleted entity 0x%llx", static_cast<unsigned long long>(handle));
        call.Fail(host.Entities().IsDeleted(handle) ? text : "unknown entity");
    }
    return entity;
}

}  // namespace hostsim
