// The one whole-file reader of the end-to-end tests: a file's bytes as they lie on the disk.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace file_bytes {

// Every byte of the file, as text (std::string) or as bytes (a vector of bytes); empty when the
// file cannot be opened, so that a missing output shows as a mismatch of its own. Read in blocks:
// the tests' own code is not optimised, and a byte at a time takes seconds for a saved store.
template <typename Bytes = std::string>
Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    Bytes bytes;
    char block[65536];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        bytes.insert(bytes.end(), block, block + in.gcount());
    }
    return bytes;
}

}  // namespace file_bytes
