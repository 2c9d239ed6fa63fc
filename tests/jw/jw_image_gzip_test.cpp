// The gzip layer of the image section: members inflated one after the other into one output,
// damaged and oversized streams refused, a stop honoured, and the member written readable by
// zlib's own gzip file reader.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "jw/jw_image_gzip.h"
#include "jw_image_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Sample(size_t n, uint32_t seed) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = uint8_t(i % 7 == 0 ? seed >> 16 : i / 64);  // compressible, not trivial
    }
    return bytes;
}

Bytes Gzip(const Bytes& data) {
    Bytes out;
    EXPECT_EQ(JwGzip(data.data(), data.size(), out, nullptr), JwGzipResult::kDone);
    return out;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What zlib's gzip file reader makes of the bytes (it reads concatenated members too).
// The file lies in a folder of this test's own: CTest runs the tests of this file side by side.
Bytes ReadWithGzread(const Bytes& stream) {
    const jwtest::ScopedFolder folder;
    const std::filesystem::path path = folder.Path() / "stream.gz";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), long(stream.size()));
    gzFile file = gzopen(path.c_str(), "rb");
    Bytes out;
    uint8_t buffer[1000];
    for (int n; file != nullptr && (n = gzread(file, buffer, sizeof buffer)) > 0;)
        out.insert(out.end(), buffer, buffer + n);
    if (file != nullptr) gzclose(file);
    return out;
}

TEST(JwImageGzip, WritesOneMemberThatZlibsGzipReaderTakes) {
    const Bytes data = Sample(20000, 7);
    const Bytes packed = Gzip(data);
    ASSERT_GT(packed.size(), 18u);
    EXPECT_EQ(packed[0], 0x1F);
    EXPECT_EQ(packed[1], 0x8B);
    EXPECT_EQ(packed[2], 8);  // deflate
    EXPECT_LT(packed.size(), data.size());
    EXPECT_EQ(ReadWithGzread(packed), data);
    // The trailer holds the length of the input.
    const size_t n = packed.size();
    EXPECT_EQ(uint32_t(packed[n - 4] | packed[n - 3] << 8 | packed[n - 2] << 16 | uint32_t(packed[n - 1]) << 24),
              20000u);
    // The input taken is told after each chunk of 4096 bytes (the export steps its progress by it).
    std::vector<size_t> taken;
    Bytes again;
    ASSERT_EQ(JwGzip(data.data(), data.size(), again, nullptr, [&](size_t n) { taken.push_back(n); }),
              JwGzipResult::kDone);
    EXPECT_EQ(taken, (std::vector<size_t>{4096, 8192, 12288, 16384, 20000}));
    EXPECT_EQ(again, packed);
}

TEST(JwImageGzip, InflatesConcatenatedMembersIntoOneOutput) {
    const Bytes first = Sample(9000, 1), second = Sample(5000, 2), third = Bytes{};
    for (const Bytes& stream :
         {Gzip(first), Concat(Gzip(first), Gzip(second)), Concat(Concat(Gzip(first), Gzip(third)), Gzip(second))}) {
        Bytes out;
        ASSERT_EQ(JwGunzip(stream.data(), stream.size(), out, kJwInflateLimit, nullptr), JwGzipResult::kDone);
        const Bytes expected = stream.size() == Gzip(first).size() ? first : Concat(first, second);
        EXPECT_EQ(out, expected);
        EXPECT_EQ(ReadWithGzread(stream), expected);
    }
}

TEST(JwImageGzip, RefusesWhatIsNoCompleteSequenceOfMembers) {
    const Bytes good = Gzip(Sample(3000, 3));
    Bytes cut = good;
    cut.erase(cut.end() - 5, cut.end());
    Bytes damaged = good;
    damaged[20] ^= 0xFF;
    Bytes crc = good;
    crc[crc.size() - 6] ^= 0x01;
    const Bytes trailing = Concat(good, Bytes{'x', 'y', 'z'});
    const Bytes plain = Sample(100, 4);
    for (const Bytes& stream : {Bytes{}, cut, damaged, crc, trailing, plain}) {
        Bytes out;
        EXPECT_EQ(JwGunzip(stream.data(), stream.size(), out, kJwInflateLimit, nullptr), JwGzipResult::kBroken)
            << stream.size();
    }
}

TEST(JwImageGzip, StopsBeforeTheOutputPassesTheLimit) {
    const Bytes zeros(100000, 0);
    const Bytes packed = Gzip(zeros);
    EXPECT_LT(packed.size(), 1000u);  // a small entry that would inflate a hundredfold
    Bytes out;
    EXPECT_EQ(JwGunzip(packed.data(), packed.size(), out, 99999, nullptr), JwGzipResult::kTooLarge);
    EXPECT_LE(out.size(), 99999u);
    EXPECT_EQ(JwGunzip(packed.data(), packed.size(), out, 100000, nullptr), JwGzipResult::kDone);
    EXPECT_EQ(out, zeros);
}

TEST(JwImageGzip, HonoursAStopInEitherDirection) {
    const Bytes data = Sample(50000, 5);
    const Bytes packed = Gzip(data);
    int polls = 0;
    const JwGzipStop stopAtThird = [&polls] { return ++polls >= 3; };
    Bytes out;
    EXPECT_EQ(JwGunzip(packed.data(), packed.size(), out, kJwInflateLimit, stopAtThird), JwGzipResult::kStopped);
    polls = 0;
    EXPECT_EQ(JwGzip(data.data(), data.size(), out, stopAtThird), JwGzipResult::kStopped);
    EXPECT_EQ(polls, 3);
}

}  // namespace
