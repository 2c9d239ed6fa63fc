// The chain offset: orientation and side, the first pass that offsets and joins element by
// element, the wrap-round pass of a closed chain, the removal of lines that came out too short,
// and the result block.
#include "curve/offset_chain.h"

#include <cstring>
#include <new>
#include <vector>

#include "curve/curve_ops.h"
#include "curve/curve_vectors.h"
#include "curve/offset_connect.h"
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

struct Entry {
    uint8_t record[kHostEntityRecordBytes];
    int32_t index;
};

const void* At(const void* chain, int32_t i) { return static_cast<const uint8_t*>(chain) + i * kHostEntityRecordBytes; }
void* At(void* chain, int32_t i) { return static_cast<uint8_t*>(chain) + i * kHostEntityRecordBytes; }

bool Touch(GeoPoint a, GeoPoint b) { return GeoDistance(a, b) <= HostGetDistanceTolerance(); }

int32_t Turn(const Entry& a, const Entry& b) {
    Entry ca = a;
    Entry cb = b;
    int32_t b1 = 0, b2 = 0, turn = 0;
    OffsetTurnDirection(ca.record, cb.record, &b1, &b2, &turn);
    return turn;
}

bool ArcWiderThan(const Entry& e, double D) {
    return hr::Type(e.record) == hr::kArc && D > hr::Double(e.record, hr::kRadius);
}

class ChainOffset {
public:
    ChainOffset(int32_t connect, int32_t side, int32_t count, const void* chain, double D)
        : connect_(connect != 0), side_(side), count_(count), chain_(chain), D_(D) {}

    // Runs every step up to the short lines; false when the work could not grow (what was built
    // stays).
    int32_t Run(int32_t result, bool stretchShortLines) {
        result_ = result;
        try {
            FirstPass();
            if (!work_.empty()) {
                WrapRound();
            }
        } catch (const std::bad_alloc&) {
            result_ = kOffsetChainDropped;
        }
        if (!work_.empty()) {
            RemoveShortLines(stretchShortLines);
        }
        return result_;
    }

    const std::vector<Entry>& Work() const { return work_; }

private:
    const void* Source(const Entry& e) const { return At(chain_, e.index); }

    int32_t Join(Entry& a, Entry& b) { return OffsetJoinPair(a.record, b.record, Source(a), Source(b)); }

    void FirstPass() {
        for (int32_t i = 0; i < count_; ++i) {
            work_.push_back(Entry{{}, i});
            if (!OffsetElement(At(chain_, i), work_.back().record, side_, D_)) {
                work_.pop_back();
                result_ = kOffsetChainDropped;
                continue;
            }
            JoinLast();
        }
    }

    void JoinLast() {
        while (work_.size() >= 2) {
            const size_t last = work_.size() - 1;
            const int32_t r = Join(work_[last - 1], work_[last]);
            if (r == kOffsetJoined || (r == kOffsetJoinNone && !connect_)) {
                return;
            }
            if (r == kOffsetJoinNone) {
                const int32_t turn = Turn(work_[last - 1], work_[last]);
                if (turn * side_ == -1) {
                    work_.push_back(work_[last]);
                    if (OffsetConnectArc(work_[last - 1].record, work_[last + 1].record, D_, work_[last].record) ==
                        kOffsetConnectBuilt) {
                        return;
                    }
                    work_[last] = work_[last + 1];
                    work_.pop_back();
                } else if (turn * side_ == 1 && work_.size() >= 3 && ArcWiderThan(work_[last], D_)) {
                    work_.pop_back();
                    result_ = kOffsetChainDropped;
                    continue;
                }
            }
            work_.erase(work_.begin() + static_cast<std::ptrdiff_t>(last - 1));
            result_ = kOffsetChainDropped;
        }
    }

    int32_t Wrap(int32_t i) const { return OffsetWrapIndex(i, static_cast<int32_t>(work_.size())); }

    void WrapRound() {
        GeoPoint s{0, 0}, e{0, 0}, unused{};
        CurveEndPoints(At(chain_, count_ - 1), &unused, &e);
        CurveEndPoints(At(chain_, 0), &s, &unused);
        if (!GeoPointsEqual(e, s)) {
            return;
        }
        CurveEndPoints(work_.back().record, &unused, &e);
        CurveEndPoints(work_.front().record, &s, &unused);
        if (GeoPointsEqual(e, s)) {
            return;
        }
        auto n = [&] { return static_cast<int32_t>(work_.size()); };
        int32_t j = n() - 1;
        while (j < 2 * n() - 1) {
            ++j;
            while (true) {
                const int32_t r = Join(work_[Wrap(j - 1)], work_[Wrap(j)]);
                if (r == kOffsetJoined || (r == kOffsetJoinNone && !connect_)) {
                    break;
                }
                bool removed = false;
                if (r == kOffsetJoinNone && j == n()) {
                    const int32_t turn = Turn(work_[n() - 1], work_[0]);
                    if (turn * side_ == -1) {
                        work_.push_back(work_[0]);
                        const size_t last = work_.size() - 1;
                        if (OffsetConnectArc(work_[last - 1].record, work_[0].record, D_, work_[last].record) ==
                            kOffsetConnectBuilt) {
                            ++j;
                            break;
                        }
                        work_.pop_back();
                    } else if (turn * side_ == 1 && ArcWiderThan(work_[n() - 1], D_)) {
                        work_.pop_back();
                        --j;
                        result_ = kOffsetChainDropped;
                        removed = true;
                    }
                }
                if (!removed) {
                    // Drop the entry before the joint.
                    if (j > n()) {
                        for (int32_t k = j; k <= 2 * n() - 1; ++k) {
                            work_[Wrap(k - 1)] = work_[Wrap(k)];
                        }
                        --j;
                    }
                    work_.pop_back();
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

    void RemoveShortLines(bool stretch) {
        const double tol = HostGetDistanceTolerance();
        for (size_t i = 0; i < work_.size();) {
            uint8_t* line = work_[i].record;
            if (hr::Type(line) != hr::kLine ||
                !(GeoDistance(hr::Point(line, hr::kLineStart), hr::Point(line, hr::kLineEnd)) < tol)) {
                ++i;
                continue;
            }
            if (stretch && i > 0) {
                if (hr::Type(work_[i - 1].record) == hr::kLine) {
                    hr::SetPoint(work_[i - 1].record, hr::kLineEnd, hr::Point(line, hr::kLineEnd));
                } else if (i + 1 < work_.size() && hr::Type(work_[i + 1].record) == hr::kLine) {
                    hr::SetPoint(work_[i + 1].record, hr::kLineStart, hr::Point(line, hr::kLineStart));
                }
            }
            work_.erase(work_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    bool connect_;
    int32_t side_;
    int32_t count_;
    const void* chain_;
    double D_;
    int32_t result_ = kOffsetChainDone;
    std::vector<Entry> work_;
};

int32_t Produce(const ChainOffset& run, int32_t result, int32_t* outCount, void** outArray) {
    const auto& work = run.Work();
    if (work.empty()) {
        return result;
    }
    auto* block = static_cast<uint8_t*>(HostAllocBlock(work.size() * kHostEntityRecordBytes));
    if (block == nullptr) {
        return kOffsetChainDropped;
    }
    for (size_t i = 0; i < work.size(); ++i) {
        std::memcpy(block + i * kHostEntityRecordBytes, work[i].record, kHostEntityRecordBytes);
    }
    *outCount = static_cast<int32_t>(work.size());
    *outArray = block;
    return result;
}

}  // namespace

int32_t OffsetWrapIndex(int32_t i, int32_t n) { return n == 0 ? 0 : i % n; }

int32_t OffsetOrientChain(int32_t count, void* chain) {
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
    CurveEndPoints(At(chain, 0), &s0, &e0);
    CurveEndPoints(At(chain, 1), &s1, &e1);
    const bool shareBoth = (Touch(s0, s1) && Touch(e0, e1)) || (Touch(s0, e1) && Touch(e0, s1));
    GeoPoint p = e0;
    if ((Touch(s0, s1) || Touch(s0, e1)) && !shareBoth) {
        CurveReverse(At(chain, 0));
        p = s0;
    }
    GeoPoint si = s1, ei = e1;
    for (int32_t i = 1; i < count; ++i) {
        CurveEndPoints(At(chain, i), &si, &ei);
        if (Touch(ei, p)) {
            CurveReverse(At(chain, i));
            p = si;
        } else {
            p = ei;
        }
    }
    return 0;
}

void OffsetSideFromPick(const void* element, GeoPoint pick, int32_t* side) {
    const uint16_t type = hr::Type(element);
    auto inSpan = [&](size_t startOffset, size_t endOffset, size_t flagOffset, GeoPoint c) {
        GeoPoint u;
        GeoUnitDirection(&u, c, pick);
        const int32_t in = GeoDirectionInSweep(hr::Point(element, startOffset), hr::Point(element, endOffset), u);
        const uint16_t flag = hr::Get<uint16_t>(element, flagOffset);
        return (flag == 0 && in == 1) || (flag == 1 && in == 0);
    };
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

int32_t OffsetChainSide(int32_t connect, int32_t side, int32_t count, const void* chain, double D, double E,
                        int32_t* outCount, void** outArray) {
    (void)E;
    *outCount = 0;
    *outArray = nullptr;
    int32_t result = kOffsetChainDone;
    if (count > kOffsetChainLimit) {
        count = kOffsetChainLimit;
        result = kOffsetChainCut;
    }
    if (count <= 0) {
        return kOffsetChainEmpty;
    }
    ChainOffset run(connect, side, count, chain, D);
    return Produce(run, run.Run(result, true), outCount, outArray);
}

int32_t OffsetChain(int32_t connect, int32_t count, int32_t start, void* chain, GeoPoint pick, double D, double E,
                    int32_t* outCount, void** outArray) {
    (void)E;
    *outCount = 0;
    int32_t result = kOffsetChainDone;
    if (count > kOffsetChainLimit) {
        count = kOffsetChainLimit;
        result = kOffsetChainCut;
    }
    if (count <= 0) {
        return kOffsetChainEmpty;
    }
    if (start < 0 || start >= count) {
        return kOffsetChainBadStart;
    }
    OffsetOrientChain(count, chain);
    int32_t side = 1;
    uint8_t picked[kHostEntityRecordBytes];
    std::memcpy(picked, At(chain, start), sizeof picked);
    OffsetSideFromPick(picked, pick, &side);
    ChainOffset run(connect, side, count, chain, D);
    return Produce(run, run.Run(result, false), outCount, outArray);
}
