// Copies and frees of the host-memory arrays of splines and polylines, and polylines through a
// matrix point by point.
#include <cstring>
#include <initializer_list>

#include "geometry/geo_entity_fields.h"
#include "geometry/geo_matrix.h"
#include "geometry/geo_transform.h"
#include "host/host_memory.h"

namespace {

constexpr size_t kPolylineCount = 32;
// The pointer starts at 34, which is not a multiple of 8, so it is read and written bytewise
// rather than through a typed pointer.
constexpr size_t kPolylinePoints = 34;
constexpr size_t kPolylineBytes = 48;

GeoPoint* PolylinePoints(const void* record) {
    return reinterpret_cast<GeoPoint*>(geo_fields::Read<uint64_t>(record, kPolylinePoints));
}

void SetPolylinePoints(void* record, const GeoPoint* points) {
    const uint64_t address = reinterpret_cast<uint64_t>(points);
    std::memcpy(static_cast<unsigned char*>(record) + kPolylinePoints, &address, sizeof address);
}

// A host-memory copy of the bytes, or null when the allocation fails.
template <typename T>
T* CopyArray(const T* source, size_t count) {
    // Callers take null as failure, so for a count of 0 their result depends on what the host
    // allocator returns for zero bytes.
    auto* copy = static_cast<T*>(HostAllocMemory(count * sizeof(T)));
    if (copy && source && count) {
        std::memcpy(copy, source, count * sizeof(T));
    }
    return copy;
}

}  // namespace

GeoPoint* GeoCopySpline(const GeoSplineRecord& source, GeoSplineRecord* out) {
    *out = source;
    // Clearing the pointers first means that an early return never leaves out sharing an array
    // with the source. Arrays already copied stay in out for GeoFreeSplineArrays to release. For
    // the same reason out must not be the source record.
    out->knots = nullptr;
    out->weights = nullptr;
    out->points = nullptr;
    out->knots = CopyArray(source.knots, source.knotCount);
    if (!out->knots) {
        return nullptr;
    }
    // Without the rational flag the copy's weights stay null, even if the source has some.
    if ((source.flags & kGeoSplineRational) && source.weights) {
        out->weights = CopyArray(source.weights, source.pointCount);
        if (!out->weights) {
            return nullptr;
        }
    }
    out->points = CopyArray(source.points, source.pointCount);
    return out->points;
}

void GeoFreeSplineArrays(void* record) {
    // Other kinds hold different data at these offsets, which must not be freed as pointers.
    if (geo_fields::Type(record) != geo_fields::kSpline) {
        return;
    }
    GeoSplineRecord s;
    // The pointers are read into a local copy and the record keeps its old values, so call this
    // once per record and do not use its arrays afterwards.
    std::memcpy(&s, record, sizeof s);
    for (void* array : {static_cast<void*>(s.knots), static_cast<void*>(s.weights), static_cast<void*>(s.points)}) {
        if (array) {
            HostFreeMemory(array);
        }
    }
}

int32_t GeoCopyPolyline(const void* source, void* out) {
    std::memcpy(out, source, kPolylineBytes);
    const uint16_t count = geo_fields::Word(source, kPolylineCount);
    GeoPoint* points = CopyArray(PolylinePoints(source), count);
    // Stored even when null, so the copy never points at the source's points.
    SetPolylinePoints(out, points);
    return points ? 1 : 0;
}

void GeoFreePolylinePoints(void* record) {
    if (geo_fields::Type(record) != kGeoPolyline) {
        return;
    }
    if (GeoPoint* points = PolylinePoints(record)) {
        HostFreeMemory(points);
    }
}

// Changes the points in place, so the record must own its array; GeoTransformEntity therefore
// copies the polyline first.
void GeoTransformPolyline(void* record, const GeoMatrix& m) {
    GeoPoint* points = PolylinePoints(record);
    const uint16_t count = geo_fields::Word(record, kPolylineCount);
    for (uint16_t i = 0; points && i < count; ++i) {
        GeoTransformPoint(&points[i], points[i], m);  // (1e10, 1e10) for a point that fails
    }
}
