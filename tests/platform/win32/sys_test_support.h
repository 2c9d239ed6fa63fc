// A scratch folder per test for the system-service tests, removed with everything in it, small
// file helpers that read and write exact bytes, and pairs of letters that Windows' file system
// takes for one or keeps apart.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <string>

namespace win32test {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "win32sys_XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Two spellings of a name (UTF-8) and whether Windows' upcase table makes them one: a small letter
// and its capital from each part of the Basic Multilingual Plane that has them (some take more or
// fewer bytes in UTF-8 than their capitals), and letters the table keeps apart from a capital
// that is another letter's, or that have none, or lie past the plane.
struct CasePair {
    const char* small;
    const char* capital;
    bool folds;
};

inline constexpr CasePair kCasePairs[] = {
    {"a", "A", true},       {"é", "É", true},    {"ÿ", "Ÿ", true},   {"ł", "Ł", true},
    {"ơ", "Ơ", true},       {"ư", "Ư", true},    {"ǆ", "Ǆ", true},   {"ǵ", "Ǵ", true},
    {"ƃ", "Ƃ", true},       {"ȿ", "Ȿ", true},                                           // 2 bytes and 3
    {"ə", "Ə", true},       {"ɛ", "Ɛ", true},    {"ʃ", "Ʃ", true},   {"ɐ", "Ɐ", true},  // 2 bytes and 3
    {"ͱ", "Ͱ", true},       {"σ", "Σ", true},    {"ς", "Σ", true},   {"ϲ", "Ϲ", true},
    {"ϗ", "Ϗ", true},       {"ж", "Ж", true},    {"ѡ", "Ѡ", true},   {"ԯ", "Ԯ", true},
    {"ա", "Ա", true},       {"ֆ", "Ֆ", true},    {"ა", "Ა", true}, {"ᏸ", "Ᏸ", true},
    {"ᵹ", "Ᵹ", true},       {"ẁ", "Ẁ", true},    {"ἀ", "Ἀ", true},   {"ὠ", "Ὠ", true},
    {"ᾀ", "ᾈ", true},       {"ᾳ", "ᾼ", true},    {"ⅎ", "Ⅎ", true},   {"ⅰ", "Ⅰ", true},
    {"ↄ", "Ↄ", true},       {"ⓐ", "Ⓐ", true},    {"ⰰ", "Ⰰ", true},   {"ⱥ", "Ⱥ", true},  // 3 bytes and 2
    {"ⲁ", "Ⲁ", true},       {"ⴀ", "Ⴀ", true},    {"ꙁ", "Ꙁ", true},   {"ꜳ", "Ꜳ", true},
    {"ꞔ", "Ꞔ", true},   {"ꭰ", "Ꭰ", true},  {"ａ", "Ａ", true}, {"ı", "I", false},
    {"ı", "i", false},      {"ſ", "S", false},   {"µ", "Μ", false},  // the micro sign and the Greek capital
    {"k", "\u212A", false},                                          // the Kelvin sign
    {"å", "\u212B", false},                                          // the Angstrom sign
    {"ǅ", "Ǆ", false},      {"ǅ", "ǆ", false},   {"ϐ", "Β", false},  {"ß", "SS", false},
    {"ß", "ẞ", false},      {"ぁ", "あ", false}, {"ａ", "A", false}, {"Ａ", "A", false},
    {"𐐨", "𐐀", false},  // past the plane
};

}  // namespace win32test
