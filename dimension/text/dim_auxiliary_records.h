// Records stored on dimension entities as named extended attributes: the per-part value of an
// extension line, the old-form mark, the format record, the binary "DwgDxf" data and the drawing's
// "RelationDim" counter.
#pragma once

#include <cstdint>

inline constexpr uint32_t kDimValueRecordId = 10035, kDimFormatRecordId = 10080, kDimBlobRecordId = 10039;
inline constexpr int32_t kDimDwgDxfBytes = 76;

// The per-part value ("V2.5-1-01", the value in 12 characters), replacing an existing one.
int32_t DimWritePartValue(uint64_t element, double value);
// The old-form mark ("V2.5-1-01", data "1"), replacing an existing one.
int32_t DimMarkOldValueRecord(uint64_t element);
// Six integers of "%2d", not cut: first, the first extra, second, the second extra, third, fourth.
int32_t DimWriteFormatRecord(uint64_t element, int32_t first, int32_t second, int32_t third, int32_t fourth,
                             int32_t replace);
void DimSetFormatExtras(int32_t first, int32_t second);
// The format record read back: first (or the text's precision when it has one), second, third,
// fourth; the two extras go to the module. 0 without a record.
int32_t DimReadFormatRecord(uint64_t element, int32_t* first, int32_t* second, int32_t* third, int32_t* fourth);
int32_t DimWriteDwgDxfBlob(uint64_t element, const void* data);
// Copies the stored bytes (at most 76) into data; 0 without a record.
int32_t DimReadDwgDxfBlob(uint64_t element, void* data);
// Adds 1 to the current drawing's counter (0 when it has none), stores it and answers it.
int32_t DimNextRelationNumber();
