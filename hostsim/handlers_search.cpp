// Handlers of the search family and the export's notifications: condition sets (1594 select, 1595 read, 1596 write),
// the option words 2405 and 2521, the entity searches (2048 box or frame, 2119 circle, 2484 and 2485 fence, 2053
// point), the write begin and end of an export (2097, 2098) and whether encoded texts are left out of an export (1730).
// A search answers the top-level complete entities on shown layers of the current drawing that its conditions admit
// (every layer while the export's option 2521 sub-code 4 is set): every one with
// mode bit 4, else those wholly inside the area (bit 1) and those crossing its border (bit 2), the crossing ones in the
// second list when two are asked for. While the filter set (6) is in force, from a write of its kind mask until the
// next write of set 4's, it applies on top of set 4, and its kind mask opens groups and composites to the search.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "host/host_search.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_groups.h"
#include "hostsim/sim_lists.h"
#include "hostsim/host_state.h"
#include "hostsim/sim_search.h"
#include "hostsim/sim_search_geometry.h"

namespace hostsim {

namespace {

namespace items = search_items;

template <typename T>
T Read(const uint8_t* bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

LRESULT SelectSet(SimHost& host, HostCall& call) {
    SimSearchState& state = SearchStateOf(host);
    state.selected = static_cast<int16_t>(call.lparam);
    state.Set(state.selected);
    return 1;
}

// wparam 0 answers the address of the selected set's record, 5 that of its eight item-5 words
// (0 before they are written), 16 the search mode; another wparam the item written last.
LRESULT ReadItem(SimHost& host, HostCall& call) {
    SimSearchState& state = SearchStateOf(host);
    switch (call.wparam) {
        case 0:
            return reinterpret_cast<LRESULT>(state.Set(state.selected).data());
        case 5: {
            const auto found = state.item5.find(state.selected);
            return found == state.item5.end() ? 0 : reinterpret_cast<LRESULT>(found->second.data());
        }
        case 16:
            return static_cast<LRESULT>(state.searchMode);
        default:
            break;
    }
    auto& written = state.items[state.selected];
    const auto found = written.find(static_cast<int>(call.wparam));
    return found == written.end() ? 0 : static_cast<LRESULT>(found->second);
}

// Item 4: a host block of the count and |count| (low, high) pairs of 16-bit codes.
LRESULT WriteCodeList(SimHost& host, HostCall& call, SimSearchState::Record& set) {
    const uint64_t address = static_cast<uint64_t>(call.lparam);
    const uint64_t size = host.Memory().SizeOf(address);
    if (address == 0 || !host.Memory().IsLive(address)) {
        return call.Fail("the code list is not in host memory");
    }
    const auto* words = reinterpret_cast<const int16_t*>(address);
    if (size < 2) {
        return call.Fail("the code list block holds no count");
    }
    const int16_t count = words[0];
    const size_t pairs = static_cast<size_t>(count < 0 ? -count : count);
    if ((2 * pairs + 1) * 2 > size) {
        return call.Fail("the code list block is shorter than its count");
    }
    if (pairs > items::kMaxCodes) {
        return call.Fail("a code list of " + std::to_string(pairs) + " entries (this host keeps " +
                         std::to_string(items::kMaxCodes) + ")");
    }
    std::memset(set.data() + items::kCodes, 0, items::kMaxCodes * 4);
    std::memcpy(set.data() + items::kCodeCount, &count, 2);
    std::memcpy(set.data() + items::kCodes, words + 1, pairs * 4);
    return 1;
}

// Item 10: a 456-byte request {72 bytes, int16 count at 72, values at 76, names at 116}.
LRESULT WriteNames(HostCall& call, SimSearchState::Record& set) {
    constexpr size_t kRequest = 456, kCount = 72, kValues = 76, kNameBytes = 34;
    if (!call.TakeRequest(kRequest)) {
        return call.failure;
    }
    const int16_t count = call.Value<int16_t>(kCount);
    if (count < -10 || count > 10) {
        return call.Fail("more than 10 named entries");
    }
    std::memcpy(set.data() + items::kNameCount, &count, 2);
    std::memcpy(set.data() + items::kNameValues, call.request.data() + kValues, 10 * 4 + 10 * kNameBytes);
    return 1;
}

// Item 11: a small code, or the address of 67 layer words, which are copied at once.
void WriteItem11(SimSearchState::Record& set, uint64_t value) {
    std::memcpy(set.data() + items::kItem11, &value, 8);
    std::memset(set.data() + items::kLayerWords, 0, items::kLayerGroups * 2);
    if (value >= items::kFirstLayerAddress) {
        std::memcpy(set.data() + items::kLayerWords, reinterpret_cast<const void*>(value), items::kLayerGroups * 2);
    }
}

// Item 16, the search mode, is the host's one search mode whichever set is selected: the export
// writes it after selecting set 6, and the search of set 4 reads it.
LRESULT WriteItem(SimHost& host, HostCall& call) {
    SimSearchState& state = SearchStateOf(host);
    if (call.wparam == 16) {
        state.searchMode = static_cast<int64_t>(call.lparam);
        return 1;
    }
    SimSearchState::Record& set = state.Set(state.selected);
    LRESULT answer = 1;
    switch (call.wparam) {
        case 3: {
            const uint32_t mask = static_cast<uint32_t>(call.lparam);
            std::memcpy(set.data() + items::kKindMask, &mask, 4);
            if (state.selected == items::kFilterSet) {
                state.filterInForce = true;
            } else if (state.selected == kHostSearchSet) {
                state.filterInForce = false;
            }
            break;
        }
        case 4:
            answer = WriteCodeList(host, call, set);
            break;
        case 5:
            state.item5[state.selected] = {static_cast<int32_t>(call.lparam)};
            break;
        case 10:
            answer = WriteNames(call, set);
            break;
        case 11:
            WriteItem11(set, static_cast<uint64_t>(call.lparam));
            break;
        case 12: {
            const int32_t value = static_cast<int32_t>(call.lparam);
            std::memcpy(set.data() + items::kItem12, &value, 4);
            break;
        }
        default:
            break;
    }
    state.items[state.selected][static_cast<int>(call.wparam)] = static_cast<int64_t>(call.lparam);
    return answer;
}

// An option word per sub-code: the new value is kept, the previous one answered.
LRESULT SwapOption(std::map<int, int64_t>& options, const HostCall& call) {
    int64_t& slot = options[static_cast<int>(call.wparam)];
    const int64_t previous = slot;
    slot = static_cast<int64_t>(call.lparam);
    return static_cast<LRESULT>(previous);
}

// Sub-code 3 asks for the layer override of stored records: this host has none.
LRESULT Option2405(SimHost& host, HostCall& call) {
    return call.wparam == 3 ? 0 : SwapOption(SearchStateOf(host).option2405, call);
}
LRESULT Option2521(SimHost& host, HostCall& call) { return SwapOption(SearchStateOf(host).option2521, call); }

// One search over the current drawing: its area, mode bits (1 inside, 2 crossing, 4 every
// entity), whether the crossing ones go to a second list, and where its condition items lie.
struct SearchRun {
    SimSearchArea area;
    int mode = 0;
    bool twoLists = false;
    const uint8_t* items = nullptr;  // the request's copy of the set's bytes from 56 on
};

// The filter set's items while it is in force, else null.
const uint8_t* FilterItems(SimHost& host) {
    SimSearchState& state = SearchStateOf(host);
    return state.filterInForce ? state.Set(items::kFilterSet).data() + items::kItemsStart : nullptr;
}

// Whether the filter's kind mask admits the type of an owner, so that the search reaches its members.
bool OpensOwner(const uint8_t* filter, uint16_t type) {
    if (filter == nullptr || (type != host_record::kGroup && type != host_record::kComposite)) {
        return false;
    }
    const uint32_t mask = Read<uint32_t>(filter, items::kKindMask - items::kItemsStart);
    return ((mask >> (type - 1)) & 1) != 0;
}

// What one search admits: its conditions, the filter while it is in force, and the drawing whose
// hidden layers it passes over (null when it takes every layer).
struct Admission {
    const uint8_t* conditions = nullptr;
    const uint8_t* filter = nullptr;
    const SimDrawing* shownOnly = nullptr;
};

// Appends the entity when it lies on a layer the search looks at and the conditions (and the
// filter, when in force) admit it, then the members of a group or composite that the filter
// opens, each after its owner.
void Gather(SimHost& host, uint64_t entity, const Admission& admit, std::vector<uint64_t>* found) {
    const uint8_t* record = host.Entities().Record(entity);
    if ((admit.shownOnly == nullptr || admit.shownOnly->LayerShown(host_record::Layer(record))) &&
        PassesConditions(record, admit.conditions) &&
        (admit.filter == nullptr || PassesConditions(record, admit.filter))) {
        found->push_back(entity);
    }
    if (!OpensOwner(admit.filter, host_record::Type(record))) {
        return;
    }
    const SimGroup* owner = host.Groups().Find(entity);
    for (uint64_t member = owner != nullptr ? owner->first : 0; member != 0; member = host.Groups().NextOf(member)) {
        const SimEntity* live = host.Entities().Find(member);
        if (live != nullptr && live->complete && !live->deleted) {
            Gather(host, member, admit, found);
        }
    }
}

// The top-level complete entities of the current drawing that the conditions admit, and while
// the filter set is in force the members it opens. A search finds what the user sees: entities
// on hidden layers are passed over, except while 2521 sub-code 4 is set, which the export sets
// around the search of what it writes (its rules decide about hidden layers themselves).
std::vector<uint64_t> Candidates(SimHost& host, uint64_t drawing, const uint8_t* conditions) {
    SimSearchState& state = SearchStateOf(host);
    const auto whole = state.option2521.find(items::kWholeDrawingOption);
    const bool everyLayer = whole != state.option2521.end() && whole->second != 0;
    const Admission admit{conditions, FilterItems(host), everyLayer ? nullptr : host.Drawings().Find(drawing)};
    std::vector<uint64_t> found;
    for (uint64_t entity : host.Entities().Handles(drawing)) {
        if (host.Groups().OwnerOf(entity) == 0) {
            Gather(host, entity, admit, &found);
        }
    }
    return found;
}

LRESULT RunSearch(SimHost& host, HostCall& call, const SearchRun& run) {
    const uint64_t drawing = host.Drawings().Current();
    if (drawing == 0) {
        return call.Fail("no current drawing");
    }
    SimSearchState& state = SearchStateOf(host);
    state.result = {};
    state.result.first = host.Lists().Create(drawing);
    SimList* first = host.Lists().Find(state.result.first);
    SimList* second = nullptr;
    if (run.twoLists) {
        state.result.second = host.Lists().Create(drawing);
        second = host.Lists().Find(state.result.second);
    }
    const double tolerance = host.Tolerance().distance;
    for (uint64_t entity : Candidates(host, drawing, run.items)) {
        if ((run.mode & 4) != 0) {
            first->Append(entity);
            continue;
        }
        SimShape shape;
        if (!ShapeOf(host, entity, &shape)) {
            continue;
        }
        const SimPlacement placement = PlaceShape(shape, run.area, tolerance);
        if (placement == SimPlacement::kInside && (run.mode & 1) != 0) {
            first->Append(entity);
        } else if (placement == SimPlacement::kCrossing && (run.mode & 2) != 0) {
            (second != nullptr ? second : first)->Append(entity);
        }
    }
    return reinterpret_cast<LRESULT>(&state.result);
}

// The box search, or the frame search when the pair at byte 34 is a unit direction (the box
// search sends (1, 1)).
LRESULT Search(SimHost& host, HostCall& call) {
    const uint8_t* request = call.Record<const uint8_t>();
    SearchRun run;
    run.mode = request[0] & 7;
    run.twoLists = request[1] != 0;
    run.items = request + items::kItemsStart;
    run.area.low = Read<GeoPoint>(request, 2);
    run.area.high = Read<GeoPoint>(request, 18);
    const GeoPoint pair = Read<GeoPoint>(request, 34);
    if (std::fabs(std::hypot(pair.x, pair.y) - 1) <= 1e-9) {
        run.area.axis = pair;
        const GeoPoint across{-pair.y, pair.x};
        const GeoPoint a = run.area.low, b = run.area.high;
        run.area.low = {a.x * pair.x + a.y * pair.y, a.x * across.x + a.y * across.y};
        run.area.high = {b.x * pair.x + b.y * pair.y, b.x * across.x + b.y * across.y};
    }
    return RunSearch(host, call, run);
}

LRESULT SearchCircle(SimHost& host, HostCall& call) {
    const uint8_t* request = call.Record<const uint8_t>();
    SearchRun run;
    run.mode = request[0] & 3;
    run.twoLists = request[1] != 0;
    run.items = request + 32;
    run.area.kind = SimSearchArea::kDisc;
    run.area.centre = Read<GeoPoint>(request, 2);
    run.area.radius = Read<double>(request, 18);
    return RunSearch(host, call, run);
}

// The fence request: {mode, two-list flag, 6 bytes, points at 8, uint16 count at 16, 6 bytes,
// the set's bytes from 56 on at 24, two zero slots}.
constexpr size_t kFenceRequest = 648;

bool FenceRun(HostCall& call, SearchRun* run) {
    const uint8_t* request = call.Record<const uint8_t>();
    const auto* points = reinterpret_cast<const GeoPoint*>(Read<uint64_t>(request, 8));
    const uint16_t count = Read<uint16_t>(request, 16);
    if (points == nullptr && count != 0) {
        call.Fail("no fence points");
        return false;
    }
    run->mode = request[0] & 3;
    run->twoLists = request[1] != 0;
    run->items = request + 24;
    run->area.kind = SimSearchArea::kPolygon;
    run->area.polygon.assign(points, points + count);
    return true;
}

LRESULT SearchFence(SimHost& host, HostCall& call) {
    SearchRun run;
    return FenceRun(call, &run) ? RunSearch(host, call, run) : call.failure;
}

// 2485 sends the fence request too: this host answers how many entities the fence finds and
// keeps no list.
LRESULT CountFence(SimHost& host, HostCall& call) {
    SearchRun run;
    if (!FenceRun(call, &run) || RunSearch(host, call, run) == 0) {
        return call.failure;
    }
    SimSearchState& state = SearchStateOf(host);
    LRESULT count = 0;
    for (uint64_t list : {state.result.first, state.result.second}) {
        if (SimList* found = host.Lists().Find(list)) {
            count += static_cast<LRESULT>(found->entities.size());
            host.Lists().Free(list);
        }
    }
    state.result = {};
    return count;
}

// The entity nearest the point within the pick distance, the newest among equals; 0 for none.
LRESULT FindAtPoint(SimHost& host, HostCall& call) {
    const uint64_t drawing = host.Drawings().Current();
    if (drawing == 0) {
        return call.Fail("no current drawing");
    }
    const uint8_t* request = call.Record<const uint8_t>();
    const GeoPoint point = Read<GeoPoint>(request, 2);
    const double reach = SearchStateOf(host).pickDistance + host.Tolerance().distance;
    uint64_t best = 0;
    double bestDistance = reach;
    for (uint64_t entity : Candidates(host, drawing, request + items::kItemsStart)) {
        SimShape shape;
        if (!ShapeOf(host, entity, &shape)) {
            continue;
        }
        const double distance = DistanceToShape(shape, point);
        if (distance <= bestDistance) {
            best = entity;
            bestDistance = distance;
        }
    }
    return static_cast<LRESULT>(best);
}

// The export write begins on a drawing: a fresh answer that 2098 must give back. An export run
// without a current drawing begins on 0 (its header writer then stops).
LRESULT WriteBegins(SimHost& host, HostCall& call) {
    const uint64_t drawing = static_cast<uint64_t>(call.lparam);
    if (drawing != 0 && host.Drawings().Find(drawing) == nullptr) {
        return call.Fail("unknown drawing");
    }
    SimSearchState& state = SearchStateOf(host);
    const int64_t token = state.nextWriteToken++;
    state.openWrites[token] = drawing;
    return static_cast<LRESULT>(token);
}

LRESULT WriteEnds(SimHost& host, HostCall& call) {
    SimSearchState& state = SearchStateOf(host);
    const auto open = state.openWrites.find(static_cast<int64_t>(call.wparam));
    if (open == state.openWrites.end()) {
        return call.Fail("no write began with this answer");
    }
    if (open->second != static_cast<uint64_t>(call.lparam)) {
        return call.Fail("the write began on another drawing");
    }
    state.openWrites.erase(open);
    ++state.writesEnded;
    return 1;
}

// Whether texts of encoding 1 are left out of an export: this host keeps them.
LRESULT ExcludesEncodedTexts(SimHost& host, HostCall&) { return SearchStateOf(host).excludeEncodedTexts; }

}  // namespace

SimSearchState& SearchStateOf(SimHost& host) { return host.State().search; }

SimSearchState::Record& SimSearchState::Set(int number) {
    auto [found, made] = sets.try_emplace(number);
    if (made) {
        found->second.fill(0);
        const uint32_t every = 0xFFFFFFFF;
        std::memcpy(found->second.data() + items::kKindMask, &every, 4);
    }
    return found->second;
}

bool PassesConditions(const uint8_t* record, const uint8_t* conditions) {
    using namespace host_record;
    auto at = [conditions](size_t offset) { return conditions + offset - items::kItemsStart; };
    const uint16_t type = Type(record);
    if (type < 1 || type > 32 || ((Read<uint32_t>(at(items::kKindMask), 0) >> (type - 1)) & 1) == 0) {
        return false;
    }
    const int16_t count = Read<int16_t>(at(items::kCodeCount), 0);
    const size_t pairs = std::min<size_t>(static_cast<size_t>(count < 0 ? -count : count), items::kMaxCodes);
    if (pairs != 0) {
        const int16_t kind = Get<int16_t>(record, kKind);
        bool listed = false;
        for (size_t i = 0; i < pairs && !listed; ++i) {
            const int16_t low = Read<int16_t>(at(items::kCodes), i * 4);
            const int16_t high = Read<int16_t>(at(items::kCodes), i * 4 + 2);
            listed = kind >= low && kind <= high;
        }
        if (listed != (count > 0)) {
            return false;
        }
    }
    if (Read<uint64_t>(at(items::kItem11), 0) >= items::kFirstLayerAddress) {
        const uint16_t layer = Layer(record);
        const size_t group = layer >> 4;
        if (group >= items::kLayerGroups ||
            ((Read<uint16_t>(at(items::kLayerWords), group * 2) >> (layer & 15)) & 1) == 0) {
            return false;
        }
    }
    return true;
}

void AddSearchHandlers(HandlerTable& table) {
    table[kMsgSelectConditionSet] = {SelectSet, 0};
    table[kMsgReadItem] = {ReadItem, 0};
    table[kMsgWriteItem] = {WriteItem, 0};
    table[kMsgOption2405] = {Option2405, 0};
    table[kMsgOption2521] = {Option2521, 0};
    table[kMsgSearchBox] = {Search, sizeof(HostSearchRequest)};
    table[kMsgSearchEntitiesInCircle] = {SearchCircle, 640};
    table[kMsgSearchEntitiesInFence] = {SearchFence, kFenceRequest};
    table[kMsgSearchFence2485] = {CountFence, kFenceRequest};
    table[kMsgFindEntityAtPoint] = {FindAtPoint, sizeof(HostSearchRequest)};
    table[kMsgWriteBegins] = {WriteBegins, 0};
    table[kMsgWriteEnds] = {WriteEnds, 0};
    table[kMsgExcludesEncodedTexts] = {ExcludesEncodedTexts, 0};
}

}  // namespace hostsim
