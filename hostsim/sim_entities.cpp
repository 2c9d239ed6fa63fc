// The substitute host's entity store over one reserved region of fixed slots.
#include "hostsim/sim_entities.h"

#include <sys/mman.h>

#include <cstring>

namespace hostsim {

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

SimEntity* SimEntities::Find(uint64_t handle) {
    const auto base = reinterpret_cast<uint64_t>(region_);
    if (!region_ || handle < base || (handle - base) % kSlotBytes != 0) {
        return nullptr;
    }
    const size_t slot = (handle - base) / kSlotBytes;
    if (slot >= entities_.size() || entities_[slot].deleted) {
        return nullptr;
    }
    return &entities_[slot];
}

uint8_t* SimEntities::Record(uint64_t handle) { return Find(handle) ? reinterpret_cast<uint8_t*>(handle) : nullptr; }

bool SimEntities::Delete(uint64_t handle) {
    SimEntity* entity = Find(handle);
    if (!entity) {
        return false;
    }
    entity->deleted = true;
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

}  // namespace hostsim
