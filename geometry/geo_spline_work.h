// Work rows of the spline evaluation: a fixed local buffer for orders up to 5, a host memory
// block for higher orders, given back when the rows go out of scope.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host_memory.h"

// The highest order whose rows stay in the local buffer.
inline constexpr uint16_t kGeoSplineLocalOrder = 5;

class GeoSplineWork {
public:
    // count doubles for the rows of a spline of the given order.
    GeoSplineWork(size_t count, uint16_t order) {
        if (order > kGeoSplineLocalOrder) {
            block_ = static_cast<double*>(HostAllocMemory(count * sizeof(double)));
            data_ = block_;
        }
    }
    ~GeoSplineWork() { HostFreeMemory(block_); }
    GeoSplineWork(const GeoSplineWork&) = delete;
    GeoSplineWork& operator=(const GeoSplineWork&) = delete;

    bool ok() const { return data_ != nullptr; }
    double* data() { return data_; }

private:
    double local_[3 * kGeoSplineLocalOrder];
    double* block_ = nullptr;
    double* data_ = local_;
};
