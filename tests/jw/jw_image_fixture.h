// What the image tests share: bitmap files written with the image class, image sections put
// together with the archive's forms and gzip members, a private temporary folder for the run,
// reading a host image entity back, and the pictures of an SVG that korvan drew.
#pragma once

#include <atlimage.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/host_entity_record.h"
#include "jw/jw_image_gzip.h"
#include "jw_test_support.h"

namespace jwtest {

namespace fs = std::filesystem;

inline Bytes FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// A folder of its own for one test, which is also the run's temporary folder ($TMPDIR) while the
// test lasts; removed with everything in it at the end.
class ScopedFolder {
public:
    ScopedFolder() {
        std::string pattern = (fs::temp_directory_path() / "xandrel-image-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
        const char* old = getenv("TMPDIR");
        m_hadOld = old != nullptr;
        if (m_hadOld) m_old = old;
        m_temp = m_path / "temp";
        fs::create_directory(m_temp);
        setenv("TMPDIR", m_temp.c_str(), 1);
    }
    ~ScopedFolder() {
        if (m_hadOld) {
            setenv("TMPDIR", m_old.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    const fs::path& Path() const { return m_path; }
    // The run's temporary folder: what an import or export leaves in it.
    // (The substitute host keeps its image library there too, as "library-*", until it ends.)
    std::vector<fs::path> TempLeftovers() const {
        std::vector<fs::path> left;
        for (const fs::directory_entry& e : fs::directory_iterator(m_temp)) {
            if (e.path().filename().string().rfind("library-", 0) != 0) left.push_back(e.path());
        }
        return left;
    }
    // A path of this folder in the form the system passes paths around.
    std::string Windows(const std::string& name) const { return Win32UnmapPath((m_path / name).string()); }

private:
    fs::path m_path, m_temp;
    bool m_hadOld = false;
    std::string m_old;
};

// The pixel at (x, y) of the test pictures: a pattern no two neighbours share.
inline COLORREF PicturePixel(int x, int y, int seed) {
    return RGB((x * 40 + seed) & 0xFF, (y * 70 + seed * 3) & 0xFF, ((x + y) * 25) & 0xFF);
}

// A bitmap file of width x height written by the image class.
inline Bytes BitmapFile(int width, int height, int seed) {
    std::vector<BYTE> bits(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF c = PicturePixel(x, y, seed);
            BYTE* p = &bits[(size_t(y) * width + x) * 4];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    HBITMAP bitmap = CreateBitmap(width, height, 1, 32, bits.data());
    // Named after the process too: CTest runs the image tests side by side.
    const fs::path path = fs::temp_directory_path() /
                          ("xandrel-picture-" + std::to_string(getpid()) + "-" + std::to_string(seed) + ".bmp");
    CImage image;
    image.Attach(bitmap);
    EXPECT_EQ(image.Save(path.c_str()), S_OK);
    image.Detach();
    DeleteObject(bitmap);
    Bytes bytes = FileBytes(path);
    fs::remove(path);
    return bytes;
}

// The pixels of an image file as the image class loads them (COLORREF values, rows top down).
inline std::vector<COLORREF> Pixels(const std::string& windowsPath, int* width = nullptr, int* height = nullptr) {
    CImage image;
    if (FAILED(image.Load(windowsPath.c_str()))) return {};
    const int w = image.GetWidth(), h = image.GetHeight();
    std::vector<BYTE> bits(size_t(w) * h * 4);
    GetBitmapBits(image, LONG(bits.size()), bits.data());
    std::vector<COLORREF> pixels;
    for (size_t i = 0; i < bits.size(); i += 4) pixels.push_back(RGB(bits[i + 2], bits[i + 1], bits[i]));
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}

inline Bytes GzipMember(const Bytes& data) {
    std::vector<uint8_t> out;
    EXPECT_EQ(JwGzip(data.data(), data.size(), out, nullptr), JwGzipResult::kDone);
    return Bytes(out.begin(), out.end());
}

// One entry of an image section.
struct SectionEntry {
    std::string name;
    Bytes data;
};

inline Bytes ImageSection(const std::vector<SectionEntry>& entries) {
    ByteBuilder b;
    b.Dword(uint32_t(entries.size()));
    for (const SectionEntry& e : entries) b.ShortString(e.name).Dword(uint32_t(e.data.size())).Append(e.data);
    return b.Get();
}

inline Bytes Joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An image entity's box (left, top, right, bottom) and crop rectangle.
struct ImageBox {
    double left, top, right, bottom;
    double crop[4];
};

inline ImageBox BoxOf(const uint8_t* record) {
    namespace hr = host_record;
    ImageBox box{hr::Get<double>(record, hr::kImageBox),
                 hr::Get<double>(record, hr::kImageBox + 8),
                 hr::Get<double>(record, hr::kImageBox + 16),
                 hr::Get<double>(record, hr::kImageBox + 24),
                 {}};
    for (int i = 0; i < 4; ++i) box.crop[i] = hr::Get<double>(record, hr::kCorner1 + 8 * i);
    return box;
}

inline std::string StringAt(const uint8_t* record, size_t offset) {
    const auto* text = reinterpret_cast<const char*>(host_record::Get<uint64_t>(record, offset));
    return text ? std::string(text) : std::string();
}

// A picture element of an SVG: where and how large ("<g transform=...><image ... height=...")
// and the bytes of its data URI.
struct SvgPicture {
    std::string placement;
    Bytes data;
};

// The bitmap pictures of an SVG, in the order drawn.
inline std::vector<SvgPicture> PicturesOf(const std::string& svg) {
    static const std::string kUri = "href=\"data:image/bmp;base64,";
    static const std::string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<SvgPicture> pictures;
    for (size_t image = svg.find("<image "); image != std::string::npos; image = svg.find("<image ", image + 1)) {
        const size_t group = svg.rfind("<g ", image);
        const size_t href = svg.find(kUri, image);
        if (group == std::string::npos || href == std::string::npos) continue;
        const size_t from = href + kUri.size(), to = svg.find('"', from);
        Bytes data;
        uint32_t bits = 0;
        int count = 0;
        for (size_t i = from; i < to && svg[i] != '='; ++i) {
            bits = bits << 6 | uint32_t(kDigits.find(svg[i]));
            if ((count += 6) >= 8) data.push_back(uint8_t(bits >> (count -= 8)));
        }
        pictures.push_back({svg.substr(group, href - group), data});
    }
    return pictures;
}

// The first of them; an empty one when there is none.
inline SvgPicture PictureOf(const std::string& svg) {
    const std::vector<SvgPicture> pictures = PicturesOf(svg);
    return pictures.empty() ? SvgPicture{} : pictures.front();
}

}  // namespace jwtest
