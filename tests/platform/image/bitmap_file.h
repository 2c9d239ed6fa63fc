// Bitmap files put together byte by byte: 24-bit pixels stored bottom up, as most writers store
// them, or top down (the height stored negative), which no writer of ours makes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bitmap_file {

struct Rgb {
    uint8_t r, g, b;
};

// A 24-bit bitmap file of `rows`, given top row first (each as wide as the first), stored in the
// order asked: every row padded to four bytes, each pixel blue, green, red.
inline std::string Bitmap24(const std::vector<std::vector<Rgb>>& rows, bool topDown) {
    const int32_t width = int32_t(rows.front().size()), height = int32_t(rows.size());
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    std::string bytes(54, '\0');
    const auto put = [&bytes](size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, uint32_t(54 + stride * size_t(height)), 4);
    put(10, 54, 4);  // where the pixels start
    put(14, 40, 4);  // the size of the information header
    put(18, uint32_t(width), 4);
    put(22, uint32_t(topDown ? -height : height), 4);
    put(26, 1, 2);   // planes
    put(28, 24, 2);  // bits per pixel
    put(34, uint32_t(stride * size_t(height)), 4);
    for (int32_t stored = 0; stored < height; ++stored) {
        const std::vector<Rgb>& row = rows[size_t(topDown ? stored : height - 1 - stored)];
        std::string line(stride, '\0');
        for (size_t x = 0; x < row.size(); ++x) {
            line[3 * x] = char(row[x].b);
            line[3 * x + 1] = char(row[x].g);
            line[3 * x + 2] = char(row[x].r);
        }
        bytes += line;
    }
    return bytes;
}

}  // namespace bitmap_file
