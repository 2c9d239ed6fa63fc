// The chain offset: orientation and side, the first pass that offsets and joins element by
// element, the wrap-round pass of a closed chain, the removal of lines that came out too short,
// and the result block.
#include "curve/offset_chain.h"

#include <cstdlib>
#include <cstring>

#include "curve/curve_ops.h"
#include "curve/curve_vectors.h"
#include "curve/offset_chain_run.h"
#include "curve/offset_connect.h"
#include "curve/offset_corner.h"
#include "curve/offset_element.h"
#include "curve/offset_join.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_spline.h"
#include "geometry/geo_spline_search.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_record.h"
#include "host/host_memory.h"
#include "host/host_tolerance.h"

namespace hr = host_record;
using namespace curve_vec;

namespace {

// Offsets a chain of elements by D to one side and hands the result over as one host memory block.
// OffsetChain derives the side from a picked point after orienting the chain in place, while
// OffsetChainSide takes the side as given. Both build a ChainOffset, whose Work keeps the offset
// records beside the indices of their source elements; joining and corner rebuilding look the
// sources up through those indices. Entries are dropped, added and replaced along the way, and
// Produce copies what is left. The limit on the work arrays is shared by all runs.
constexpr uint16_t kFilletKind = 12;
constexpr uint16_t kChamferKind = 13;

// Ends count as meeting when they are within the distance tolerance, the limit itself included.
bool Touch(GeoPoint a, GeoPoint b) { return GeoDistance(a, b) <= HostGetDistanceTolerance(); }

// Works on copies, since OffsetTurnDirection takes pointers it could write through, and the
// entries must stay as they are. The callers multiply the turn by the side: -1 asks for a
// connecting arc.
int32_t Turn(const HostEntityRecord& a, const HostEntityRecord& b) {
    HostEntityRecord ca = a;
    HostEntityRecord cb = b;
    int32_t b1 = 0, b2 = 0, turn = 0;
    OffsetTurnDirection(&ca, &cb, &b1, &b2, &turn);
    return turn;
}

// True for an arc whose radius is smaller than D: radius 3 with D 5 answers true, radius 5 with D
// 5 answers false. Other types answer false.
bool ArcWiderThan(const HostEntityRecord& e, double D) {
    return hr::Type(e.bytes) == hr::kArc && D > hr::Double(e.bytes, hr::kRadius);
}

int32_t g_workLimit = 0;

// Writes the type, the kind and the source's attributes, and leaves the geometry alone, so it can
// follow the step that built the corner.
void StampCorner(HostEntityRecord* corner, const HostEntityRecord* source, uint16_t type, uint16_t kind) {
    hr::Set<uint16_t>(corner, hr::kType, type);
    hr::Set<uint16_t>(corner, hr::kKind, kind);
    std::memcpy(corner->bytes + hr::kAttributes, source->bytes + hr::kAttributes, hr::kAttributeBytes);
}

// Thrown when the work arrays cannot grow; the offset stops with what it built.
struct WorkFull {};

// The work arrays with their count; entries are inserted and removed one at a time.
class Work {
public:
    Work() = default;
    // The destructor frees both arrays, so a copy would free them a second time.
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
    ~Work() {
        std::free(records_);
        std::free(indices_);
    }

    int32_t Size() const { return n_; }
    bool Empty() const { return n_ == 0; }
    // The reference holds until the next Insert or Remove, which can move, shift or free the
    // entries.
    HostEntityRecord& Record(int32_t i) { return records_[i]; }
    const HostEntityRecord& Record(int32_t i) const { return records_[i]; }
    int32_t& Index(int32_t i) { return indices_[i]; }
    int32_t Index(int32_t i) const { return indices_[i]; }
    HostEntityRecord& Last() { return records_[n_ - 1]; }

    // A new entry at position at (the ones from there on move up by one). The record is taken by
    // value: it may be one of the entries, which the growth moves.
    void Insert(int32_t at, HostEntityRecord record, int32_t index) {
        // Growing comes first, so a throw leaves the entries and the count as they were, and Run
        // can keep them.
        if (!OffsetWorkGrow(n_, &records_, &indices_)) {
            throw WorkFull{};
        }
        // The ranges overlap, hence memmove. With 4 entries and at = 1, three entries move from
        // places 1 to 3 up to places 2 to 4; appending moves none.
        std::memmove(records_ + at + 1, records_ + at, static_cast<size_t>(n_ - at) * sizeof *records_);
        std::memmove(indices_ + at + 1, indices_ + at, static_cast<size_t>(n_ - at) * sizeof *indices_);
        ++n_;
        records_[at] = record;
        indices_[at] = index;
    }
    void Append(const HostEntityRecord& record, int32_t index) { Insert(n_, record, index); }

    void Remove(int32_t at) {
        std::memmove(records_ + at, records_ + at + 1, static_cast<size_t>(n_ - at - 1) * sizeof *records_);
        std::memmove(indices_ + at, indices_ + at + 1, static_cast<size_t>(n_ - at - 1) * sizeof *indices_);
        // The shrink is given the count before the removal: with 1 it frees the arrays and sets
        // both pointers to null.
        OffsetWorkShrink(n_, &records_, &indices_);
        --n_;
    }
    void RemoveLast() { Remove(n_ - 1); }

private:
    // The capacity is not stored; OffsetWorkGrow derives it from the count, so the arrays and n_
    // have to change together.
    HostEntityRecord* records_ = nullptr;
    int32_t* indices_ = nullptr;
    int32_t n_ = 0;
};

class ChainOffset {
public:
    ChainOffset(int32_t connect, int32_t side, int32_t count, const HostEntityRecord* chain, double D, double E)
        : connect_(connect != 0), side_(side), count_(count), chain_(chain), D_(D), E_(E) {}

    // Runs every step up to the result block. When the work cannot grow, the offset stops there
    // and keeps what was built (code 3).
    int32_t Run(int32_t result, bool stretchShortLines) {
        result_ = result;
        try {
            FirstPass();
            if (!work_.Empty()) {
                const bool closed = SourceClosed();
                if (closed) {
                    WrapRound();
                }
                // Corners are rebuilt only when gaps are not connected and a corner size is given.
                if (!connect_ && E_ > 0) {
                    RebuildCorners(closed);
                }
            }
        } catch (const WorkFull&) {
            result_ = kOffsetChainDropped;
        }
        // Runs after a stop as well. It removes entries and never inserts, so it cannot throw
        // WorkFull outside the try block.
        RemoveShortLines(stretchShortLines);
        return result_;
    }

    const Work& Entries() const { return work_; }

private:
    // Goes through the stored index, because dropped entries make work places differ from chain
    // places.
    const HostEntityRecord* Source(int32_t i) const { return &chain_[work_.Index(i)]; }

    int32_t Join(int32_t a, int32_t b) {
        return OffsetJoinPair(&work_.Record(a), &work_.Record(b), Source(a), Source(b));
    }

    void FirstPass() {
        for (int32_t i = 0; i < count_; ++i) {
            // The empty entry is added first so that OffsetElement can write straight into it. If
            // that fails the entry goes again, and the next element is joined to whatever is then
            // last.
            work_.Append(HostEntityRecord{}, i);
            if (!OffsetElement(&chain_[i], &work_.Last(), side_, D_)) {
                work_.RemoveLast();
                result_ = kOffsetChainDropped;
                continue;
            }
            JoinLast();
        }
    }

    // Joins the newest entry to the one before it, dropping entries until a joint holds or one
    // entry is left. With A, B, C where B and C do not join, B goes and A is tried with C.
    void JoinLast() {
        while (work_.Size() >= 2) {
            const int32_t last = work_.Size() - 1;
            const int32_t r = Join(last - 1, last);
            // Without connecting, a pair that finds no joint is left with its gap.
            if (r == kOffsetJoined || (r == kOffsetJoinNone && !connect_)) {
                return;
            }
            if (r == kOffsetJoinNone) {
                const int32_t turn = Turn(work_.Record(last - 1), work_.Record(last));
                if (turn * side_ == -1) {
                    // Opens a slot between the pair: the newest entry is copied to the end, and
                    // the arc is built over its old place. The arc therefore carries the source
                    // index of the element after it.
                    work_.Append(work_.Record(last), work_.Index(last));
                    if (OffsetConnectArc(&work_.Record(last - 1), &work_.Record(last + 1), D_, &work_.Record(last)) ==
                        kOffsetConnectBuilt) {
                        return;
                    }
                    // The slot may have been written to, so the entry is restored from its copy.
                    // Control then falls through to dropping the entry before it.
                    work_.Record(last) = work_.Record(last + 1);
                    work_.RemoveLast();
                } else if (turn * side_ == 1 && work_.Size() >= 3 && ArcWiderThan(work_.Record(last), D_)) {
                    // Here the newest entry goes instead of the one before it. The size test
                    // ensures that a pair is still left for the next round.
                    work_.RemoveLast();
                    result_ = kOffsetChainDropped;
                    continue;
                }
            }
            work_.Remove(last - 1);
            result_ = kOffsetChainDropped;
        }
    }

    int32_t Wrap(int32_t i) const { return OffsetWrapIndex(i, work_.Size()); }

    // Judged on the source chain, whose ends have not been moved by the offset. It compares the
    // last element's end with the first one's start, so it relies on the chain being oriented.
    bool SourceClosed() const {
        GeoPoint s{0, 0}, e{0, 0}, unused{};
        CurveEndPoints(&chain_[count_ - 1], &unused, &e);
        CurveEndPoints(&chain_[0], &s, &unused);
        return GeoPointsEqual(e, s) != 0;
    }

    void WrapRound() {
        GeoPoint s{0, 0}, e{0, 0}, unused{};
        CurveEndPoints(&work_.Last(), &unused, &e);
        CurveEndPoints(&work_.Record(0), &s, &unused);
        if (GeoPointsEqual(e, s)) {
            return;
        }
        auto n = [&] { return work_.Size(); };
        // j is counted past the end and wrapped: joint j lies between entries j - 1 and j modulo
        // the count. With 4 entries j runs from 4 to 7, giving the pairs (3,0), (0,1), (1,2) and
        // (2,3). The count is read afresh because entries come and go.
        int32_t j = n() - 1;
        while (j < 2 * n() - 1) {
            ++j;
            while (true) {
                const int32_t r = Join(Wrap(j - 1), Wrap(j));
                if (r == kOffsetJoined || (r == kOffsetJoinNone && !connect_)) {
                    break;
                }
                bool removed = false;
                // A connecting arc is considered only at the closing joint, between the last entry
                // and the first.
                if (r == kOffsetJoinNone && j == n()) {
                    const int32_t turn = Turn(work_.Record(n() - 1), work_.Record(0));
                    if (turn * side_ == -1) {
                        work_.Append(work_.Record(0), work_.Index(0));
                        const int32_t last = n() - 1;
                        if (OffsetConnectArc(&work_.Record(last - 1), &work_.Record(0), D_, &work_.Record(last)) ==
                            kOffsetConnectBuilt) {
                            // The arc raised the count, so j moves on with it; otherwise the next
                            // round would join the arc to entry 0. With 4 entries, j goes from 4
                            // to 5 here and to 6 in the outer loop, which is the pair (0,1) of 5.
                            ++j;
                            break;
                        }
                        work_.RemoveLast();
                    } else if (turn * side_ == 1 && ArcWiderThan(work_.Record(n() - 1), D_)) {
                        work_.RemoveLast();
                        --j;
                        result_ = kOffsetChainDropped;
                        removed = true;
                    }
                }
                if (!removed) {
                    // Drop the entry before the joint.
                    if (j > n()) {
                        // The entry to drop is inside the array, so the later ones move down over
                        // it and the last place is freed. With 4 entries and j = 6, entry 1 goes,
                        // and j falls by 2 to 4: one for the shift and one for the smaller count.
                        // The pair is then entry 0 and the former entry 2.
                        for (int32_t k = j; k <= 2 * n() - 1; ++k) {
                            work_.Record(Wrap(k - 1)) = work_.Record(Wrap(k));
                            work_.Index(Wrap(k - 1)) = work_.Index(Wrap(k));
                        }
                        --j;
                    }
                    work_.RemoveLast();
                    --j;
                    result_ = kOffsetChainDropped;
                }
                if (n() < 2 || j <= 0) {
                    break;
                }
            }
            if (n() < 2) {
                return;
            }
        }
    }

    // Fillet and chamfer corners of the source whose offset vanished come back at the size E.
    void RebuildCorners(bool closed) {
        // A gap of 2 between neighbouring source indices means that exactly one source element is
        // missing. A corner that has been put back leaves a gap of 1 to the next entry, so it is
        // not rebuilt again.
        for (int32_t j = 0; j < work_.Size(); ++j) {
            int32_t gap = 0;
            if (j > 0) {
                gap = work_.Index(j) - work_.Index(j - 1);
            } else if (closed) {
                // Across the seam the count is added: with 6 elements, a last index of 5 and a
                // first index of 1, the gap is 6 + 1 - 5 = 2, and the missing element is 0.
                gap = count_ + work_.Index(0) - work_.Index(work_.Size() - 1);
            }
            if (gap != 2) {
                continue;
            }
            const int32_t k = work_.Index(j) == 0 ? count_ - 1 : work_.Index(j) - 1;
            const HostEntityRecord* source = &chain_[k];
            const uint16_t kind = hr::Get<uint16_t>(source, hr::kKind);
            if (kind != kChamferKind && kind != kFilletKind) {
                continue;
            }
            // The slot starts as a copy of the element after it, whose header it keeps.
            work_.Insert(j, work_.Record(j), work_.Index(j));
            // The neighbours are looked up after the insertion, which can move the arrays and
            // raises the count. At j = 0 the neighbour before is the last entry.
            const int32_t p = j == 0 ? work_.Size() - 1 : j - 1;
            HostEntityRecord* F = &work_.Record(p);
            HostEntityRecord* S = &work_.Record(j + 1);
            HostEntityRecord* slot = &work_.Record(j);
            const bool chamfer = kind == kChamferKind;
            const int32_t built = chamfer ? OffsetChamferCorner(F, S, E_, slot) : OffsetFilletCorner(F, S, E_, slot);
            if (built != 1) {
                work_.Remove(j);
                continue;
            }
            if (chamfer) {
                OffsetMarkChamferCorner(slot, source);
            } else {
                OffsetMarkFilletCorner(slot, source);
            }
            // Until here the slot carried the index of the element after it; now it points to the
            // corner's own source.
            work_.Index(j) = k;
        }
    }

    void RemoveShortLines(bool stretch) {
        const double tol = HostGetDistanceTolerance();
        // i stays put after a removal, because the next entry has moved into its place.
        for (int32_t i = 0; i < work_.Size();) {
            HostEntityRecord* line = &work_.Record(i);
            if (hr::Type(line) != hr::kLine ||
                !(GeoDistance(hr::Point(line, hr::kLineStart), hr::Point(line, hr::kLineEnd)) < tol)) {
                ++i;
                continue;
            }
            // Stretching closes the gap that the removed line leaves: a line before it is extended
            // to the short line's end, or else a line after it starts at the short line's start.
            // The first entry is removed without stretching.
            if (stretch && i > 0) {
                HostEntityRecord* before = &work_.Record(i - 1);
                if (hr::Type(before) == hr::kLine) {
                    hr::SetPoint(before, hr::kLineEnd, hr::Point(line, hr::kLineEnd));
                } else if (i + 1 < work_.Size() && hr::Type(&work_.Record(i + 1)) == hr::kLine) {
                    hr::SetPoint(&work_.Record(i + 1), hr::kLineStart, hr::Point(line, hr::kLineStart));
                }
            }
            work_.Remove(i);
        }
    }

    bool connect_;
    int32_t side_;
    int32_t count_;
    const HostEntityRecord* chain_;
    double D_;
    double E_;
    // Run replaces this with the code it is given, and a dropped entry or full work arrays set it
    // to kOffsetChainDropped.
    int32_t result_ = kOffsetChainDone;
    Work work_;
};

// With no entries, or when the block cannot be allocated, the outputs are not written. Otherwise
// the block passes to the caller.
int32_t Produce(const ChainOffset& run, int32_t result, int32_t* outCount, HostEntityRecord** outArray) {
    const Work& work = run.Entries();
    if (work.Empty()) {
        return result;
    }
    auto* block =
        static_cast<HostEntityRecord*>(HostAllocBlock(static_cast<size_t>(work.Size()) * kHostEntityRecordBytes));
    if (block == nullptr) {
        return kOffsetChainDropped;
    }
    for (int32_t i = 0; i < work.Size(); ++i) {
        std::memcpy(&block[i], &work.Record(i), kHostEntityRecordBytes);
    }
    *outCount = work.Size();
    *outArray = block;
    return result;
}

// The room the work arrays hold for n entries: nothing for 0, else the smallest power of two not
// below n. Shrinking keeps the room, so it is at least that.
int32_t Room(int32_t n) {
    int32_t room = 1;
    while (room < n) {
        room *= 2;
    }
    return n == 0 ? 0 : room;
}

// Cuts a chain longer than the offset takes to its first elements: the result code it starts from.
int32_t CapChainCount(int32_t& count) {
    if (count <= kOffsetChainLimit) {
        return kOffsetChainDone;
    }
    count = kOffsetChainLimit;
    return kOffsetChainCut;
}

}  // namespace

// Answers 1 when one more entry fits, and 0 with the arrays untouched. A limit of 10 allows the
// tenth entry and refuses the eleventh.
int32_t OffsetWorkGrow(int32_t n, HostEntityRecord** records, int32_t** indices) {
    if (n < 0 || (g_workLimit > 0 && n + 1 > g_workLimit)) {
        return 0;
    }
    // With 5 entries the room is 8, so a sixth fits as it is; with 4 the room is 4, and new arrays
    // of 8 are made.
    if (n + 1 <= Room(n)) {
        return 1;
    }
    const auto room = static_cast<size_t>(Room(n + 1));
    auto* r = static_cast<HostEntityRecord*>(std::malloc(room * sizeof(HostEntityRecord)));
    auto* x = static_cast<int32_t*>(std::malloc(room * sizeof(int32_t)));
    // Both new arrays must exist before the old ones are freed, so a failure loses no entry.
    // Freeing a null pointer does nothing.
    if (r == nullptr || x == nullptr) {
        std::free(r);
        std::free(x);
        return 0;
    }
    if (n > 0) {
        std::memcpy(r, *records, static_cast<size_t>(n) * sizeof(HostEntityRecord));
        std::memcpy(x, *indices, static_cast<size_t>(n) * sizeof(int32_t));
    }
    std::free(*records);
    std::free(*indices);
    *records = r;
    *indices = x;
    return 1;
}

// n is the count before the removal.
int32_t OffsetWorkShrink(int32_t n, HostEntityRecord** records, int32_t** indices) {
    if (n <= 0) {
        return 0;
    }
    if (n == 1) {
        std::free(*records);
        std::free(*indices);
        *records = nullptr;
        *indices = nullptr;
    }
    return 1;
}

// Zero or a negative value lifts the limit.
void OffsetWorkSetLimit(int32_t maxEntries) { g_workLimit = maxEntries; }

void OffsetMarkFilletCorner(HostEntityRecord* corner, const HostEntityRecord* source) {
    StampCorner(corner, source, hr::kArc, kFilletKind);
}

void OffsetMarkChamferCorner(HostEntityRecord* corner, const HostEntityRecord* source) {
    StampCorner(corner, source, hr::kLine, kChamferKind);
}

// An empty array gives 0 instead of a division by zero. i must not be negative, as the remainder
// would be negative too.
int32_t OffsetWrapIndex(int32_t i, int32_t n) { return n == 0 ? 0 : i % n; }

// Reverses elements in place so that each start follows the end before it, where the ends touch.
// Answers 1 for a chain over the limit and 2 for an empty one, both unchanged, and 0 otherwise.
int32_t OffsetOrientChain(int32_t count, HostEntityRecord* chain) {
    if (count > kOffsetChainLimit) {
        return 1;
    }
    if (count == 0) {
        return 2;
    }
    if (count < 2) {
        return 0;
    }
    GeoPoint s0{}, e0{}, s1{}, e1{};
    CurveEndPoints(&chain[0], &s0, &e0);
    CurveEndPoints(&chain[1], &s1, &e1);
    // Two elements that touch at both ends say nothing about the direction, so the first one then
    // keeps its own.
    const bool shareBoth = (Touch(s0, s1) && Touch(e0, e1)) || (Touch(s0, e1) && Touch(e0, s1));
    GeoPoint p = e0;
    if ((Touch(s0, s1) || Touch(s0, e1)) && !shareBoth) {
        CurveReverse(&chain[0]);
        p = s0;
    }
    GeoPoint si = s1, ei = e1;
    for (int32_t i = 1; i < count; ++i) {
        CurveEndPoints(&chain[i], &si, &ei);
        // p is the end reached so far. An element whose end touches p is reversed, and its old
        // start becomes the new p; one that touches p with neither end stays as it is.
        if (Touch(ei, p)) {
            CurveReverse(&chain[i]);
            p = si;
        } else {
            p = ei;
        }
    }
    return 0;
}

// Sets 1 for a pick on the left of the element's direction and -1 for the right. An unhandled type
// leaves the side as the caller set it.
void OffsetSideFromPick(const HostEntityRecord* element, GeoPoint pick, int32_t* side) {
    const uint16_t type = hr::Type(element);
    // With flag 0 the pick's direction must lie in the sweep from start to end; with flag 1 it
    // must lie outside that sweep.
    auto inSpan = [&](size_t startOffset, size_t endOffset, size_t flagOffset, GeoPoint c) {
        GeoPoint u;
        GeoUnitDirection(&u, c, pick);
        const int32_t in = GeoDirectionInSweep(hr::Point(element, startOffset), hr::Point(element, endOffset), u);
        const uint16_t flag = hr::Get<uint16_t>(element, flagOffset);
        return (flag == 0 && in == 1) || (flag == 1 && in == 0);
    };
    // A pick inside the curve and a pick beyond the arc's ends get the same side; the flag swaps
    // the sign.
    auto fromFlag = [&](bool spanOutside, size_t flagOffset) {
        const uint16_t flag = hr::Get<uint16_t>(element, flagOffset);
        if (spanOutside) {
            *side = flag == 0 ? -1 : 1;
        } else {
            *side = flag == 0 ? 1 : -1;
        }
    };
    auto ellipseOutside = [&] {
        const GeoPoint c = hr::Point(element, hr::kCentre);
        const GeoPoint A = Sub(hr::Point(element, hr::kAxisEnd), c);
        const double a = GeoVectorLength(A);
        const double k = hr::Double(element, hr::kAxisRatio);
        const GeoPoint v = Sub(pick, c);
        const double x = GeoDot(v, Unit(A));
        // x is the part of v along the major axis, so the left side equals y² + k²x², compared
        // with (ak)². For a = 4, k = 0.5 and a pick 3 out on the minor axis, 9 > 4, so it is
        // outside.
        return GeoDot(v, v) - x * x * (1 - k * k) > a * a * k * k;
    };
    switch (type) {
        case hr::kLine: {
            const GeoPoint a = hr::Point(element, hr::kLineStart);
            *side = GeoCross(Sub(hr::Point(element, hr::kLineEnd), a), Sub(pick, a)) >= 0 ? 1 : -1;
            return;
        }
        case hr::kCircle:
            *side = GeoDistance(hr::Point(element, hr::kCentre), pick) > hr::Double(element, hr::kRadius) ? -1 : 1;
            return;
        case hr::kArc: {
            const GeoPoint c = hr::Point(element, hr::kCentre);
            const bool outside = GeoDistance(c, pick) > hr::Double(element, hr::kRadius);
            fromFlag(inSpan(hr::kArcStartCos, hr::kArcEndCos, hr::kArcDirection, c) && outside, hr::kArcDirection);
            return;
        }
        case hr::kEllipse:
            *side = ellipseOutside() ? -1 : 1;
            return;
        case hr::kEllipticArc:
            fromFlag(inSpan(hr::kEllipticStartCos, hr::kEllipticEndCos, hr::kEllipticDirection,
                            hr::Point(element, hr::kCentre)) &&
                         ellipseOutside(),
                     hr::kEllipticDirection);
            return;
        case hr::kSpline: {
            GeoSplineRecord s;
            std::memcpy(&s, element, sizeof s);
            GeoPoint q{};
            double t = 0;
            // If the nearest-point search fails, the spline's start point and the tangent there
            // are used instead.
            if (!GeoNearestPointOnSpline(pick, s, &q, &t)) {
                t = GeoSplineParamStart(s);
                GeoSplinePointResult at{};
                GeoSplinePoint(s, t, &at);
                q = at.point;
            }
            GeoPoint T{};
            GeoSplineDerivative(s, t, &T);
            *side = GeoCross(T, Sub(pick, q)) >= 0 ? 1 : -1;
            return;
        }
        default:
            return;
    }
}

// Takes a count already capped and a chain already oriented; result is the code to start from.
int32_t OffsetChainRun(int32_t connect, int32_t side, int32_t count, const HostEntityRecord* chain, double D, double E,
                       int32_t result, int32_t* outCount, HostEntityRecord** outArray) {
    ChainOffset run(connect, side, count, chain, D, E);
    // Run finishes before Produce's body begins, so the entries it reads through the reference are
    // the final ones.
    return Produce(run, run.Run(result, true), outCount, outArray);
}

int32_t OffsetChainSide(int32_t connect, int32_t side, int32_t count, const HostEntityRecord* chain, double D, double E,
                        int32_t* outCount, HostEntityRecord** outArray) {
    *outCount = 0;
    *outArray = nullptr;
    const int32_t result = CapChainCount(count);
    if (count <= 0) {
        return kOffsetChainEmpty;
    }
    return OffsetChainRun(connect, side, count, chain, D, E, result, outCount, outArray);
}

int32_t OffsetChain(int32_t connect, int32_t count, int32_t start, HostEntityRecord* chain, GeoPoint pick, double D,
                    double E, int32_t* outCount, HostEntityRecord** outArray) {
    *outCount = 0;
    const int32_t result = CapChainCount(count);
    if (count <= 0) {
        return kOffsetChainEmpty;
    }
    // Tested against the capped count, so a start beyond the limit is refused too.
    if (start < 0 || start >= count) {
        return kOffsetChainBadStart;
    }
    // This has to come before the side is found, since reversing the picked element swaps its left
    // and right. The return value can be ignored because the count is already between 1 and the
    // limit.
    OffsetOrientChain(count, chain);
    int32_t side = 1;
    HostEntityRecord picked;
    std::memcpy(&picked, &chain[start], sizeof picked);
    OffsetSideFromPick(&picked, pick, &side);
    ChainOffset run(connect, side, count, chain, D, E);
    return Produce(run, run.Run(result, false), outCount, outArray);
}
