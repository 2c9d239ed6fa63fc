// The raster background of the current drawing: the record through the host, drawing and pixel
// coordinates converted both ways by the image's size, resolution and scales and the drawing
// scale, rectangles cut to the image, pixels extracted into locked global memory, and the
// requests that pass the host a buffer.
#include "fill/raster_background.h"
#include "host/host_messages.h"

#include <gtest/gtest.h>
#include <tarnvel.h>
#include <windows.h>
#include <win32/winmem.h>

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "hostsim/host_state.h"
#include "hostsim/test_host.h"

namespace {

// The tests give the current drawing of the substitute host a raster background and check
// conversion, clipping, pixel extraction and the requests sent to the host. Background makes or
// reuses an image, writes its handle, corner and scales into a record and passes it to the host;
// the calls under test then find the image through the current drawing, which they take no
// parameter for. The drawing's scale is set separately and stays in force until a test changes it.
// Images are kept in a map during a test and deleted in TearDown.
class RasterBackground : public testing::Test {
protected:
    void SetUp() override {
        drawing = host->Drawings().Create("plan");  // current
        // At drawing scale 1 one drawing unit is one millimetre of the image, so expected values
        // follow from the pixels and the resolution alone.
        host->Drawings().Find(drawing)->settings.scale = 1;
    }
    void TearDown() override {
        for (const auto& [key, image] : images) RstrDeleteImage(image);
        // A diagnostic still in the host's trace at the end fails the test, even if its own checks
        // passed.
        EXPECT_TRUE(host.Trace().Diagnostics().empty());
    }
    // A colour (or one-bit) image of this size and resolution as the background at `corner`.
    uint32_t Background(int width, int height, uint16_t dpiX, uint16_t dpiY, GeoPoint corner = {0, 0},
                        double scaleX = 1, double scaleY = 1, int bits = 24) {
        // A reference into the map: a new key starts at 0, and the handle assigned below is stored
        // for later calls and for TearDown. Corner and scales are not in the key because they
        // belong to the record, not to the image.
        uint32_t& image = images[{width, height, dpiX, dpiY, bits}];
        RasterImageInfo info{};
        // The handle is also asked for, since a test may have deleted the image while the map
        // still holds it; it is then made again.
        if (image == 0 || !RstrGetInfo(image, &info)) {
            std::vector<uint32_t> pixels(size_t(width) * size_t(height), RGB(10, 20, 30));
            image = RstrCreateImage(width, height, bits, dpiX, dpiY, pixels.data());
        }
        RasterBackgroundRecord record{};
        record.kind = bits == 1 ? 1 : 0;
        record.state = 1;
        record.image = image;
        record.x = corner.x;
        record.y = corner.y;
        record.scaleX = scaleX;
        record.scaleY = scaleY;
        record.direction = GeoPoint{1, 0};
        EXPECT_EQ(RasterSetBackground(&record), 1);
        return image;
    }

    hostsim::TestHost host;
    uint64_t drawing = 0;
    std::map<std::tuple<int, int, uint16_t, uint16_t, int>, uint32_t> images;  // made once each
};

// 1000 x 500 pixels at 100 dots per inch are 254 x 127 millimetres; pixel rows run downward.
TEST_F(RasterBackground, ConvertsBetweenDrawingAndPixelCoordinates) {
    struct Case {
        const char* name;
        uint16_t dpiY;
        double scaleX, scaleY, drawingScale;
        GeoPoint corner, drawingPoint, pixel;
        int inside;
    };
    // Pixel = millimetres * dpi / 25.4, with y negated: (127, -63.5) gives (500, 250). Points on
    // the edges count as inside, so x = 1000 passes although the last pixel is 999. In the last
    // case the width is 254 * 2 / 4 = 127 and the height 500 / 50 * 25.4 * 0.5 / 4 = 31.75.
    const Case cases[] = {
        {"the middle", 100, 1, 1, 1, {0, 0}, {127, -63.5}, {500, 250}, 1},
        {"right of the image", 100, 1, 1, 1, {0, 0}, {300, 0}, {1181.1023622047244, 0}, 0},
        {"on the right edge", 100, 1, 1, 1, {0, 0}, {254, -10}, {1000, 39.370078740157481}, 1},
        {"on the bottom edge", 100, 1, 1, 1, {0, 0}, {0, -127}, {0, 500}, 1},
        {"above the image", 100, 1, 1, 1, {0, 0}, {10, 0.001}, {39.370078740157481, -0.0039370078740157}, 0},
        // 127 x 31.75: 1000 x 500 pixels at 100 x 50 dots per inch, scales 2 and 0.5, drawing scale 4.
        {"corner, scales and drawing scale", 50, 2, 0.5, 4, {10, 20}, {10 + 127 / 2.0, 20 - 31.75 / 2}, {500, 250}, 1},
    };
    for (const Case& c : cases) {
        Background(1000, 500, 100, c.dpiY, c.corner, c.scaleX, c.scaleY);
        host->Drawings().Find(drawing)->settings.scale = c.drawingScale;
        GeoPoint p = c.drawingPoint;
        // The result only tells whether the point is inside; the coordinates are converted for
        // outside points too.
        EXPECT_EQ(RasterDrawingToPixel(&p), c.inside) << c.name;
        EXPECT_NEAR(p.x, c.pixel.x, 1e-9) << c.name;
        EXPECT_NEAR(p.y, c.pixel.y, 1e-9) << c.name;
        GeoPoint back = c.pixel;
        // The way back has no inside test: it returns 1 for the pixels outside the image as well.
        EXPECT_EQ(RasterPixelToDrawing(&back), 1) << c.name;
        EXPECT_NEAR(back.x, c.drawingPoint.x, 1e-9) << c.name;
        EXPECT_NEAR(back.y, c.drawingPoint.y, 1e-9) << c.name;
    }
    // This still uses the corner, scales and drawing scale of the last case, and takes the image's
    // far corner instead of its middle.
    GeoPoint far{1000, 500};
    ASSERT_EQ(RasterPixelToDrawing(&far), 1);
    EXPECT_NEAR(far.x, 10 + 127, 1e-9);
    EXPECT_NEAR(far.y, 20 - 31.75, 1e-9);
}

TEST_F(RasterBackground, WithoutAnImageNothingConvertsAndNothingIsCut) {
    struct Case {
        const char* name;
        uint16_t state;
        double drawingScale;
    };
    // No image words, an image the library does not hold, a drawing scale of 0.
    const Case cases[] = {{"no image", 0, 1}, {"deleted image", 1, 1}, {"drawing scale 0", 1, 0}};
    for (const Case& c : cases) {
        // For the last case this makes the image anew, because the case before deleted it.
        const uint32_t image = Background(100, 100, 100, 100);
        if (c.state == 0) {
            RasterBackgroundRecord record{};
            // The record is read back first so that only kind and state change and the other
            // fields keep their values.
            RasterGetBackground(&record);
            record.kind = record.state = 0;
            RasterSetBackground(&record);
        }
        // Deleted after the record was set, so the background still names a handle that no longer
        // leads to an image.
        if (std::strcmp(c.name, "deleted image") == 0) RstrDeleteImage(image);
        host->Drawings().Find(drawing)->settings.scale = c.drawingScale;
        GeoPoint p{5, -5};
        EXPECT_EQ(RasterDrawingToPixel(&p), 0) << c.name;
        EXPECT_EQ(RasterPixelToDrawing(&p), 0) << c.name;
        GeoPoint c1{1, -1}, c2{2, -2};
        EXPECT_EQ(RasterClipRect(&c1, &c2), 0) << c.name;
        EXPECT_EQ(c1.x, 1) << c.name << ": corners unchanged";
        EXPECT_EQ(c2.y, -2) << c.name;
        if (c.drawingScale != 0) {  // the pixels themselves need no drawing scale
            const int32_t rectangle[4] = {0, 0, 10, 10}, size[2] = {10, 10};
            EXPECT_EQ(RasterExtractDib(rectangle, size), nullptr) << c.name;
        }
    }
    // Without a current drawing nothing is asked.
    host->Drawings().Discard(drawing);
    RasterBackgroundRecord record{};
    EXPECT_EQ(RasterGetBackground(&record), 0);
    double w = 0, h = 0;
    EXPECT_EQ(RasterGetImageSize(&w, &h), 0);
}

// The image spans (0, 0) to (254, -127).
TEST_F(RasterBackground, ClipRectCutsARectangleToTheImage) {
    Background(1000, 500, 100, 100);
    struct Case {
        const char* name;
        GeoPoint c1, c2;
        int overlaps;
        GeoPoint cut1, cut2;
    };
    // The first corner is the upper left and the second the lower right, with y falling downward.
    // A shared edge has no area, so touching at x = 254 is no overlap, although a single point
    // there converts as inside. Without an overlap both corners become (0, 0), whereas a missing
    // image leaves them unchanged.
    const Case cases[] = {
        {"past the left and top edges", {-50, 30}, {100, -60}, 1, {0, 0}, {100, -60}},
        {"past the right and bottom edges", {200, -100}, {400, -300}, 1, {200, -100}, {254, -127}},
        {"inside", {10, -10}, {20, -20}, 1, {10, -10}, {20, -20}},
        {"around", {-1, 1}, {300, -200}, 1, {0, 0}, {254, -127}},
        {"wholly left", {-50, -10}, {-5, -20}, 0, {0, 0}, {0, 0}},
        {"touching the right edge from outside", {254, -10}, {300, -20}, 0, {0, 0}, {0, 0}},
        {"wholly below", {10, -130}, {20, -140}, 0, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Copies, because the cut corners are written back into the arguments.
        GeoPoint c1 = c.c1, c2 = c.c2;
        EXPECT_EQ(RasterClipRect(&c1, &c2), c.overlaps) << c.name;
        EXPECT_NEAR(c1.x, c.cut1.x, 1e-9) << c.name;
        EXPECT_NEAR(c1.y, c.cut1.y, 1e-9) << c.name;
        EXPECT_NEAR(c2.x, c.cut2.x, 1e-9) << c.name;
        EXPECT_NEAR(c2.y, c.cut2.y, 1e-9) << c.name;
    }
}

TEST_F(RasterBackground, ExtractsPixelsInTheImagesBitCountIntoLockedMemory) {
    // The rectangle holds two corners and the size is that of the result; here they agree, so no
    // pixel is scaled.
    const int32_t rectangle[4] = {0, 0, 8, 4}, size[2] = {8, 4};
    const size_t before = Win32LiveGlobalBlocks();
    for (int bits : {24, 1}) {
        Background(8, 4, 96, 96, {0, 0}, 1, 1, bits);
        double w = 0, h = 0;
        ASSERT_EQ(RasterGetImageSize(&w, &h), 1);
        // The size is in pixels; in millimetres 8 pixels at 96 dots per inch would be about 2.1.
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 4);
        void* bits_ = RasterExtractDib(rectangle, size);
        ASSERT_NE(bits_, nullptr) << bits;
        // The extraction returns the locked pointer, so the handle has to be recovered from it
        // before the block's size can be asked.
        HGLOBAL memory = GlobalHandle(bits_);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(GlobalSize(memory), SIZE_T(RstrDIBBufferSize(8, 4, bits))) << "one bit per pixel or 24";
        if (bits == 24) {
            const auto* p = static_cast<const BYTE*>(bits_);
            EXPECT_EQ(p[0], 30);  // blue, green, red
            EXPECT_EQ(p[1], 20);
            EXPECT_EQ(p[2], 10);
        }
        // Takes the pointer, not the handle. The block count below shows that the memory is really
        // given back.
        RasterFreeDib(bits_);
        EXPECT_EQ(Win32LiveGlobalBlocks(), before);
    }
    // No pixels for an empty rectangle or no size, no memory: null with nothing left allocated.
    const int32_t empty[4] = {2, 2, 2, 4}, none[2] = {0, 4};
    EXPECT_EQ(RasterExtractDib(empty, size), nullptr);
    EXPECT_EQ(RasterExtractDib(rectangle, none), nullptr);
    // Makes the next global allocation fail. The setting lies outside the fixture, so it must be
    // switched off again with -1 or later allocations would fail as well.
    Win32FailGlobalAllocAfter(0);
    EXPECT_EQ(RasterExtractDib(rectangle, size), nullptr);
    Win32FailGlobalAllocAfter(-1);
    EXPECT_EQ(Win32LiveGlobalBlocks(), before);
}

TEST_F(RasterBackground, RequestsPassTheCurrentDrawingAndTheBuffer) {
    uint8_t buffer[16] = {};
    const auto buffer64 = uint64_t(reinterpret_cast<uintptr_t>(buffer));
    struct Case {
        const char* name;
        int64_t (*request)(void*);
        UINT message;
        WPARAM wparam;
        std::vector<uint8_t> tail;  // after the two slots
    };
    // On and off share message and wparam and differ only in the byte after the slots; the drawing
    // request ends after the slots.
    const Case cases[] = {{"on", RasterBackgroundRequestOn, kMsgRasterBackground, 91, {1}},
                          {"off", RasterBackgroundRequestOff, kMsgRasterBackground, 91, {0}},
                          {"drawing", RasterDrawingRequest, kMsgDrawingRequest2091, 0, {}}};
    for (const Case& c : cases) {
        host.Trace().Clear();
        EXPECT_EQ(c.request(buffer), 1) << c.name;
        // Fatal, because the next line reads entry 1.
        ASSERT_EQ(host.Trace().Entries().size(), 2u) << c.name;  // the current drawing, the request
        const hostsim::TraceEntry& sent = host.Trace().Entries()[1];
        EXPECT_EQ(sent.message, c.message) << c.name;
        EXPECT_EQ(sent.wparam, c.wparam) << c.name;
        // Sized at once: GCC 12 falsely reports an insert at the end as a copy out of bounds
        // (-Warray-bounds).
        std::vector<uint8_t> expected(16 + c.tail.size());
        // Bytes 0 to 7 hold the drawing and 8 to 15 the buffer's address; the on/off byte, if
        // there is one, is at 16.
        std::memcpy(expected.data(), &drawing, 8);
        std::memcpy(expected.data() + 8, &buffer64, 8);
        // An empty vector may return a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!c.tail.empty()) std::memcpy(expected.data() + 16, c.tail.data(), c.tail.size());
        EXPECT_EQ(sent.request, expected) << c.name;
    }
    // Off ran after on, so the host's stored state is back at 0.
    EXPECT_EQ(host->State().images.backgroundRequests[drawing], 0);
    host->Drawings().Discard(drawing);
    host.Trace().Clear();
    EXPECT_EQ(RasterBackgroundRequestOn(buffer), 0);
    EXPECT_EQ(RasterDrawingRequest(buffer), 0);
    // Only these two messages are counted, since asking for the current drawing may itself leave
    // an entry in the trace.
    EXPECT_EQ(host.Trace().Of(kMsgRasterBackground).size() + host.Trace().Of(kMsgDrawingRequest2091).size(), 0u);

    RasterPathRecord path;
    // Filled with a nonzero pattern so that a byte the clearing skips shows up in the comparison.
    std::memset(&path, 0x5A, sizeof path);
    RasterClearPathRecord(&path);
    const RasterPathRecord cleared{};
    EXPECT_EQ(std::memcmp(&path, &cleared, sizeof path), 0);
}

}  // namespace
