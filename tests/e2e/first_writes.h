// What the library rights_at_first_write.cc notes of korvan's writes: who could open each file,
// and its folder, as its first byte went in.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace first_writes {

struct FirstWrite {
    mode_t mode = 0;    // the file's rights then
    mode_t folder = 0;  // its folder's
    std::string path;
};

// The shell's words that load the library into korvan, its notes going to `log`.
inline std::string Noted(const std::string& log) {
    return "KORVAN_TEST_WRITES='" + log + "' LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_rights_at_first_write.so ";
}

// The first writes noted in `log` into files below `folder`.
inline std::vector<FirstWrite> Below(const std::string& log, const std::string& folder) {
    std::vector<FirstWrite> writes;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 11 || line.compare(10, folder.size() + 1, folder + "/") != 0) continue;
        writes.push_back({mode_t(std::stoul(line.substr(0, 4), nullptr, 8)),
                          mode_t(std::stoul(line.substr(5, 4), nullptr, 8)), line.substr(10)});
    }
    return writes;
}

}  // namespace first_writes
