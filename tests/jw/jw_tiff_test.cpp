// The TIFF header reader: byte orders, SHORT and LONG sizes, resolutions as whole quotients, the
// unit flag, and files that end early or carry a zero resolution.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jw/jw_tiff.h"
#include "jw_image_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Entry {
    uint16_t tag, type;
    uint32_t value;  // SHORT values in the first two bytes of the field
};

// A TIFF file: header, one directory at offset 8, then the RATIONAL values it points at.
class TiffWriter {
public:
    explicit TiffWriter(bool big, const char* order = nullptr) : m_big(big) {
        const char* mark = order ? order : (big ? "MM" : "II");
        m_bytes = {uint8_t(mark[0]), uint8_t(mark[1])};
        Word(42);
        Dword(8);
    }
    Bytes Build(const std::vector<Entry>& entries,
                const std::vector<std::pair<uint16_t, std::pair<uint32_t, uint32_t>>>& rationals = {}) {
        Bytes out = m_bytes;
        std::swap(out, m_bytes);
        const uint32_t valuesAt = 8 + 2 + 12 * uint32_t(entries.size() + rationals.size()) + 4;
        Word(uint16_t(entries.size() + rationals.size()));
        for (const Entry& e : entries) {
            Word(e.tag);
            Word(e.type);
            Dword(1);
            if (e.type == 3) {
                Word(uint16_t(e.value));
                Word(0);
            } else {
                Dword(e.value);
            }
        }
        for (size_t i = 0; i < rationals.size(); ++i) {
            Word(rationals[i].first);
            Word(5);
            Dword(1);
            Dword(valuesAt + 8 * uint32_t(i));
        }
        Dword(0);  // no next directory
        for (const auto& r : rationals) {
            Dword(r.second.first);
            Dword(r.second.second);
        }
        std::swap(out, m_bytes);
        return out;
    }

private:
    // Byte by byte: GCC 12 falsely reports an insert of a list into a two-byte vector as a copy
    // past its bounds (-Warray-bounds).
    void Word(uint16_t v) {
        const uint8_t high = uint8_t(v >> 8), low = uint8_t(v);
        m_bytes.push_back(m_big ? high : low);
        m_bytes.push_back(m_big ? low : high);
    }
    void Dword(uint32_t v) {
        if (m_big) {
            Word(uint16_t(v >> 16));
            Word(uint16_t(v));
        } else {
            Word(uint16_t(v));
            Word(uint16_t(v >> 16));
        }
    }
    bool m_big;
    Bytes m_bytes;
};

struct Read {
    int result;
    JwTiffInfo info;
};

// The file lies in a folder of this test's own: CTest runs the tests of this file side by side.
Read ReadBytes(const Bytes& bytes) {
    const jwtest::ScopedFolder folder;
    const std::filesystem::path path = folder.Path() / "picture.tif";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    Read read{};
    read.result = JwReadTiffInfo(path.c_str(), read.info);
    return read;
}

TEST(JwTiff, ReadsSizeAndResolutionInEitherByteOrder) {
    struct Case {
        const char* name;
        Bytes file;
        int result, width, height, xRes, yRes, unitFlag;
    };
    const Case cases[] = {
        {"big-endian, SHORT width, LONG height",
         TiffWriter(true).Build({{256, 3, 640}, {257, 4, 480}}, {{282, {300, 1}}, {283, {300, 1}}}), 1, 640, 480, 300,
         300, 1},
        {"little-endian without resolutions", TiffWriter(false).Build({{256, 4, 20}, {257, 3, 10}}), 1, 20, 10, 96, 96,
         1},
        {"whole quotients; 1/3 is 0 and then 96",
         TiffWriter(false).Build({{256, 4, 1}, {257, 4, 1}}, {{282, {600, 2}}, {283, {1, 3}}}), 1, 1, 1, 300, 96, 1},
        {"centimetres set the unit flag only",
         TiffWriter(true).Build({{256, 3, 5}, {257, 3, 5}, {296, 3, 3}}, {{282, {118, 1}}}), 1, 5, 5, 118, 96, 0},
        {"neither II nor MM reads as big-endian", TiffWriter(true, "XX").Build({{256, 3, 7}, {257, 3, 8}}), 1, 7, 8, 96,
         96, 1},
        {"a width of another field type stays 0", TiffWriter(false).Build({{256, 5, 9}, {257, 3, 8}}), 0, 0, 8, 96, 96,
         1},
        {"a LONG height from 2^31 up is no size", TiffWriter(false).Build({{256, 4, 20}, {257, 4, 0xFFFFFFFF}}), 0, 20,
         -1, 96, 96, 1},
    };
    for (const Case& c : cases) {
        const Read r = ReadBytes(c.file);
        EXPECT_EQ(r.result, c.result) << c.name;
        EXPECT_EQ(r.info.width, c.width) << c.name;
        EXPECT_EQ(r.info.height, c.height) << c.name;
        EXPECT_EQ(r.info.xResolution, c.xRes) << c.name;
        EXPECT_EQ(r.info.yResolution, c.yRes) << c.name;
        EXPECT_EQ(r.info.unitFlag, c.unitFlag) << c.name;
    }
}

// Whatever goes wrong, the caller gets 0 and resolutions it can divide by.
TEST(JwTiff, AShortOrBrokenFileAnswers0WithTheDefaultResolution) {
    const Bytes whole = TiffWriter(false).Build({{256, 3, 640}, {257, 3, 480}}, {{282, {300, 1}}, {283, {300, 1}}});
    struct Case {
        std::string name;
        Bytes file;
        int xRes;  // what was read before the failure stays
    };
    std::vector<Case> cases;
    for (size_t cut : {size_t(0), size_t(5), size_t(9), size_t(20), size_t(40)}) {
        cases.push_back({"cut at " + std::to_string(cut), Bytes(whole.begin(), whole.begin() + long(cut)), 96});
    }
    cases.push_back({"cut inside the second rational", Bytes(whole.begin(), whole.end() - 4), 300});
    cases.push_back({"zero denominator", TiffWriter(true).Build({{256, 3, 5}, {257, 3, 5}}, {{282, {300, 0}}}), 96});
    Bytes far = TiffWriter(false).Build({{256, 3, 5}, {257, 3, 5}});
    far[4] = 0xF0;
    far[5] = 0xFF;
    cases.push_back({"directory far past the end", far, 96});
    for (const Case& c : cases) {
        const Read r = ReadBytes(c.file);
        EXPECT_EQ(r.result, 0) << c.name;
        EXPECT_EQ(r.info.xResolution, c.xRes) << c.name;
        EXPECT_EQ(r.info.yResolution, 96) << c.name;
    }
    JwTiffInfo info;
    EXPECT_EQ(JwReadTiffInfo("/no/such/file.tif", info), 0);
    EXPECT_EQ(info.xResolution, 96);
}

TEST(JwTiff, WordsAndDoubleWordsInFileOrder) {
    const uint8_t bytes[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(JwTiffWord(bytes, kJwTiffLittleEndian), 0x3412);
    EXPECT_EQ(JwTiffWord(bytes, kJwTiffBigEndian), 0x1234);
    EXPECT_EQ(JwTiffDword(bytes, kJwTiffLittleEndian), 0x78563412u);
    EXPECT_EQ(JwTiffDword(bytes, kJwTiffBigEndian), 0x12345678u);
}

}  // namespace
