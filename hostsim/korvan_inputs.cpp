// The checks of a drawing verb's inputs and outputs: a drawing file is looked at as the plug-in's
// reader will look at it (extension, first bytes, a name Shift-JIS can hold), and an output is
// compared with every input as the file it will be.
#include "hostsim/korvan_inputs.h"

#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "hostsim/korvan_paths.h"
#include "hostsim/korvan_pipes.h"
#include "hostsim/korvan_shown.h"

namespace hostsim {

namespace {

namespace fs = std::filesystem;

bool HasDrawingExtension(const std::string& path) {
    const std::string extension = KorvanAsciiLowerCase(fs::path(path).extension().string());
    return extension == ".jww" || extension == ".jwc";
}

// Whether the file begins as a drawing of the kind its extension names: a JWW file with
// "JwwData", a JWC file with "jw_cad(c)data", either without regard to case (as the reader
// compares them).
bool BeginsAsDrawing(const std::string& path) {
    const bool jwc = KorvanAsciiLowerCase(fs::path(path).extension().string()) == ".jwc";
    const std::string signature = jwc ? "jw_cad(c)data" : "jwwdata";
    std::ifstream in(path, std::ios::binary);
    std::string start(signature.size(), '\0');
    return in.read(start.data(), static_cast<std::streamsize>(start.size())) &&
           KorvanAsciiLowerCase(start) == signature;
}

}  // namespace

std::string KorvanNamedFile(const std::string& windowsPath) {
    size_t last = std::string::npos;
    for (size_t i = 0; i < windowsPath.size(); ++i) {
        if (IsDBCSLeadByteEx(932, static_cast<BYTE>(windowsPath[i])) && i + 1 < windowsPath.size()) {
            ++i;  // a trail byte may be 0x5C and is no separator
        } else if (windowsPath[i] == '\\') {
            last = i;
        }
    }
    if (last == std::string::npos) {
        return {};
    }
    std::string folder = Win32MapPath(windowsPath.substr(0, last + 1));
    if (!folder.ends_with('/')) {
        folder += '/';
    }
    return folder + Win32SjisToUtf8(windowsPath.substr(last + 1));
}

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string KorvanFileTakenInstead(const std::string& windowsPath) {
    const std::string named = KorvanNamedFile(windowsPath);
    if (named.empty() || Exists(named)) {
        return {};
    }
    // The name itself, made meanwhile (another run's drawing put in place), is no other file.
    const std::string taken = Win32MapPath(windowsPath);
    return taken != named && Exists(taken) ? taken : std::string();
}

std::string KorvanTakenInsteadReason(const std::string& shown, const std::string& taken) {
    const std::string held = (fs::path(shown).parent_path() / fs::path(taken).filename()).string();
    return "the folder holds " + held + ", which the plug-in takes for the same file";
}

std::string KorvanUnreadableReason(const std::string& file, bool inData) {
    if (const std::string unlookable = KorvanUnlookableReason(file); !unlookable.empty()) {
        return unlookable;
    }
    if (KorvanNamesPipe(file)) {
        // Read once, whole, by a batch (KorvanDrawingInput), never handed to the plug-in itself.
        return "a pipe, which only a drawing given on the command line is read from: " + file;
    }
    std::error_code failed;
    if (fs::is_directory(file, failed)) {
        return "a folder, not a drawing: " + file;
    }
    if (!fs::is_regular_file(file, failed)) {
        return "no such file: " + file;
    }
    if (access(file.c_str(), R_OK) != 0) {
        return "permission denied: " + file;
    }
    if (!HasDrawingExtension(file)) {
        return "not a JWW or JWC drawing (.jww, .jwc): " + file;
    }
    if (!BeginsAsDrawing(file)) {
        return "not a JWW or JWC drawing (it does not begin as one): " + file;
    }
    const std::string windowsPath = KorvanWindowsPath(file);
    if (windowsPath.empty()) {
        return KorvanUnheldNameReason(file);
    }
    if (inData && KorvanPathCutShort(windowsPath)) {
        return std::string(kKorvanPathCutShort) + ": " + file;
    }
    return {};
}

bool KorvanPathCutShort(const std::string& windowsPath) {
    const std::string lower = KorvanAsciiLowerCase(windowsPath);
    const size_t jwc = lower.find(".jwc");
    const size_t end = jwc != std::string::npos ? jwc : lower.find(".jww");
    const bool drawingName = lower.ends_with(".jww") || lower.ends_with(".jwc");
    return drawingName && end + 4 != lower.size();
}

KorvanWalkedFile::~KorvanWalkedFile() {
    if (walked.folder >= 0) close(walked.folder);
}

std::string KorvanWalkToFile(const std::string& path, KorvanWalkedFile& file, int& error) {
    const fs::path absolute = KorvanAbsolutePath(path, error);
    if (error != 0) {
        return path;
    }
    const std::string named = absolute.string();
    if (!Win32WalkToName(named.c_str(), kWin32WalkLastFollowed, &file.walked)) {
        // A link the rule does not follow, anywhere on the way, and links without end are said
        // here; any other cause (a missing folder, one the user may not enter) by the write.
        error = file.walked.linkRefused || file.walked.error == ELOOP ? file.walked.error : 0;
        return named;
    }
    return file.walked.path;
}

std::string KorvanFileNamed(const std::string& path, int& error, bool* stream) {
    KorvanWalkedFile file;
    std::string named = KorvanWalkToFile(path, file, error);
    if (stream != nullptr) {
        *stream = error == 0 && file.walked.folder >= 0 && file.walked.stream != FALSE;
    }
    return named;
}

bool KorvanSkipsUnreadable(const std::string& file, const std::string& pipeReason) {
    const std::string reason = KorvanNamesPipe(file) ? pipeReason : KorvanUnreadableReason(file);
    if (reason.empty()) {
        return false;
    }
    std::printf("skipped: %s\n", KorvanShown(reason).c_str());
    std::fflush(stdout);
    return true;
}

int KorvanRefuseUnreadableBatch(const std::vector<std::string>& files) {
    std::vector<std::string> reasons;
    for (const std::string& file : files) {
        reasons.push_back(KorvanNamesPipe(file) ? std::string() : KorvanUnreadableReason(file));
        if (reasons.back().empty()) {
            return kKorvanDone;
        }
    }
    for (const std::string& reason : reasons) {
        KorvanFail(reason);
    }
    return files.empty() ? kKorvanDone : kKorvanUsage;
}

std::string KorvanCheckStoreOptions(const KorvanStoreOptions& store) {
    const std::string rules =
        store.rules.empty() ? std::string() : KorvanNoInputReason(store.rules, "no such rules file");
    return !rules.empty() || store.load.empty() ? rules : KorvanNoStoreReason(store.load);
}

std::string KorvanCheckOutputsApart(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                                    bool byPlugin) {
    for (const std::string& output : outputs) {
        if (output.empty()) {
            continue;  // not asked for
        }
        std::string written = output;
        if (byPlugin) {
            const std::string windowsPath = KorvanWindowsPath(output);
            if (windowsPath.empty()) {
                continue;  // never handed to the plug-in
            }
            written = Win32MapPath(windowsPath);
        }
        struct stat out;
        if (stat(written.c_str(), &out) != 0) {
            continue;  // a new file overwrites nothing
        }
        for (const std::string& input : inputs) {
            struct stat in;
            if (!input.empty() && stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
                return "the output " + output + " is the input " + input + " itself, which it would write over; " +
                       "write it elsewhere";
            }
        }
    }
    return {};
}

std::vector<std::string> KorvanRunInputs(const std::vector<std::string>& drawings, const KorvanStoreOptions& store) {
    std::vector<std::string> inputs = {store.load, store.rules, store.input};
    inputs.insert(inputs.end(), drawings.begin(), drawings.end());
    return inputs;
}

std::vector<std::string> KorvanStoreOutputs(const KorvanStoreOptions& store) { return {store.save, store.svg}; }

}  // namespace hostsim
