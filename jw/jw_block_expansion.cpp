// The count runs level by level: a definition's count with room for one level of blocks is its
// group and its plain members; with room for n levels it adds its dimensions and, per insert, the
// inserted definition's count with room for n - 1. Each pass reads the counts of the pass before,
// so the work is one pass per level whatever the definitions share, and a nesting that ends
// before the depth limit ends the passes where a level changes no count.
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
    std::vector<uint32_t> inserted;  // the definitions its inserts are linked to
};

// A dimension builds its composite and up to eight parts.
constexpr uint64_t kDimensionEntities = 1 + CJwParallelDim::kPartCount;

class ExpansionCount {
public:
    explicit ExpansionCount(const JwDefinitionList& definitions) {
        m_index.reserve(size_t(definitions.GetCount()));
        m_shapes.reserve(size_t(definitions.GetCount()));
        for (POSITION pos = definitions.GetHeadPosition(); pos != nullptr;) {
            CJwList* definition = definitions.GetNext(pos);
            m_index.emplace(&definition->GetMembers(), uint32_t(m_shapes.size()));
            m_shapes.emplace_back();
        }
        uint32_t at = 0;
        for (POSITION pos = definitions.GetHeadPosition(); pos != nullptr; ++at) {
            Describe(definitions.GetNext(pos)->GetMembers(), m_shapes[at]);
        }
    }

    // The count of every definition with room for `depth` levels of blocks.
    std::vector<uint64_t> Unfold(int depth) const {
        std::vector<uint64_t> counts(m_shapes.size()), deeper(m_shapes.size());
        for (size_t i = 0; i < m_shapes.size(); ++i) counts[i] = m_shapes[i].plain;
        for (int level = 2; level <= depth; ++level) {
            for (size_t i = 0; i < m_shapes.size(); ++i) {
                uint64_t count = SaturatingAdd(m_shapes[i].plain, m_shapes[i].dimensions);
                for (const uint32_t inserted : m_shapes[i].inserted) count = SaturatingAdd(count, counts[inserted]);
                deeper[i] = count;
            }
            if (deeper == counts) break;
            counts.swap(deeper);
        }
        return counts;
    }

    // The definition an insert is linked to; none for one linked to nothing.
    const uint32_t* Find(const CJwBlock& insert) const {
        const auto found = m_index.find(insert.GetMembers());
        return found == m_index.end() ? nullptr : &found->second;
    }

private:
    void Describe(JwMemberList& members, DefinitionShape& shape) const {
        for (POSITION pos = members.GetHeadPosition(); pos != nullptr;) {
            CJwCommonElem* member = members.GetNext(pos);
            switch (member->GetKind()) {
                case kJwKindBlockInsert:
                    if (const uint32_t* inserted = Find(*static_cast<CJwBlock*>(member))) {
                        shape.inserted.push_back(*inserted);
                    }
                    break;
                case kJwKindDimension:
                    shape.dimensions = SaturatingAdd(shape.dimensions, kDimensionEntities);
                    break;
                default:
                    shape.plain = SaturatingAdd(shape.plain, 1);
            }
        }
    }

    std::unordered_map<const JwMemberList*, uint32_t> m_index;
    std::vector<DefinitionShape> m_shapes;
};

}  // namespace

uint64_t JwCountBlockExpansion(const JwDefinitionList& definitions, const JwInsertList& inserts, int depth) {
    if (depth < 1 || inserts.IsEmpty()) return 0;
    const ExpansionCount expansion(definitions);
    const std::vector<uint64_t> counts = expansion.Unfold(depth);
    uint64_t total = 0;
    for (POSITION pos = inserts.GetHeadPosition(); pos != nullptr;) {
        if (const uint32_t* inserted = expansion.Find(*inserts.GetNext(pos))) {
            total = SaturatingAdd(total, counts[*inserted]);
        }
    }
    return total;
}
