// Handlers of the entity lists: create (2055), free (2058), the walk (2056 rewind, 2073 cursor,
// 2059 next, 2057 end), count (2060), membership (2064 append, 2065 remove, 2067 contains),
// clear and fill (2066), appending one list to another (2062 wparam 3), and 2061, 2476 and 2502.
#include <cstring>

#include "host/host_messages.h"
#include "host/host_transport.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_lists.h"

namespace hostsim {

namespace {

constexpr size_t kPairBytes = 16;

SimList* ListOf(SimHost& host, HostCall& call, uint64_t handle) {
    SimList* list = host.Lists().Find(handle);
    if (!list) {
        call.Fail("unknown list");
    }
    return list;
}

SimList* WalkedListOf(SimHost& host, HostCall& call) {
    SimList* list = host.Lists().FindByCursor(static_cast<uint64_t>(call.lparam));
    if (!list) {
        call.Fail("unknown list cursor");
    } else if (list->head.state != 1) {
        call.Fail("list is not being walked");
        return nullptr;
    }
    return list;
}

LRESULT Create(SimHost& host, HostCall& call) {
    const auto drawing = static_cast<uint64_t>(call.lparam);
    if (!host.Drawings().Find(drawing)) {
        return call.Fail("unknown drawing");
    }
    return static_cast<LRESULT>(host.Lists().Create(drawing));
}

LRESULT Free(SimHost& host, HostCall& call) {
    return host.Lists().Free(static_cast<uint64_t>(call.lparam)) ? 1 : call.Fail("unknown list");
}

LRESULT Rewind(SimHost& host, HostCall& call) {
    SimList* list = ListOf(host, call, static_cast<uint64_t>(call.lparam));
    if (!list) {
        return 0;
    }
    if (list->head.state != 0) {
        return call.Fail("list rewound while being walked");
    }
    list->head.state = 1;
    list->cursor.position = 0;
    return 1;
}

LRESULT Cursor(SimHost& host, HostCall& call) {
    SimList* list = ListOf(host, call, static_cast<uint64_t>(call.lparam));
    return list ? reinterpret_cast<LRESULT>(&list->cursor) : 0;
}

LRESULT Next(SimHost& host, HostCall& call) {
    SimList* list = WalkedListOf(host, call);
    if (!list || list->cursor.position >= list->entities.size()) {
        return 0;
    }
    return static_cast<LRESULT>(list->entities[list->cursor.position++]);
}

LRESULT End(SimHost& host, HostCall& call) {
    SimList* list = WalkedListOf(host, call);
    if (!list) {
        return 0;
    }
    list->head.state = 0;
    return 1;
}

LRESULT Count(SimHost& host, HostCall& call) {
    SimList* list = ListOf(host, call, static_cast<uint64_t>(call.lparam));
    return list ? static_cast<LRESULT>(list->entities.size()) : 0;
}

// The list and the entity of a {list, entity} request; the entity must be one of the host's.
SimList* ListAndEntity(SimHost& host, HostCall& call, uint64_t* entity) {
    SimList* list = ListOf(host, call, call.Slot(0));
    *entity = call.Slot(1);
    if (list && !NamedEntity(host, call, *entity)) {
        return nullptr;
    }
    return list;
}

LRESULT Append(SimHost& host, HostCall& call) {
    uint64_t entity = 0;
    SimList* list = ListAndEntity(host, call, &entity);
    if (!list) {
        return 0;
    }
    list->Append(entity);
    return 1;
}

LRESULT Remove(SimHost& host, HostCall& call) {
    uint64_t entity = 0;
    SimList* list = ListAndEntity(host, call, &entity);
    return list && list->Remove(entity) ? 1 : 0;
}

LRESULT Contains(SimHost& host, HostCall& call) {
    uint64_t entity = 0;
    SimList* list = ListAndEntity(host, call, &entity);
    return list && list->Contains(entity) ? 3 : 0;
}

// wparam 1 empties the list, 3 fills it with the complete entities of its drawing.
LRESULT ClearOrFill(SimHost& host, HostCall& call) {
    SimList* list = ListOf(host, call, static_cast<uint64_t>(call.lparam));
    if (!list) {
        return 0;
    }
    if (call.wparam != 1 && call.wparam != 3) {
        return call.Fail("unknown subcode " + std::to_string(call.wparam));
    }
    list->Clear();
    if (call.wparam == 3) {
        for (uint64_t entity : host.Entities().Handles(list->drawing)) {
            list->Append(entity);
        }
    }
    return 1;
}

// wparam 3 appends the second list's entities to the first; answers 0 when done.
LRESULT ListPair(SimHost& host, HostCall& call) {
    if (call.wparam < 1 || call.wparam > 4 || call.lparam == 0) {
        return 0;
    }
    call.TakeRequest(kPairBytes);
    if (call.wparam != 3) {
        return 0;
    }
    SimList* destination = ListOf(host, call, call.Slot(0));
    SimList* source = destination ? ListOf(host, call, call.Slot(1)) : nullptr;
    if (!source) {
        return 1;
    }
    const std::vector<uint64_t> entities = source->entities;
    for (uint64_t entity : entities) {
        destination->Append(entity);
    }
    return 0;
}

// Messages about a list whose meaning the host does not publish beyond their request (2061 with a value, 2476 with
// wparam 1 or 3): answered 1 for a known list.
LRESULT KnownList(SimHost& host, HostCall& call) {
    return ListOf(host, call, static_cast<uint64_t>(call.lparam)) ? 1 : 0;
}

// 2502 keeps its lparam as a switch of the host and answers 0 (done).
LRESULT Switch2502(SimHost& host, HostCall& call) {
    host.Command().switch2502 = call.lparam != 0;
    return 0;
}

}  // namespace

void AddListHandlers(HandlerTable& table) {
    table[kMsgCreateEntityList] = {Create, 0};
    table[kMsgFreeEntityList] = {Free, 0};
    table[kMsgRewindEntityList] = {Rewind, 0};
    table[kMsgListCursor] = {Cursor, 0};
    table[kMsgNextListEntity] = {Next, 0};
    table[kMsgEndListIteration] = {End, 0};
    table[kMsgCountListEntities] = {Count, 0};
    table[kMsgAppendToList] = {Append, kPairBytes};
    table[kMsgRemoveFromList] = {Remove, kPairBytes};
    table[kMsgListContains] = {Contains, kPairBytes};
    table[kMsgClearOrFillEntityList] = {ClearOrFill, 0};
    table[kMsgListPair] = {ListPair, 0};  // wparam 5 carries a value
    table[kMsgList2061] = {KnownList, 0};
    table[kMsgList2476] = {KnownList, 0};
    table[kMsg2502] = {Switch2502, 0};
}

}  // namespace hostsim
