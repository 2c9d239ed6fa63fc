// The count walks the definitions as the build does: an insert opens its definition with one level
// fewer left, and a definition already on the path is not opened again. What a definition builds
// depends on the path above it only through the definitions of its own ring (the strongly
// connected component of the graph of inserts: whatever lies on the path above a definition and
// is inserted below it reaches it and is reached by it). So a definition entered with none of its
// ring on the path builds the same for the same levels left, and its count is kept: once for every
// number of levels at least as large as its nesting, and apart for fewer. Inside a ring the count
// follows the paths themselves, each definition's inserts taken once per definition they open, so
// the walk stops once it has entered more definitions than the build may walk (JwBlockWalkRoom),
// or once what the definitions it entered build themselves passes the byte limit.
#include "jw/jw_block_expansion.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "jw/jw_class_tags.h"
#include "jw/jw_parallel_dim.h"
#include "jw/jw_region.h"
#include "jw/jw_string.h"

namespace {

using JwMemberList = CTypedPtrList<CObList, CJwCommonElem*>;

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

uint64_t SaturatingTimes(uint64_t a, uint64_t times) {
    return times != 0 && a > UINT64_MAX / times ? UINT64_MAX : a * times;
}

JwBlockExpansion& operator+=(JwBlockExpansion& sum, const JwBlockExpansion& more) {
    sum.entities = SaturatingAdd(sum.entities, more.entities);
    sum.bytes = SaturatingAdd(sum.bytes, more.bytes);
    sum.walk = SaturatingAdd(sum.walk, more.walk);
    return sum;
}

JwBlockExpansion Times(const JwBlockExpansion& one, uint64_t times) {
    return {SaturatingTimes(one.entities, times), SaturatingTimes(one.bytes, times), SaturatingTimes(one.walk, times)};
}

uint64_t TextBytes(const CJwString& text, uint64_t entity) {
    return SaturatingAdd(entity, SaturatingTimes(uint64_t(text.GetText().GetLength()), jw_block_bytes::kTextByte));
}

// What the build makes of a member that is neither an insert nor a dimension.
JwBlockExpansion PlainMember(CJwCommonElem& member) {
    switch (member.GetKind()) {
        case kJwKindSolid: {  // a fill region is its seed point and its composite
            const auto& solid = static_cast<const CJwRegion&>(member);
            return {2, solid.IsRing()       ? jw_block_bytes::kRingSolid
                       : solid.IsArcBased() ? jw_block_bytes::kArcSolid
                                            : jw_block_bytes::kSolid};
        }
        case kJwKindPoint:
            return {1, jw_block_bytes::kPoint};
        case kJwKindText: {
            const auto& text = static_cast<const CJwString&>(member);
            return {1, TextBytes(text, text.IsImageString() ? jw_block_bytes::kPicture : jw_block_bytes::kText)};
        }
        default:
            return {1, jw_block_bytes::kLine};
    }
}

// The composite and the parts the build makes of a dimension: the parts its record holds, of the
// line and the text, and of the auxiliary parts when it has them (two lines, four points); none
// without a part.
JwBlockExpansion DimensionMember(CJwParallelDim& dimension) {
    const int partCount = dimension.GetAuxiliaryFlag() != 0 ? CJwParallelDim::kPartCount : 2;
    constexpr int kTextPart = 1, kFirstPoint = 4;
    JwBlockExpansion made;
    for (int i = 0; i < partCount; ++i) {
        if (dimension.GetPartFlag(i) == 0) continue;
        const uint64_t bytes = i == kTextPart    ? TextBytes(dimension.GetText(), jw_block_bytes::kText)
                               : i < kFirstPoint ? jw_block_bytes::kLine
                                                 : jw_block_bytes::kPoint;
        made += {1, bytes};
    }
    if (made.entities == 0) return {};
    made += {1, jw_block_bytes::kDimension};
    return made;
}

// What one definition's members make, apart from the definitions they insert.
struct DefinitionShape {
    JwBlockExpansion own;                                 // its plain members
    JwBlockExpansion dimensions;                          // its dimensions, composites one level deeper
    uint64_t partedDimensions = 0;                        // its dimensions that make a composite
    uint64_t idle = 0;                                    // its inserts of no definition and partless dimensions
    bool partlessDimension = false;                       // a dimension whose record holds no part
    std::vector<std::pair<uint32_t, uint64_t>> inserted;  // the definitions its inserts open, and how often
};

// The ring (strongly connected component) of each definition and the number of rings, by Tarjan's
// search, kept on a stack of its own (a chain of definitions is as deep as the file makes it).
struct Rings {
    std::vector<uint32_t> of;
    uint32_t count = 0;
};

Rings FindRings(const std::vector<DefinitionShape>& shapes) {
    constexpr uint32_t kUnseen = UINT32_MAX;
    const size_t count = shapes.size();
    std::vector<uint32_t> order(count, kUnseen), low(count, 0);
    std::vector<bool> open(count, false);
    std::vector<uint32_t> held;                          // definitions not yet given a ring
    std::vector<std::pair<uint32_t, size_t>> searching;  // a definition and its next insert
    Rings rings{std::vector<uint32_t>(count, 0), 0};
    uint32_t next = 0;
    for (uint32_t start = 0; start < count; ++start) {
        if (order[start] != kUnseen) continue;
        searching.emplace_back(start, 0);
        order[start] = low[start] = next++;
        held.push_back(start);
        open[start] = true;
        while (!searching.empty()) {
            auto& [at, insert] = searching.back();
            const auto& inserted = shapes[at].inserted;
            if (insert < inserted.size()) {
                const uint32_t to = inserted[insert++].first;
                if (order[to] == kUnseen) {
                    order[to] = low[to] = next++;
                    held.push_back(to);
                    open[to] = true;
                    searching.emplace_back(to, 0);
                } else if (open[to]) {
                    low[at] = std::min(low[at], order[to]);
                }
                continue;
            }
            const uint32_t done = at;
            searching.pop_back();
            if (!searching.empty()) low[searching.back().first] = std::min(low[searching.back().first], low[done]);
            if (low[done] != order[done]) continue;
            for (uint32_t member = kUnseen; member != done;) {
                member = held.back();
                held.pop_back();
                open[member] = false;
                rings.of[member] = rings.count;
            }
            ++rings.count;
        }
    }
    return rings;
}

// The definitions, each by its number in the list: what each makes, and its ring.
struct DefinitionGraph {
    explicit DefinitionGraph(const JwDefinitionList& definitions);
    // The levels each definition takes building nothing (JwLevelsBuildingNothing).
    std::vector<int> LevelsBuildingNothing() const;

    std::vector<JwMemberList*> members;
    std::unordered_map<const JwMemberList*, uint32_t> index;
    std::vector<DefinitionShape> shapes;
    Rings rings;
};

DefinitionGraph::DefinitionGraph(const JwDefinitionList& definitions) {
    const auto count = size_t(definitions.GetCount());
    members.reserve(count);
    index.reserve(count);
    shapes.resize(count);
    for (POSITION pos = definitions.GetHeadPosition(); pos != nullptr;) {
        members.push_back(&definitions.GetNext(pos)->GetMembers());
        index.emplace(members.back(), uint32_t(members.size() - 1));
    }
    for (uint32_t at = 0; at < count; ++at) {
        DefinitionShape& shape = shapes[at];
        std::unordered_map<uint32_t, uint64_t> opened;
        for (POSITION pos = members[at]->GetHeadPosition(); pos != nullptr;) {
            CJwCommonElem* member = members[at]->GetNext(pos);
            switch (member->GetKind()) {
                case kJwKindBlockInsert:
                    if (const auto found = index.find(static_cast<CJwBlock*>(member)->GetMembers());
                        found != index.end()) {
                        ++opened[found->second];
                    } else {
                        ++shape.idle;
                    }
                    break;
                case kJwKindDimension: {
                    const JwBlockExpansion made = DimensionMember(*static_cast<CJwParallelDim*>(member));
                    shape.dimensions += made;
                    if (made.entities != 0) {
                        ++shape.partedDimensions;
                    } else {
                        shape.partlessDimension = true;
                        ++shape.idle;
                    }
                    break;
                }
                default:
                    shape.own += PlainMember(*member);
            }
        }
        shape.inserted.assign(opened.begin(), opened.end());
    }
    rings = FindRings(shapes);
}

std::vector<int> DefinitionGraph::LevelsBuildingNothing() const {
    // A ring of definitions that build nothing refuses a definition on every path round it: one
    // level more than any number of levels left.
    constexpr int kRefused = kJwBuildsSomething - 1;
    // A ring's definitions have the same value; rings are numbered so that every definition a
    // ring inserts lies in a ring numbered before it, or in the same one.
    std::vector<std::vector<uint32_t>> byRing(rings.count);
    for (uint32_t at = 0; at < shapes.size(); ++at) byRing[rings.of[at]].push_back(at);
    std::vector<int> levels(shapes.size(), kJwBuildsSomething);
    for (uint32_t ring = 0; ring < rings.count; ++ring) {
        int deepest = 0;
        bool closed = byRing[ring].size() > 1;
        for (const uint32_t at : byRing[ring]) {
            const DefinitionShape& shape = shapes[at];
            if (shape.own.entities != 0 || shape.dimensions.entities != 0) deepest = kJwBuildsSomething;
            if (shape.partlessDimension) deepest = std::max(deepest, 1);
            for (const auto& [inserted, times] : shape.inserted) {
                if (rings.of[inserted] == ring) {
                    closed = true;
                } else {
                    deepest = std::max(deepest, levels[inserted]);
                }
            }
        }
        const int value = deepest >= kRefused ? deepest : closed ? kRefused : deepest + 1;
        for (const uint32_t at : byRing[ring]) levels[at] = value;
    }
    return levels;
}

}  // namespace

std::unordered_map<const JwMemberList*, int> JwLevelsBuildingNothing(const JwDefinitionList& definitions) {
    const DefinitionGraph graph(definitions);
    const std::vector<int> levels = graph.LevelsBuildingNothing();
    std::unordered_map<const JwMemberList*, int> byMembers;
    byMembers.reserve(levels.size());
    for (uint32_t at = 0; at < levels.size(); ++at) byMembers.emplace(graph.members[at], levels[at]);
    return byMembers;
}

namespace {

class ExpansionCount {
public:
    ExpansionCount(const JwDefinitionList& definitions, uint64_t byteLimit)
        : m_graph(definitions),
          m_buildingNothing(m_graph.LevelsBuildingNothing()),
          m_onPath(m_graph.shapes.size(), 0),
          m_ringOnPath(m_graph.rings.count, 0),
          m_whole(m_graph.shapes.size()),
          m_visitsLeft(JwBlockWalkRoom() + 1),
          m_bytesLeft(byteLimit) {}

    // What an insert builds at the top level with `levels` levels of blocks; nothing for one linked
    // to no definition, which is one step.
    JwBlockExpansion Insert(const CJwBlock& insert, int levels) {
        const auto found = m_graph.index.find(insert.GetMembers());
        if (found == m_graph.index.end()) return {0, 0, 1};
        if (levels < 1) return {};
        return Enter(found->second, levels).made;
    }

    // The walk stopped: it entered more definitions than JwBlockWalkRoom(), or what they build
    // themselves passed the byte limit (BytesPassed).
    bool Stopped() const { return m_visitsLeft == 0; }
    bool BytesPassed() const { return m_bytesPassed; }

private:
    struct Built {
        JwBlockExpansion made;
        int nesting = 0;  // the levels that build all of it; more than it was given where it was cut
    };
    // A definition's count for any number of levels from `nesting` up; none known while nesting is 0.
    struct Whole {
        JwBlockExpansion made;
        int nesting = 0;
    };

    // What definition `at` builds with `levels` levels left (it takes one), entered from a path
    // that does not hold it.
    Built Enter(uint32_t at, int levels) {
        // The build does not open a definition that builds nothing, whatever the levels left: one step.
        if (m_buildingNothing[at] != kJwBuildsSomething) return {{0, 0, 1}, 1};
        const uint32_t ring = m_graph.rings.of[at];
        const bool kept = m_ringOnPath[ring] == 0;
        if (kept) {
            const Whole& whole = m_whole[at];
            if (whole.nesting != 0 && levels >= whole.nesting) return {whole.made, whole.nesting};
            if (const auto found = m_cut.find(CutKey(at, levels)); found != m_cut.end()) {
                return {found->second, levels + 1};
            }
        }
        if (m_visitsLeft == 0 || --m_visitsLeft == 0) return {};
        const DefinitionShape& shape = m_graph.shapes[at];
        // What each definition entered builds itself is built at least once: once that passes the
        // limit, so does the whole, and a walk round a ring need not go on.
        if (shape.own.bytes > m_bytesLeft) {
            m_bytesPassed = true;
            m_visitsLeft = 0;
            return {};
        }
        m_bytesLeft -= shape.own.bytes;
        Built built{shape.own, 1};
        // The insert that opens it, and each member the build comes to that builds nothing: an
        // insert of no definition, a dimension without parts, and every dimension where its
        // composite would lie too deep.
        built.made.walk = SaturatingAdd(1, shape.idle);
        if (shape.partedDimensions != 0) {
            built.nesting = 2;
            if (levels >= 2) {
                built.made += shape.dimensions;
            } else {
                built.made.walk = SaturatingAdd(built.made.walk, shape.partedDimensions);
            }
        }
        m_onPath[at] = 1;
        ++m_ringOnPath[ring];
        for (const auto& [inserted, times] : shape.inserted) {
            if (m_onPath[inserted]) {
                built.made.walk = SaturatingAdd(built.made.walk, times);  // each refused at once
                continue;
            }
            if (levels < 2) {
                built.made.walk = SaturatingAdd(built.made.walk, times);
                built.nesting = std::max(built.nesting, levels + 1);
                continue;
            }
            const Built below = Enter(inserted, levels - 1);
            built.made += Times(below.made, times);
            built.nesting = std::max(built.nesting, below.nesting + 1);
        }
        m_onPath[at] = 0;
        --m_ringOnPath[ring];
        // The group comes with the first entity built in it: a definition that builds nothing makes none.
        if (built.made.entities != 0) built.made += {1, jw_block_bytes::kGroup};
        if (kept && m_visitsLeft != 0) {
            if (built.nesting <= levels) {
                m_whole[at] = {built.made, built.nesting};
            } else {
                m_cut.emplace(CutKey(at, levels), built.made);
            }
        }
        return built;
    }

    static uint64_t CutKey(uint32_t at, int levels) { return uint64_t(at) << 32 | uint32_t(levels); }

    const DefinitionGraph m_graph;
    const std::vector<int> m_buildingNothing;  // the levels each definition takes building nothing
    std::vector<char> m_onPath;
    std::vector<uint32_t> m_ringOnPath;
    std::vector<Whole> m_whole;
    std::unordered_map<uint64_t, JwBlockExpansion> m_cut;  // by definition and levels, where cut short
    uint64_t m_visitsLeft;
    uint64_t m_bytesLeft;  // of the limit, less what the definitions entered build themselves
    bool m_bytesPassed = false;
};

// The steps a build of this process may take (JwSetBlockWalkRoom).
std::atomic<uint64_t> g_walkRoom{kJwMostBlockWalk};

}  // namespace

uint64_t JwBlockWalkRoom() { return g_walkRoom.load(); }

void JwSetBlockWalkRoom(uint64_t steps) { g_walkRoom = steps == 0 ? kJwMostBlockWalk : steps; }

JwBlockExpansion JwCountBlockExpansion(const JwDefinitionList& definitions, const JwInsertList& inserts, int depth,
                                       uint64_t byteLimit) {
    if (depth < 1 || inserts.IsEmpty()) return {};
    ExpansionCount expansion(definitions, byteLimit);
    JwBlockExpansion total;
    for (POSITION pos = inserts.GetHeadPosition(); pos != nullptr;) {
        total += expansion.Insert(*inserts.GetNext(pos), depth);
        if (expansion.BytesPassed() || total.bytes > byteLimit) return {UINT64_MAX, UINT64_MAX, total.walk};
        if (expansion.Stopped()) return {UINT64_MAX, UINT64_MAX, UINT64_MAX};
    }
    return total;
}
