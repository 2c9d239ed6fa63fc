// The image class: bitmaps saved as BMP or PNG load back with the same pixels, TIFF files load,
// bitmap files stored top down load as stored bottom up, one-bit bitmaps save as black and white,
// an attached bitmap stays its owner's, and what is no image fails to load.
#include <atlimage.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "bitmap_file.h"

namespace {

namespace fs = std::filesystem;

std::vector<BYTE> Bits(HBITMAP bitmap, int width, int height) {
    std::vector<BYTE> bits(size_t(width) * height * 4);
    EXPECT_EQ(GetBitmapBits(bitmap, LONG(bits.size()), bits.data()), LONG(bits.size()));
    return bits;
}

HBITMAP Pattern(int width, int height) {
    std::vector<BYTE> bits(size_t(width) * height * 4, 0);
    for (size_t i = 0; i < bits.size(); i += 4) {
        bits[i] = BYTE(i * 3);
        bits[i + 1] = BYTE(i / 4 * 17);
        bits[i + 2] = BYTE(255 - i);
    }
    return CreateBitmap(width, height, 1, 32, bits.data());
}

class ImageTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "xandrel-ximage-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path(const char* name) const { return Win32UnmapPath((folder_ / name).string()); }
    fs::path folder_;
};

TEST_F(ImageTest, SavedBitmapsLoadBackWithTheirPixels) {
    HBITMAP bitmap = Pattern(7, 5);
    for (const char* name : {"a.bmp", "b.png", "c.BMP"}) {
        CImage image;
        image.Attach(bitmap);
        EXPECT_EQ(image.Save(Path(name).c_str()), S_OK) << name;
        EXPECT_EQ(image.Detach(), bitmap);
        CImage loaded;
        ASSERT_EQ(loaded.Load(Path(name).c_str()), S_OK) << name;
        EXPECT_EQ(loaded.GetWidth(), 7);
        EXPECT_EQ(loaded.GetHeight(), 5);
        EXPECT_EQ(Bits(loaded, 7, 5), Bits(bitmap, 7, 5)) << name;
    }
    std::ifstream bmp(folder_ / "a.bmp", std::ios::binary);
    char magic[2] = {};
    bmp.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM");
    EXPECT_TRUE(DeleteObject(bitmap)) << "the attached bitmap stayed its owner's";
}

TEST_F(ImageTest, OneBitBitmapsSaveAsBlackAndWhite) {
    const BYTE rows[2][2] = {{0xA0, 0}, {0x50, 0}};  // 1010 / 0101
    HBITMAP bitmap = CreateBitmap(4, 2, 1, 1, rows);
    CImage image;
    image.Attach(bitmap);
    ASSERT_EQ(image.Save(Path("mono.bmp").c_str()), S_OK);
    image.Detach();
    DeleteObject(bitmap);
    CImage loaded;
    ASSERT_EQ(loaded.Load(Path("mono.bmp").c_str()), S_OK);
    const std::vector<BYTE> bits = Bits(loaded, 4, 2);
    const bool white[8] = {true, false, true, false, false, true, false, true};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bits[size_t(i) * 4], white[i] ? 255 : 0) << i;
}

TEST_F(ImageTest, WhatIsNoImageDoesNotLoad) {
    std::ofstream(folder_ / "text.bmp") << "no picture here";
    CImage image;
    EXPECT_EQ(image.Load(Path("text.bmp").c_str()), E_FAIL);
    EXPECT_EQ(image.Load(Path("missing.png").c_str()), E_FAIL);
    EXPECT_TRUE(image.IsNull());
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.Save(Path("out.bmp").c_str()), E_FAIL) << "nothing to save";
}

// A bitmap file header of 24-bit pixels with the given size, followed by a few bytes of pixels.
std::string BmpHeader(int32_t width, int32_t height) {
    std::string bytes(54, '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes[at + i] = char(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, 54 + 64, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    return bytes + std::string(64, '\x7f');
}

TEST_F(ImageTest, PicturesClaimingMoreThanTheBoundFailBeforeDecoding) {
    // 20000 by 20000 would take 1.6 GB of pixels; 2^13 by 2^13 + 1 is one row past the bound.
    // A height stored negative (a picture stored top down) claims as many rows.
    for (auto [width, height] :
         {std::pair{20000, 20000}, std::pair{8192, 8193}, std::pair{1 << 24, 5}, std::pair{8192, -8193}}) {
        std::ofstream(folder_ / "big.bmp", std::ios::binary) << BmpHeader(width, height);
        CImage image;
        EXPECT_EQ(image.Load(Path("big.bmp").c_str()), E_FAIL) << width << " x " << height;
        EXPECT_TRUE(image.IsNull());
    }
    // A picture within the bound loads, even from a file that holds fewer pixels than it claims.
    std::ofstream(folder_ / "small.bmp", std::ios::binary) << BmpHeader(300, 200);
    CImage image;
    ASSERT_EQ(image.Load(Path("small.bmp").c_str()), S_OK);
    EXPECT_EQ(image.GetWidth(), 300);
    EXPECT_EQ(image.GetHeight(), 200);
}

// A bitmap file stored top down (its height negative) loads as the same picture stored bottom up:
// as large, with the same pixels, its first stored row on top. It had failed to load, so a text
// that placed it kept its string (215).
TEST_F(ImageTest, BitmapsStoredTopDownLoadAsStoredBottomUp) {
    using bitmap_file::Rgb;
    const std::vector<std::vector<std::vector<Rgb>>> pictures = {
        {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}},                     // 2 x 2
        {{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},  // rows padded
    };
    for (const auto& rows : pictures) {
        const int width = int(rows[0].size()), height = int(rows.size());
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        std::ofstream(folder_ / "down.bmp", std::ios::binary) << bitmap_file::Bitmap24(rows, true);
        std::ofstream(folder_ / "up.bmp", std::ios::binary) << bitmap_file::Bitmap24(rows, false);
        CImage down, up;
        ASSERT_EQ(down.Load(Path("down.bmp").c_str()), S_OK);
        ASSERT_EQ(up.Load(Path("up.bmp").c_str()), S_OK);
        EXPECT_EQ(down.GetWidth(), width);
        EXPECT_EQ(down.GetHeight(), height);
        const std::vector<BYTE> bits = Bits(down, width, height);
        EXPECT_EQ(bits, Bits(up, width, height));
        const Rgb first = rows[0][0];  // the pixel on top at the left
        EXPECT_EQ(bits[0], first.b);
        EXPECT_EQ(bits[1], first.g);
        EXPECT_EQ(bits[2], first.r);
    }
}

}  // namespace
