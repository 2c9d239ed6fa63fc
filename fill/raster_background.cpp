// The raster background: the record through the host, the image through the raster-image
// library. An image whose library gives no information, a resolution of 0 or a drawing scale of
// 0 counts as no image, so that no extent is ever divided by 0.
#include "fill/raster_background.h"

#include <tarnvel.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "host/host_drawing_blocks.h"
#include "host/host_drawings.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

constexpr WPARAM kBackgroundRequest = 91;

// {drawing, buffer} to the host for the current drawing: the host's answer, or nothing sent and
// no answer without a current drawing.
bool SendToDrawing(UINT message, WPARAM wparam, const void* buffer, LRESULT* answer) {
    // Each request names its drawing explicitly, so without a current one there is nothing to
    // address. `*answer` is then left untouched, which is why the callers start it at 0.
    const uint64_t drawing = HostGetCurrentDrawing();
    if (drawing == 0) return false;
    HostDrawingBlockRequest request{drawing, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(buffer))};
    *answer = HostSendMessage(message, wparam, HostAddressParam(&request));
    return true;
}

// The host's answer is dropped: 1 only means that a drawing was current and the message went out.
// Readers therefore clear their record first, so that a record the host leaves unfilled reads as
// kind 0 and state 0.
int32_t SendRecord(WPARAM wparam, const void* record) {
    LRESULT answer = 0;
    return SendToDrawing(kMsgRasterBackground, wparam, record, &answer) ? 1 : 0;
}

// {drawing, buffer, flag}.
#pragma pack(push, 1)
struct BackgroundRequest {
    // Packed so that no padding follows the flag: 16 bytes of block and one of flag make the 17
    // bytes asserted below.
    HostDrawingBlockRequest block;
    uint8_t flag;
};
#pragma pack(pop)
static_assert(sizeof(BackgroundRequest) == 17);

int64_t SendBackgroundRequest(void* buffer, uint8_t flag) {
    const uint64_t drawing = HostGetCurrentDrawing();
    if (drawing == 0) return 0;
    BackgroundRequest request{{drawing, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(buffer))}, flag};
    return HostSendMessage(kMsgRasterBackground, kBackgroundRequest, HostAddressParam(&request));
}

// Either word is enough: a one-bit image shows in `kind`, a colour image in `state`.
bool HasImage(const RasterBackgroundRecord& r) { return r.kind != 0 || r.state != 0; }

// The background and its image's extent in drawing units; false when there is none to use.
struct Placed {
    RasterBackgroundRecord record;
    RasterImageInfo info;
    double width;  // extent
    double height;
};

// Goes from record to library information to drawing settings, each step needing the one before.
// On false `p` may be partly filled, so callers must not use it.
bool Place(Placed& p) {
    std::memset(&p, 0, sizeof p);
    if (!RasterGetBackground(&p.record) || !HasImage(p.record)) return false;
    if (!RstrGetInfo(p.record.image, &p.info) || p.info.width <= 0 || p.info.height <= 0) return false;
    if (p.info.xResolution == 0 || p.info.yResolution == 0) return false;
    HostDrawingSettings settings{};
    if (!HostReadDrawingSettings(&settings) || settings.scale == 0.0) return false;
    // Pixels become millimetres at 25.4 per inch, then drawing units: 600 pixels at resolution 300
    // are 50.8, and with `scaleX` 1 and a drawing scale of 0.5 the width is 101.6.
    p.width = p.info.width * (25.4 / p.info.xResolution) * p.record.scaleX / settings.scale;
    p.height = p.info.height * (25.4 / p.info.yResolution) * p.record.scaleY / settings.scale;
    // The converters divide by both extents, so a scale factor of 0 in the record also counts as
    // no image.
    return p.width != 0.0 && p.height != 0.0;
}

}  // namespace

int32_t RasterGetBackground(RasterBackgroundRecord* record) { return SendRecord(0, record); }

int32_t RasterSetBackground(const RasterBackgroundRecord* record) { return SendRecord(1, record); }

int64_t RasterBackgroundRequestOn(void* buffer) { return SendBackgroundRequest(buffer, 1); }

int64_t RasterBackgroundRequestOff(void* buffer) { return SendBackgroundRequest(buffer, 0); }

int64_t RasterDrawingRequest(void* buffer) {
    LRESULT answer = 0;
    return SendToDrawing(kMsgDrawingRequest2091, 0, buffer, &answer) ? answer : 0;
}

void RasterClearPathRecord(RasterPathRecord* record) {
    if (record != nullptr) std::memset(record, 0, sizeof *record);
}

uint16_t RasterGetBackgroundKind() {
    RasterBackgroundRecord record{};
    RasterGetBackground(&record);
    return record.kind;
}

uint16_t RasterGetBackgroundState() {
    RasterBackgroundRecord record{};
    RasterGetBackground(&record);
    return record.state;
}

// Needs neither resolution nor drawing scale, so it can succeed where `Place` fails. Either
// pointer may be null when only one size is wanted.
int32_t RasterGetImageSize(double* width, double* height) {
    RasterBackgroundRecord record{};
    RasterImageInfo info{};
    if (!RasterGetBackground(&record) || !HasImage(record) || !RstrGetInfo(record.image, &info)) return 0;
    if (width) *width = info.width;
    if (height) *height = info.height;
    return 1;
}

void* RasterExtractDib(const int32_t rectangle[4], const int32_t size[2]) {
    RasterBackgroundRecord record{};
    RasterImageInfo info{};
    if (rectangle == nullptr || size == nullptr || size[0] <= 0 || size[1] <= 0) return nullptr;
    if (!RasterGetBackground(&record) || !HasImage(record) || !RstrGetInfo(record.image, &info)) return nullptr;
    // One-bit images keep their depth; every other depth is rendered at 24 bits.
    const int32_t bits = info.bitCount == 1 ? 1 : 24;
    const int32_t bytes = RstrDIBBufferSize(size[0], size[1], bits);
    if (bytes <= 0) return nullptr;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(bytes));
    if (memory == nullptr) return nullptr;
    void* locked = GlobalLock(memory);
    if (locked == nullptr) {
        GlobalFree(memory);
        return nullptr;
    }
    // The library works on a copy, so the caller's rectangle stays unchanged.
    int32_t source[4];
    std::memcpy(source, rectangle, sizeof source);
    if (!RstrGetData(record.image, source, locked, RasterSize{size[0], size[1]}, 0)) {
        GlobalUnlock(memory);
        GlobalFree(memory);
        return nullptr;
    }
    // The block stays locked while the caller uses it; its handle is not returned, since
    // `RasterFreeDib` finds it again from the pointer.
    return locked;
}

void RasterFreeDib(void* bits) {
    if (bits == nullptr) return;
    HGLOBAL memory = GlobalHandle(bits);
    if (memory == nullptr) return;
    GlobalUnlock(memory);
    GlobalFree(memory);
}

int32_t RasterDrawingToPixel(GeoPoint* point) {
    Placed p;
    if (point == nullptr || !Place(p)) return 0;
    // Fractions of the extent, v counted downward. With the corner at (10, 50), an extent of 40 by
    // 20 and 800 by 400 pixels, the point (20, 45) gives u = v = 0.25 and the pixel (200, 100).
    const double u = (point->x - p.record.x) / p.width;
    const double v = (p.record.y - point->y) / p.height;
    *point = GeoPoint{u * p.info.width, v * p.info.height};
    // The small tolerance keeps points on the image's edge inside despite rounding.
    const auto outside = [](double t) { return t > 1 + 1e-12 || t < -1e-12; };
    return outside(u) || outside(v) ? 0 : 1;
}

int32_t RasterPixelToDrawing(GeoPoint* point) {
    Placed p;
    if (point == nullptr || !Place(p)) return 0;
    *point = GeoPoint{p.record.x + point->x / p.info.width * p.width, p.record.y - point->y / p.info.height * p.height};
    return 1;
}

int32_t RasterClipRect(GeoPoint* c1, GeoPoint* c2) {
    double w = 0, h = 0;
    if (c1 == nullptr || c2 == nullptr || !RasterGetImageSize(&w, &h)) return 0;
    // Pixel (0, 0) and pixel (w, h) are the image's opposite corners; converting them gives its
    // rectangle in drawing units.
    GeoPoint lt{0, 0}, rb{w, h};
    if (!RasterPixelToDrawing(&lt) || !RasterPixelToDrawing(&rb)) return 0;
    // Rectangles that merely share an edge count as apart, so a successful cut never has zero
    // width or height from touching alone.
    const bool apart = (c1->x <= lt.x && c2->x <= lt.x) || (c1->x >= rb.x && c2->x >= rb.x) ||
                       (c1->y >= lt.y && c2->y >= lt.y) || (c1->y <= rb.y && c2->y <= rb.y);
    if (apart) {
        *c1 = GeoPoint{0, 0};
        *c2 = GeoPoint{0, 0};
        return 0;
    }
    // Drawing y runs upward, so the top takes the smaller y and the bottom the larger. For an
    // image from (10, 50) to (50, 30), the corners (0, 60) and (30, 40) become (10, 50) and (30,
    // 40).
    c1->x = std::max(c1->x, lt.x);
    c1->y = std::min(c1->y, lt.y);
    c2->x = std::min(c2->x, rb.x);
    c2->y = std::max(c2->y, rb.y);
    return 1;
}
