// The store loaded before a drawing verb and the store and picture written after it; a file is
// written whole under a temporary name, removed when the run is interrupted, and renamed over its
// target only once it is complete.
#include "hostsim/korvan_store_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>

#include "host/host_entity_record.h"
#include "hostsim/host_state.h"
#include "hostsim/korvan_inputs.h"
#include "hostsim/korvan_interrupt.h"
#include "hostsim/korvan_paths.h"
#include "hostsim/korvan_pipes.h"
#include "hostsim/korvan_shown.h"
#include "hostsim/memory_reserve.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_input.h"
#include "hostsim/store_json.h"
#include "hostsim/store_svg.h"

namespace hostsim {

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;

// What a file's text is gathered into before it is written.
constexpr size_t kWriteBuffer = size_t{1} << 20;

// The part of a folder's path that is there but no folder (a file on the way), where the system
// found one (ENOTDIR): the folder itself, or the deepest part of its path that is there.
fs::path NotAFolder(fs::path folder) {
    std::error_code unlooked;
    while (!fs::exists(folder, unlooked) && folder.has_relative_path()) {
        folder = folder.parent_path();
    }
    return folder;
}

// Why a file could not be made or written, in the words a drawing not written gets.
std::string WriteFailureWords(int error, const fs::path& target) {
    const std::string folder = target.parent_path().string();
    switch (error) {
        case ENOENT:
            return "no such folder: " + folder;
        case ENOTDIR:
            return "not a folder: " + NotAFolder(target.parent_path()).string();
        case EACCES:
        case EPERM:
            return "permission denied: " + folder;
        case ENOSPC:
        case EDQUOT:
            return "no space left on device";
        case EFBIG:
            return "file too large: over the file size limit of this process";
        case EROFS:
            return "a read-only file system: " + folder;
        case EISDIR:
            return "a folder, not a file: " + target.string();
        default:
            return KorvanPathErrorWords(error, target.string());
    }
}

// The images of the store's drawings whose pictures the host's library holds: the store keeps each
// image's frame and names but not its picture, so an export of the saved store has none of them.
size_t PicturesLeftOut(SimHost& host) {
    size_t pictures = 0;
    for (uint64_t drawing : host.Drawings().Handles()) {
        for (uint64_t entity : host.Entities().Handles(drawing)) {
            const uint8_t* record = host.Entities().Record(entity);
            pictures += hr::Type(record) == hr::kImage &&
                                host.State().images.File(hr::Get<uint64_t>(record, hr::kImageValue)) != nullptr
                            ? 1
                            : 0;
        }
    }
    return pictures;
}

// The line that says the store is saved, and what of the drawings it leaves out.
std::string StoreSavedLine(SimHost& host, const std::string& path) {
    const size_t pictures = PicturesLeftOut(host);
    if (pictures == 0) {
        return "store saved: " + KorvanShown(path) + "\n";
    }
    return "store saved: " + KorvanShown(path) + " (without the pictures of " + std::to_string(pictures) +
           (pictures == 1 ? " image" : " images") + ": the store does not keep pictures)\n";
}

// Writes `bytes` to the file unless an earlier write failed; `failure` becomes the error of a write
// that fails.
void WriteAll(int fd, std::string_view bytes, int& failure) {
    for (size_t done = 0; failure == 0 && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        failure = n > 0 ? 0 : n < 0 ? errno : ENOSPC;
        done += failure == 0 ? static_cast<size_t>(n) : 0;
    }
}

// Draws the current drawing into the SVG file; the reason when it cannot.
std::string WriteSvg(SimHost& host, const KorvanStoreOptions& store) {
    const uint64_t drawing = host.Drawings().Current();
    if (drawing == 0) {
        return "no current drawing to draw into " + store.svg;
    }
    SvgOptions options;
    options.blackBackground = store.black;
    SvgDrawn drawn;
    const std::string picture = RenderDrawingSvg(host, drawing, options, &drawn);
    std::string line = "drawing drawn: " + KorvanShown(store.svg) + " (" + std::to_string(drawn.shapes) + " shapes, " +
                       std::to_string(drawn.skipped) + " entities of other kinds";
    if (drawn.onHiddenLayers > 0) {
        line += ", " + std::to_string(drawn.onHiddenLayers) + " on hidden layers not drawn";
    }
    if (drawn.settingsTexts > 0) {
        line += ", " + std::to_string(drawn.settingsTexts) + " settings texts not drawn";
    }
    const auto text = [&picture](const std::function<void(std::string_view)>& out) { out(picture); };
    if (const std::string why = KorvanWriteFileAtomically(store.svg, text, line + ")\n"); !why.empty()) {
        return "cannot write the drawing " + store.svg + ": " + why;
    }
    return {};
}

// Writes the text to the file as it is made, gathered into a buffer of its own (a piece larger than
// the buffer goes straight to the file); after a failed write the rest is made but not written.
// The error of the write that failed, 0 when every write went through.
int WriteText(int fd, const KorvanFileText& text) {
    int failure = 0;
    std::string buffer;
    buffer.reserve(kWriteBuffer);
    text([&](std::string_view piece) {
        if (buffer.size() + piece.size() > kWriteBuffer) {
            WriteAll(fd, buffer, failure);
            buffer.clear();
        }
        if (piece.size() > kWriteBuffer) {
            WriteAll(fd, piece, failure);
        } else if (failure == 0) {
            buffer += piece;
        }
    });
    WriteAll(fd, buffer, failure);
    return failure;
}

// Writes the text into a device or a pipe as it stands (waiting for a reader, as a shell's
// redirection does), which a file put in its place would not be, opened in the folder the walk
// reached (Win32OpenWalkedName: a pipe another user put in a shared folder is not written into);
// into korvan's own descriptor `own` (not -1) as it stands, after what korvan printed before it:
// where the descriptor stands in its file, at the end where the shell opened it to append.
std::string WriteInto(const fs::path& target, const Win32WalkedName* walked, int own, const KorvanFileText& text,
                      const std::string& line) {
    const int fd = own >= 0 ? own : Win32OpenWalkedName(*walked, O_WRONLY | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) {
        return WriteFailureWords(errno, target);
    }
    if (own >= 0) {
        std::fflush(stdout);
    }
    int failure = 0;
    try {
        failure = WriteText(fd, text);
    } catch (...) {
        if (own < 0) close(fd);
        throw;
    }
    failure = own < 0 && close(fd) != 0 && failure == 0 ? errno : failure;
    KorvanSayOwedLine([&] {
        if (failure == 0) {
            std::fputs(line.c_str(), stdout);
        }
    });
    return failure == 0 ? std::string() : WriteFailureWords(failure, target);
}

// A new file beside a target, made in the folder the walk to the target reached, by a name there:
// removed through that folder unless it was put in place, wherever the folder has been moved
// meanwhile. Made and noted for removal at once, so that an interrupt, whenever it comes, removes it.
class FileBeside {
public:
    explicit FileBeside(const Win32WalkedName& target) : target_(target), name_("." + target.name + ".korvan-XXXXXX") {
        try {
            fd_ = KorvanMakeTemporaryFileAt(target_.folder, name_);
            error_ = fd_ < 0 ? errno : 0;
            made_ = fd_ >= 0 && fstat(fd_, &file_) == 0;
        } catch (...) {
            Remove();
            throw;
        }
    }
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;
    ~FileBeside() { Remove(); }

    // Why the file could not be made (an errno), 0 when it was.
    int Error() const { return error_; }
    int Descriptor() const { return fd_; }

    // Gives the file what the target was (Win32KeepWalkedFileMode: the file the walk reached, its
    // owner, group, access list and mode, never a wider access; or the mode of a new file here),
    // and, unless `failure` says a write failed or that cannot be given, renames it over the target
    // in that folder (Win32PutWalkedInPlace, which syncs it first, its data then safe, and the
    // folder after), then closes it; the error that kept it from its place, 0 when it is in place.
    int PutInPlace(int failure) {
        errno = 0;
        if (!Win32KeepWalkedFileMode(fd_, target_) && failure == 0) failure = errno != 0 ? errno : EIO;
        failure =
            failure == 0 && !Win32PutWalkedInPlace(target_, fd_, target_.folder, name_.c_str(), TRUE) ? errno : failure;
        placed_ = failure == 0;
        close(fd_);
        fd_ = -1;
        return failure;
    }

private:
    // Closes what it holds, and removes the file unless it was put in place: where it was made, and
    // only while its name there still holds the file made.
    void Remove() {
        if (fd_ >= 0) close(fd_);
        if (made_) {
            struct stat now {};
            if (!placed_ && fstatat(target_.folder, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                now.st_dev == file_.st_dev && now.st_ino == file_.st_ino) {
                unlinkat(target_.folder, name_.c_str(), 0);
            }
            KorvanForgetTemporaryFileAt(target_.folder, name_);
        }
    }

    const Win32WalkedName& target_;
    std::string name_;
    int fd_ = -1;
    struct stat file_ {};  // the file made, by its device and inode
    int error_ = 0;
    bool made_ = false;
    bool placed_ = false;
};

// Writes the text to a new file beside the target and renames it over the target. What `text`
// throws leaves no file made.
std::string WriteBesideAndRename(const Win32WalkedName& walked, const fs::path& target, const KorvanFileText& text,
                                 const std::string& line) {
    FileBeside file(walked);
    if (file.Error() != 0) {
        return WriteFailureWords(file.Error(), target);
    }
    int failure = WriteText(file.Descriptor(), text);
    // The line is owed from here on: an interrupt says it if this file is in place by then.
    struct stat made {};
    fstat(file.Descriptor(), &made);
    KorvanOweLine([folder = walked.folder, name = walked.name, line, made] {
        struct stat now;
        if (fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == made.st_dev &&
            now.st_ino == made.st_ino) {
            std::fputs(line.c_str(), stdout);
        }
    });
    failure = file.PutInPlace(failure);
    KorvanSayOwedLine([&] {
        if (failure == 0) {
            std::fputs(line.c_str(), stdout);
        }
    });
    return failure == 0 ? std::string() : WriteFailureWords(failure, target);
}

}  // namespace

std::string KorvanLoadStoreFile(SimHost& host, const std::string& path) {
    std::string error;
    if (KorvanNamesPipe(path)) {
        std::string text;
        if (const std::string why = KorvanReadPipedStore(path, text); !why.empty()) {
            return why;
        }
        if (!LoadStoreJsonText(host, text, error)) {
            return "cannot load the store " + path + ": " + error;
        }
        return {};
    }
    if (!LoadStoreJsonFile(host, path, error)) {
        return "cannot load the store " + path + ": " + error;
    }
    return {};
}

std::string KorvanLoadIfAsked(SimHost& host, const KorvanStoreOptions& store) {
    std::string error = store.load.empty() ? std::string() : KorvanLoadStoreFile(host, store.load);
    if (error.empty() && !store.input.empty() && !LoadInputScript(host, store.input, &error)) {
        return error;
    }
    return error;
}

std::string KorvanWriteFileAtomically(const std::string& path, const KorvanFileText& text, const std::string& line) {
    // A link is written through: the file it leads to is replaced, and the link stays. The path is
    // walked once; all that follows is done in the folder the walk reached, by the name there.
    int unfollowed = 0;
    KorvanWalkedFile file;
    const fs::path target = KorvanWalkToFile(path, file, unfollowed);
    if (unfollowed != 0) {
        return KorvanNoAbsolutePathWords(unfollowed, path);
    }
    const Win32WalkedName& walked = file.walked;
    if (walked.folder < 0) {
        return WriteFailureWords(walked.error, target);
    }
    // A name of an open descriptor of korvan's (/dev/stdout) takes the text as a stream does.
    if (walked.stream) {
        return WriteInto(path, nullptr, std::stoi(walked.name), text, line);
    }
    // A folder, or a name that ends in a separator ("." in the folder reached), is no file to
    // write: refused before anything is made. A file its owner made read-only, or one this user
    // may not write, is not replaced, as a drawing is not (renaming over it would need only the
    // folder's permission).
    struct stat existing;
    if (fstatat(walked.folder, walked.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(existing.st_mode)) return WriteFailureWords(EISDIR, target);
        if ((existing.st_mode & S_IWUSR) == 0) return "the file is read-only: " + target.string();
        if (faccessat(walked.folder, walked.name.c_str(), W_OK, 0) != 0) return "permission denied: " + target.string();
        // A device or a pipe is no file to replace: what is written goes into it.
        if (!S_ISREG(existing.st_mode)) return WriteInto(target, &walked, -1, text, line);
    }
    return WriteBesideAndRename(walked, target, text, line);
}

bool KorvanIsStandardOutput(const std::string& path) {
    // Where the report goes is no judgement of the output: the output's own walk judges it once,
    // when it is written, and nothing here opens a folder on its way.
    struct stat named {};
    struct stat out {};
    return stat(path.c_str(), &named) == 0 && fstat(STDOUT_FILENO, &out) == 0 && !S_ISCHR(named.st_mode) &&
           named.st_dev == out.st_dev && named.st_ino == out.st_ino;
}

int KorvanFinish(SimHost& host, const KorvanStoreOptions& store, int status, bool worthSaving) {
    if (status == kKorvanUsage || status == kKorvanStopped) {
        return status;
    }
    const bool asked = !store.save.empty() || !store.svg.empty();
    // A file left unfinished (the system gave no more memory) leaves the store and the picture
    // short of what was asked: neither is written, and an earlier one stays as it was.
    if (const std::string& why = KorvanRunUnfinished(); asked && !why.empty()) {
        for (const std::string& path : {store.save, store.svg}) {
            if (!path.empty()) {
                std::printf("%s: not written: %s\n", KorvanShown(path).c_str(), KorvanShown(why).c_str());
            }
        }
        return std::max(status, static_cast<int>(kKorvanErrors));
    }
    if (asked && !worthSaving) {
        for (const std::string& path : {store.save, store.svg}) {
            if (!path.empty()) {
                std::printf("%s: not written, nothing was made\n", KorvanShown(path).c_str());
            }
        }
        return std::max(status, static_cast<int>(kKorvanErrors));
    }
    // An earlier command may have used the reserve of memory up: the outputs are made with it.
    if (asked && !MemoryReserveTake(kKorvanMemoryReserve)) {
        ThrowOutOfMemory();
    }
    // Each output is written whatever became of the other, and each that is not says why.
    bool failed = false;
    if (!store.save.empty()) {
        const auto text = [&host](const std::function<void(std::string_view)>& out) { WriteStoreJson(host, out); };
        if (const std::string why = KorvanWriteFileAtomically(store.save, text, StoreSavedLine(host, store.save));
            !why.empty()) {
            std::fflush(stdout);
            std::fprintf(stderr, "korvan: cannot write the store %s: %s\n", KorvanShown(store.save).c_str(),
                         KorvanShown(why).c_str());
            failed = true;
        }
    }
    if (!store.svg.empty()) {
        if (const std::string error = WriteSvg(host, store); !error.empty()) {
            std::fflush(stdout);
            std::fprintf(stderr, "korvan: %s\n", KorvanShown(error).c_str());
            failed = true;
        }
    }
    return failed ? std::max(status, static_cast<int>(kKorvanErrors)) : status;
}

}  // namespace hostsim
