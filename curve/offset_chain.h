// The offset of a chain of connected elements: every element offset by D to one side, each joined
// to the one before it, connecting arcs where neighbours no longer meet (when asked for), closed
// chains joined round, and the result handed back in one unrecorded host block.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

// Result codes of the chain offset.
inline constexpr int32_t kOffsetChainDone = 0;
inline constexpr int32_t kOffsetChainCut = 1;      // more than kOffsetChainLimit elements; the rest cut off
inline constexpr int32_t kOffsetChainEmpty = 2;    // nothing produced
inline constexpr int32_t kOffsetChainDropped = 3;  // at least one offset element was dropped
inline constexpr int32_t kOffsetChainBadStart = 4;

inline constexpr int32_t kOffsetChainLimit = 2050;

// The chain (count 228-byte records) offset by D on the side of pick beside chain[start], after
// orienting the chain in place. outArray (n x 228 bytes) is given back with HostFreeBlock.
int32_t OffsetChain(int32_t connect, int32_t count, int32_t start, HostEntityRecord* chain, GeoPoint pick, double D,
                    double E, int32_t* outCount, HostEntityRecord** outArray);
// The same with the side given (+1 left, -1 right) and the chain used as it is.
int32_t OffsetChainSide(int32_t connect, int32_t side, int32_t count, const HostEntityRecord* chain, double D, double E,
                        int32_t* outCount, HostEntityRecord** outArray);
// Makes every element start where the one before it ends: 0, 1 above the limit, 2 empty.
int32_t OffsetOrientChain(int32_t count, HostEntityRecord* chain);
// The side of the element on which pick lies; other types leave side unchanged.
void OffsetSideFromPick(const HostEntityRecord* element, GeoPoint pick, int32_t* side);
// i modulo n (truncating), 0 for n = 0.
int32_t OffsetWrapIndex(int32_t i, int32_t n);

// The work arrays of a chain offset: n records and their source indices, side by side in the
// run-time heap. Grow makes room for entry n at the end (its contents undefined), Shrink drops
// entry n - 1 (the arrays are freed with the last). 1, or 0 with the arrays unchanged when memory
// cannot be had. Room is taken in doubling steps, so that n growths cost O(n) copies.
int32_t OffsetWorkGrow(int32_t n, HostEntityRecord** records, int32_t** indices);
int32_t OffsetWorkShrink(int32_t n, HostEntityRecord** records, int32_t** indices);
// Lets the work arrays hold at most maxEntries entries, as a run-time heap that runs out would
// (0: no limit). For tests.
void OffsetWorkSetLimit(int32_t maxEntries);

// Stamp a rebuilt corner (offset_corner.h) as a fillet arc (type 4, sub-kind 12) or a chamfer
// line (type 1, sub-kind 13) with the attributes, bytes 24 to 31, of the source corner element.
void OffsetMarkFilletCorner(HostEntityRecord* corner, const HostEntityRecord* source);
void OffsetMarkChamferCorner(HostEntityRecord* corner, const HostEntityRecord* source);
