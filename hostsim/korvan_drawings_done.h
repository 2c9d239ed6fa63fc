// The drawings a batch of import or convert has done with, closed as a user closes a drawing in
// the host.
#pragma once

#include <cstdint>
#include <vector>

#include "hostsim/korvan_verb.h"
#include "hostsim/sim_host.h"

namespace hostsim {

// Closes the drawings a verb has done with, so that a batch of any length holds one drawing at a
// time: with --save none is closed (the store is saved whole), with --svg the last one made stays
// to be drawn, and a drawing loaded from a store is never closed.
class KorvanDrawingsDone {
public:
    KorvanDrawingsDone(SimHost& host, const KorvanStoreOptions& store) : host_(host), store_(store) {}
    // The verb has done with the drawing its file made (0: none was made).
    void Done(uint64_t drawing);

private:
    SimHost& host_;
    const KorvanStoreOptions& store_;
    uint64_t kept_ = 0;  // the last drawing made, kept to be drawn
};

// Closes every drawing of the host that is not among `before`: what a command that stopped
// before it finished made, which is no drawing of its file.
void KorvanCloseDrawingsSince(SimHost& host, const std::vector<uint64_t>& before);

}  // namespace hostsim
