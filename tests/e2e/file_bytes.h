// The one whole-file reader of the end-to-end tests: a file's bytes as they lie on the disk.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace file_bytes {

// Every byte of the file, as text (std::string) or as bytes (a vector of bytes); empty when the
// file cannot be opened, so that a missing output shows as a mismatch of its own.
template <typename Bytes = std::string>
Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace file_bytes
