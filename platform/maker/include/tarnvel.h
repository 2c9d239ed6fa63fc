// The maker's raster-image library: images behind 32-bit handles, their size and resolution,
// their pixels rendered into a caller's bitmap memory, and saving them as a bitmap file. The
// substitute also makes and deletes images (RstrCreateImage, RstrDeleteImage), as the host does
// when it loads a background.
#pragma once

#include <cstddef>
#include <cstdint>

// What RstrGetInfo fills.
#pragma pack(push, 1)
struct RasterImageInfo {
    uint32_t size;  // 40
    int32_t width;
    int32_t height;
    uint8_t reserved12[6];
    uint16_t bitCount;     // 1 or 24
    uint16_t xResolution;  // dots per inch
    uint16_t yResolution;
    uint8_t reserved24[16];
};
#pragma pack(pop)
static_assert(sizeof(RasterImageInfo) == 40);
static_assert(offsetof(RasterImageInfo, width) == 4 && offsetof(RasterImageInfo, height) == 8);
static_assert(offsetof(RasterImageInfo, bitCount) == 18 && offsetof(RasterImageInfo, xResolution) == 20);
static_assert(offsetof(RasterImageInfo, yResolution) == 22);

// The output size of RstrGetData, passed by value.
struct RasterSize {
    int32_t width;
    int32_t height;
};
static_assert(sizeof(RasterSize) == 8);

// The format RstrSaveFile writes: a bitmap file.
inline constexpr int32_t kRstrFormatBitmap = 2;

extern "C" {
// Nonzero when the handle names an image; the block is filled.
int32_t RstrGetInfo(uint32_t image, RasterImageInfo* info);
// The bytes of a bitmap of that size: rows top down, each padded to a whole 16-bit word, one bit
// per pixel (set: white) or three bytes per pixel (blue, green, red), as CreateBitmap reads
// them; this bitmap has no header of its own. 0 for a size or bit count it cannot hold.
int32_t RstrDIBBufferSize(int32_t width, int32_t height, int32_t bitCount);
// Renders the source rectangle {left, top, right, bottom} of the image into the memory at the
// output size, in the image's bit count (1, else 24), nearest pixel. Nonzero on success.
int32_t RstrGetData(uint32_t image, const int32_t* rectangle, void* memory, RasterSize size, int32_t flags);
// Writes the image whole as a bitmap file (format 2); nonzero on success.
int32_t RstrSaveFile(uint32_t image, const char* path, int32_t format, int32_t flags);

// A new image from pixels (0x00BBGGRR, rows top down; a one-bit image takes nonzero as white);
// its handle, 0 for a size, bit count (1 or 24) or resolution of 0.
uint32_t RstrCreateImage(int32_t width, int32_t height, uint16_t bitCount, uint16_t xResolution, uint16_t yResolution,
                         const uint32_t* pixels);
// Nonzero when the image existed.
int32_t RstrDeleteImage(uint32_t image);
}
