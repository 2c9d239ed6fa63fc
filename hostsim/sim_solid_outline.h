// The substitute host's solid outline of a fill region (1922 wparam 10 and 11): the region's
// loops, curves followed in short chords, cut into horizontal slabs at every vertex and wherever
// two sides cross; each slab's inside stretches (even-odd, so inner loops are holes) become
// quadrilaterals, or triangles where two sides meet. The pieces are a host block that the release frees.
#pragma once

#include "hostsim/sim_host.h"

namespace hostsim {

// Answers 1922 with wparam 10 (fill the outline) or 11 (release it).
LRESULT SolidOutlineMessage(SimHost& host, HostCall& call);

}  // namespace hostsim
