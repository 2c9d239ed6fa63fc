// Figures that follow the cursor while a command waits for input (1614, 1615) and temporary
// previews of entity records that are no part of the drawing (1616, 1621).
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_records.h"

#pragma pack(push, 1)
// The 84-byte record of a cursor figure (1614 wparam 0).
struct HostFigureRecord {
    uint16_t kind;
    GeoPoint point;
    uint8_t data[66];  // kind 531: the fixed start point at its start; kind 601: an address
};
#pragma pack(pop)
static_assert(sizeof(HostFigureRecord) == 84);
static_assert(offsetof(HostFigureRecord, data) == 18);

constexpr uint16_t kHostFigureBox = 531;  // the box from a fixed corner to the cursor
constexpr uint16_t kHostFigure601 = 601;

// Starts the figure (1614 wparam 23 with the record first when coordinate flag bit 0 is set)
// and answers its id.
int64_t HostStartRubberBand(HostFigureRecord* record);
// A kind-601 figure with the address at byte 18; 0 without sending for a null address.
int64_t HostStartRubberBandFigure601(const void* address);
// Clears the module's figure value, then sends the request {address, value, value}.
int64_t HostRubberBandData(const void* address, int32_t value, int64_t value2);
int64_t HostStopRubberBand(uint16_t id);  // 1615 wparam id
int64_t HostStopRubberBands();            // 1615 wparam 0
int64_t HostRubberBand21(uint16_t value);
int64_t HostRubberBand22();
int64_t HostRubberBand30(int32_t value);
int64_t HostRubberBand101();
int64_t HostRubberBand102();
int64_t HostRubberBand108();
double HostRubberBandValue103();
// The kept value (1.0 at load), refreshed by the host only while 102 answers 0.
double HostRubberBandValue104();
double HostRubberBandValue106();
double HostRubberBandValue107();  // 1.0 unless the host overwrites it
int64_t HostRubberBandPoint105(GeoPoint* point);
uint16_t HostRubberBandValue109();
// The figure value that HostRubberBandData clears.
int64_t HostRubberBandFigureValue();

// Previews: the record's type is set before sending (1621 with the subcode of its kind).
int64_t HostShowTemporaryLine(void* record);         // 1621, 0
int64_t HostShowTemporaryLine1(void* record);        // 1621, 1
int64_t HostShowTemporaryLine9(void* record);        // 1621, 9
int64_t HostShowTemporaryCircle(void* record);       // 1621, 2
int64_t HostShowTemporaryArc(void* record);          // 1621, 3
int64_t HostShowTemporaryEllipse(void* record);      // 1621, 4
int64_t HostShowTemporaryEllipticArc(void* record);  // 1621, 5
int64_t HostShowTemporarySpline(void* record);       // 1621, 6
// Sends only a text (type 5); for another type answers the type without sending.
int64_t HostShowTemporaryText(const void* record);  // 1621, 10
int64_t HostShowTemporaryFigure7(const void* address, int64_t value, GeoPoint point, int32_t a, int32_t b);
int64_t HostShowTemporaryFigure8(GeoPoint point, double value, int32_t a);
int64_t HostPreview1616W0(uint16_t value);
int64_t HostPreview1616W1(uint16_t value);
int64_t HostPreview1616W0Zero();
int64_t HostPreview1616W1Zero();
