// Pipes named as inputs, read once to their end without waiting for a writer that is not there.
#include "hostsim/korvan_pipes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "hostsim/korvan_inputs.h"
#include "hostsim/korvan_interrupt.h"
#include "hostsim/korvan_paths.h"
#include "hostsim/korvan_remove_tree.h"
#include "hostsim/korvan_session.h"

namespace hostsim {

namespace {

namespace fs = std::filesystem;

constexpr size_t kPiece = size_t{1} << 16;
// The most first bytes a drawing's kind is known by ("jw_cad(c)data").
constexpr size_t kLongestStart = 13;

// The extension of a drawing whose bytes begin with `start`: ".jww" or ".jwc" as the reader
// compares the first bytes (without regard to case); empty when they begin as neither.
std::string DrawingKind(std::string_view start) {
    const auto begins = [&start](std::string_view signature) {
        return start.size() >= signature.size() &&
               KorvanAsciiLowerCase(std::string(start.substr(0, signature.size()))) == signature;
    };
    return begins("jwwdata") ? ".jww" : begins("jw_cad(c)data") ? ".jwc" : std::string();
}

// The name of a pipe's copy: the pipe's own name with the drawing's extension (the import takes a
// drawing's title from its file's name), or "drawing" where the plug-in could not be handed that.
std::string CopyName(const std::string& file, const std::string& kind) {
    const std::string name = fs::path(file).stem().string() + kind;
    std::string sjis;
    return KorvanToSjis(name, sjis) && !KorvanPathCutShort(sjis) ? name : "drawing" + kind;
}

// Writes all of `bytes` to `fd`; false with errno when a write fails.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            errno = n < 0 ? errno : ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

bool KorvanNamesPipe(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

std::string KorvanReadPipe(const std::string& path, const std::function<bool(std::string_view)>& piece) {
    // Opened without waiting for a writer; what is read is judged by the descriptor that reads it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return KorvanPathErrorWords(errno, path);
    }
    struct Closed {
        ~Closed() { close(fd); }
        int fd;
    } closed{fd};
    struct stat st;
    if (fstat(fd, &st) != 0) {
        return KorvanPathErrorWords(errno, path);
    }
    if (!S_ISFIFO(st.st_mode)) {
        return "not a pipe: " + path;
    }
    std::vector<char> buffer(kPiece);
    bool any = false;
    for (;;) {
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            any = true;
            if (!piece(std::string_view(buffer.data(), static_cast<size_t>(n)))) {
                return {};
            }
        } else if (n == 0) {
            // No writer holds the pipe open: one never did, or every one has closed it.
            return any ? std::string() : "a pipe with nothing to read: " + path;
        } else if (errno == EAGAIN) {
            // A writer holds it open and has written nothing yet: its bytes or its close end the wait.
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, -1) < 0 && errno != EINTR) {
                return KorvanPathErrorWords(errno, path);
            }
        } else if (errno != EINTR) {
            return KorvanPathErrorWords(errno, path);
        }
    }
}

std::string KorvanNoInputReason(const std::string& path, const std::string& missing) {
    return KorvanNamesPipe(path) ? std::string() : KorvanNoFileReason(path, missing);
}

std::string KorvanNoStoreReason(const std::string& path) { return KorvanNoInputReason(path, "no such store"); }

std::string KorvanCopyPipe(const std::string& path, const std::string& copy) {
    int fd = -1;
    KorvanMakeUnlessInterrupted(
        [&] { fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); });
    if (fd < 0) {
        return KorvanPathErrorWords(errno, copy);
    }
    int failure = 0;
    std::string reason = KorvanReadPipe(path, [&](std::string_view piece) {
        failure = WriteAll(fd, piece) ? 0 : errno;
        return failure == 0;
    });
    if (close(fd) != 0 && failure == 0) failure = errno;
    return !reason.empty() || failure == 0 ? reason : KorvanPathErrorWords(failure, copy);
}

std::string KorvanReadPipedStore(const std::string& path, std::string& text) {
    text.clear();
    return KorvanReadPipe(path, [&text](std::string_view piece) {
        text += piece;
        return true;
    });
}

KorvanDrawingInput::KorvanDrawingInput(const std::string& file) : path_(file) {
    if (!KorvanNamesPipe(file) || !KorvanTempFolderRefusal().empty()) {
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string temporary = tmp && *tmp ? tmp : "/tmp";
    std::string pattern = temporary + "/korvan-pipe-XXXXXX";
    if (!KorvanMakeTemporaryFolder(pattern)) {
        reason_ = "cannot copy the drawing of the pipe " + file + ": " + KorvanPathErrorWords(errno, temporary);
        return;
    }
    folder_ = pattern;
    try {
        Copy(file);
    } catch (...) {
        Remove();  // no memory while the pipe was read: the copy goes, and the run says why
        throw;
    }
}

void KorvanDrawingInput::Copy(const std::string& file) {
    // The kind by the pipe's name where it names one, else by the first bytes.
    const std::string named = KorvanAsciiLowerCase(fs::path(file).extension().string());
    const std::string given = named == ".jww" || named == ".jwc" ? named : std::string();
    std::string start;  // the first bytes, until the kind is known
    struct Copied {
        ~Copied() {
            if (fd >= 0) close(fd);
        }
        int fd = -1;
    } copied;
    int failure = 0;
    std::string refused;
    const auto into = [&](std::string_view piece) {
        if (copied.fd < 0) {
            start += piece;
            if (start.size() < kLongestStart && !piece.empty()) return true;
            const std::string kind = DrawingKind(start);
            if (kind.empty() || (!given.empty() && kind != given)) {
                refused = "not a JWW or JWC drawing (it does not begin as one): " + file;
                return false;
            }
            const std::string copy = folder_ + "/" + CopyName(file, kind);
            KorvanMakeUnlessInterrupted(
                [&] { copied.fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); });
            failure = copied.fd < 0 || !WriteAll(copied.fd, start) ? errno : 0;
            path_ = copy;
            return failure == 0;
        }
        failure = WriteAll(copied.fd, piece) ? 0 : errno;
        return failure == 0;
    };
    reason_ = KorvanReadPipe(file, into);
    // A drawing shorter than the longest first bytes is judged at the pipe's end.
    if (reason_.empty() && copied.fd < 0 && refused.empty() && failure == 0) {
        into(std::string_view());
    }
    if (copied.fd >= 0 && close(copied.fd) != 0 && failure == 0) failure = errno;
    copied.fd = -1;
    if (!refused.empty()) {
        reason_ = refused;
    } else if (failure != 0) {
        reason_ = "cannot copy the drawing of the pipe " + file + ": " + KorvanPathErrorWords(failure, folder_);
    }
    if (!reason_.empty()) {
        path_ = file;
    }
}

KorvanDrawingInput::~KorvanDrawingInput() { Remove(); }

void KorvanDrawingInput::Remove() noexcept {
    if (!folder_.empty()) {
        KorvanRemoveTree(folder_.c_str());
        KorvanForgetOnInterrupt(folder_);
        folder_.clear();
    }
}

}  // namespace hostsim
