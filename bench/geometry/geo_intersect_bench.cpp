// Pairs per second through the intersection dispatch, as hatching and the dimension searches call
// it: 1,000,000 line-circle pairs and 1,000,000 ellipse-ellipse pairs per iteration, over a
// thousand varied records (crossing, touching and missing), each run selecting in mode 3.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/geo_intersect_dispatch.h"
#include "hostsim/test_host.h"

namespace {

constexpr int kRecords = 1000;
constexpr int kRounds = 1000;  // kRecords x kRounds pairs per iteration

struct Record {
    unsigned char bytes[228] = {};

    template <typename T>
    void Put(size_t offset, T value) {
        std::memcpy(bytes + offset, &value, sizeof value);
    }
    void PutPoint(size_t offset, GeoPoint p) {
        Put(offset, p.x);
        Put(offset + 8, p.y);
    }
};

Record Line(GeoPoint a, GeoPoint b) {
    Record r;
    r.Put<uint16_t>(16, 1);
    r.PutPoint(32, a);
    r.PutPoint(50, b);
    return r;
}

Record Circle(GeoPoint c, double radius) {
    Record r;
    r.Put<uint16_t>(16, 3);
    r.PutPoint(32, c);
    r.Put(50, radius);
    return r;
}

Record Ellipse(GeoPoint c, GeoPoint axisEnd, double ratio) {
    Record r;
    r.Put<uint16_t>(16, 6);
    r.PutPoint(32, c);
    r.PutPoint(50, axisEnd);
    r.Put(68, ratio);
    return r;
}

// The host in-process with both tolerances set, and kRecords pairs of the kind asked for.
struct BenchPairs {
    explicit BenchPairs(bool ellipses) {
        host.Trace().SetRecording(false);
        HostSetDistanceTolerance(1e-6);
        HostSetAngleTolerance(1e-6);
        for (int i = 0; i < kRecords; ++i) {
            const double a = 0.37 * i;
            const double offset = 1.5 * std::sin(0.11 * i);  // some pairs miss
            if (ellipses) {
                first.push_back(Ellipse({0, 0}, {2 * std::cos(a), 2 * std::sin(a)}, 0.5));
                second.push_back(Ellipse({offset, 0.3 * offset}, {offset - 1.5, 0.3 * offset + 0.5}, 0.6));
            } else {
                first.push_back(Line({-3, offset}, {3 * std::cos(a), offset + 3 * std::sin(a)}));
                second.push_back(Circle({0.1 * i / kRecords, 0}, 1.0 + 0.5 * std::cos(a)));
            }
        }
    }
    hostsim::TestHost host;
    std::vector<Record> first;
    std::vector<Record> second;
};

void IntersectPairs(benchmark::State& state) {
    BenchPairs pairs(state.range(0) != 0);
    int64_t found = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (int i = 0; i < kRecords; ++i) {
                found += GeoIntersectEntityPair(pairs.first[i].bytes, pairs.second[i].bytes, 3, nullptr, 0) != nullptr;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kRecords * kRounds);
}

}  // namespace

BENCHMARK(IntersectPairs)->Arg(0)->Arg(1)->ArgName("ellipses")->Unit(benchmark::kMillisecond);
