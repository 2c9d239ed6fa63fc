// Pieces that the spline search engines share: the parameter extent a search covers, the
// control-point box test with a margin and the host arrays of results.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geometry/geo_records.h"
#include "geometry/geo_spline.h"
#include "host/host_memory.h"

namespace geo_spline_engine {

// From the start of the first span of positive width that overlaps the parameter range to the
// end of the last such span (spans are not clipped); false when there is none.
inline bool ActiveRange(const GeoSplineRecord& s, double* lo, double* hi) {
    if (s.knots == nullptr) {
        return false;
    }
    const bool ranged = (s.flags & kGeoSplineExplicitRange) != 0;
    const double start = s.paramStart;
    const double end = s.paramEnd;
    bool found = false;
    for (int i = s.degree + 1; i <= s.knotCount - s.degree - 1; ++i) {
        const double a = s.knots[i - 1];
        const double b = s.knots[i];
        if (!(a < b) || (ranged && b < start)) {
            continue;
        }
        if (ranged && a > end) {
            break;
        }
        if (!found) {
            *lo = a;
        }
        *hi = b;
        found = true;
    }
    return found;
}

// True when the boxes (minimum and maximum corners) are apart on x or y by more than the margin.
inline bool BoxesApart(GeoPoint aMin, GeoPoint aMax, GeoPoint bMin, GeoPoint bMax, double marginX, double marginY) {
    return aMin.x > bMax.x + marginX || bMin.x > aMax.x + marginX || aMin.y > bMax.y + marginY ||
           bMin.y > aMax.y + marginY;
}

// The margins of the apart test: a fraction of the smaller of the two boxes' extents per axis.
inline void SmallerExtentMargins(GeoPoint aMin, GeoPoint aMax, GeoPoint bMin, GeoPoint bMax, double fraction,
                                 double* marginX, double* marginY) {
    *marginX = fraction * std::min(aMax.x - aMin.x, bMax.x - bMin.x);
    *marginY = fraction * std::min(aMax.y - aMin.y, bMax.y - bMin.y);
}

// Interval nodes of one search, taken from host blocks of 64 nodes: a node given back is reused
// by the next one taken, and every block is returned when the pool goes out of scope.
template <typename Node>
class NodePool {
public:
    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    ~NodePool() {
        while (blocks_ != nullptr) {
            Block* next = blocks_->next;
            HostFreeMemory(blocks_);
            blocks_ = next;
        }
    }
    // A node, or null when the host refuses a new block.
    Node* Take() {
        if (free_ == nullptr) {
            auto* block = static_cast<Block*>(HostAllocMemory(sizeof(Block)));
            if (block == nullptr) {
                return nullptr;
            }
            block->next = blocks_;
            blocks_ = block;
            for (Node& node : block->nodes) {
                Give(&node);
            }
        }
        Node* node = free_;
        free_ = node->next;
        return node;
    }
    void Give(Node* node) {
        node->next = free_;
        free_ = node;
    }

private:
    struct Block {
        Block* next;
        Node nodes[64];
    };
    Block* blocks_ = nullptr;
    Node* free_ = nullptr;
};

// A first-in, first-out queue of interval nodes (nodes with a `next` member) from a pool.
template <typename Node>
struct NodeQueue {
    NodePool<Node>* pool;
    Node* head = nullptr;
    Node* tail = nullptr;

    explicit NodeQueue(NodePool<Node>* p) : pool(p) {}
    void Push(Node* node) {
        node->next = nullptr;
        (tail != nullptr ? tail->next : head) = node;
        tail = node;
    }
    Node* Pop() {
        Node* node = head;
        if (node != nullptr) {
            head = node->next;
            tail = head != nullptr ? tail : nullptr;
        }
        return node;
    }
    // Gives every node still queued back to the pool.
    void Clear() {
        while (Node* node = Pop()) {
            pool->Give(node);
        }
    }
};

// The cut points of an interval [t0, t1] (its ends included) from the function's values f and
// slopes d at both ends; returns their number. The Newton points of both ends (where the slope
// is steep enough for a step within the interval) that lie inside it become cuts: two of them
// more than `tolerance` apart are both cuts; one (or two that agree) is a cut with one cut on each
// side, `near` of the way from the interval's ends towards it; none: the midpoint.
inline int NewtonCuts(double t0, double f0, double d0, double t1, double f1, double d1, double tolerance, double near,
                      double cuts[5]) {
    double found[2];
    int count = 0;
    const double ends[2][3] = {{t0, f0, d0}, {t1, f1, d1}};
    for (const auto& end : ends) {
        if (std::fabs((t1 - t0) * end[2]) >= std::fabs(end[1]) && std::fabs(end[2]) > 1e-9) {
            const double p = end[0] - end[1] / end[2];
            if (t0 < p && p < t1) {
                found[count++] = p;
            }
        }
    }
    if (count == 2 && std::fabs(found[1] - found[0]) > tolerance) {
        cuts[0] = t0;
        cuts[1] = std::min(found[0], found[1]);
        cuts[2] = std::max(found[0], found[1]);
        cuts[3] = t1;
        return 4;
    }
    if (count > 0) {
        const double g = found[0];
        cuts[0] = t0;
        cuts[1] = (1.0 - near) * t0 + near * g;
        cuts[2] = g;
        cuts[3] = near * g + (1.0 - near) * t1;
        cuts[4] = t1;
        return 5;
    }
    cuts[0] = t0;
    cuts[1] = (t0 + t1) / 2;
    cuts[2] = t1;
    return 3;
}

// The most pieces a span is cut into at the start of a search.
inline constexpr int kMaxSpanPieces = 63;

// The ends of piece k of count: at level 0 [bounds[0], bounds[1]] cut into equal pieces, the last
// one ending exactly at bounds[1]; at a deeper level consecutive values of the list bounds.
inline void PieceEnds(int k, int count, const double* bounds, int32_t level, double* t0, double* t1) {
    if (level > 0) {
        *t0 = bounds[k];
        *t1 = bounds[k + 1];
        return;
    }
    const double lo = bounds[0];
    const double hi = bounds[1];
    *t0 = lo + k * (hi - lo) / count;
    *t1 = k + 1 == count ? hi : lo + (k + 1) * (hi - lo) / count;
}

// A host array of n items; null for n = 0 or refused memory.
template <typename T>
T* HostArray(int32_t n) {
    return n > 0 ? static_cast<T*>(HostAllocMemory(uint64_t(n) * sizeof(T))) : nullptr;
}

}  // namespace geo_spline_engine
