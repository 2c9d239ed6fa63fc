// korvan convert: each drawing imported and exported again in one host, one file after the other
// (into the target folder under its own name, or, for one drawing, to the target file). Each
// file's report follows it as it finishes; a file that fails does not stop the batch, and a file
// not written says why in one line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "hostsim/korvan_drawings_done.h"
#include "hostsim/korvan_export.h"
#include "hostsim/korvan_import.h"
#include "hostsim/korvan_inputs.h"
#include "hostsim/korvan_interrupt.h"
#include "hostsim/korvan_paths.h"
#include "hostsim/korvan_pipes.h"
#include "hostsim/korvan_remove_tree.h"
#include "hostsim/korvan_shown.h"
#include "hostsim/korvan_store_files.h"
#include "hostsim/korvan_verb.h"

namespace hostsim {

namespace {

namespace fs = std::filesystem;

struct ConvertOptions {
    std::vector<std::string> paths;  // the drawings, then the target file or folder
    KorvanStoreOptions store;
};

// A target that is no folder korvan can look at is a file whose folder it must find; a target it
// cannot look at (a link to itself) is said as it is where several drawings need a folder.
std::string CheckTarget(const std::vector<std::string>& files, const std::string& target, bool toFolder) {
    if (!toFolder) {
        int unplaced = 0;
        const std::string folder = fs::path(KorvanAbsolutePath(target, unplaced)).parent_path().string();
        if (unplaced != 0) {
            return KorvanNoAbsolutePathWords(unplaced, target);
        }
        const bool several = files.size() > 1;
        if (const std::string why = several ? KorvanUnlookableReason(target) : std::string(); !why.empty()) {
            return why;
        }
        if (const std::string why = KorvanUnlookableReason(folder); !why.empty()) {
            return why;
        }
        if (several) {
            return "several drawings need a target folder: " + target;
        }
        std::error_code missing;
        if (!fs::is_directory(folder, missing)) {
            return "no folder for the target: " + target;
        }
    }
    if (KorvanWindowsPath(target).empty()) {
        return KorvanUnheldNameReason(target);
    }
    return {};
}

// Where a drawing of the batch is written: into the target folder under its own name, else the
// target file.
std::string OutputOf(const std::string& file, const std::string& target, bool toFolder) {
    return toFolder ? (fs::path(target) / fs::path(file).filename().replace_extension(".jww")).string() : target;
}

// No output may be one of the inputs: a drawing written over a drawing of the batch (the user's
// original, or one still to be read), or over the store, rules or script the run reads.
std::string CheckOutputsApart(const std::vector<std::string>& files, const std::string& target, bool toFolder,
                              const KorvanStoreOptions& store) {
    const std::vector<std::string> inputs = KorvanRunInputs(files, store);
    std::vector<std::string> drawings;
    for (const std::string& file : files) {
        drawings.push_back(OutputOf(file, target, toFolder));
    }
    const std::string reason = KorvanCheckOutputsApart(inputs, drawings, true);
    return reason.empty() ? KorvanCheckOutputsApart(inputs, KorvanStoreOutputs(store), false) : reason;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// The name the probe makes a file under for an output's name: the name itself, so the folder
// compares it with the others as it will compare the drawings. Where no folder that ignores case
// can be mounted, a test stands in for one with KORVAN_PROBE_FOLDS_CASE=1 in the environment:
// the name is then made as the platform folds it (every letter in upper case, as Windows' file
// system compares names, Win32FileNameFolded), and the rest of the probe is what it tests.
std::string ProbeName(const std::string& name) {
    const char* folds = std::getenv("KORVAN_PROBE_FOLDS_CASE");
    return folds != nullptr && std::string(folds) == "1" ? Win32FileNameFolded(name) : name;
}

// The probe's folder: made in the target folder under a name of its own and used only through
// its descriptor, never by its path, so that whatever another process puts under its name (a link
// to another folder) gets nothing made in it; removed the same way however the check ends, memory
// the system refused midway included, and when the run is interrupted.
class ProbeFolder {
public:
    explicit ProbeFolder(const std::string& target) : name_(".korvan-names-XXXXXX") {
        // The target folder as the walk reaches it (each link on the way judged): the probe is
        // made in that folder, by names there.
        Win32WalkedName walked;
        if (!Win32WalkToName(target.c_str(), kWin32WalkIntoFolder, &walked)) {
            return;
        }
        parent_ = walked.folder;
        // Made and noted for removal under one lock, so that an interrupt, whenever it comes,
        // removes it.
        KorvanMakeUnlessInterrupted([this] {
            if (!MakeFolder()) {
                return;
            }
            folder_ = openat(parent_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (folder_ < 0) {
                return;
            }
            try {
                KorvanRemoveFolderAtOnInterrupt(parent_, name_, folder_);
            } catch (...) {
                Remove();
                close(folder_);
                close(parent_);
                throw;
            }
        });
    }
    // Makes an empty file of this name in the folder (openat's descriptor, else -1 and errno):
    // under the lock of what an interrupt removes, so that no file is made once the folder is
    // being removed, and the check stops there.
    int MakeFile(const std::string& name) const {
        int fd = -1;
        int error = 0;
        KorvanMakeUnlessInterrupted([&] {
            fd = openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            error = errno;
        });
        errno = error;
        return fd;
    }
    ~ProbeFolder() {
        Remove();
        if (folder_ >= 0) {
            KorvanForgetFolderAtOnInterrupt(folder_);
            close(folder_);
        }
        if (parent_ >= 0) {
            close(parent_);
        }
    }
    ProbeFolder(const ProbeFolder&) = delete;
    ProbeFolder& operator=(const ProbeFolder&) = delete;

    // The folder's descriptor; -1 when none could be made.
    int Descriptor() const { return folder_; }

private:
    // Makes the folder under a name no entry of the target folder has: the X's of the name
    // replaced by random letters until one is free.
    bool MakeFolder() {
        return KorvanMakeUnderFreeName(
            name_, [this](const std::string& free) { return mkdirat(parent_, free.c_str(), 0700) == 0; });
    }
    void Remove() const {
        if (folder_ >= 0) {
            KorvanRemoveFolderAt(parent_, name_.c_str(), folder_);
        }
    }

    std::string name_;
    int parent_ = -1;
    int folder_ = -1;
};

// Two drawings of the batch that the folder would take for one file: the later would replace the
// earlier. Names are compared as they will be written. The file system: in a folder of the run's
// own inside the target folder (so on its file system, with its folding of case or of other
// letters), an empty file is made under each output's name, and a name that finds a file made
// before names the same file. The platform: it finds a name that does not exist under one that
// differs from it only in case (letter by letter, as Windows compares names:
// Win32FileNameFolded), so two such names are one file unless both exist apart already.
// The line that names both drawings; empty when each has a file of its own.
std::string CheckOutputsDistinct(const std::vector<std::string>& files, const std::string& target) {
    const ProbeFolder probe(target);
    const bool probing = probe.Descriptor() >= 0;
    std::map<std::pair<dev_t, ino_t>, size_t> made;           // probe file -> drawing
    std::map<std::string, std::vector<size_t>> byFoldedName;  // output name folded -> drawings
    std::string reason;
    for (size_t i = 0; i < files.size() && reason.empty(); ++i) {
        if (!KorvanUnreadableReason(files[i]).empty()) {
            continue;  // skipped, never written
        }
        const std::string output = OutputOf(files[i], target, true);
        const std::string name = fs::path(output).filename().string();
        std::optional<size_t> other;
        const std::string probed = ProbeName(name);
        struct stat found;
        const int fd = probing ? probe.MakeFile(probed) : -1;
        if (fd >= 0) {
            if (fstat(fd, &found) == 0) made[{found.st_dev, found.st_ino}] = i;
            close(fd);
        } else if (probing && errno == EEXIST &&
                   fstatat(probe.Descriptor(), probed.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0) {
            const auto known = made.find({found.st_dev, found.st_ino});
            other = known != made.end() ? std::optional(known->second) : std::nullopt;
        }
        std::vector<size_t>& alike = byFoldedName[Win32FileNameFolded(name)];
        for (size_t k = 0; k < alike.size() && !other; ++k) {
            const std::string before = OutputOf(files[alike[k]], target, true);
            std::error_code missing;
            if (!(fs::exists(before, missing) && fs::exists(output, missing) && !SameFile(before, output))) {
                other = alike[k];
            }
        }
        alike.push_back(i);
        if (other && !SameFile(files[*other], files[i])) {
            reason = "the drawings " + files[*other] + " and " + files[i] + " would both be written to " +
                     OutputOf(files[*other], target, true) + "; convert them into different folders";
        }
    }
    return reason;
}

int RunConvert(const ConvertOptions& options) {
    const std::vector<std::string> files(options.paths.begin(), options.paths.end() - 1);
    const std::string target = options.paths.back();
    if (target.empty()) {
        return KorvanFail(std::string("target: ") + kKorvanEmptyName);
    }
    std::error_code unlooked;  // said by CheckTarget
    const bool toFolder = fs::is_directory(target, unlooked);
    if (KorvanRefuseUnreadableBatch(files) != kKorvanDone) {
        return kKorvanUsage;
    }
    std::string reason = KorvanCheckStoreOptions(options.store);
    reason = reason.empty() ? CheckTarget(files, target, toFolder) : reason;
    reason = reason.empty() ? CheckOutputsApart(files, target, toFolder, options.store) : reason;
    reason = reason.empty() && toFolder ? CheckOutputsDistinct(files, target) : reason;
    if (!reason.empty()) {
        return KorvanFail(reason);
    }
    SimHost host;
    if (const std::string error = KorvanLoadIfAsked(host, options.store); !error.empty()) {
        return KorvanFail(error);
    }
    int status = kKorvanDone;
    bool made = false;
    KorvanDrawingsDone done(host, options.store);
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        const KorvanDrawingInput input(file);
        if (KorvanSkipsUnreadable(file, input.Reason())) {
            status = std::max(status, static_cast<int>(kKorvanErrors));
            continue;
        }
        const std::string out = OutputOf(file, target, toFolder);
        const KorvanFileRun run = KorvanImportFile(host, input.Path(), i + 1, files.size(), options.store, file);
        if (run.status == kKorvanUsage || run.status == kKorvanStopped) {
            return run.status;
        }
        status = std::max(status, run.status);
        if (run.drawing == 0) {
            const std::string why = run.errors.empty() ? "the import made no drawing" : run.errors.front().text;
            std::printf("%s: not written: %s\n", KorvanShown(out).c_str(), KorvanShown(why).c_str());
            continue;
        }
        made = true;
        host.Drawings().SetCurrent(run.drawing);
        const int exported = KorvanExportFile(host, out, options.store, i + 1, files.size());
        if (exported == kKorvanUsage || exported == kKorvanStopped) {
            return exported;
        }
        status = std::max(status, exported);
        done.Done(run.drawing);
    }
    return KorvanFinish(host, options.store, status, made);
}

}  // namespace

KorvanVerb AddKorvanConvertVerb(CLI::App& app) {
    auto options = std::make_shared<ConvertOptions>();
    CLI::App* verb = app.add_subcommand("convert", "Import drawings and export them again in one host");
    verb->add_option("paths", options->paths, "IN.jww... then OUT.jww or OUT_FOLDER")->required()->expected(2, -1);
    KorvanAddStoreOptions(verb, options->store, true);
    verb->add_flag("--log-mode", options->store.logMode, "The import's errors go to the CSV log without questions");
    return {verb, [options] { return RunConvert(*options); }};
}

}  // namespace hostsim
