// The count runs level by level: a definition's count with room for one level of blocks is its
// group and its plain members; with room for n levels it adds its dimensions and, per insert, the
// inserted definition's count with room for n - 1. Each pass reads the counts of the pass before,
// so the work is one pass per level whatever the definitions share, and a nesting that ends
// before the depth limit ends the passes where a level changes no count.
//
// Definitions that insert one another in a ring are the ring's strongly connected component of
// the graph of inserts; a path of the build repeats a definition only inside a ring (whatever lies
// on the path above a definition and is inserted by it reaches it and is reached by it). A
// definition of a ring of k keeps a count per number of ring places still open (1 to k): an insert
// of another definition of its ring takes the count with one place fewer, none with the last
// place; an insert out of the ring opens the other ring whole.
#include "jw/jw_block_expansion.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "jw/jw_class_tags.h"
#include "jw/jw_parallel_dim.h"

namespace {

using JwMemberList = CTypedPtrList<CObList, CJwCommonElem*>;

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// What one definition's members make, apart from the definitions they insert.
struct DefinitionShape {
    uint64_t plain = 1;              // its group and its plain members
    uint64_t dimensions = 0;         // its dimensions' composites and parts
    std::vector<uint32_t> inserted;  // the other definitions its inserts are linked to
};

// A fill region is its seed point and its composite; a solid built otherwise is one entity.
constexpr uint64_t kSolidEntities = 2;

// The composite and the parts the build makes of a dimension: the parts its record holds, of the
// line and the text, and of the auxiliary parts when it has them; none without a part.
uint64_t DimensionEntities(const CJwParallelDim& dimension) {
    const int partCount = dimension.GetAuxiliaryFlag() != 0 ? CJwParallelDim::kPartCount : 2;
    uint64_t parts = 0;
    for (int i = 0; i < partCount; ++i) parts += dimension.GetPartFlag(i) != 0 ? 1 : 0;
    return parts == 0 ? 0 : parts + 1;
}

// The ring (strongly connected component) of each definition and the number of definitions in
// each ring, by Tarjan's search, kept on a stack of its own (a chain of definitions is as deep as
// the file makes it).
struct Rings {
    std::vector<uint32_t> of;
    std::vector<uint32_t> size;
};

Rings FindRings(const std::vector<DefinitionShape>& shapes) {
    constexpr uint32_t kUnseen = UINT32_MAX;
    const size_t count = shapes.size();
    std::vector<uint32_t> order(count, kUnseen), low(count, 0);
    std::vector<bool> open(count, false);
    std::vector<uint32_t> held;                          // definitions not yet given a ring
    std::vector<std::pair<uint32_t, size_t>> searching;  // a definition and its next insert
    Rings rings{std::vector<uint32_t>(count, 0), {}};
    uint32_t next = 0;
    for (uint32_t start = 0; start < count; ++start) {
        if (order[start] != kUnseen) continue;
        searching.emplace_back(start, 0);
        order[start] = low[start] = next++;
        held.push_back(start);
        open[start] = true;
        while (!searching.empty()) {
            auto& [at, insert] = searching.back();
            const std::vector<uint32_t>& inserted = shapes[at].inserted;
            if (insert < inserted.size()) {
                const uint32_t to = inserted[insert++];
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
            const uint32_t ring = uint32_t(rings.size.size());
            uint32_t members = 0;
            for (uint32_t member = kUnseen; member != done; ++members) {
                member = held.back();
                held.pop_back();
                open[member] = false;
                rings.of[member] = ring;
            }
            rings.size.push_back(members);
        }
    }
    return rings;
}

class ExpansionCount {
public:
    ExpansionCount(const JwDefinitionList& definitions, int depth) {
        m_index.reserve(size_t(definitions.GetCount()));
        m_shapes.reserve(size_t(definitions.GetCount()));
        for (POSITION pos = definitions.GetHeadPosition(); pos != nullptr;) {
            CJwList* definition = definitions.GetNext(pos);
            m_index.emplace(&definition->GetMembers(), uint32_t(m_shapes.size()));
            m_shapes.emplace_back();
        }
        uint32_t at = 0;
        for (POSITION pos = definitions.GetHeadPosition(); pos != nullptr; ++at) {
            Describe(definitions.GetNext(pos)->GetMembers(), at);
        }
        m_rings = FindRings(m_shapes);
        // A ring's definitions keep a count per open place, up to the depth (deeper, the depth
        // stops a path first); any other definition keeps one.
        m_first.reserve(m_shapes.size() + 1);
        for (size_t i = 0; i < m_shapes.size(); ++i) {
            m_first.push_back(m_slots);
            m_slots += std::min<size_t>(m_rings.size[m_rings.of[i]], size_t(std::max(depth, 1)));
        }
        m_first.push_back(m_slots);
    }

    // The count of every definition with room for `depth` levels of blocks, entered from outside
    // its ring.
    std::vector<uint64_t> Unfold(int depth) const {
        std::vector<uint64_t> counts(m_slots), deeper(m_slots);
        for (size_t i = 0; i < m_shapes.size(); ++i) {
            std::fill(counts.begin() + ptrdiff_t(m_first[i]), counts.begin() + ptrdiff_t(m_first[i + 1]),
                      m_shapes[i].plain);
        }
        for (int level = 2; level <= depth; ++level) {
            for (size_t i = 0; i < m_shapes.size(); ++i) {
                const uint64_t own = SaturatingAdd(m_shapes[i].plain, m_shapes[i].dimensions);
                for (size_t place = 0; place < Places(i); ++place) {
                    uint64_t count = own;
                    for (const uint32_t inserted : m_shapes[i].inserted) {
                        if (m_rings.of[inserted] != m_rings.of[i]) {
                            count = SaturatingAdd(count, counts[Whole(inserted)]);
                        } else if (place > 0) {
                            count = SaturatingAdd(count, counts[m_first[inserted] + place - 1]);
                        }
                    }
                    deeper[m_first[i] + place] = count;
                }
            }
            if (deeper == counts) break;
            counts.swap(deeper);
        }
        std::vector<uint64_t> entered(m_shapes.size());
        for (size_t i = 0; i < m_shapes.size(); ++i) entered[i] = counts[Whole(i)];
        return entered;
    }

    // The definition an insert is linked to; none for one linked to nothing.
    const uint32_t* Find(const CJwBlock& insert) const {
        const auto found = m_index.find(insert.GetMembers());
        return found == m_index.end() ? nullptr : &found->second;
    }

private:
    size_t Places(size_t definition) const { return m_first[definition + 1] - m_first[definition]; }
    // The slot of a definition entered with every place of its ring open.
    size_t Whole(size_t definition) const { return m_first[definition + 1] - 1; }

    // An insert of the definition itself builds nothing (the build finds it on its path).
    void Describe(JwMemberList& members, uint32_t at) {
        DefinitionShape& shape = m_shapes[at];
        for (POSITION pos = members.GetHeadPosition(); pos != nullptr;) {
            CJwCommonElem* member = members.GetNext(pos);
            switch (member->GetKind()) {
                case kJwKindBlockInsert:
                    if (const uint32_t* inserted = Find(*static_cast<CJwBlock*>(member)); inserted && *inserted != at) {
                        shape.inserted.push_back(*inserted);
                    }
                    break;
                case kJwKindDimension:
                    shape.dimensions =
                        SaturatingAdd(shape.dimensions, DimensionEntities(*static_cast<CJwParallelDim*>(member)));
                    break;
                case kJwKindSolid:
                    shape.plain = SaturatingAdd(shape.plain, kSolidEntities);
                    break;
                default:
                    shape.plain = SaturatingAdd(shape.plain, 1);
            }
        }
    }

    std::unordered_map<const JwMemberList*, uint32_t> m_index;
    std::vector<DefinitionShape> m_shapes;
    Rings m_rings;
    std::vector<size_t> m_first;  // per definition, its first slot of counts
    size_t m_slots = 0;
};

}  // namespace

uint64_t JwCountBlockExpansion(const JwDefinitionList& definitions, const JwInsertList& inserts, int depth) {
    if (depth < 1 || inserts.IsEmpty()) return 0;
    const ExpansionCount expansion(definitions, depth);
    const std::vector<uint64_t> counts = expansion.Unfold(depth);
    uint64_t total = 0;
    for (POSITION pos = inserts.GetHeadPosition(); pos != nullptr;) {
        if (const uint32_t* inserted = expansion.Find(*inserts.GetNext(pos))) {
            total = SaturatingAdd(total, counts[*inserted]);
        }
    }
    return total;
}
