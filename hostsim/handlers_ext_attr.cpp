// Handlers of the attributes: named extended attributes (2324 get, 2325 set, 2326 delete; 2327
// and 2328 answered 1), numbered attributes (2040 set, 2041 get) and the extension blocks of an
// entity (2042 write, 2043 read, 2044 delete).
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "host/host_messages.h"

#include "hostsim/sim_entities.h"
#include "hostsim/sim_entity_ops.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_lists.h"

namespace hostsim {

namespace {

constexpr int64_t kUnset = -2147483648LL;

using AttrKey = std::tuple<uint16_t, uint64_t, uint32_t, std::string>;

// The key of a {owner kind, owner, record} request; false when the record is null.
bool KeyOf(HostCall& call, AttrKey& key, const uint8_t** record) {
    *record = reinterpret_cast<const uint8_t*>(call.Slot(3));
    if (!*record) {
        return false;
    }
    const auto kind = call.Value<uint16_t>(0);
    uint32_t id = 0;
    std::memcpy(&id, *record, sizeof id);
    char name[35] = {};
    std::memcpy(name, *record + 4, 34);
    key = {kind, call.Slot(1), id, name};
    return true;
}

// Every record of the key's owner and id, in the order they were written.
std::vector<std::map<AttrKey, SimExtAttr>::iterator> RecordsOfId(SimEntityOps& ops, const AttrKey& key) {
    std::vector<std::map<AttrKey, SimExtAttr>::iterator> found;
    const AttrKey first{std::get<0>(key), std::get<1>(key), std::get<2>(key), std::string()};
    for (auto at = ops.attributes.lower_bound(first); at != ops.attributes.end(); ++at) {
        const AttrKey& other = at->first;
        if (std::get<0>(other) != std::get<0>(key) || std::get<1>(other) != std::get<1>(key) ||
            std::get<2>(other) != std::get<2>(key)) {
            break;
        }
        found.push_back(at);
    }
    std::stable_sort(found.begin(), found.end(), [](auto a, auto b) { return a->second.serial < b->second.serial; });
    return found;
}

// A named request answers the record of that name; an empty name a new list of every record of
// the id (the caller frees it).
LRESULT GetAttr(SimHost& host, HostCall& call) {
    AttrKey key;
    const uint8_t* record = nullptr;
    if (!KeyOf(call, key, &record)) {
        return call.Fail("null attribute record");
    }
    SimEntityOps& ops = host.EntityOps();
    ops.attrResult.fill(0);
    int32_t count = 0;
    uint64_t stored = 0;
    if (std::get<3>(key).empty()) {
        const auto found = RecordsOfId(ops, key);
        if (!found.empty()) {
            count = static_cast<int32_t>(found.size());
            stored = host.Lists().Create(host.Drawings().Current());
            for (const auto& at : found) {
                host.Lists().Find(stored)->Append(reinterpret_cast<uintptr_t>(at->second.record.data()));
            }
        }
    } else if (const auto found = ops.attributes.find(key); found != ops.attributes.end()) {
        count = 1;
        stored = reinterpret_cast<uintptr_t>(found->second.record.data());
    }
    std::memcpy(ops.attrResult.data() + 8, &count, sizeof count);
    std::memcpy(ops.attrResult.data() + 16, &stored, sizeof stored);
    return reinterpret_cast<LRESULT>(ops.attrResult.data());
}

LRESULT SetAttr(SimHost& host, HostCall& call) {
    AttrKey key;
    const uint8_t* record = nullptr;
    if (!KeyOf(call, key, &record)) {
        return call.Fail("null attribute record");
    }
    int32_t length = 0;
    uint64_t data = 0;
    std::memcpy(&length, record + 38, sizeof length);
    std::memcpy(&data, record + 42, sizeof data);
    if (length < 0 || (length > 0 && data == 0)) {
        return call.Fail("attribute without data");
    }
    SimExtAttr& stored = host.EntityOps().attributes[key];
    stored.serial = ++host.EntityOps().attrSerial;
    const auto* from = reinterpret_cast<const uint8_t*>(data);
    stored.data.assign(from, from + length);
    stored.record.assign(record, record + 50);
    const uint64_t copy = reinterpret_cast<uintptr_t>(stored.data.data());
    std::memcpy(stored.record.data() + 42, &copy, sizeof copy);
    return 1;
}

LRESULT DeleteAttr(SimHost& host, HostCall& call) {
    AttrKey key;
    const uint8_t* record = nullptr;
    if (!KeyOf(call, key, &record)) {
        return call.Fail("null attribute record");
    }
    if (std::get<3>(key).empty()) {  // every record of the id
        const auto found = RecordsOfId(host.EntityOps(), key);
        for (const auto& at : found) {
            host.EntityOps().attributes.erase(at);
        }
        return found.empty() ? 0 : 1;
    }
    return host.EntityOps().attributes.erase(key) ? 1 : 0;
}

LRESULT AnswerOne(SimHost&, HostCall&) { return 1; }

// The next element id (numbered attribute 1): above every id issued or set before, also those of
// entities deleted since or loaded from a store.
int64_t NextElementId(SimEntityOps& ops) {
    for (const auto& [entity, data] : ops.data) {
        const auto id = data.numbered.find(1);
        if (id != data.numbered.end()) {
            ops.lastElementId = std::max(ops.lastElementId, id->second);
        }
    }
    return ++ops.lastElementId;
}

SimEntityData* DataOf(SimHost& host, HostCall& call, uint64_t entity) {
    if (!NamedEntity(host, call, entity)) {
        return nullptr;
    }
    return &host.EntityOps().data[entity];
}

// {number, value, entity}: the previous value; the unset marker removes the attribute.
LRESULT SetNumbered(SimHost& host, HostCall& call) {
    SimEntityData* data = DataOf(host, call, call.Slot(2));
    if (!data) {
        return call.failure;
    }
    const auto number = static_cast<int64_t>(call.Slot(0));
    auto value = static_cast<int64_t>(call.Slot(1));
    const auto found = data->numbered.find(number);
    const int64_t previous = found != data->numbered.end() ? found->second : kUnset;
    if (number == 1 && value == static_cast<int64_t>(call.Slot(2))) {
        // The entity's own handle asks for its id: the one it has, else the next one issued.
        value = previous != kUnset && previous > 0 ? previous : NextElementId(host.EntityOps());
    } else if (number == 1 && value != kUnset) {
        host.EntityOps().lastElementId = std::max(host.EntityOps().lastElementId, value);
    }
    if (value == kUnset) {
        data->numbered.erase(number);
    } else {
        data->numbered[number] = value;
    }
    return previous;
}

LRESULT GetNumbered(SimHost& host, HostCall& call) {
    SimEntityData* data = DataOf(host, call, static_cast<uint64_t>(call.lparam));
    if (!data) {
        return call.failure;
    }
    const auto found = data->numbered.find(static_cast<int64_t>(call.wparam));
    return found != data->numbered.end() ? found->second : kUnset;
}

// {entity, kind, length, data}: the block is kept with an 8-byte head before the data.
LRESULT WriteBlock(SimHost& host, HostCall& call) {
    const auto* from = reinterpret_cast<const uint8_t*>(call.Slot(3));
    const uint64_t length = call.Slot(2);
    SimEntityData* data = DataOf(host, call, call.Slot(0));
    if (!data || !from || length == 0 || length > 4096) {
        return data ? call.Fail("null or oversized block") : 0;
    }
    std::vector<uint8_t>& block = data->blocks[static_cast<int32_t>(call.Slot(1))];
    block.assign(8, 0);
    block.insert(block.end(), from, from + length);
    return 1;
}

LRESULT ReadBlock(SimHost& host, HostCall& call) {
    SimEntityData* data = DataOf(host, call, static_cast<uint64_t>(call.lparam));
    if (!data) {
        return 0;
    }
    const auto found = data->blocks.find(static_cast<int32_t>(call.wparam));
    return found != data->blocks.end() ? reinterpret_cast<LRESULT>(found->second.data()) : 0;
}

LRESULT DeleteBlock(SimHost& host, HostCall& call) {
    SimEntityData* data = DataOf(host, call, static_cast<uint64_t>(call.lparam));
    return data && data->blocks.erase(static_cast<int32_t>(call.wparam)) ? 1 : 0;
}

}  // namespace

void AddExtAttrHandlers(HandlerTable& table) {
    table[kMsgGetExtAttr] = {GetAttr, 32};
    table[kMsgSetExtAttr] = {SetAttr, 32};
    table[kMsgDeleteExtAttr] = {DeleteAttr, 32};
    table[kMsgExtAttr2327] = {AnswerOne, 32};
    table[kMsgExtAttr2328] = {AnswerOne, 32};
    table[kMsgSetNumberedAttribute] = {SetNumbered, 24, kUnset};
    table[kMsgGetNumberedAttribute] = {GetNumbered, 0, kUnset};
    table[kMsgWriteBlock] = {WriteBlock, 32};
    table[kMsgReadBlock] = {ReadBlock, 0};
    table[kMsgDeleteBlock] = {DeleteBlock, 0};
}

}  // namespace hostsim
