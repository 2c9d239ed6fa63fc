// What the block inserts of an element section expand to, counted from the linked definitions
// before any block is built. A definition inserted twice in each of twenty definitions that insert
// one another is a file of a few kilobytes that builds a million entities per level it adds; the
// count lets the import refuse such a file before it builds the first one.
#pragma once

#include <cstdint>

#include "jw/jw_block.h"

using JwInsertList = CTypedPtrList<CObList, CJwBlock*>;
using JwDefinitionList = CTypedPtrList<CObList, CJwList*>;

// The host entities that building the top-level `inserts` makes at most, as the build makes them:
// per insert one group and, per member of its definition, one entity for a plain element, two for
// a solid (a fill region is its seed point and its composite), for a dimension its composite and
// the parts its record holds (none when it holds none), and what a nested insert makes. A block
// nested deeper than `depth` definitions, or a dimension whose composite would lie deeper, builds
// nothing. The inserts are linked (CJwElement::LinkBlocks); one linked to no definition builds
// nothing. The build stops at a definition already on its path: an insert of its own definition
// builds nothing, and inside definitions that insert one another in a ring a path is counted at
// most as many definitions long as the ring has (exact for a ring of two; a larger ring's count
// can take paths the build cuts short, so it may be more than the build makes). The sum saturates
// at UINT64_MAX. It takes at most one pass per level of `depth` over the definitions and their
// members (over the definitions of a ring once per place in the ring), and stops once a level
// adds nothing.
uint64_t JwCountBlockExpansion(const JwDefinitionList& definitions, const JwInsertList& inserts, int depth);
