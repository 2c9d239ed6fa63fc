// The words of a path korvan cannot look at, from the system's error at that path.
#include "hostsim/korvan_paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace hostsim {

// Turns an errno value into words; the functions below hand it each error they do not word
// themselves. They pass errno as an argument straight after the failed call, before another call
// can change it.
std::string KorvanPathErrorWords(int error, const std::string& path) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "permission denied: " + path;
        // A full disk or a spent quota is told without the path, unlike the other causes.
        case ENOSPC:
        case EDQUOT:
            return "no space left on device";
        default: {
            // The system's own words, with a small first letter as korvan's lines have them.
            std::string cause = std::strerror(error);
            // Only an ASCII capital is lowered, by its distance from 'A', so "File name too long"
            // becomes "file name too long".
            if (!cause.empty() && cause[0] >= 'A' && cause[0] <= 'Z')
                cause[0] = static_cast<char>(cause[0] - 'A' + 'a');
            return cause + ": " + path;
        }
    }
}

std::string KorvanUnlookableReason(const std::string& path) {
    struct stat st;
    // errno is read only once stat has failed. A link whose target is gone gives ENOENT, so it
    // counts as nothing there.
    if (stat(path.c_str(), &st) == 0 || errno == ENOENT || errno == ENOTDIR) {
        return {};
    }
    return KorvanPathErrorWords(errno, path);
}

std::string KorvanNoFileReason(const std::string& path, const std::string& missing) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        // Anything but a regular file gets the `missing` words, a pipe too, which is why
        // KorvanNoInputReason lets pipes through before it asks here.
        return S_ISREG(st.st_mode) ? std::string() : missing + ": " + path;
    }
    return errno == ENOENT || errno == ENOTDIR ? missing + ": " + path : KorvanPathErrorWords(errno, path);
}

std::string KorvanAbsolutePath(const std::string& path, int& error) {
    std::error_code failed;
    const std::filesystem::path absolute =
        path.empty() ? std::filesystem::path() : std::filesystem::absolute(path, failed);
    error = path.empty() ? EINVAL : failed.value();
    return error != 0 ? std::string() : absolute.string();
}

std::string KorvanNoAbsolutePathWords(int error, const std::string& path) {
    // ENOENT speaks of the current folder, not of `path`, which need not exist to be made
    // absolute.
    return error == ENOENT ? "no current folder (it was removed): " + path : KorvanPathErrorWords(error, path);
}

}  // namespace hostsim
