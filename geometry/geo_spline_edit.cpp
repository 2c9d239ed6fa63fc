// New spline records from whole ones: the reversed curve, the division into a polyline within a
// deviation tolerance, and knot insertion.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "geometry/geo_spline.h"
#include "geometry/geo_vector.h"
#include "host/host_memory.h"

namespace {

// No constructor runs on the block, so this suits only plain types such as double and GeoPoint. A
// refused request comes back as null and the caller has to test for it.
template <typename T>
T* AllocArray(size_t count) {
    return static_cast<T*>(HostAllocMemory(count * sizeof(T)));
}

// Host arrays freed together unless released to the caller.
class HostArrays {
public:
    HostArrays() = default;
    HostArrays(const HostArrays&) = delete;
    HostArrays& operator=(const HostArrays&) = delete;
    ~HostArrays() {
        for (void* block : blocks_) {
            HostFreeMemory(block);
        }
    }
    // The block is recorded even when it is null, so a caller can take several arrays in a row and
    // test ok() once before touching them. The table has four slots, which limits one object to
    // four calls between releases.
    template <typename T>
    T* Take(size_t count) {
        T* block = AllocArray<T>(count);
        blocks_[used_++] = block;
        return block;
    }
    bool ok() const {
        return std::all_of(blocks_.begin(), blocks_.begin() + used_, [](void* b) { return b != nullptr; });
    }
    // Forgetting the pointers leaves the destructor nothing to free, so the caller must already
    // hold them. Call it only after the last exit that can still fail, or the arrays leak on that
    // exit.
    void Release() { used_ = 0, blocks_.fill(nullptr); }

private:
    std::array<void*, 4> blocks_{};
    size_t used_ = 0;
};

// The polyline of GeoSplineDivide, gathered in blocks of host memory.
class PointBlocks {
public:
    // With 100 blocks of 1000 points, one polyline can hold at most 100000 points.
    static constexpr int32_t kBlockPoints = 1000;
    static constexpr size_t kMaxBlocks = 100;

    PointBlocks() = default;
    PointBlocks(const PointBlocks&) = delete;
    PointBlocks& operator=(const PointBlocks&) = delete;
    ~PointBlocks() {
        for (size_t i = 0; i < used_; ++i) {
            HostFreeMemory(blocks_[i]);
        }
    }
    // Having no block yet counts as full, so the first Store opens one without a special case.
    bool Full() const { return used_ == 0 || inLast_ == kBlockPoints; }
    // Opens the next block; false when the blocks are used up or memory is refused.
    bool Open() {
        if (used_ == kMaxBlocks) {
            return false;
        }
        GeoPoint* block = AllocArray<GeoPoint>(kBlockPoints);
        if (block == nullptr) {
            return false;
        }
        blocks_[used_++] = block;
        inLast_ = 0;
        return true;
    }
    bool Store(GeoPoint p) {
        if (Full() && !Open()) {
            return false;
        }
        blocks_[used_ - 1][inLast_++] = p;
        return true;
    }
    // Every block but the last is full, because Store opens a new one only when the last has no
    // room. Three blocks with 20 points in the last give 2 * 1000 + 20 = 2020.
    int32_t Count() const { return used_ == 0 ? 0 : static_cast<int32_t>(used_ - 1) * kBlockPoints + inLast_; }
    // One array of every point in order; null when memory is refused.
    GeoPoint* Gather() const {
        GeoPoint* all = AllocArray<GeoPoint>(static_cast<size_t>(Count()));
        if (all == nullptr) {
            return nullptr;
        }
        for (size_t i = 0; i < used_; ++i) {
            // The last block may be open but still empty, since DivideSpan opens one ahead of
            // need; it then adds zero bytes.
            const int32_t inBlock = i + 1 == used_ ? inLast_ : kBlockPoints;
            std::memcpy(all + i * kBlockPoints, blocks_[i], static_cast<size_t>(inBlock) * sizeof(GeoPoint));
        }
        return all;
    }

private:
    std::array<GeoPoint*, kMaxBlocks> blocks_{};
    size_t used_ = 0;
    int32_t inLast_ = 0;
};

// Drops the range position that GeoSplinePoint also reports; only failure to evaluate matters
// here.
bool PointAt(const GeoSplineRecord& spline, double t, GeoPoint* out) {
    GeoSplinePointResult r;
    if (!GeoSplinePoint(spline, t, &r)) {
        return false;
    }
    *out = r.point;
    return true;
}

// The distance of p from the line through a with unit normal n.
double Deviation(GeoPoint p, GeoPoint a, GeoPoint n) { return std::fabs((p.x - a.x) * n.x + (p.y - a.y) * n.y); }

// Both codes are negative because success is 0 in GeoSplineDivide, unlike the 1 that the other
// functions here return.
constexpr int32_t kDivideRefused = -1;
constexpr int32_t kDivideBadCurve = -2;

// Walks one span from a (its point pa) to its end e (its point pe), storing the points after a;
// a moves to the span's end knot.
int32_t DivideSpan(const GeoSplineRecord& spline, double h, double& a, GeoPoint pa, double spanEnd, double e,
                   GeoPoint pe, PointBlocks& points) {
    bool moved = false;      // pa is no longer the span's first point
    double end = e;          // the current piece is [a, end]
    GeoPoint pEnd = pe;      // and ends at pEnd
    bool reachesEnd = true;  // the piece ends at the span's end
    // m is the parameter probed on the current piece, at first the middle of the span.
    double m = (a + e) / 2;
    for (;;) {
        if (points.Full() && !points.Open()) {
            return kDivideRefused;
        }
        GeoPoint pm;
        if (!PointAt(spline, m, &pm)) {
            return kDivideRefused;
        }
        GeoPoint n;
        // The chord turned by a quarter turn: from (0, 0) to (4, 3) it gives (-3, 4), which has
        // unit form (-0.6, 0.8).
        GeoNormalize(&n, GeoPoint{-(pEnd.y - pa.y), pEnd.x - pa.x});
        double d = Deviation(pm, pa, n);
        // A flat middle is not proof enough: an S-shaped piece can cross its chord there. The
        // point three quarters along is therefore tested too, and if it strays by more than h it
        // takes over as the place to cut.
        if (d < h) {
            const double q = 0.75 * end + 0.25 * a;
            GeoPoint pq;
            if (!PointAt(spline, q, &pq)) {
                return kDivideBadCurve;
            }
            const double dq = Deviation(pq, pa, n);
            if (dq > h) {
                m = q, pm = pq, d = dq;
            }
        }
        // Too far from the chord: the piece is shortened to end at the probe and tried again from
        // the same a. On [0, 1] a failure at 0.5 leaves [0, 0.5] with the next probe at 0.25; a
        // failure at 0.75 leaves [0, 0.75] with the probe at 0.375.
        if (d >= h) {
            end = m, pEnd = pm, reachesEnd = false;
            m = (a + m) / 2;
            continue;
        }
        if (reachesEnd) {
            // The middle point is stored only after an earlier cut, so a span that is flat at the
            // first try adds just its end point.
            if ((moved && !points.Store(pm)) || !points.Store(pe)) {
                return kDivideRefused;
            }
            // The knot is used and not e, so that the half-open search in GeoSplineDivide finds
            // the following span next time.
            a = spanEnd;
            return 0;
        }
        if (!points.Store(pm)) {
            return kDivideRefused;
        }
        // The walk advances to the accepted piece's middle, not its end, and then tries the whole
        // rest of the span again. If [0, 0.5] was accepted on a span ending at 1, the point at
        // 0.25 is stored and the next piece is [0.25, 1], probed at 0.625.
        a = m, pa = pm, moved = true;
        end = e, pEnd = pe, reachesEnd = true;
        m = (a + e) / 2;
    }
}

}  // namespace

int32_t GeoReverseSpline(const GeoSplineRecord* spline, GeoSplineRecord* out) {
    if (spline == nullptr || out == nullptr) {
        return 0;
    }
    // Working from a copy lets out be the same record as spline.
    const GeoSplineRecord s = *spline;
    const size_t m = s.knotCount;
    const size_t n = s.pointCount;
    const bool rational = (s.flags & kGeoSplineRational) != 0;
    HostArrays arrays;
    double* knots = arrays.Take<double>(m);
    GeoPoint* points = arrays.Take<GeoPoint>(n);
    double* weights = rational ? arrays.Take<double>(n) : nullptr;
    if (!arrays.ok()) {
        return 0;
    }
    const double last = m > 0 ? s.knots[m - 1] : 0.0;
    for (size_t i = 0; i < m; ++i) {
        // Parameter t becomes last - t, which keeps the knots ascending and starts them at zero: 0
        // 0 1 3 3 becomes 0 0 2 3 3.
        knots[i] = last - s.knots[m - 1 - i];
    }
    for (size_t i = 0; i < n; ++i) {
        points[i] = s.points[n - 1 - i];
        if (rational) {
            weights[i] = s.weights[n - 1 - i];
        }
    }
    GeoSplineRecord r = s;
    // The ends swap roles under the same mapping: with a last knot of 3, the range 0.5 to 2
    // becomes 1 to 2.5.
    if ((s.flags & kGeoSplineExplicitRange) != 0) {
        r.paramStart = last - s.paramEnd;
        r.paramEnd = last - s.paramStart;
    }
    r.knots = knots;
    r.points = points;
    // Without the rational flag no weights are copied, and the new record keeps the source's
    // weights pointer as it is.
    r.weights = rational ? weights : s.weights;
    arrays.Release();
    std::memcpy(out, &r, sizeof r);
    return 1;
}

// Returns the knot index of the q-th span wider than 1e-8, counting from 1, or -1. Here a is the
// order and b the knot count. With a = 3 and knots 0 0 0 1 1 2 2 2, q = 2 gives index 4. The
// threshold must match GeoCountKnotSpans, whose positions are passed in as q.
int32_t GeoFindNthKnotSpan(uint16_t a, uint16_t q, uint16_t b, const double* knots) {
    int found = 0;
    for (int j = a > 0 ? a - 1 : 0; j < b - a; ++j) {
        if (knots[j + 1] - knots[j] > 1e-8 && ++found == q) {
            return j;
        }
    }
    return -1;
}

int32_t GeoSplineSpanRangeBox(uint16_t q1, uint16_t q2, const GeoSplineRecord& spline, GeoBox* out) {
    const uint16_t p = spline.degree;
    const auto a = static_cast<uint16_t>(p + 1);
    const int32_t first = GeoFindNthKnotSpan(a, q1, spline.knotCount, spline.knots);
    const int32_t last = GeoFindNthKnotSpan(a, q2, spline.knotCount, spline.knots);
    if (first < 0 || last < first || first < p || last >= spline.pointCount) {
        return 0;
    }
    GeoBox box{spline.points[first - p].x, spline.points[first - p].y, spline.points[first - p].x,
               spline.points[first - p].y};
    // Span i depends on control points i - p to i, so the range needs points first - p to last.
    // For degree 2 and spans 2 to 4 these are points 0 to 4.
    for (int32_t i = first - p; i <= last; ++i) {
        const GeoPoint c = spline.points[i];
        box.left = std::min(box.left, c.x);
        box.right = std::max(box.right, c.x);
        box.bottom = std::min(box.bottom, c.y);
        box.top = std::max(box.top, c.y);
    }
    *out = box;
    return 1;
}

// On success the caller owns the array in points; on failure neither output is written.
int32_t GeoSplineDivide(const GeoSplineRecord& spline, double tolerance, GeoPoint** points, int32_t* count) {
    double a = GeoSplineParamStart(spline);
    const double b = GeoSplineParamEnd(spline);
    const uint16_t s = GeoSplineCountRangeSpans(spline);
    uint16_t first = 1;
    if ((spline.flags & kGeoSplineExplicitRange) != 0) {
        GeoCountKnotSpans(static_cast<uint16_t>(spline.degree + 1), spline.knotCount, spline.knots, 1,
                          spline.paramStart, spline.paramEnd, &first);
    }
    // Span numbers start at 1 and include both ends: first 2 with 3 spans gives last 4.
    const uint16_t last =
        (spline.flags & kGeoSplineExplicitRange) != 0 ? static_cast<uint16_t>(first + s - 1) : spline.spanCount;
    GeoBox box;
    if (s < 1 || !GeoSplineSpanRangeBox(first, last, spline, &box)) {
        return kDivideBadCurve;
    }
    const double diagonal = std::hypot(box.right - box.left, box.top - box.bottom);
    // Bounds the work by the size of the control box: a diagonal of 200 needs a tolerance of at
    // least 0.002.
    if (tolerance < 1e-5 * diagonal) {
        return kDivideRefused;
    }
    if (a > b) {
        return kDivideBadCurve;
    }
    PointBlocks blocks;
    for (uint16_t k = 0; k < s; ++k) {
        uint16_t span = 0;
        if (!GeoFindKnotSpanHalfOpen(a, spline.degree, spline.knotCount, spline.knots, &span)) {
            return kDivideBadCurve;
        }
        const double spanEnd = spline.knots[span + 1];
        const double e = spanEnd > b ? b : spanEnd;
        GeoPoint pa;
        GeoPoint pe;
        if (!PointAt(spline, a, &pa) || !PointAt(spline, e, &pe)) {
            return kDivideBadCurve;
        }
        // Only the first span stores its start; each later one begins at the end point already
        // stored for the span before.
        if (k == 0 && !blocks.Store(pa)) {
            return kDivideRefused;
        }
        const int32_t result = DivideSpan(spline, tolerance, a, pa, spanEnd, e, pe, blocks);
        if (result != 0) {
            return result;
        }
    }
    GeoPoint* all = blocks.Gather();
    if (all == nullptr) {
        return kDivideRefused;
    }
    *points = all;
    *count = blocks.Count();
    return 0;
}

// Raises the multiplicity of u to r for a cubic curve: the blend below reaches three knots ahead
// and changes at most three points per insertion. The inputs are left alone and the caller
// receives new arrays, even when nothing had to be inserted.
int32_t GeoInsertKnot(double u, uint16_t r, uint16_t m, const double* knots, uint16_t n, const GeoPoint* points,
                      uint16_t* newKnotCount, double** newKnots, uint16_t* newPointCount, GeoPoint** newPoints,
                      uint16_t* span) {
    uint16_t g = 0;
    uint16_t k = 0;
    if (m < 2 || !GeoFindKnotSpanFromStart(u, 0, m, knots, &g)) {
        return 0;
    }
    // The closed search gives the span left of a knot and the half-open one the span right of it,
    // so k - g is how often an interior knot u already occurs, and 0 between knots. At the last
    // knot the half-open search finds nothing, and m - 1 stands in for it.
    if (!GeoFindKnotSpanHalfOpenFromStart(u, 0, m, knots, &k)) {
        if (std::fabs(u - knots[m - 1]) > 1e-10) {
            return 0;
        }
        k = static_cast<uint16_t>(m - 1);
    }
    // With r = 3 and u present once, target is m + 2 and two insertions follow; if u occurs r
    // times or more, none do.
    const int target = m + r - (k - g);
    const int inserts = std::max(0, target - m);
    HostArrays work;
    double* t = work.Take<double>(static_cast<size_t>(m) + r);
    GeoPoint* P = work.Take<GeoPoint>(static_cast<size_t>(n) + r);
    if (!work.ok()) {
        return 0;
    }
    std::memcpy(t, knots, m * sizeof(double));
    std::memcpy(P, points, n * sizeof(GeoPoint));
    int mm = m;
    int nn = n;
    for (int insert = 0; insert < inserts; ++insert) {
        for (int i = nn; i > g; --i) {
            P[i] = P[i - 1];
        }
        // Runs downwards because each new point needs the old P[i - 1]. The knots are still the
        // old ones here, so they may be shifted only after this loop. For t[i] = 0, t[i + 3] = 2
        // and u = 0.5, alpha is 0.25.
        for (int i = g; i >= g - 2 && i >= 1; --i) {
            const double width = t[i + 3] - t[i];
            if (std::fabs(width) > 2.220446049250313e-16) {
                const double alpha = (u - t[i]) / width;
                P[i] = {(1 - alpha) * P[i - 1].x + alpha * P[i].x, (1 - alpha) * P[i - 1].y + alpha * P[i].y};
            }
        }
        for (int i = mm; i > g + 1; --i) {
            t[i] = t[i - 1];
        }
        // The new knot goes right after index g, so g still names the span that ends at u and
        // serves the next insertion unchanged.
        t[g + 1] = u;
        ++mm, ++nn;
    }
    HostArrays out;
    double* outKnots = out.Take<double>(static_cast<size_t>(mm));
    GeoPoint* outPoints = out.Take<GeoPoint>(static_cast<size_t>(nn));
    if (!out.ok()) {
        return 0;
    }
    std::memcpy(outKnots, t, static_cast<size_t>(mm) * sizeof(double));
    std::memcpy(outPoints, P, static_cast<size_t>(nn) * sizeof(GeoPoint));
    out.Release();
    *newKnotCount = static_cast<uint16_t>(mm);
    *newKnots = outKnots;
    *newPointCount = static_cast<uint16_t>(nn);
    *newPoints = outPoints;
    *span = g;
    return 1;
}
