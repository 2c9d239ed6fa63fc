// The count of what a drawing's block inserts build, taken from the linked definitions before any
// is built: chains, fans, definitions shared and unused, inserts linked to nothing, solids,
// dimensions by their parts, rings cut where the build cuts them, the depth limit and counts past
// 2^64.
#include "jw/jw_block_expansion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jw/jw_class_tags.h"
#include "jw/jw_line.h"
#include "jw/jw_parallel_dim.h"
#include "jw/jw_region.h"
#include "jw_test_support.h"

namespace {

// Definitions 0, 1, ... and the top-level inserts of an element section, linked as the element
// section links them; it owns every record, as the section does.
class Blocks {
public:
    ~Blocks() {
        for (CJwList* definition : m_definitionsMade) {
            JwMemberList& members = definition->GetMembers();
            while (!members.IsEmpty()) delete members.RemoveHead();
            delete definition;
        }
        for (CJwBlock* insert : m_topsMade) delete insert;
    }

    // A new definition with `lines` lines; its number.
    size_t Define(int lines) {
        auto* definition = new CJwList;
        m_definitionsMade.push_back(definition);
        m_definitions.AddTail(definition);
        for (int i = 0; i < lines; ++i) definition->GetMembers().AddTail(Kind(new CJwLine, kJwKindLine));
        return m_definitionsMade.size() - 1;
    }
    // Definition `into` inserts definition `of`.
    Blocks& Insert(size_t into, size_t of) {
        m_definitionsMade[into]->GetMembers().AddTail(LinkedTo(of));
        return *this;
    }
    // A dimension as the reader gives it: its line and its text, with its auxiliary lines and
    // points when `auxiliary`.
    Blocks& Dimension(size_t into, bool auxiliary = false) {
        m_definitionsMade[into]->GetMembers().AddTail(ReadDimension(auxiliary));
        return *this;
    }
    Blocks& Solid(size_t into) {
        m_definitionsMade[into]->GetMembers().AddTail(Kind(new CJwRegion, kJwKindSolid));
        return *this;
    }
    // A top-level insert of definition `of`; of one that links to nothing when `of` is none.
    static constexpr size_t kNone = SIZE_MAX;
    Blocks& Top(size_t of) {
        CJwBlock* insert = of == kNone ? Kind(new CJwBlock, kJwKindBlockInsert) : LinkedTo(of);
        m_topsMade.push_back(insert);
        m_tops.AddTail(insert);
        return *this;
    }
    uint64_t Count(int depth) const { return JwCountBlockExpansion(m_definitions, m_tops, depth); }

private:
    using JwMemberList = CTypedPtrList<CObList, CJwCommonElem*>;
    // A record of the kind the reader gives it.
    template <class Record>
    static Record* Kind(Record* record, int kind) {
        record->SetKind(kind);
        return record;
    }
    static CJwParallelDim* ReadDimension(bool auxiliary) {
        CJwParallelDim written;
        written.GetLine().SetStart(0, 0);
        written.GetLine().SetEnd(40, 0);
        written.GetText().SetText("40");
        written.GetText().SetStart(18, 1);
        written.GetText().SetEnd(22, 1);
        written.SetAuxiliaryFlag(auxiliary ? 1 : 0);
        for (int i = 0; i < 2; ++i) {
            written.GetAuxLine(i).SetStart(40.0 * i, -5);
            written.GetAuxLine(i).SetEnd(40.0 * i, 0);
        }
        const jwtest::Bytes bytes = jwtest::StoreBytes([&written](CFile& file) {
            written.Store(&file, CJwParallelDim::kStoreCommonRecord);
            written.GetLine().Store(&file);
            written.GetText().Store(&file);
            written.Store(&file, CJwParallelDim::kStoreAuxiliaryFlag);
            for (int i = 0; i < 2; ++i) written.GetAuxLine(i).Store(&file);
            for (int i = 0; i < 4; ++i) written.GetPoint(i).Store(&file);
        });
        jwtest::MemoryArchive archive(bytes);
        auto* dimension = new CJwParallelDim;
        dimension->Load(archive.operator->());
        return dimension;
    }
    CJwBlock* LinkedTo(size_t of) {
        auto* insert = Kind(new CJwBlock, kJwKindBlockInsert);
        insert->SetMembers(&m_definitionsMade[of]->GetMembers());
        return insert;
    }

    std::vector<CJwList*> m_definitionsMade;
    std::vector<CJwBlock*> m_topsMade;
    JwDefinitionList m_definitions;
    JwInsertList m_tops;
};

// Definition k inserts definition k - 1 twice; definition 0 holds a line. The top insert opens
// definition `levels`.
void Fan(Blocks& blocks, int levels) {
    size_t below = blocks.Define(1);
    for (int k = 1; k <= levels; ++k) {
        const size_t definition = blocks.Define(0);
        blocks.Insert(definition, below).Insert(definition, below);
        below = definition;
    }
    blocks.Top(below);
}

// A chain of `levels` definitions, each with a line, the top insert opening the first and each
// inserting the next; the last's index.
size_t Chain(Blocks& blocks, int levels) {
    size_t outer = blocks.Define(1);
    blocks.Top(outer);
    for (int k = 1; k < levels; ++k) {
        const size_t inner = blocks.Define(1);
        blocks.Insert(outer, inner);
        outer = inner;
    }
    return outer;
}

TEST(JwBlockExpansion, CountsWhatTheInsertsBuild) {
    const struct {
        const char* what;
        std::function<void(Blocks&)> make;
        int depth;
        uint64_t count;
    } cases[] = {
        {"no insert", [](Blocks& b) { b.Define(5); }, 100, 0},
        {"a group and its three lines", [](Blocks& b) { b.Top(b.Define(3)); }, 100, 4},
        {"one definition inserted three times",
         [](Blocks& b) {
             const size_t d = b.Define(3);
             b.Top(d).Top(d).Top(d);
         },
         100, 12},
        {"a definition two others insert",
         [](Blocks& b) {
             const size_t shared = b.Define(2), left = b.Define(1), right = b.Define(0);
             b.Insert(left, shared).Insert(right, shared).Top(left).Top(right);
         },
         100, (1 + 1 + 3) + (1 + 3)},
        {"definitions no insert opens",
         [](Blocks& b) {
             b.Define(1000);
             const size_t unused = b.Define(0), inserted = b.Define(7);
             b.Insert(unused, inserted).Top(b.Define(2));
         },
         100, 3},
        {"an insert linked to no definition", [](Blocks& b) { b.Top(Blocks::kNone).Top(b.Define(1)); }, 100, 2},
        {"a chain of three", [](Blocks& b) { Chain(b, 3); }, 100, 6},
        {"a chain of three, two levels built", [](Blocks& b) { Chain(b, 3); }, 2, 4},
        {"a chain as deep as the limit", [](Blocks& b) { Chain(b, 100); }, 100, 200},
        {"a chain past the limit", [](Blocks& b) { Chain(b, 5000); }, 100, 200},
        // 3 x 2^k - 1: a group and two of the level below per level, 2 at the bottom.
        {"a fan of 10 levels", [](Blocks& b) { Fan(b, 10); }, 100, 3071},
        // 2^20 - 1 groups: the definition at the limit builds its group only.
        {"a fan past the limit", [](Blocks& b) { Fan(b, 70); }, 20, (uint64_t{1} << 20) - 1},
        {"a fan of 70 levels", [](Blocks& b) { Fan(b, 70); }, 100, UINT64_MAX},
        // The build stops at a definition already on its path: an insert of its own definition
        // builds nothing, and a ring is built once round.
        {"a definition that inserts itself",
         [](Blocks& b) {
             const size_t self = b.Define(1);
             b.Insert(self, self).Insert(self, self).Top(self);
         },
         100, 2},
        {"a definition that inserts itself beside one that does not",
         [](Blocks& b) {
             const size_t self = b.Define(2600), sound = b.Define(2);
             b.Insert(self, self).Top(self).Top(sound);
         },
         100, 2601 + 3},
        {"a ring of two",
         [](Blocks& b) {
             const size_t a = b.Define(1), c = b.Define(1);
             b.Insert(a, c).Insert(c, a).Top(a);
         },
         100, 4},
        {"a ring of two inserting each other twice",
         [](Blocks& b) {
             const size_t a = b.Define(0), c = b.Define(0);
             b.Insert(a, c).Insert(a, c).Insert(c, a).Insert(c, a).Top(a);
         },
         100, 3},
        {"a ring of three entered at each of its definitions",
         [](Blocks& b) {
             const size_t a = b.Define(1), c = b.Define(2), d = b.Define(3);
             b.Insert(a, c).Insert(c, d).Insert(d, a).Top(a).Top(c).Top(d);
         },
         100, 3 * (2 + 3 + 4)},
        {"a ring that inserts a definition outside it twice",
         [](Blocks& b) {
             const size_t a = b.Define(0), c = b.Define(0), out = b.Define(5);
             b.Insert(a, c).Insert(c, a).Insert(c, out).Insert(c, out).Top(a);
         },
         100, 1 + 1 + 2 * 6},
        {"a ring of two at the depth limit",
         [](Blocks& b) {
             const size_t a = b.Define(1), c = b.Define(1);
             b.Insert(a, c).Insert(c, a).Top(a);
         },
         1, 2},
        // c inserts a and d, each of which inserts c back: the build cuts both, the count takes a
        // path of three (a, c, then a again) for the ring of three.
        {"a ring of three with paths the build cuts",
         [](Blocks& b) {
             const size_t a = b.Define(1), c = b.Define(1), d = b.Define(1);
             b.Insert(a, c).Insert(c, a).Insert(c, d).Insert(d, c).Top(a);
         },
         100, 2 + 2 + 2 + 2},
        {"solids",
         [](Blocks& b) {
             const size_t d = b.Define(1);
             b.Solid(d).Solid(d).Top(d);
         },
         100, 1 + 1 + 2 * 2},
        {"a dimension",
         [](Blocks& b) {
             const size_t d = b.Define(1);
             b.Dimension(d).Top(d);
         },
         100, 1 + 1 + 3},
        {"a dimension with its auxiliary parts",
         [](Blocks& b) {
             const size_t d = b.Define(1);
             b.Dimension(d, true).Top(d);
         },
         100, 1 + 1 + 9},
        // Its composite would lie deeper than the limit: it is left out.
        {"a dimension at the limit", [](Blocks& b) { b.Dimension(Chain(b, 2)); }, 2, 1 + 1 + 1 + 1},
        {"a dimension within the limit", [](Blocks& b) { b.Dimension(Chain(b, 2)); }, 3, 1 + 1 + 1 + 1 + 3},
    };
    for (const auto& c : cases) {
        Blocks blocks;
        c.make(blocks);
        EXPECT_EQ(blocks.Count(c.depth), c.count) << c.what;
    }
}

}  // namespace
