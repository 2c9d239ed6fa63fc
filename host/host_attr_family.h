// Fixed families of named attributes over the named extended attributes (2324 to 2326): the
// marker of a point, the style of a polyline composite, group names, hatch-pattern data, numbered
// extra information, a composite's graphic path and matrix, and the frame data of a stamp.
// Entity and composite arguments are entity handles; a type check reads the type through the
// handle. Every reader copies at most the capacity of the caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_records.h"

inline constexpr uint32_t kHostExtraInfoId = 10054, kHostHatchPatternId = 10055, kHostGraphicPathId = 10056,
                          kHostMatrixId = 10057, kHostStampFrameId = 10063, kHostFasGroupId = 10203;
inline constexpr int32_t kHostPolylineInfoBytes = 6, kHostHatchPatternAttrBytes = 106,
                         kHostHatchPatternAttrExBytes = 378, kHostPatternAngleBytes = 16, kHostMatrixBytes = 52,
                         kHostStampFrameBytes = 264;
inline constexpr uint16_t kHostStampFrameKind = 621;
// The room of an "ExtraInfo_%04d" name field.
inline constexpr size_t kHostExtraInfoNameSize = 34;

// "PointMarker" of a point entity (type 2): 20 bytes.
int32_t HostGetPointMarker(uint64_t point, void* buffer);
int32_t HostDeletePointMarker(uint64_t point);

// "Polyline" of a composite (type 21): layer, colour, line type, line width.
int32_t HostSetPolylineInfo(uint64_t composite, const void* data);
int32_t HostGetPolylineInfo(uint64_t composite, void* buffer);
int32_t HostDeletePolylineInfo(uint64_t composite);
int32_t HostIsPolylineComposite(uint64_t entity);
// The polyline composite that owns a line, 0 for anything else.
uint64_t HostGetLinePolyline(uint64_t line);
// A 42-byte polyline header (type 9) from the composite's "Polyline" data and its member count.
int32_t HostMakePolylineHeader(uint64_t composite, void* header);

// Group names of a composite ("Group") and of a symbol definition ("FasGroup"), kept without
// their terminator. The readers answer -2 for another type, -1 without a name, the stored length
// (copying nothing) when `size` has no room for it and its terminator, else 0 with the name.
int32_t HostSetCompositeGroupName(uint64_t composite, const char* text);
int32_t HostGetCompositeGroupName(uint64_t composite, int32_t size, char* buffer);
int32_t HostSetFasGroupName(uint64_t definition, const char* text);
int32_t HostGetFasGroupName(uint64_t definition, int32_t size, char* buffer);

// Hatch-pattern data of a group or composite.
uint32_t HostSetHatchPatternData(uint64_t group, const void* data, int32_t length);
uint32_t HostSetHatchPatternAttr(uint64_t group, const void* data);  // 106 bytes
uint32_t HostSetHatchPatternName(uint64_t group, const char* text);
uint32_t HostSetHatchPatternDataEx(uint64_t group, const void* data, int32_t length);
uint32_t HostSetHatchPatternAttrEx(uint64_t group, const void* data);  // 378 bytes
uint32_t HostSetHatchPatternNameEx(uint64_t group, const char* text);
// Copies at most `capacity` bytes; 1 with the stored length in `length` when one is given.
int32_t HostGetHatchPatternData(uint64_t group, void* buffer, size_t capacity, int32_t* length);
// 1 when a nonzero length is stored (and copied, at most `capacity` bytes).
int32_t HostGetHatchPatternAttr(uint64_t group, void* buffer);  // 106 bytes
int32_t HostGetHatchPatternName(uint64_t group, char* buffer, size_t capacity);
int32_t HostGetHatchPatternAttrEx(uint64_t group, void* buffer);  // 378 bytes
int32_t HostGetHatchPatternNameEx(uint64_t group, char* buffer, size_t capacity);
// A copy of the extended data in a new host block (the caller frees it) stored at `block`;
// without a place for the block nothing is allocated. 1 when `length` is given.
int32_t HostGetHatchPatternDataEx(uint64_t group, void** block, int32_t* length);
int32_t HostGetHatchPatternDataSize(uint64_t group, int32_t* length);
uint32_t HostSetPatternAngle(uint64_t group, const void* data);  // 16 bytes
int32_t HostGetPatternAngle(uint64_t group, void* buffer);
int64_t HostMessage2374(const void* a, const void* b, int32_t n);

// "ExtraInfo_%04d" of any entity (owner kind 1).
void HostFormatExtraInfoName(int32_t number, char* name);
// 2 for a null entity or data or a zero length; else the host's answer.
int64_t HostSetExtraInfo(uint64_t entity, int32_t number, const void* data, uint64_t length);
// As the writer; 16 when the entity has not exactly one such attribute.
int64_t HostReplaceExtraInfo(uint64_t entity, int32_t number, const void* data, uint64_t length);
// The stored length with the data copied; minus the stored length when `size` is smaller; 0 for
// a null argument, a zero size or not exactly one such attribute.
int64_t HostGetExtraInfo(uint64_t entity, int32_t number, void* buffer, uint64_t size);

// The graphic path ("GrPath") and matrix ("Matrix") of a composite, kept under owner kind 1.
int32_t HostSetCompositeGraphicPath(uint64_t composite, const char* path, const GeoMatrix* matrix);
int32_t HostHasOwnerGraphicPath(uint64_t entity);
int32_t HostGetGraphicPath(uint64_t composite, char* buffer, size_t capacity);
int32_t HostGetGraphicPathAndMatrix(uint64_t composite, char* path, size_t capacity, void* matrix);

// "EStamp_Frame_Info" of a composite of kind code 621: 264 bytes.
int32_t HostFindStampFrame(void* buffer, uint64_t* frame);
int64_t HostSetStampFrameInfo(const void* data, uint64_t composite);
