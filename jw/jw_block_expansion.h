// What the block inserts of an element section expand to, counted from the linked definitions
// before any block is built, and what that takes of the memory. A definition inserted twice in each
// of twenty definitions that insert one another is a file of a few kilobytes that builds a million
// entities per level it adds; the count lets the import refuse such a file before it builds the
// first one.
#pragma once

#include <climits>
#include <cstdint>
#include <unordered_map>

#include "jw/jw_block.h"

using JwInsertList = CTypedPtrList<CObList, CJwBlock*>;
using JwDefinitionList = CTypedPtrList<CObList, CJwList*>;

// What an entity that the blocks build takes of korvan's memory at most, by kind, with what the
// import and the host's report keep of it beside: the peak memory of korvan's import per entity
// built (bench_block_memory measures each kind), a little above it: the room the bound asks for a
// drawing stays within a quarter above the drawing's peak. Under an address-space limit each
// entity takes kAddressSpace more of the address space than of the memory: the host reserves the
// addresses of its records ahead of them, a sixteenth of what it holds at most (16 bytes of a
// record's 256), and the allocator keeps ends of its blocks untouched (bench_block_memory measures
// each kind's address space too).
namespace jw_block_bytes {
inline constexpr uint64_t kGroup = 850;        // the group of an insert
inline constexpr uint64_t kLine = 390;         // a line, a circle, an arc, an ellipse
inline constexpr uint64_t kPoint = 680;        // a point
inline constexpr uint64_t kSolid = 2000;       // a fill region with its seed point and its loop
inline constexpr uint64_t kArcSolid = 2100;    // the same of an arc-based solid, its loop of arcs
inline constexpr uint64_t kRingSolid = 2800;   // the same of a ring, its two loops
inline constexpr uint64_t kText = 720;         // a text
inline constexpr uint64_t kTextByte = 1;       // per byte of a text's content, a picture's too
inline constexpr uint64_t kPicture = 1300;     // a text that places a picture (two records)
inline constexpr uint64_t kDimension = 640;    // a dimension's composite; its parts as lines, points and a text
inline constexpr uint64_t kAddressSpace = 32;  // of the address space, each entity more
}  // namespace jw_block_bytes

// The host entities that the blocks build and the bytes they take at the costs above, and the
// steps the build takes to make them: every insert it comes to (one it opens, one of a definition
// that builds nothing, one it refuses: a definition on the building path, past the depth limit;
// one linked to no definition), and every other member it comes to that builds nothing (a
// dimension whose record holds no part, or whose composite would lie past the depth limit).
// Members that build an entity are weighed by their bytes.
struct JwBlockExpansion {
    uint64_t entities = 0;
    uint64_t bytes = 0;
    uint64_t walk = 0;
};

// The most steps a build takes (JwBlockExpansion::walk): 2^26, under a minute of the build's time
// with nothing built (a member it refuses takes it some 110 ns, bench_block_steps; an insert it
// opens more), and more groups than 59 GB hold with anything built.
inline constexpr uint64_t kJwMostBlockWalk = uint64_t{1} << 26;

// The most steps a build of this process takes: kJwMostBlockWalk, unless the program gives its
// builds a room of fewer steps of its own (JwSetBlockWalkRoom; 0 gives kJwMostBlockWalk back), as a
// program whose every step costs many times more does (the fuzz targets, under the sanitizers).
uint64_t JwBlockWalkRoom();
void JwSetBlockWalkRoom(uint64_t steps);

// The levels of blocks a definition takes where building it makes nothing: its members are
// inserts, each linked to no definition or to such a definition, and dimensions whose records
// hold no part. One with no members takes one level, one inserting it or holding such a dimension
// two. Opened with fewer levels left, it makes nothing all the same, and refuses what lies too
// deep with 213; so does one that lies in a ring of such definitions or inserts one, which takes
// more levels than any build has (kJwBuildsSomething - 1). Any other definition takes
// kJwBuildsSomething. The build need not open a definition that makes nothing (it refuses it with
// 213 where it would), nor the count walk it: its insert is one step. By the member list its
// inserts are linked to.
inline constexpr int kJwBuildsSomething = INT_MAX;
std::unordered_map<const CTypedPtrList<CObList, CJwCommonElem*>*, int> JwLevelsBuildingNothing(
    const JwDefinitionList& definitions);

// What building the top-level `inserts` makes at most, as the build makes it: per member of an
// insert's definition, one entity for a plain element, two for a solid (a fill region is its seed
// point and its composite), for a dimension its composite and the parts its record holds (none
// when it holds none), and what a nested insert makes; and one group per insert that makes any of
// these (the build makes no group of a definition that builds nothing); an insert of a
// definition that makes nothing (JwLevelsBuildingNothing) is one step of the walk, as is each
// member the build comes to and refuses or builds nothing of (JwBlockExpansion). A block nested
// deeper than `depth` definitions, or a dimension whose composite would lie deeper, builds
// nothing. The inserts are linked (CJwElement::LinkBlocks); one linked to no definition builds
// nothing, and so does an insert of a definition already on the building path (the build refuses
// it with 213), in a ring of any size. The count is exact; it stops as soon as the bytes pass `byteLimit`, and then the
// entities and the bytes are UINT64_MAX (sums saturate there too) beside the walk counted so far;
// and once it has entered more definitions than JwBlockWalkRoom() (inside a ring, where counts are
// not kept), when every figure is UINT64_MAX.
JwBlockExpansion JwCountBlockExpansion(const JwDefinitionList& definitions, const JwInsertList& inserts, int depth,
                                       uint64_t byteLimit = UINT64_MAX);
