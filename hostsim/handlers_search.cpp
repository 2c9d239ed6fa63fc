// Handlers of the search family and the export's notifications: condition sets (1594 select,
// 1595 read, 1596 write), the option words 2405 and 2521, the entity search 2048, the write
// begin and end of an export (2097, 2098) and whether encoded texts are left out of an export
// (1730). A search answers the top-level complete entities of the current drawing: all of them
// in mode 7, those whose extent touches the box in mode 3.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "host/host_entity_record.h"
#include "host/host_search.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_groups.h"
#include "hostsim/sim_lists.h"
#include "hostsim/host_state.h"
#include "hostsim/sim_search.h"

namespace hostsim {

namespace {

struct Box {
    double left, bottom, right, top;
    bool Touches(const Box& other) const {
        return !(right < other.left || other.right < left || top < other.bottom || other.top < bottom);
    }
    void Add(const Box& other) {
        left = std::min(left, other.left);
        bottom = std::min(bottom, other.bottom);
        right = std::max(right, other.right);
        top = std::max(top, other.top);
    }
};

Box AroundPoint(GeoPoint p, double r) { return {p.x - r, p.y - r, p.x + r, p.y + r}; }

Box Around(GeoPoint a, GeoPoint b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// A box that holds the entity: exact for lines and points, the whole circle of an arc, the
// circle of the longer axis of an ellipse, the frame of a text; groups hold their members.
bool ExtentOf(SimHost& host, uint64_t entity, Box* box, int depth = 0) {
    using namespace host_record;
    const uint8_t* r = host.Entities().Record(entity);
    if (r == nullptr || depth > 64) {
        return false;
    }
    switch (Type(r)) {
        case kLine:
            *box = Around(Point(r, kLineStart), Point(r, kLineEnd));
            return true;
        case kPoint:
            *box = AroundPoint(Point(r, kPointAt), 0);
            return true;
        case kCircle:
        case kArc:
            *box = AroundPoint(Point(r, kCentre), std::fabs(Double(r, kRadius)));
            return true;
        case kEllipse:
        case kEllipticArc: {
            const GeoPoint c = Point(r, kCentre), a = Point(r, kAxisEnd);
            const double major = std::hypot(a.x - c.x, a.y - c.y);
            *box = AroundPoint(c, major * std::max(1.0, std::fabs(Double(r, kAxisRatio))));
            return true;
        }
        case kText: {
            *box = AroundPoint(Point(r, kOrigin), 0);
            for (size_t corner = 0; corner < 2; ++corner) {
                box->Add(AroundPoint(Point(r, kFrame + corner * 16), 0));
            }
            return true;
        }
        default:
            break;
    }
    SimGroup* group = host.Groups().Find(entity);
    if (group == nullptr) {
        return false;
    }
    bool any = false;
    for (uint64_t member = group->first; member != 0; member = host.Groups().NextOf(member)) {
        Box part{};
        if (ExtentOf(host, member, &part, depth + 1)) {
            any ? box->Add(part) : void(*box = part);
            any = true;
        }
    }
    return any;
}

LRESULT SelectSet(SimHost& host, HostCall& call) {
    SimSearchState& state = SearchStateOf(host);
    state.selected = static_cast<int16_t>(call.lparam);
    state.sets.try_emplace(state.selected);
    return 1;
}

// wparam 0 answers the address of the selected set's record; another wparam the item written last.
LRESULT ReadItem(SimHost& host, HostCall& call) {
    SimSearchState& state = SearchStateOf(host);
    auto& set = state.sets[state.selected];
    if (call.wparam == 0) {
        return reinterpret_cast<LRESULT>(set.data());
    }
    if (call.wparam == 16) {
        return static_cast<LRESULT>(state.searchMode);
    }
    auto& items = state.items[state.selected];
    const auto found = items.find(static_cast<int>(call.wparam));
    return found == items.end() ? 0 : static_cast<LRESULT>(found->second);
}

// Item 16, the search mode, is the host's one search mode whichever set is selected: the export
// writes it after selecting set 6, and the search of set 4 reads it.
LRESULT WriteItem(SimHost& host, HostCall& call) {
    SimSearchState& state = SearchStateOf(host);
    if (call.wparam == 16) {
        state.searchMode = static_cast<int64_t>(call.lparam);
        return 1;
    }
    auto& set = state.sets[state.selected];
    state.items[state.selected][static_cast<int>(call.wparam)] = static_cast<int64_t>(call.lparam);
    if (call.wparam == 3) {  // the element mask is also the word at byte 64 of the set's record
        const auto mask = static_cast<uint32_t>(call.lparam);
        std::memcpy(set.data() + 64, &mask, sizeof mask);
    }
    return 1;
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

LRESULT Search(SimHost& host, HostCall& call) {
    const uint64_t drawing = host.Drawings().Current();
    if (drawing == 0) {
        return call.Fail("no current drawing");
    }
    const auto* request = call.Record<const HostSearchRequest>();
    const int mode = request->mode & 7;
    if (mode != kHostSearchModeBox && mode != kHostSearchModeAll) {
        return call.Fail("search mode " + std::to_string(mode) + " is not answered here");
    }
    const Box area = Around(request->first, request->second);
    SimSearchState& state = SearchStateOf(host);
    state.result = {};
    state.result.first = host.Lists().Create(drawing);
    SimList* list = host.Lists().Find(state.result.first);
    for (uint64_t entity : host.Entities().Handles(drawing)) {
        if (host.Groups().OwnerOf(entity) != 0) {
            continue;
        }
        Box extent{};
        if (mode == kHostSearchModeAll || (ExtentOf(host, entity, &extent) && extent.Touches(area))) {
            list->Append(entity);
        }
    }
    if (request->twoLists) {
        state.result.second = host.Lists().Create(drawing);
    }
    return reinterpret_cast<LRESULT>(&state.result);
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

void AddSearchHandlers(HandlerTable& table) {
    table[1594] = {SelectSet, 0};
    table[1595] = {ReadItem, 0};
    table[1596] = {WriteItem, 0};
    table[2405] = {Option2405, 0};
    table[2521] = {Option2521, 0};
    table[2048] = {Search, sizeof(HostSearchRequest)};
    table[2097] = {WriteBegins, 0};
    table[2098] = {WriteEnds, 0};
    table[1730] = {ExcludesEncodedTexts, 0};
}

}  // namespace hostsim
