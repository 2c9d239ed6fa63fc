// What the substitute host keeps of symbols: the figure of every definition (its elements, which
// are entities of the drawing that no search or export list sees), the definition and aspect
// ratio of every reference, in the order they were placed.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "hostsim/sim_host.h"

namespace hostsim {

struct SimSymbols {
    std::map<uint64_t, std::vector<uint64_t>> figures;  // definition: its elements in order
    std::map<uint64_t, uint64_t> definitionOf;          // reference: its definition
    std::map<uint64_t, double> aspects;                 // reference: aspect ratio (y over x)
    std::vector<uint64_t> references;                   // in the order they were placed
    std::map<uint64_t, uint64_t> caller;                // definition: the handle that came with 2124
    uint64_t walkFigure = 0;                            // 2137 wparam 2: the figure walked
    uint64_t walkLast = 0;                              // and the element it answered last
};

// A definition of the drawing with the record (type 31, 74 bytes) and a figure of element records
// (each copied into a new entity of the drawing that only the figure holds); its handle.
uint64_t SimDefineSymbol(SimHost& host, uint64_t drawing, const void* record, const std::vector<const void*>& elements);

// Takes an entity the host holds into the end of a definition's figure (it leaves the drawing's
// top level); false for an unknown definition or entity.
bool SimTakeIntoFigure(SimHost& host, uint64_t definition, uint64_t entity);

// 2124, 2126 to 2132, 2137; 2125, 2128, 2133, 2136, 2138, 2455 and 1861 keep what they carry.
void AddSymbolHandlers(HandlerTable& table);

}  // namespace hostsim
