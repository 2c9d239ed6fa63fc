// The raster background of a host drawing: its record (message 2444), its image's size,
// resolution and pixels from the raster-image library, and the conversion between drawing
// coordinates and the image's pixel coordinates (pixel rows run downward from the top-left
// corner).
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_records.h"

#pragma pack(push, 1)
struct RasterBackgroundRecord {
    uint16_t word0;
    uint16_t kind;   // 1: one bit per pixel
    uint16_t state;  // 1: a colour image
    uint32_t image;  // raster-image library handle
    double x;        // top-left corner
    double y;
    double scaleX;
    double scaleY;
    GeoPoint direction;
    uint8_t bytes58[4];
    uint16_t layer;
    uint16_t bytes64;
    uint16_t sourceKind;
    uint16_t formatCode;
    char path[266];
};
#pragma pack(pop)
static_assert(sizeof(RasterBackgroundRecord) == 336);
static_assert(offsetof(RasterBackgroundRecord, image) == 6 && offsetof(RasterBackgroundRecord, x) == 10);
static_assert(offsetof(RasterBackgroundRecord, scaleX) == 26 && offsetof(RasterBackgroundRecord, direction) == 42);
static_assert(offsetof(RasterBackgroundRecord, layer) == 62 && offsetof(RasterBackgroundRecord, sourceKind) == 66);
static_assert(offsetof(RasterBackgroundRecord, formatCode) == 68 && offsetof(RasterBackgroundRecord, path) == 70);

// A path record: two words and a zero-terminated path.
#pragma pack(push, 1)
struct RasterPathRecord {
    uint16_t word0;
    uint16_t word2;
    char path[260];
};
#pragma pack(pop)
static_assert(sizeof(RasterPathRecord) == 264);

// 1 after the request, 0 without a current drawing (nothing sent).
int32_t RasterGetBackground(RasterBackgroundRecord* record);
int32_t RasterSetBackground(const RasterBackgroundRecord* record);
// The host's answers to the background request with the flag 1 (on) or 0 (off), and to the
// drawing request, for the current drawing and the buffer; 0 without a current drawing.
int64_t RasterBackgroundRequestOn(void* buffer);
int64_t RasterBackgroundRequestOff(void* buffer);
int64_t RasterDrawingRequest(void* buffer);
// Clears both words and the whole path.
void RasterClearPathRecord(RasterPathRecord* record);
uint16_t RasterGetBackgroundKind();
uint16_t RasterGetBackgroundState();

// The image's size in pixels; 0 when the drawing has no background image.
int32_t RasterGetImageSize(double* width, double* height);
// The source rectangle {left, top, right, bottom} rendered at the output size into new locked
// movable memory (one bit per pixel for a one-bit image, else 24); null when there is no image,
// the library gives no information or no pixels, the size is not above 0, or the memory
// cannot be had. Free it with RasterFreeDib.
void* RasterExtractDib(const int32_t rectangle[4], const int32_t size[2]);
void RasterFreeDib(void* bits);
// Drawing point to pixel point (written back in any case); 1 inside the image.
int32_t RasterDrawingToPixel(GeoPoint* point);
// Pixel point to drawing point; 1, or 0 without an image.
int32_t RasterPixelToDrawing(GeoPoint* point);
// Cuts the rectangle (c1 upper left, c2 lower right) to the image; 1 when they overlap, else 0
// with both corners (0, 0); 0 with the corners unchanged without an image.
int32_t RasterClipRect(GeoPoint* c1, GeoPoint* c2);
