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
// per insert one group and, per member of its definition, one entity for a plain element, nine
// for a dimension (its composite and up to eight parts), and what a nested insert makes; a block
// nested deeper than `depth` definitions, or a dimension whose composite would lie deeper, builds
// nothing. The inserts are linked (CJwElement::LinkBlocks); one linked to no definition builds
// nothing. A definition that inserts itself, directly or through others, is counted as unfolded
// down to `depth` (the build stops at its first repeat, so the count is more than it builds). The
// sum saturates at UINT64_MAX. It takes at most one pass over the definitions and their members
// per level of `depth`, and stops once a level adds nothing.
uint64_t JwCountBlockExpansion(const JwDefinitionList& definitions, const JwInsertList& inserts, int depth);
