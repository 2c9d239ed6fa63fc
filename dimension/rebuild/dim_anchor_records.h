// The records a rebuilt dimension leaves on its group (id 10039): the anchors of its ends
// ("A1", "A2", "B1", "B2", "C1", "C9", "D1", "D2", fixed-width text of 68 characters), the
// extension lines as they were after the last change ("DelInfoAfterChange1" and "2", the 52 bytes
// of an extension block) and, on an arc that stands for a full circle, the dimension arc
// ("SxfArcDimLine", 48 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dimension/rebuild/dim_segment_records.h"
#include "geometry/geo_records.h"

inline constexpr size_t kDimAnchorTextBytes = 68;

#pragma pack(push, 1)
struct DimArcLineRecord {
    GeoPoint centre;
    double radius;
    double startAngle;  // degrees
    double endAngle;    // degrees
    double sweep;       // end minus start, degrees
};
#pragma pack(pop)
static_assert(sizeof(DimArcLineRecord) == 48);

// The 68 characters of an anchor: name, code, x, y, first, second, value.
void DimFormatAnchorText(char out[kDimAnchorTextBytes], const char* name, uint16_t code, GeoPoint point, uint16_t first,
                         uint16_t second, double value);

// Sets base to (0, 0) and writes the anchor with point - base, replacing one of that name: the
// host's result, 0 when the element is no group.
int32_t DimWriteAnchorRecord(uint64_t group, GeoPoint* base, GeoPoint point, uint16_t first, uint16_t second,
                             double value, const char* name, uint16_t code);
// The last anchor whose name and code match gives point = base + stored point, first, second and
// value; 1 also when none matched (the outputs keep what they held). 0 when the element is no
// group or carries no record of the id. A field that lies past the end of a short record reads as
// empty (0).
int32_t DimReadAnchorRecord(uint64_t group, GeoPoint* base, GeoPoint* point, int32_t* first, int32_t* second,
                            double* value, const char* name, uint16_t code);
// Deletes every anchor but "C9" and both change records; 0 when the element is no group.
int32_t DimDeleteAnchorRecords(uint64_t group);
int32_t DimDeleteGroupRecords(uint64_t group);

// "DelInfoAfterChange1" when which is 1, else "DelInfoAfterChange2".
int32_t DimWriteChangeInfo(uint64_t group, int32_t which, const DimExtensionBlock& block);
// 1 with the stored bytes (never more than the block holds), 0 when there is no such record.
int32_t DimReadChangeInfo(uint64_t group, int32_t which, DimExtensionBlock* block);

int32_t DimWriteArcLineRecord(uint64_t arc, const DimArcLineRecord& data);
int32_t DimReadArcLineRecord(uint64_t arc, DimArcLineRecord* data);

// 1: the angular and arc-length dimensions always carry "A1" and "A2".
int32_t DimGetAngularAnchorFlag();
