// The substitute host's entity lists and their store.
#include "hostsim/sim_lists.h"

#include <algorithm>

namespace hostsim {

// The set decides and the vector follows, so both hold the same entities, each once; Remove relies
// on this when it erases what its search finds.
void SimList::Append(uint64_t entity) {
    if (members.insert(entity).second) {
        entities.push_back(entity);
    }
}

bool SimList::Remove(uint64_t entity) {
    if (members.erase(entity) == 0) {
        return false;
    }
    const auto found = std::find(entities.begin(), entities.end(), entity);
    const auto index = static_cast<size_t>(found - entities.begin());
    entities.erase(found);
    // Entities behind the removed one move down by one: at position 3, removing index 1 gives 2,
    // still the same entity, while removing index 3 leaves 3.
    if (index < cursor.position) {
        --cursor.position;
    }
    return true;
}

void SimList::Clear() {
    entities.clear();
    members.clear();
    cursor.position = 0;
}

uint64_t SimLists::Create(uint64_t drawing) {
    auto list = std::make_unique<SimList>();
    list->drawing = drawing;
    list->cursor.list = list.get();
    const auto handle = reinterpret_cast<uint64_t>(&list->head);
    // Both keys are addresses inside the list, which stays in place when its owning pointer moves
    // into the map.
    cursors_[reinterpret_cast<uint64_t>(&list->cursor)] = handle;
    lists_[handle] = std::move(list);
    return handle;
}

SimList* SimLists::Find(uint64_t handle) {
    auto found = lists_.find(handle);
    return found == lists_.end() ? nullptr : found->second.get();
}

SimList* SimLists::FindByCursor(uint64_t cursor) {
    auto found = cursors_.find(cursor);
    return found == cursors_.end() ? nullptr : Find(found->second);
}

bool SimLists::Free(uint64_t handle) {
    SimList* list = Find(handle);
    if (!list) {
        return false;
    }
    // Must come first, as the key is read from the list that the next line destroys.
    cursors_.erase(reinterpret_cast<uint64_t>(&list->cursor));
    lists_.erase(handle);
    return true;
}

}  // namespace hostsim
