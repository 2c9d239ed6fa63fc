// Validation of entity records: header, attribute and per-type geometry checks reported as bit
// masks, with an optional repair (mode 1) that writes fixed values into the record in place.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

#pragma pack(push, 1)
struct GeoValidationResult {
    uint16_t headerCode;     // 0 good; 1 type not examined; 2 layer 1072 or more
    uint16_t attributeMask;  // not written for a type that is not examined
    uint16_t geometryMask;
};
#pragma pack(pop)
static_assert(sizeof(GeoValidationResult) == 6);

inline constexpr uint16_t kGeoRepair = 1;

// 1 header code set, 2 attribute mask set, 4 geometry mask set.
int32_t GeoValidateEntity(void* record, GeoValidationResult* result, uint16_t mode);

// The per-type geometry mask of GeoValidateEntity alone, without the header and attribute checks.
uint16_t GeoValidateShape(void* record, uint16_t mode);

uint16_t GeoValidateHeader(void* record, uint16_t mode, uint16_t* attributeMask, bool* examined);
uint16_t GeoValidateAttributes(void* attributes, uint16_t mode);      // record bytes 24 to 31
uint16_t GeoValidateTextAttributes(void* attributes, uint16_t mode);  // record bytes 24 to 151
uint16_t GeoValidatePoint(void* record, uint16_t mode);
uint16_t GeoValidateLine(void* record, uint16_t mode);
uint16_t GeoValidateCircle(void* record, uint16_t mode);
uint16_t GeoValidateArc(void* record, uint16_t mode);
uint16_t GeoValidateEllipse(void* record, uint16_t mode);
uint16_t GeoValidateEllipticArc(void* record, uint16_t mode);
uint16_t GeoValidateText(void* record, uint16_t mode);
uint16_t GeoValidateSymbolDefinition(void* record, uint16_t mode);
uint16_t GeoValidateSymbolReference(void* record, uint16_t mode);
uint16_t GeoValidateSpline(void* record, uint16_t mode);

int32_t GeoIsBadUnitVector(GeoPoint v);
GeoPoint* GeoNormalizeInPlace(GeoPoint* v);
int32_t GeoSameAngle(GeoPoint a, GeoPoint b);  // angles within the angle tolerance, no wrap
