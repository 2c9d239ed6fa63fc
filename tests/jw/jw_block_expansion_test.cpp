// The count of what a drawing's block inserts build, taken from the linked definitions before any
// is built: chains, fans, definitions shared and unused, inserts linked to nothing, solids,
// dimensions by their parts, rings cut where the build cuts them (the same drawings built to
// compare), the depth limit and counts past 2^64; definitions that make nothing, passed over, and
// random blocks built as a walk that opens every insert builds them; what each kind weighs, and
// the count stopped once it passes a limit.
#include "jw/jw_block_expansion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "jw/jw_class_tags.h"
#include "jw/jw_element.h"
#include "jw/jw_line.h"
#include "jw/jw_parallel_dim.h"
#include "jw/jw_point.h"
#include "jw/jw_region.h"
#include "jw/jw_string.h"
#include "jw_test_support.h"
#include "jww_fixture.h"

namespace {

// Definitions 0, 1, ... and the top-level inserts of an element section, linked as the element
// section links them; it owns every record, as the section does. The same blocks can be written
// as a drawing (definition k as number k + 1), whose import builds them.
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
        m_written.emplace_back();
        for (int i = 0; i < lines; ++i) Line(m_definitionsMade.size() - 1);
        return m_definitionsMade.size() - 1;
    }
    Blocks& Line(size_t into) {
        Add(into, Kind(new CJwLine, kJwKindLine), {kLine});
        return *this;
    }
    // Definition `into` inserts a definition the drawing does not hold.
    Blocks& InsertOfNothing(size_t into) {
        Add(into, Kind(new CJwBlock, kJwKindBlockInsert), {kInsertOfNothing});
        return *this;
    }
    // Definition `into` inserts definition `of`.
    Blocks& Insert(size_t into, size_t of) {
        Add(into, LinkedTo(of), {kInsert, of});
        return *this;
    }
    // A dimension as the reader gives it: its line and its text, with its auxiliary lines and
    // points when `auxiliary`.
    Blocks& Dimension(size_t into, bool auxiliary = false) {
        Add(into, ReadDimension(auxiliary), {auxiliary ? kOther : kDimension});
        return *this;
    }
    // A solid of a polygon's pen style, or of an arc-based one (a sector) when `arcBased`.
    Blocks& Solid(size_t into, bool arcBased = false) {
        auto* solid = Kind(new CJwRegion, kJwKindSolid);
        solid->SetPenStyle(arcBased ? 101 : 1);
        Add(into, solid, {arcBased ? kOther : kSolid});
        return *this;
    }
    // A dimension whose record holds no part: it builds nothing.
    Blocks& PartlessDimension(size_t into) {
        Add(into, Kind(new CJwParallelDim, kJwKindDimension), {kOther});
        return *this;
    }
    Blocks& Point(size_t into) {
        Add(into, Kind(new CJwPoint, kJwKindPoint), {kOther});
        return *this;
    }
    Blocks& Text(size_t into, const char* content) {
        auto* text = Kind(new CJwString, kJwKindText);
        text->SetText(content);
        Add(into, text, {kOther});
        return *this;
    }
    // A top-level insert of definition `of`; of one that links to nothing when `of` is none.
    static constexpr size_t kNone = SIZE_MAX;
    Blocks& Top(size_t of) {
        CJwBlock* insert = of == kNone ? Kind(new CJwBlock, kJwKindBlockInsert) : LinkedTo(of);
        m_topsMade.push_back(insert);
        m_tops.AddTail(insert);
        m_writtenTops.push_back(of);
        return *this;
    }
    JwBlockExpansion Expansion(int depth, uint64_t byteLimit = UINT64_MAX) const {
        return JwCountBlockExpansion(m_definitions, m_tops, depth, byteLimit);
    }
    uint64_t Count(int depth) const { return Expansion(depth).entities; }

    // The blocks as a drawing: lines 10 long, dimensions 40 long, unit squares as solids.
    jwtest::Bytes Drawing() const {
        jwtest::JwwFixture file;
        file.Count(DWORD(m_writtenTops.size()));
        for (const size_t of : m_writtenTops) file.Insert(of == kNone ? 0 : int(of) + 1, 0, 0);
        file.Count(DWORD(m_written.size()));
        for (size_t d = 0; d < m_written.size(); ++d) {
            file.Definition(int(d) + 1, "block", int(m_written[d].size()));
            double y = 0;
            for (const Written& member : m_written[d]) {
                switch (member.kind) {
                    case kLine:
                        file.Line(0, y, 10, y);
                        y += 1;
                        break;
                    case kInsert:
                        file.Insert(int(member.of) + 1, 0, 0);
                        break;
                    case kInsertOfNothing:
                        file.Insert(0, 0, 0);
                        break;
                    case kDimension:
                        file.Dimension(0, 40, -10, "40");
                        break;
                    case kSolid:
                        file.Solid(1, {0, 0, 1, 0, 1, 1, 0, 1});
                        break;
                    case kOther:
                        ADD_FAILURE() << "a member the drawing does not write";
                }
            }
        }
        return file.Get();
    }

private:
    using JwMemberList = CTypedPtrList<CObList, CJwCommonElem*>;
    enum WrittenKind { kLine, kInsert, kInsertOfNothing, kDimension, kSolid, kOther };
    struct Written {
        WrittenKind kind;
        size_t of = 0;
    };
    void Add(size_t into, CJwCommonElem* member, Written written) {
        m_definitionsMade[into]->GetMembers().AddTail(member);
        m_written[into].push_back(written);
    }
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
    std::vector<std::vector<Written>> m_written;
    std::vector<size_t> m_writtenTops;
};

// Definition k inserts definition k - 1 twice; definition 0 holds `lines` lines. The top insert
// opens definition `levels`.
void Fan(Blocks& blocks, int levels, int lines = 1) {
    size_t below = blocks.Define(lines);
    for (int k = 1; k <= levels; ++k) {
        const size_t definition = blocks.Define(0);
        blocks.Insert(definition, below).Insert(definition, below);
        below = definition;
    }
    blocks.Top(below);
}

// A chain of `levels` definitions, each with `lines` lines, the top insert opening the first and
// each inserting the next; the last's index.
size_t Chain(Blocks& blocks, int levels, int lines = 1) {
    size_t outer = blocks.Define(lines);
    blocks.Top(outer);
    for (int k = 1; k < levels; ++k) {
        const size_t inner = blocks.Define(lines);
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
        // The definitions at the limit build nothing (their inserts are cut), so no group either,
        // nor do those above them.
        {"a fan past the limit", [](Blocks& b) { Fan(b, 70); }, 20, 0},
        {"thirty levels of definitions that build nothing, beside a line",
         [](Blocks& b) {
             Fan(b, 30, 0);
             b.Top(b.Define(1));
         },
         100, 2},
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
        // Neither builds anything but the insert the build cuts: no group either.
        {"a ring of two inserting each other twice",
         [](Blocks& b) {
             const size_t a = b.Define(0), c = b.Define(0);
             b.Insert(a, c).Insert(a, c).Insert(c, a).Insert(c, a).Top(a);
         },
         100, 0},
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
        // c inserts a and d, each of which inserts c back: the build cuts both.
        {"a ring of three with paths the build cuts",
         [](Blocks& b) {
             const size_t a = b.Define(1), c = b.Define(1), d = b.Define(1);
             b.Insert(a, c).Insert(c, a).Insert(c, d).Insert(d, c).Top(a);
         },
         100, 2 + 2 + 2},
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

// N definitions, each holding a line and an insert of every other one, and one top-level insert
// of the first: the build cuts every insert of a definition already on its path (213) and makes
// f(N - 1) entities, f(0) = 2 and f(k) = 2 + k f(k - 1).
void Ring(Blocks& blocks, int size) {
    for (int k = 0; k < size; ++k) blocks.Define(1);
    for (size_t k = 0; k < size_t(size); ++k) {
        for (size_t other = 0; other < size_t(size); ++other) {
            if (other != k) blocks.Insert(k, other);
        }
    }
    blocks.Top(0);
}

uint64_t RingBuilds(int size) { return size <= 1 ? 2 : 2 + uint64_t(size - 1) * RingBuilds(size - 1); }

// Rings of definitions are counted along the paths the build takes, never round a ring again: the
// count is what the import of the same blocks builds, entity for entity.
TEST(JwBlockExpansion, CountsWhatTheBuildMakesOfRings) {
    const struct {
        const char* what;
        std::function<void(Blocks&)> make;
        uint64_t count;
    } cases[] = {
        {"a ring of three with paths the build cuts",
         [](Blocks& b) {
             const size_t a = b.Define(1), c = b.Define(1), d = b.Define(1);
             b.Insert(a, c).Insert(c, a).Insert(c, d).Insert(d, c).Top(a);
         },
         6},
        {"a ring of three, each inserting the other two twice",
         [](Blocks& b) {
             const size_t a = b.Define(1), c = b.Define(1), d = b.Define(1);
             for (int twice = 0; twice < 2; ++twice)
                 b.Insert(a, c).Insert(a, d).Insert(c, a).Insert(c, d).Insert(d, a).Insert(d, c);
             b.Top(a).Top(c);
         },
         2 * (2 + 2 * (2 + 2 * 2) + 2 * (2 + 2 * 2))},
        // From e: e, a, then c, whose inserts of a and e are cut; from c: c, a (its insert of c
        // cut), and e with a again.
        {"a ring of three entered at two places",
         [](Blocks& b) {
             const size_t e = b.Define(2), a = b.Define(1), c = b.Define(1);
             b.Insert(e, a).Insert(a, c).Insert(c, a).Insert(c, e).Top(e).Top(c);
         },
         (3 + 2 + 2) + (2 + 2 + (3 + 2))},
        {"a ring of one: nothing to cut", [](Blocks& b) { Ring(b, 1); }, RingBuilds(1)},
        // 2^10 inserts of definitions that build nothing: no group, as the build makes none.
        {"ten levels of definitions that build nothing, beside a line",
         [](Blocks& b) {
             Fan(b, 10, 0);
             b.Top(b.Define(1));
         },
         2},
        {"a ring of two", [](Blocks& b) { Ring(b, 2); }, RingBuilds(2)},
        {"a ring of four", [](Blocks& b) { Ring(b, 4); }, RingBuilds(4)},
        {"a ring of six", [](Blocks& b) { Ring(b, 6); }, RingBuilds(6)},
        {"a ring of seven", [](Blocks& b) { Ring(b, 7); }, RingBuilds(7)},
    };
    for (const auto& c : cases) {
        Blocks blocks;
        c.make(blocks);
        EXPECT_EQ(blocks.Count(CJwElement::kMaxBlockDepth), c.count) << c.what;
        hostsim::TestHost host;
        jwtest::ReportedErrors errors;
        jwtest::ImportBytes(blocks.Drawing());
        EXPECT_EQ(jwtest::HostView{host.Host()}.Entities().size(), c.count) << c.what << ": the build";
        const bool cut = c.count != RingBuilds(1);
        EXPECT_EQ(errors.Codes(), (cut ? std::vector<UINT>{213} : std::vector<UINT>{})) << c.what;
    }
    // 1,972,820 entities, where following the inserts round the ring counts 2 (9^10 - 1) / 8.
    Blocks ten;
    Ring(ten, 10);
    EXPECT_EQ(ten.Count(CJwElement::kMaxBlockDepth), 1972820u);
}

// The steps the build takes, each once for every path it takes to it: the inserts it opens and
// those it refuses at once (on the building path, past the depth limit); an insert of a definition
// that makes nothing, at any depth, is one step, as the build does not open it; and every other
// member it comes to that builds nothing: an insert of no definition, a dimension without parts,
// one whose composite would lie past the depth limit.
TEST(JwBlockExpansion, CountsTheStepsTheBuildTakes) {
    const struct {
        const char* what;
        std::function<void(Blocks&)> make;
        int depth;
        uint64_t walk;
    } cases[] = {
        {"a group and its three lines", [](Blocks& b) { b.Top(b.Define(3)); }, 100, 1},
        // Each opens the other, which opens the first again: refused.
        {"a ring of two",
         [](Blocks& b) {
             const size_t a = b.Define(1), c = b.Define(1);
             b.Insert(a, c).Insert(c, a).Top(a);
         },
         100, 3},
        // 100 opened, the 101st refused.
        {"a chain past the limit", [](Blocks& b) { Chain(b, 5000); }, 100, 101},
        // The fan's top insert and the line's.
        {"thirty levels of definitions that build nothing, beside a line",
         [](Blocks& b) {
             Fan(b, 30, 0);
             b.Top(b.Define(1));
         },
         100, 2},
        {"thirty levels over a dimension without parts",
         [](Blocks& b) {
             Fan(b, 30, 0);
             b.PartlessDimension(0);
         },
         100, 1},
        // Round the ring the build would walk 2^41 paths; it refuses the ring's first insert.
        {"forty levels over a ring that only inserts",
         [](Blocks& b) {
             Fan(b, 40, 0);
             const size_t other = b.Define(0);
             b.Insert(0, other).Insert(other, 0).Insert(other, 0);
         },
         100, 1},
        // Each of 3,000 opens the other, whose 3,000 inserts are refused at once.
        {"a ring of two that builds a line in each",
         [](Blocks& b) {
             const size_t a = b.Define(1), c = b.Define(1);
             for (int i = 0; i < 3000; ++i) b.Insert(a, c).Insert(c, a);
             b.Top(a);
         },
         100, 1 + 3000 + 3000 * 3000},
        {"inserts of no definition beside a line",
         [](Blocks& b) {
             const size_t d = b.Define(1);
             b.InsertOfNothing(d).InsertOfNothing(d).InsertOfNothing(d).Top(d);
         },
         100, 1 + 3},
        {"a top-level insert of no definition", [](Blocks& b) { b.Top(Blocks::kNone); }, 100, 1},
        {"a dimension without parts beside a line",
         [](Blocks& b) {
             const size_t d = b.Define(1);
             b.PartlessDimension(d).Top(d);
         },
         100, 1 + 1},
        // 100 opened; the innermost's dimensions would lie 101 deep, each refused.
        {"dimensions past the depth limit",
         [](Blocks& b) {
             const size_t inner = Chain(b, 100);
             b.Dimension(inner).Dimension(inner).PartlessDimension(inner);
         },
         100, 100 + 3},
        {"dimensions within the depth limit",
         [](Blocks& b) {
             const size_t inner = Chain(b, 99);
             b.Dimension(inner).Dimension(inner).PartlessDimension(inner);
         },
         100, 99 + 1},
        // Where the depth limit cuts it, and where it does not, the same definition takes its own steps.
        {"a definition with dimensions inserted at the limit and above it",
         [](Blocks& b) {
             const size_t inner = Chain(b, 100);
             b.Dimension(inner).Dimension(inner).Top(inner);
         },
         100, (100 + 2) + 1},
    };
    for (const auto& c : cases) {
        Blocks blocks;
        c.make(blocks);
        EXPECT_EQ(blocks.Expansion(c.depth).walk, c.walk) << c.what;
    }
}

// Definitions 1 to `once` each insert the next once, the next `twice` each insert the next twice,
// and the last holds `dimensions` dimensions; a top-level insert of the first, and a block of a
// line beside. The last is entered 2^twice times `once + twice + 1` deep.
void DimensionsPastTheLimit(Blocks& blocks, int once, int twice, int dimensions) {
    size_t outer = blocks.Define(0);
    blocks.Top(outer);
    for (int k = 1; k <= once + twice; ++k) {
        const size_t inner = blocks.Define(0);
        blocks.Insert(outer, inner);
        if (k > once) blocks.Insert(outer, inner);
        outer = inner;
    }
    for (int d = 0; d < dimensions; ++d) blocks.Dimension(outer);
    blocks.Top(blocks.Define(1));
}

// Members the build comes to and builds nothing of cost it a step each, however often it comes to
// them. 75 definitions in a chain, then 24 each inserting the next twice, the last holding 100
// dimensions: 2^25 inserts, within the bound, but 2^24 times 100 dimensions refused 101 deep (the
// build took 253 seconds to make its one line). 17 levels inserting the next twice over a line
// and 1,000 inserts of no definition: 2^17 times 1,000 inserts of nothing. Both walks pass the
// bound; with 10 levels inserting twice, the first is within it, and its import builds the line
// and refuses the dimensions (213) as the count has it.
TEST(JwBlockExpansion, MembersThatBuildNothingAreStepsOfTheWalk) {
    constexpr uint64_t kDimensionsEntered = uint64_t{1} << 24;
    Blocks dimensions;
    DimensionsPastTheLimit(dimensions, 75, 24, 100);
    const JwBlockExpansion pastTheLimit = dimensions.Expansion(CJwElement::kMaxBlockDepth);
    EXPECT_EQ(pastTheLimit.walk, 1 + 75 + (2 * kDimensionsEntered - 2) + 100 * kDimensionsEntered + 1);
    EXPECT_GT(pastTheLimit.walk, kJwMostBlockWalk);
    EXPECT_EQ(pastTheLimit.entities, 2u) << "the line's block alone";

    Blocks nothing;
    Fan(nothing, 17);
    for (int i = 0; i < 1000; ++i) nothing.InsertOfNothing(0);
    const JwBlockExpansion ofNothing = nothing.Expansion(CJwElement::kMaxBlockDepth);
    EXPECT_EQ(ofNothing.walk, ((uint64_t{1} << 18) - 1) + (uint64_t{1} << 17) * 1000);
    EXPECT_GT(ofNothing.walk, kJwMostBlockWalk);
    EXPECT_EQ(ofNothing.entities, 393215u) << "2^17 lines and 2^18 - 1 groups";

    Blocks within;
    DimensionsPastTheLimit(within, 89, 10, 100);
    EXPECT_EQ(within.Expansion(CJwElement::kMaxBlockDepth).walk, 1 + 89 + (2 * 1024 - 2) + 100 * 1024 + 1);
    hostsim::TestHost host;
    jwtest::ReportedErrors errors;
    jwtest::ImportBytes(within.Drawing());
    EXPECT_EQ(jwtest::HostView{host.Host()}.Entities().size(), 2u);
    EXPECT_EQ(errors.Codes(), std::vector<UINT>{213});
}

// A definition that makes nothing is not opened, however many paths lead through it: the build
// makes what it would make opening it (nothing), and refuses with 213 what it would refuse there,
// a ring or a chain deeper than the limit, once. Opened, the fan would take 2^41 steps.
TEST(JwBlockExpansion, DefinitionsThatMakeNothingAreNotOpened) {
    const struct {
        const char* what;
        std::function<void(Blocks&)> make;
        std::vector<UINT> errors;
    } cases[] = {
        {"forty levels of definitions that make nothing", [](Blocks& b) { Fan(b, 40, 0); }, {}},
        {"a ring that only inserts, forty levels down",
         [](Blocks& b) {
             Fan(b, 40, 0);
             const size_t other = b.Define(0);
             b.Insert(0, other).Insert(other, 0).Insert(other, 0);
         },
         {213}},
        {"a chain of definitions that make nothing, as deep as the limit",
         [](Blocks& b) { Chain(b, CJwElement::kMaxBlockDepth, 0); },
         {}},
        {"a chain of definitions that make nothing, a level deeper",
         [](Blocks& b) { Chain(b, CJwElement::kMaxBlockDepth + 1, 0); },
         {213}},
        // Found without a search as deep as the chain.
        {"a chain of 100,000 definitions that make nothing", [](Blocks& b) { Chain(b, 100000, 0); }, {213}},
    };
    for (const auto& c : cases) {
        Blocks blocks;
        c.make(blocks);
        blocks.Top(blocks.Define(1));  // a group and its line beside
        EXPECT_EQ(blocks.Expansion(CJwElement::kMaxBlockDepth).walk, 2u) << c.what;
        hostsim::TestHost host;
        jwtest::ReportedErrors errors;
        jwtest::ImportBytes(blocks.Drawing());
        EXPECT_EQ(jwtest::HostView{host.Host()}.Entities().size(), 2u) << c.what << ": the build";
        EXPECT_EQ(errors.Codes(), c.errors) << c.what;
    }
}

// Random blocks of lines, inserts (some linked to nothing) and definitions that make nothing,
// rings included, each built as a plain walk opens every insert would build them: the entities
// (a line each, a group per insert that makes any) and whether 213 is said. The count agrees.
TEST(JwBlockExpansion, BuildsWhatOpeningEveryInsertWouldBuild) {
    std::mt19937 random(20261217);
    for (int round = 0; round < 300; ++round) {
        const int count = 1 + int(random() % 6);
        std::vector<std::vector<int>> members(static_cast<size_t>(count));  // -1 a line, -2 an insert of nothing
        for (auto& of : members) {
            for (int n = int(random() % 4); n > 0; --n) {
                const int pick = int(random() % (count + 3));
                of.push_back(pick < count ? pick : pick == count ? -2 : -1);
            }
        }
        std::vector<int> tops;
        for (int n = 1 + int(random() % 3); n > 0; --n) tops.push_back(int(random() % count));

        bool refused = false;
        std::vector<int> path;
        const std::function<uint64_t(int)> open = [&](int definition) -> uint64_t {
            if (std::find(path.begin(), path.end(), definition) != path.end() ||
                int(path.size()) >= CJwElement::kMaxBlockDepth) {
                refused = true;
                return 0;
            }
            path.push_back(definition);
            uint64_t made = 0;
            for (const int member : members[size_t(definition)])
                made += member == -1 ? 1 : member >= 0 ? open(member) : 0;
            path.pop_back();
            return made != 0 ? made + 1 : 0;
        };
        uint64_t expected = 0;
        for (const int top : tops) expected += open(top);

        Blocks blocks;
        for (int d = 0; d < count; ++d) blocks.Define(0);
        for (int d = 0; d < count; ++d) {
            for (const int member : members[size_t(d)]) {
                if (member == -1) blocks.Line(size_t(d));
                if (member == -2) blocks.InsertOfNothing(size_t(d));
                if (member >= 0) blocks.Insert(size_t(d), size_t(member));
            }
        }
        for (const int top : tops) blocks.Top(size_t(top));
        const std::string what = "round " + std::to_string(round);
        EXPECT_EQ(blocks.Count(CJwElement::kMaxBlockDepth), expected) << what;
        hostsim::TestHost host;
        jwtest::ReportedErrors errors;
        jwtest::ImportBytes(blocks.Drawing());
        EXPECT_EQ(jwtest::HostView{host.Host()}.Entities().size(), expected) << what << ": the build";
        EXPECT_EQ(errors.Codes(), (refused ? std::vector<UINT>{213} : std::vector<UINT>{})) << what;
    }
}

// Each kind weighs what it takes of the memory, not what a line takes: a group, a point, a solid
// (an arc-based one more), a text and a picture by their length, a dimension's composite and its
// parts; an insert of definitions that build nothing weighs nothing, as the build makes no group.
TEST(JwBlockExpansion, WeighsEachKindAtItsOwnCost) {
    namespace bytes = jw_block_bytes;
    const std::string picture = "^@BMplan.bmp,100,100";
    const struct {
        const char* what;
        std::function<void(Blocks&)> make;
        JwBlockExpansion expansion;
    } cases[] = {
        {"three lines", [](Blocks& b) { b.Top(b.Define(3)); }, {4, bytes::kGroup + 3 * bytes::kLine}},
        {"two solids",
         [](Blocks& b) {
             const size_t d = b.Define(0);
             b.Solid(d).Solid(d).Top(d);
         },
         {5, bytes::kGroup + 2 * bytes::kSolid}},
        {"a text",
         [](Blocks& b) {
             const size_t d = b.Define(0);
             b.Text(d, "text").Top(d);
         },
         {2, bytes::kGroup + bytes::kText + 4 * bytes::kTextByte}},
        {"a picture",
         [&picture](Blocks& b) {
             const size_t d = b.Define(0);
             b.Text(d, picture.c_str()).Top(d);
         },
         {2, bytes::kGroup + bytes::kPicture + picture.size() * bytes::kTextByte}},
        {"a dimension",
         [](Blocks& b) {
             const size_t d = b.Define(0);
             b.Dimension(d).Top(d);
         },
         {4, bytes::kGroup + bytes::kDimension + bytes::kLine + bytes::kText + 2 * bytes::kTextByte}},
        {"a point",
         [](Blocks& b) {
             const size_t d = b.Define(0);
             b.Point(d).Top(d);
         },
         {2, bytes::kGroup + bytes::kPoint}},
        {"an arc-based solid",
         [](Blocks& b) {
             const size_t d = b.Define(0);
             b.Solid(d, true).Top(d);
         },
         {3, bytes::kGroup + bytes::kArcSolid}},
        // Its line, two auxiliary lines, four points and its text.
        {"a dimension with its auxiliary parts",
         [](Blocks& b) {
             const size_t d = b.Define(0);
             b.Dimension(d, true).Top(d);
         },
         {10, bytes::kGroup + bytes::kDimension + 3 * bytes::kLine + 4 * bytes::kPoint + bytes::kText +
                  2 * bytes::kTextByte}},
        {"thirty levels of definitions that build nothing, beside a line",
         [](Blocks& b) {
             Fan(b, 30, 0);
             b.Top(b.Define(1));
         },
         {2, bytes::kGroup + bytes::kLine}},
        // 15 groups and 8 lines.
        {"a fan of three levels", [](Blocks& b) { Fan(b, 3); }, {23, 15 * bytes::kGroup + 8 * bytes::kLine}},
    };
    for (const auto& c : cases) {
        Blocks blocks;
        c.make(blocks);
        const JwBlockExpansion expansion = blocks.Expansion(CJwElement::kMaxBlockDepth);
        EXPECT_EQ(expansion.entities, c.expansion.entities) << c.what;
        EXPECT_EQ(expansion.bytes, c.expansion.bytes) << c.what;
    }
}

// Past the limit the count stops, its entities and bytes then the largest: once the bytes pass it
// (a fan of 70 levels counted in 70 steps; a ring of 13 builds 2.8 billion entities, a walk of
// them all would not end for hours).
TEST(JwBlockExpansion, StopsOnceTheBytesPassTheLimit) {
    Blocks ten;
    Ring(ten, 10);
    const JwBlockExpansion whole = ten.Expansion(CJwElement::kMaxBlockDepth);
    EXPECT_EQ(ten.Expansion(CJwElement::kMaxBlockDepth, whole.bytes).bytes, whole.bytes) << "the limit itself holds";
    const JwBlockExpansion over = ten.Expansion(CJwElement::kMaxBlockDepth, whole.bytes - 1);
    EXPECT_EQ(over.entities, UINT64_MAX);
    EXPECT_EQ(over.bytes, UINT64_MAX);

    Blocks fan;
    Fan(fan, 70);
    EXPECT_EQ(fan.Expansion(CJwElement::kMaxBlockDepth, uint64_t{1} << 40).bytes, UINT64_MAX);
    Blocks thirteen;
    Ring(thirteen, 13);
    EXPECT_EQ(thirteen.Expansion(CJwElement::kMaxBlockDepth, uint64_t{1} << 30).bytes, UINT64_MAX);
}

}  // namespace
