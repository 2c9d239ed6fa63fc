// Handlers of the attribute search: 2049 answers a new list of the current drawing's entities that
// match a search request, 2143 appends the matches to a list it is given and answers their
// number; 2374 (the pattern message of the attribute families) is recorded and answered 1.
//
// An entity matches when its layer's bit is set in the request's layer mask, every numbered
// attribute 1 to 8 whose request value is not -1 holds that value, and, when a is 1 to 8,
// numbered attribute a holds b. The search words A and B are carried and not matched.
#include <cstring>

#include "host/host_attr_search.h"
#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_entity_ops.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_lists.h"

namespace hostsim {

namespace {

constexpr int64_t kUnset = -2147483648LL;

int64_t Numbered(SimHost& host, uint64_t entity, int32_t number) {
    const auto data = host.EntityOps().data.find(entity);
    if (data == host.EntityOps().data.end()) return kUnset;
    const auto found = data->second.numbered.find(number);
    return found == data->second.numbered.end() ? kUnset : found->second;
}

bool Matches(SimHost& host, uint64_t entity, const HostAttributeSearchRequest& request) {
    const uint16_t layer = host_record::Layer(reinterpret_cast<const void*>(entity));
    const uint32_t group = layer / 16u;
    if (group >= static_cast<uint32_t>(kHostSearchMaskWords) || !(request.layerMask[group] >> (layer % 16u) & 1u)) {
        return false;
    }
    for (int32_t number = 1; number <= 8; ++number) {
        const int32_t wanted = request.values[number - 1];
        if (wanted != -1 && Numbered(host, entity, number) != wanted) return false;
    }
    return request.a < 1 || request.a > 8 || Numbered(host, entity, request.a) == request.b;
}

std::vector<uint64_t> Matching(SimHost& host, uint64_t drawing, const HostAttributeSearchRequest& request) {
    std::vector<uint64_t> found;
    for (uint64_t entity : host.Entities().Handles(drawing)) {
        if (Matches(host, entity, request)) found.push_back(entity);
    }
    return found;
}

LRESULT Search(SimHost& host, HostCall& call) {
    HostAttributeSearchRequest request;
    std::memcpy(&request, call.request.data(), sizeof request);
    const uint64_t drawing = host.Drawings().Current();
    if (!host.Drawings().Find(drawing)) return call.Fail("no current drawing");
    const std::vector<uint64_t> found = Matching(host, drawing, request);
    if (found.empty()) return 0;
    const uint64_t handle = host.Lists().Create(drawing);
    SimList* list = host.Lists().Find(handle);
    for (uint64_t entity : found) list->Append(entity);
    return static_cast<LRESULT>(handle);
}

LRESULT SearchInto(SimHost& host, HostCall& call) {
    SimList* list = host.Lists().Find(call.Slot(0));
    const auto* from = reinterpret_cast<const uint8_t*>(call.Slot(1));
    if (!list) return call.Fail("unknown list");
    if (!from) return call.Fail("null search request");
    HostAttributeSearchRequest request;
    std::memcpy(&request, from, sizeof request);
    call.request.append(from, from + sizeof request);
    const std::vector<uint64_t> found = Matching(host, list->drawing, request);
    for (uint64_t entity : found) list->Append(entity);
    return static_cast<LRESULT>(found.size());
}

LRESULT PatternMessage(SimHost&, HostCall& call) {
    return call.Slot(0) && call.Slot(1) ? 1 : call.Fail("null pattern address");
}

}  // namespace

void AddAttrSearchHandlers(HandlerTable& table) {
    table[kMsgSearchByAttributes] = {Search, sizeof(HostAttributeSearchRequest)};
    table[kMsgSearchByAttributes2143] = {SearchInto, 16};
    table[kMsg2374] = {PatternMessage, 24};
}

}  // namespace hostsim
