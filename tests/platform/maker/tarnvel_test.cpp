// The raster-image library: information of an image, bitmap sizes, rectangles rendered at an
// output size in the image's bit count, and images saved as bitmap files.
#include <gtest/gtest.h>
#include <tarnvel.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Creates images from a computed pattern, then queries, renders, saves and deletes them by handle;
// a return of 0 means refusal throughout. Red follows the column, green the row, and blue is
// fixed, so swapped axes or channels change the values: pixel (3, 2) has red 30, green 40 and blue
// 7. A handle is good from its creation until RstrDeleteImage.
std::vector<uint32_t> Pixels(int width, int height) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels.push_back(RGB(x * 10, y * 20, 7));
    }
    return pixels;
}

TEST(Tarnvel, GivesTheInformationOfAnImageItHolds) {
    const std::vector<uint32_t> pixels = Pixels(30, 20);
    // The two resolutions differ so that an exchange of them would show.
    const uint32_t image = RstrCreateImage(30, 20, 24, 150, 75, pixels.data());
    ASSERT_NE(image, 0u);
    RasterImageInfo info{};
    ASSERT_NE(RstrGetInfo(image, &info), 0);
    EXPECT_EQ(info.width, 30);
    EXPECT_EQ(info.height, 20);
    EXPECT_EQ(info.bitCount, 24);
    EXPECT_EQ(info.xResolution, 150);
    EXPECT_EQ(info.yResolution, 75);
    EXPECT_NE(RstrDeleteImage(image), 0);
    EXPECT_EQ(RstrGetInfo(image, &info), 0);
    EXPECT_EQ(RstrCreateImage(30, 20, 24, 0, 75, pixels.data()), 0u) << "no resolution";
    EXPECT_EQ(RstrCreateImage(0, 20, 24, 75, 75, pixels.data()), 0u);
}

// Arguments are width, height and bits per pixel. Rows round up to 16 bits, not to the 32 of a
// bitmap file: 3 pixels of 24 bits are 72 bits, rounded to 80, so 10 bytes a row. A zero width or
// a count of 8 bits gives 0.
TEST(Tarnvel, BufferSizesHaveWordAlignedRows) {
    EXPECT_EQ(RstrDIBBufferSize(1, 3, 1), 6);    // 1 bit padded to 2 bytes
    EXPECT_EQ(RstrDIBBufferSize(17, 2, 1), 8);   // 17 bits: 4 bytes
    EXPECT_EQ(RstrDIBBufferSize(3, 2, 24), 20);  // 9 bytes padded to 10
    EXPECT_EQ(RstrDIBBufferSize(0, 2, 24), 0);
    EXPECT_EQ(RstrDIBBufferSize(2, 2, 8), 0);
}

TEST(Tarnvel, RendersARectangleAtTheOutputSize) {
    const std::vector<uint32_t> pixels = Pixels(4, 4);
    const uint32_t colour = RstrCreateImage(4, 4, 24, 96, 96, pixels.data());
    // Left, top, right, bottom, the last two exclusive: 2 wide and 4 high, which the 4 by 2 output
    // doubles across and halves down.
    const int32_t rect[4] = {2, 0, 4, 4};  // the right half
    std::vector<BYTE> out(size_t(RstrDIBBufferSize(4, 2, 24)));
    ASSERT_NE(RstrGetData(colour, rect, out.data(), RasterSize{4, 2}, 0), 0);
    // Output (x, y) shows source (2 + x / 2, 2 y): blue, green, red.
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[2], 20);
    // Output column 3 shows source column 2 + 3 / 2 = 3, whose red is 30.
    EXPECT_EQ(out[3 * 3 + 2], 30);
    EXPECT_EQ(out[12 + 3 * 3 + 1], 40) << "second row, 12 bytes on";
    const int32_t empty[4] = {2, 2, 2, 4};
    EXPECT_EQ(RstrGetData(colour, empty, out.data(), RasterSize{4, 2}, 0), 0);
    EXPECT_EQ(RstrGetData(999999, rect, out.data(), RasterSize{4, 2}, 0), 0);

    const uint32_t mono = RstrCreateImage(3, 1, 1, 96, 96, std::vector<uint32_t>{1, 0, 1}.data());
    const int32_t whole[4] = {0, 0, 3, 1};
    // Filled with ones so that the cleared bits and the padding byte must really be written. The
    // pixels 1, 0, 1 go in from the high bit: 1010 0000.
    BYTE row[2] = {0xFF, 0xFF};
    ASSERT_NE(RstrGetData(mono, whole, row, RasterSize{3, 1}, 0), 0);
    EXPECT_EQ(row[0], 0xA0);
    EXPECT_EQ(row[1], 0);
    RstrDeleteImage(colour);
    RstrDeleteImage(mono);
}

TEST(Tarnvel, SavesAnImageAsABitmapFile) {
    const std::vector<uint32_t> pixels = Pixels(5, 3);
    const uint32_t image = RstrCreateImage(5, 3, 24, 96, 96, pixels.data());
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "xandrel-tarnvel-test.bmp";
    const std::string windows = Win32UnmapPath(path.string());
    ASSERT_NE(RstrSaveFile(image, windows.c_str(), kRstrFormatBitmap, 0), 0);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A row of 5 pixels takes 15 bytes, padded to 16, after 54 bytes of headers.
    ASSERT_GE(bytes.size(), 54u + 3 * 16);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(RstrSaveFile(image, windows.c_str(), 3, 0), 0) << "no other format";
    std::filesystem::remove(path);
    RstrDeleteImage(image);
}

}  // namespace
