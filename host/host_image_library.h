// The host's image library (message 2491) and the raster of an image entity (message 1922,
// wparam 13 and 14): what the image import and export ask of the host.
#pragma once

#include <cstddef>
#include <cstdint>

// Buffers of the library's names and paths.
inline constexpr size_t kHostImagePathSize = 260;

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
// 2491 wparam 7 {name, count}: 1 holds an image by name; "FreeLib" with -1 releases every hold.
uint32_t HostHoldImage(const char* name, int32_t count);
// 1922 wparam 13 {image entity, record}: nonzero when the host gives the image's raster.
uint32_t HostGetImageRaster(uint64_t entity, HostImageRasterRecord* record);
// 1922 wparam 14: gives the raster back.
int64_t HostReleaseImageRaster(HostImageRasterRecord* record);
