// A folder of its own for a test, removed at the end, with its paths in Windows form and a
// whole-file read.
#pragma once

#include <windows.h>

#include <afx.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/xandrel_conv_XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        root_ = pattern;
    }
    ~TempFolder() { std::filesystem::remove_all(root_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path Path(const std::string& relative) const { return root_ / relative; }
    // The Windows form of a path below the folder.
    CString Windows(const std::string& relative) const {
        return CString(Win32UnmapPath(Path(relative).string()).c_str());
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(Path(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path root_;
};
