// Handlers of symbols: a definition made from its record (2124), references placed (2126) with
// their aspect ratio, the definition of a reference (2127), the walks of a definition's figure
// (2129, 2130) and of its references (2131, 2132), and 2137: wparam 2 walks the figure that a
// reference places (from the reference to its first element, from an element to the next; a
// nested reference is one element, and the walk goes on from the element it answered last),
// wparam 3 writes a reference's aspect ratio. The requests
// whose meaning is the host's own keep what they carry as the view family does.
#include <algorithm>
#include <cstring>
#include <string>

#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "hostsim/host_state.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_host_services.h"
#include "hostsim/sim_symbols.h"

namespace hostsim {

namespace {

namespace hr = host_record;

constexpr size_t kSymbolBytes = 74;

SimSymbols& Symbols(SimHost& host) { return host.State().symbols; }

uint16_t TypeOfLive(SimHost& host, uint64_t handle) {
    const uint8_t* record = host.Entities().Record(handle);
    return record != nullptr ? hr::Type(record) : 0;
}

// The element after `after` in the list (the first for 0); 0 at the end or for one not in it.
uint64_t After(const std::vector<uint64_t>& list, uint64_t after) {
    if (after == 0) {
        return list.empty() ? 0 : list.front();
    }
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i] == after) {
            return list[i + 1];
        }
    }
    return 0;
}

// The live references of a definition in the order they were placed.
std::vector<uint64_t> ReferencesOf(SimHost& host, uint64_t definition) {
    std::vector<uint64_t> found;
    for (const uint64_t r : Symbols(host).references) {
        if (host.Entities().Find(r) && Symbols(host).definitionOf[r] == definition) {
            found.push_back(r);
        }
    }
    return found;
}

bool KnownDefinition(SimHost& host, HostCall& call, uint64_t definition) {
    if (!NamedEntity(host, call, definition)) {
        return false;
    }
    if (TypeOfLive(host, definition) != hr::kSymbolDefinition) {
        call.Fail("not a symbol definition");
        return false;
    }
    return true;
}

// 2124 {definition record, ..., caller's handle at 80}: a new definition with an empty figure.
LRESULT CreateDefinition(SimHost& host, HostCall& call) {
    if (!call.TakeRequest(88)) {
        return call.failure;
    }
    const uint64_t drawing = host.Drawings().Current();
    if (!host.Drawings().Find(drawing)) {
        return call.Fail("no current drawing");
    }
    const uint64_t definition = SimDefineSymbol(host, drawing, call.request.data(), {});
    uint64_t handle = 0;
    std::memcpy(&handle, call.request.data() + 80, sizeof handle);
    Symbols(host).caller[definition] = handle;
    return static_cast<LRESULT>(definition);
}

// 2126 {definition, entity, reference record at 16, aspect ratio at 96}: a new reference in the
// definition's drawing.
LRESULT PlaceReference(SimHost& host, HostCall& call) {
    if (!call.TakeRequest(104)) {
        return call.failure;
    }
    const uint64_t definition = call.Slot(0);
    if (!KnownDefinition(host, call, definition)) {
        return 0;
    }
    const uint8_t* record = call.request.data() + 16;
    if (hr::Type(record) != hr::kSymbolReference) {
        return call.Fail("not a symbol reference record");
    }
    const uint64_t reference = host.Entities().Create(host.Entities().Find(definition)->drawing, record, kSymbolBytes);
    if (reference == 0) {
        return 0;
    }
    host.Entities().Find(reference)->complete = true;
    double aspect = 0;
    std::memcpy(&aspect, call.request.data() + 96, sizeof aspect);
    SimSymbols& symbols = Symbols(host);
    symbols.definitionOf[reference] = definition;
    symbols.aspects[reference] = aspect;
    symbols.references.push_back(reference);
    return static_cast<LRESULT>(reference);
}

LRESULT DefinitionOfReference(SimHost& host, HostCall& call) {
    const auto reference = static_cast<uint64_t>(call.lparam);
    if (!NamedEntity(host, call, reference)) {
        return 0;
    }
    const auto found = Symbols(host).definitionOf.find(reference);
    return found != Symbols(host).definitionOf.end() && host.Entities().Find(found->second)
               ? static_cast<LRESULT>(found->second)
               : 0;
}

LRESULT FirstDefinitionElement(SimHost& host, HostCall& call) {
    const auto definition = static_cast<uint64_t>(call.lparam);
    return KnownDefinition(host, call, definition) ? static_cast<LRESULT>(After(Symbols(host).figures[definition], 0))
                                                   : 0;
}

LRESULT NextDefinitionElement(SimHost& host, HostCall& call) {
    if (!call.TakeRequest(16) || !KnownDefinition(host, call, call.Slot(0))) {
        return 0;
    }
    return static_cast<LRESULT>(After(Symbols(host).figures[call.Slot(0)], call.Slot(1)));
}

LRESULT FirstReference(SimHost& host, HostCall& call) {
    const auto definition = static_cast<uint64_t>(call.lparam);
    return KnownDefinition(host, call, definition) ? static_cast<LRESULT>(After(ReferencesOf(host, definition), 0)) : 0;
}

LRESULT NextReference(SimHost& host, HostCall& call) {
    if (!call.TakeRequest(16) || !KnownDefinition(host, call, call.Slot(0))) {
        return 0;
    }
    return static_cast<LRESULT>(After(ReferencesOf(host, call.Slot(0)), call.Slot(1)));
}

// 2137 wparam 2: the element answered last gives the one after it in the same figure; any other
// reference gives its figure's first element, any other element of a figure the one after it.
// So a walk goes on past a nested reference, and a nested reference starts a walk of its own.
LRESULT WalkPlacedFigure(SimHost& host, HostCall& call) {
    const auto handle = static_cast<uint64_t>(call.lparam);
    if (!NamedEntity(host, call, handle)) {
        return 0;
    }
    SimSymbols& symbols = Symbols(host);
    uint64_t figure = 0, next = 0;
    const auto reference = symbols.definitionOf.find(handle);
    if (handle == symbols.walkLast && symbols.walkFigure != 0) {
        figure = symbols.walkFigure;
        next = After(symbols.figures[figure], handle);
    } else if (reference != symbols.definitionOf.end()) {
        figure = reference->second;
        next = After(symbols.figures[figure], 0);
    } else {
        for (const auto& [definition, elements] : symbols.figures) {
            if (std::find(elements.begin(), elements.end(), handle) != elements.end()) {
                figure = definition;
                next = After(elements, handle);
            }
        }
        if (figure == 0) {
            return call.Fail("neither a symbol reference nor an element of a figure");
        }
    }
    symbols.walkFigure = next != 0 ? figure : 0;
    symbols.walkLast = next;
    return static_cast<LRESULT>(next);
}

LRESULT Symbol2137(SimHost& host, HostCall& call) {
    switch (call.wparam) {
        case 1:
            return KeepLparam(host, call);
        case 2:
            return WalkPlacedFigure(host, call);
        case 3: {
            if (!call.TakeRequest(16) || !NamedEntity(host, call, call.Slot(0))) {
                return 0;
            }
            auto* out = reinterpret_cast<double*>(call.Slot(1));
            const auto found = Symbols(host).aspects.find(call.Slot(0));
            if (out == nullptr || found == Symbols(host).aspects.end()) {
                return call.Fail("no aspect ratio for this entity");
            }
            std::memcpy(out, &found->second, sizeof found->second);
            return 1;
        }
        default:
            return call.Fail("unknown symbol request " + std::to_string(call.wparam));
    }
}

LRESULT Symbol2136(SimHost& host, HostCall& call) {
    return call.wparam <= 1 ? KeepRequest(host, call, 16) : KeepLparam(host, call);
}

}  // namespace

uint64_t SimDefineSymbol(SimHost& host, uint64_t drawing, const void* record,
                         const std::vector<const void*>& elements) {
    const uint64_t definition = host.Entities().Create(drawing, record, kSymbolBytes);
    if (definition == 0) {
        return 0;
    }
    std::vector<uint64_t>& figure = Symbols(host).figures[definition];
    for (const void* element : elements) {
        const uint64_t made = host.Entities().Create(drawing, element, SimEntities::kRecordBytes);
        if (made != 0) {
            figure.push_back(made);
        }
    }
    return definition;
}

bool SimTakeIntoFigure(SimHost& host, uint64_t definition, uint64_t entity) {
    SimEntity* taken = host.Entities().Find(entity);
    if (taken == nullptr || TypeOfLive(host, definition) != hr::kSymbolDefinition) {
        return false;
    }
    taken->complete = false;
    Symbols(host).figures[definition].push_back(entity);
    return true;
}

void AddSymbolHandlers(HandlerTable& table) {
    table[kMsgCreateDefinition] = {CreateDefinition, 0};
    table[kMsgPlaceReference] = {PlaceReference, 0};
    table[kMsgDefinitionOfReference] = {DefinitionOfReference, 0};
    table[kMsgFirstDefinitionElement] = {FirstDefinitionElement, 0};
    table[kMsgNextDefinitionElement] = {NextDefinitionElement, 0};
    table[kMsgFirstReference] = {FirstReference, 0};
    table[kMsgNextReference] = {NextReference, 0};
    table[kMsgSymbol2137] = {Symbol2137, 0};
    table[kMsgSymbol2136] = {Symbol2136, 0};
    table[kMsgSymbolRequest2125] = {[](SimHost& host, HostCall& call) { return KeepRequest(host, call, 24); }, 0};
    table[kMsgSymbol2138] = {[](SimHost& host, HostCall& call) { return KeepRequest(host, call, 24); }, 0};
    table[kMsgSymbolRequest2133] = {[](SimHost& host, HostCall& call) { return KeepRequest(host, call, 16); }, 0};
    table[kMsgSymbol2455] = {[](SimHost& host, HostCall& call) { return KeepRequest(host, call, 16); }, 0};
    table[kMsgKeepLparam2128] = {KeepLparam, 0};
    table[kMsgKeepLparam1861] = {KeepLparam, 0};
}

}  // namespace hostsim
