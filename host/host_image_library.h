// The host's image library (message 2491) and the raster of an image entity (message 1922,
// wparam 13 and 14): what the image import and export ask of the host.
#pragma once

#include <cstddef>
#include <cstdint>

// Buffers of the library's names and paths; the record of 2491 wparam 5.
inline constexpr size_t kHostImagePathSize = 260, kHostImageLibraryRecordBytes = 136;

// What HostGetImageRaster fills: the image's GDI bitmap, owned by the host, at byte 20.
#pragma pack(push, 1)
struct HostImageRasterRecord {
    uint8_t head[20];
    uint64_t bitmap;
    uint8_t rest[36];
};
#pragma pack(pop)
static_assert(sizeof(HostImageRasterRecord) == 64);
static_assert(offsetof(HostImageRasterRecord, bitmap) == 20);

// 2491 wparam 0 {file name, path out}: where the library keeps a file of that name (the import
// passes an extension alone). The host's answer.
int64_t HostGetImageLibraryPath(const char* fileName, char* path);
// 2491 wparam 1: registers the image of that host name; the host's image handle, 0 on failure.
uint64_t HostAddImageFile(const char* name);
// 2491 wparam 3 {path, name out}: the host's name of an image file; nonzero when it gives one.
uint32_t HostGetImageFileName(const char* path, char* name);
// The library's other requests, whose meaning is the host's own; the answer as 32 bits.
int32_t HostImageLibraryMessage2(int64_t value);
int32_t HostImageLibraryMessage4(int64_t a, int64_t b);
// The 136-byte record, cleared first: the first value, the second, 32 bytes, the fourth value,
// 48 bytes, 16 bytes, the seventh, eighth and ninth values (a null address copies nothing).
int32_t HostImageLibraryMessage5(uint64_t first, int32_t second, const void* third, uint64_t fourth, const void* fifth,
                                 const void* sixth, uint64_t seventh, int32_t eighth, int32_t ninth);
int32_t HostImageLibraryMessage6(int64_t value);  // 0 for a null value, sending nothing
int32_t HostImageLibraryMessage8(int64_t a, int64_t b);
int32_t HostImageLibraryMessage9(int64_t a, int64_t b, int64_t c);
// 2491 wparam 7 {name, count}: 1 holds an image by name; "FreeLib" with -1 releases every hold.
uint32_t HostHoldImage(const char* name, int32_t count);
// 1922 wparam 13 {image entity, record}: nonzero when the host gives the image's raster.
uint32_t HostGetImageRaster(uint64_t entity, HostImageRasterRecord* record);
// 1922 wparam 14: gives the raster back.
int64_t HostReleaseImageRaster(HostImageRasterRecord* record);
