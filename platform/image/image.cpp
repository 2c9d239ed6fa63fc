// The image class over stb_image (decoding), libtiff (TIFF files) and stb_image_write (BMP and
// PNG), with the pixels kept in a GDI bitmap of the Windows substitute.
#include <atlimage.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The largest picture a load takes: 2^26 pixels (8192 by 8192), 256 MB of pixels, which is about
// what a 32-bit host can hold beside a drawing. A file that claims more fails to load before any
// pixel is decoded. Fuzz builds take 2^20 pixels so that every input stays quick to decode.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr uint64_t kMaxPixels = uint64_t(1) << 20;
#else
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;
#endif

bool FitsPixelBound(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxPixels && height <= kMaxPixels / width;
}

BITMAP Describe(HBITMAP bitmap) {
    BITMAP info{};
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof info, &info) != sizeof info) info = BITMAP{};
    return info;
}

// The bitmap's pixels as rows of RGB bytes, top down.
std::vector<unsigned char> RgbRows(HBITMAP bitmap, const BITMAP& info) {
    const size_t width = size_t(info.bmWidth), height = size_t(info.bmHeight);
    const size_t stride = size_t(info.bmWidthBytes);
    std::vector<unsigned char> bits(stride * height);
    if (GetBitmapBits(bitmap, LONG(bits.size()), bits.data()) != LONG(bits.size())) return {};
    std::vector<unsigned char> rgb(width * height * 3);
    for (size_t y = 0; y < height; ++y) {
        const unsigned char* row = bits.data() + y * stride;
        for (size_t x = 0; x < width; ++x) {
            unsigned char* to = rgb.data() + (y * width + x) * 3;
            if (info.bmBitsPixel == 1) {
                const unsigned char v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
                to[0] = to[1] = to[2] = v;
            } else {
                to[0] = row[x * 4 + 2];
                to[1] = row[x * 4 + 1];
                to[2] = row[x * 4];
            }
        }
    }
    return rgb;
}

// The first image of a TIFF file as RGBA bytes, rows top down; false when libtiff cannot read it.
bool ReadTiff(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba) {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) return false;
    uint32_t w = 0, h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    bool read = FitsPixelBound(w, h);
    std::vector<uint32_t> raster;
    if (read) {
        raster.resize(size_t(w) * h);
        read = TIFFReadRGBAImageOriented(tiff, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) != 0;
    }
    TIFFClose(tiff);
    if (!read) return false;
    width = int(w);
    height = int(h);
    rgba.resize(raster.size() * 4);
    for (size_t i = 0; i < raster.size(); ++i) {
        rgba[i * 4] = TIFFGetR(raster[i]);
        rgba[i * 4 + 1] = TIFFGetG(raster[i]);
        rgba[i * 4 + 2] = TIFFGetB(raster[i]);
        rgba[i * 4 + 3] = TIFFGetA(raster[i]);
    }
    return true;
}

// The height a header claims, in pixels. A bitmap file stored top down gives its height as a
// negative number (stb_image's header reading passes it on as it stands, and its decoding reads
// the rows in that order): its magnitude is the height.
uint64_t ClaimedHeight(int height) { return uint64_t(std::abs(int64_t(height))); }

// RGBA rows of any file the libraries read.
bool ReadPixels(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba) {
    int channels = 0;
    if (stbi_info(path.c_str(), &width, &height, &channels) &&
        !FitsPixelBound(uint64_t(std::max(width, 0)), ClaimedHeight(height)))
        return false;
    unsigned char* decoded = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (decoded == nullptr) return ReadTiff(path, width, height, rgba);
    rgba.assign(decoded, decoded + size_t(width) * size_t(height) * 4);
    stbi_image_free(decoded);
    return true;
}

bool EndsWithPng(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tail == ".png";
}

}  // namespace

namespace ATL {

HRESULT CImage::Load(LPCSTR fileName) {
    if (m_bitmap != nullptr || fileName == nullptr) return E_FAIL;
    const std::string path = Win32MapPath(fileName);
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    if (!ReadPixels(path, width, height, rgba)) return E_FAIL;
    std::vector<unsigned char> bgrx(rgba.size());
    for (size_t i = 0; i < bgrx.size(); i += 4) {
        bgrx[i] = rgba[i + 2];
        bgrx[i + 1] = rgba[i + 1];
        bgrx[i + 2] = rgba[i];
        bgrx[i + 3] = 0;
    }
    m_bitmap = CreateBitmap(width, height, 1, 32, bgrx.data());
    m_owned = m_bitmap != nullptr;
    return m_bitmap != nullptr ? S_OK : E_FAIL;
}

HRESULT CImage::Save(LPCSTR fileName) const {
    const BITMAP info = Describe(m_bitmap);
    if (info.bmWidth <= 0 || info.bmHeight <= 0 || fileName == nullptr) return E_FAIL;
    const std::vector<unsigned char> rgb = RgbRows(m_bitmap, info);
    if (rgb.empty()) return E_FAIL;
    const std::string path = Win32MapPath(fileName);
    const int written = EndsWithPng(path)
                            ? stbi_write_png(path.c_str(), info.bmWidth, info.bmHeight, 3, rgb.data(), info.bmWidth * 3)
                            : stbi_write_bmp(path.c_str(), info.bmWidth, info.bmHeight, 3, rgb.data());
    return written ? S_OK : E_FAIL;
}

void CImage::Attach(HBITMAP bitmap) {
    Destroy();
    m_bitmap = bitmap;
    m_owned = false;
}

HBITMAP CImage::Detach() {
    HBITMAP bitmap = m_bitmap;
    m_bitmap = nullptr;
    m_owned = false;
    return bitmap;
}

void CImage::Destroy() {
    if (m_bitmap != nullptr && m_owned) DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_owned = false;
}

int CImage::GetWidth() const { return Describe(m_bitmap).bmWidth; }
int CImage::GetHeight() const { return Describe(m_bitmap).bmHeight; }
int CImage::GetBPP() const { return Describe(m_bitmap).bmBitsPixel; }

}  // namespace ATL
