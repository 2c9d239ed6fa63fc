// The raster-image library: a registry of images in memory; rendering a rectangle of one into
// a bitmap's memory; bitmap files through stb_image_write.
#include <stb/stb_image_write.h>
#include <windows.h>

#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "tarnvel.h"

namespace {

// Holds images in one registry under numeric handles and serves each call from a private copy of
// the image. RstrCreateImage checks and stores the pixels; the info, render and save calls fetch
// them through Find, which holds the lock only while copying. Rendering and saving thus run
// unlocked, and deleting an image meanwhile does not disturb them. Pixels are kept as one 32-bit
// value each, even for one-bit images, and are packed only on output.
struct Image {
    int32_t width = 0, height = 0;
    uint16_t bitCount = 24, xResolution = 96, yResolution = 96;
    std::vector<uint32_t> pixels;
};

// The lock guards both the map and the counter. Handles start at 1 because 0 is the failure value
// of RstrCreateImage.
struct Registry {
    std::mutex lock;
    std::map<uint32_t, Image> images;
    uint32_t next = 1;
};

// Built on the first call, so it is ready even for code that runs during static initialisation.
Registry& Images() {
    static Registry registry;
    return registry;
}

// Copies the whole image, pixels included, under the lock; out is left unchanged when the handle
// is unknown.
bool Find(uint32_t handle, Image& out) {
    Registry& r = Images();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto found = r.images.find(handle);
    if (found == r.images.end()) return false;
    out = found->second;
    return true;
}

// Rounds the row up to whole 16-bit words. A one-bit row of 17 pixels takes (17 + 15) / 16 * 2 = 4
// bytes; three 24-bit pixels, 72 bits, take 10.
int64_t RowBytes(int32_t width, int32_t bitCount) {
    const int64_t bits = int64_t(width) * (bitCount == 1 ? 1 : 24);
    return (bits + 15) / 16 * 2;
}

// Coordinates outside the image are clamped, so a rectangle reaching over the edge repeats the
// border pixels. The image must not be empty, which RstrCreateImage ensures.
uint32_t PixelAt(const Image& image, int64_t x, int64_t y) {
    x = x < 0 ? 0 : (x >= image.width ? image.width - 1 : x);
    y = y < 0 ? 0 : (y >= image.height ? image.height - 1 : y);
    return image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
}

}  // namespace

extern "C" {

int32_t RstrGetInfo(uint32_t handle, RasterImageInfo* info) {
    Image image;
    if (info == nullptr || !Find(handle, image)) return 0;
    std::memset(info, 0, sizeof *info);
    info->size = sizeof *info;
    info->width = image.width;
    info->height = image.height;
    info->bitCount = image.bitCount;
    info->xResolution = image.xResolution;
    info->yResolution = image.yResolution;
    return 1;
}

int32_t RstrDIBBufferSize(int32_t width, int32_t height, int32_t bitCount) {
    if (width <= 0 || height <= 0 || (bitCount != 1 && bitCount != 24)) return 0;
    const int64_t size = RowBytes(width, bitCount) * height;
    return size > INT32_MAX ? 0 : int32_t(size);
}

// The memory must hold RstrDIBBufferSize bytes for the output size and the image's own bit count.
// Empty or reversed rectangles are refused before anything is written.
int32_t RstrGetData(uint32_t handle, const int32_t* rectangle, void* memory, RasterSize size, int32_t) {
    Image image;
    if (rectangle == nullptr || memory == nullptr || !Find(handle, image)) return 0;
    if (RstrDIBBufferSize(size.width, size.height, image.bitCount) == 0) return 0;
    const int64_t left = rectangle[0], top = rectangle[1];
    const int64_t spanX = int64_t(rectangle[2]) - left, spanY = int64_t(rectangle[3]) - top;
    if (spanX <= 0 || spanY <= 0) return 0;
    const int64_t stride = RowBytes(size.width, image.bitCount);
    auto* bytes = static_cast<uint8_t*>(memory);
    // One-bit rows only ever set bits, so black pixels and the padding rely on this clearing.
    std::memset(bytes, 0, size_t(stride * size.height));
    for (int32_t y = 0; y < size.height; ++y) {
        uint8_t* row = bytes + stride * y;
        for (int32_t x = 0; x < size.width; ++x) {
            // The division rounds down: a span of 100 drawn 4 wide reads columns 0, 25, 50 and 75
            // from left, and a span of 2 reads 0, 0, 1, 1.
            const uint32_t c = PixelAt(image, left + x * spanX / size.width, top + y * spanY / size.height);
            if (image.bitCount == 1) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
                if (c != 0) row[x / 8] |= uint8_t(0x80 >> (x % 8));
            } else {
                row[x * 3] = uint8_t(c >> 16);
                row[x * 3 + 1] = uint8_t(c >> 8);
                row[x * 3 + 2] = uint8_t(c);
            }
        }
    }
    return 1;
}

int32_t RstrSaveFile(uint32_t handle, const char* path, int32_t format, int32_t) {
    Image image;
    if (path == nullptr || format != kRstrFormatBitmap || !Find(handle, image)) return 0;
    std::vector<uint8_t> rgb(image.pixels.size() * 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        uint32_t c = image.pixels[i];
        // The file is written with 24 bits per pixel, so a one-bit image is spread to full black
        // and white first.
        if (image.bitCount == 1) c = c != 0 ? 0xFFFFFF : 0;
        rgb[i * 3] = uint8_t(c);
        rgb[i * 3 + 1] = uint8_t(c >> 8);
        rgb[i * 3 + 2] = uint8_t(c >> 16);
    }
    const std::string mapped = Win32MapPath(path);
    return stbi_write_bmp(mapped.c_str(), image.width, image.height, 3, rgb.data()) ? 1 : 0;
}

uint32_t RstrCreateImage(int32_t width, int32_t height, uint16_t bitCount, uint16_t xResolution, uint16_t yResolution,
                         const uint32_t* pixels) {
    // Besides bad arguments, more than 2^28 pixels are refused, before any memory is taken.
    if (width <= 0 || height <= 0 || (bitCount != 1 && bitCount != 24) || xResolution == 0 || yResolution == 0 ||
        pixels == nullptr || int64_t(width) * height > (int64_t(1) << 28)) {
        return 0;
    }
    Image image;
    image.width = width;
    image.height = height;
    image.bitCount = bitCount;
    image.xResolution = xResolution;
    image.yResolution = yResolution;
    // The pixels are copied, so the caller may free its array after the call. This is done before
    // the lock is taken.
    image.pixels.assign(pixels, pixels + size_t(width) * size_t(height));
    Registry& r = Images();
    std::lock_guard<std::mutex> guard(r.lock);
    const uint32_t handle = r.next++;
    r.images.emplace(handle, std::move(image));
    return handle;
}

int32_t RstrDeleteImage(uint32_t handle) {
    Registry& r = Images();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.images.erase(handle) != 0 ? 1 : 0;
}
}
