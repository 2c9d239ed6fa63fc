// Taking a dimension group out of its dimension state before a host command changes it: its
// anchor and change records removed, and by its kind the parts of a chained linear dimension
// merged into it, a radius or diameter dimension of a circle made again as a new group, or only
// its dimension kind dropped.
#pragma once

#include <cstdint>

// 1 on success; 0 when a linear group has no dimension line, when a circle dimension has no
// circle at its dimension line or no text, or when the new circle dimension was not made (the old
// group then stays, without its records). A regenerated circle dimension replaces *group by the
// new group's handle.
int32_t DimRegenerateCircleDimension(uint64_t* group);
// Merges into the group the linear dimensions chained to its dimension line at either end and
// drops its dimension kind; 0 when the group has no dimension line, else 1.
int32_t DimMergeChainedLinearGroups(uint64_t group);
