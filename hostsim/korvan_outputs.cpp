// The check of a drawing verb's outputs before anything is written: each compared with every input
// and with every other output, as the file it will be.
#include "hostsim/korvan_outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "hostsim/korvan_inputs.h"
#include "hostsim/korvan_interrupt.h"
#include "hostsim/korvan_remove_tree.h"

namespace hostsim {

namespace {

// The name the probe makes a file under for an output's name: the name itself, so the folder
// compares it with the others as it will compare the outputs. Where no folder that ignores case
// can be mounted, a test stands in for one with KORVAN_PROBE_FOLDS_CASE=1 in the environment:
// the name is then made as the platform folds it (every letter in upper case, as Windows' file
// system compares names, Win32FileNameFolded), and the rest of the probe is what it tests.
std::string ProbeName(const std::string& name) {
    const char* folds = std::getenv("KORVAN_PROBE_FOLDS_CASE");
    return folds != nullptr && std::string(folds) == "1" ? Win32FileNameFolded(name) : name;
}

// The probe's folder: made in an output's folder (open as `parent`, the folder the walk to the
// output reached) under a name of its own and used only through its descriptor, never by its path,
// so that whatever another process puts under its name (a link to another folder) gets nothing
// made in it; removed the same way however the check ends, memory the system refused midway
// included, and when the run is interrupted.
class ProbeFolder {
public:
    explicit ProbeFolder(int parent) : name_(".korvan-names-XXXXXX") {
        parent_ = fcntl(parent, F_DUPFD_CLOEXEC, 0);
        if (parent_ < 0) {
            return;
        }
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
    // Makes the folder under a name no entry of the output's folder has: the X's of the name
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

using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> IdAt(int folder, const std::string& name) {
    struct stat st;
    return fstatat(folder, name.c_str(), &st, 0) == 0 ? std::optional(FileId{st.st_dev, st.st_ino}) : std::nullopt;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// An output as the walk to it found it: the folder it lies in and its name there.
struct WalkedOutput {
    size_t index = 0;  // in the run's outputs
    std::unique_ptr<KorvanWalkedFile> file;
    FileId folder;
};

// The outputs that are files, walked: one that cannot be walked is said by its write, and one
// korvan writes into as it stands (a stream, a device, a pipe) takes what is written in turn.
std::vector<WalkedOutput> WalkOutputs(const std::vector<KorvanRunOutput>& outputs) {
    std::vector<WalkedOutput> walked;
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].path.empty() || outputs[i].skipped) {
            continue;  // not asked for, or never written
        }
        auto file = std::make_unique<KorvanWalkedFile>();
        int error = 0;
        KorvanWalkToFile(outputs[i].path, *file, error);
        const Win32WalkedName& reached = file->walked;
        struct stat folder, st;
        if (error != 0 || reached.folder < 0 || reached.stream || fstat(reached.folder, &folder) != 0 ||
            (fstatat(reached.folder, reached.name.c_str(), &st, 0) == 0 && !S_ISREG(st.st_mode))) {
            continue;
        }
        walked.push_back({i, std::move(file), {folder.st_dev, folder.st_ino}});
    }
    return walked;
}

// What the check knows of one folder that holds two outputs or more.
struct FolderNames {
    std::unique_ptr<ProbeFolder> probe;
    std::map<FileId, size_t> made;                            // probe file -> output
    std::map<std::string, std::vector<size_t>> byFoldedName;  // name folded -> outputs
};

// Whether two outputs may share a file: two names of the save dialog, of which one is written,
// and a drawing of a batch given twice, converted twice into its one file.
bool MayShare(const KorvanRunOutput& a, const KorvanRunOutput& b) {
    return (a.choice != 0 && a.choice == b.choice) ||
           (!a.source.empty() && !b.source.empty() && SameFile(a.source, b.source));
}

std::string OneFileWords(const KorvanRunOutput& first, const KorvanRunOutput& second) {
    if (!first.source.empty() && !second.source.empty()) {
        return "the drawings " + first.source + " and " + second.source + " would both be written to " + first.path +
               "; convert them into different folders";
    }
    const auto shown = [](const KorvanRunOutput& output) {
        return (output.shown.empty() ? output.path : output.shown) + " (" + output.role + ")";
    };
    return "the outputs " + shown(first) + " and " + shown(second) +
           " are one file, which the run would write twice; write them to different files";
}

// Two outputs the folder they lie in would take for one file: the later would replace the earlier.
std::string CheckOutputsDistinct(const std::vector<KorvanRunOutput>& outputs) {
    // A lone output has nothing to be compared with: its path is walked by its write alone.
    const auto written = [](const KorvanRunOutput& output) { return !output.path.empty() && !output.skipped; };
    if (std::count_if(outputs.begin(), outputs.end(), written) < 2) {
        return {};
    }
    const std::vector<WalkedOutput> walked = WalkOutputs(outputs);
    std::map<FileId, size_t> sharing;  // folder -> outputs in it
    for (const WalkedOutput& output : walked) {
        ++sharing[output.folder];
    }
    std::map<FileId, FolderNames> folders;
    for (size_t w = 0; w < walked.size(); ++w) {
        const WalkedOutput& output = walked[w];
        if (sharing[output.folder] < 2) {
            continue;  // alone in its folder
        }
        const int folder = output.file->walked.folder;
        const std::string& name = output.file->walked.name;
        FolderNames& names = folders[output.folder];
        if (!names.probe) {
            names.probe = std::make_unique<ProbeFolder>(folder);
        }
        const bool probing = names.probe->Descriptor() >= 0;
        std::vector<size_t> alike;  // earlier outputs this one's file is
        // The file system: an empty file under each output's name in the probe's folder; a name
        // that finds a file made before names the same file.
        const std::string probed = ProbeName(name);
        const int fd = probing ? names.probe->MakeFile(probed) : -1;
        if (fd >= 0) {
            struct stat made;
            if (fstat(fd, &made) == 0) names.made[{made.st_dev, made.st_ino}] = w;
            close(fd);
        } else if (probing && errno == EEXIST) {
            const std::optional<FileId> found = IdAt(names.probe->Descriptor(), probed);
            const auto known = found ? names.made.find(*found) : names.made.end();
            if (known != names.made.end()) alike.push_back(known->second);
        }
        // The platform: it finds a name that does not exist under one that differs from it only
        // in case, so two such names are one file unless both exist apart already.
        std::vector<size_t>& folded = names.byFoldedName[Win32FileNameFolded(name)];
        for (const size_t before : folded) {
            const std::optional<FileId> earlier = IdAt(folder, walked[before].file->walked.name);
            const std::optional<FileId> later = IdAt(folder, name);
            if (!(earlier && later && *earlier != *later)) alike.push_back(before);
        }
        folded.push_back(w);
        for (const size_t before : alike) {
            const KorvanRunOutput& first = outputs[walked[before].index];
            const KorvanRunOutput& second = outputs[output.index];
            if (!MayShare(first, second)) {
                return OneFileWords(first, second);
            }
        }
    }
    return {};
}

}  // namespace

std::vector<KorvanRunOutput> KorvanStoreRunOutputs(const KorvanStoreOptions& store) {
    return {{store.save, "--save"}, {store.svg, "--svg"}};
}

std::string KorvanCheckRunOutputs(const std::vector<std::string>& inputs, const std::vector<KorvanRunOutput>& outputs) {
    std::vector<std::string> drawings, others;
    for (const KorvanRunOutput& output : outputs) {
        (output.byPlugin ? drawings : others).push_back(output.path);
    }
    std::string reason = KorvanCheckOutputsApart(inputs, drawings, true);
    reason = reason.empty() ? KorvanCheckOutputsApart(inputs, others, false) : reason;
    return reason.empty() ? CheckOutputsDistinct(outputs) : reason;
}

}  // namespace hostsim
