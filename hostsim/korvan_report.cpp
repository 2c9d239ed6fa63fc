// korvan's summary of a drawing, read from the store as the host holds it, and of what the host
// saw during a command.
#include "hostsim/korvan_report.h"

#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "host/host_entity_record.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_groups.h"
#include "hostsim/korvan_paths.h"
#include "hostsim/korvan_shown.h"
#include "hostsim/korvan_verb.h"
#include "hostsim/store_json_codec.h"

namespace hostsim {

namespace {

namespace hr = host_record;

// Reads a fixed-size field that may be full to its last byte with no terminator, so the scan stops
// at `size` as well as at the first zero byte. Callers pass the sizeof of the array itself.
std::string CharsText(const char* chars, size_t size) {
    size_t length = 0;
    while (length < size && chars[length] != '\0') {
        ++length;
    }
    return Win32SjisToUtf8(std::string(chars, length));
}

}  // namespace

// Gathers everything in one pass over the drawing's entities, then words the layers. An unknown
// handle gives an empty summary, the same as a drawing with no entities.
DrawingSummary SummarizeDrawing(SimHost& host, uint64_t drawing) {
    DrawingSummary summary;
    SimDrawing* found = host.Drawings().Find(drawing);
    if (!found) {
        return summary;
    }
    // The set drops repeats and keeps the layer numbers ascending, which gives the order of
    // `layersUsed`.
    std::set<uint16_t> layers;
    for (uint64_t entity : host.Entities().Handles(drawing)) {
        const uint8_t* record = host.Entities().Record(entity);
        const uint16_t type = hr::Type(record);
        ++summary.entitiesByType[store_json::TypeName(type)];
        ++summary.entities;
        layers.insert(hr::Layer(record));
        // A group or composite is looked up by the entity's own handle, so it is counted among the
        // entities as well as listed here.
        if (const SimGroup* group = host.Groups().Find(entity)) {
            const std::string name = Win32SjisToUtf8(group->name);
            summary.groups.push_back((name.empty() ? "(no name)" : "\"" + name + "\"") + " " +
                                     (type == hr::kComposite ? "composite" : "group") + " of " +
                                     std::to_string(group->count) + " members");
        }
    }
    for (uint16_t layer : layers) {
        // The layer number holds the group and the layer within it, 16 layers to a group: 37 is
        // written "2-5".
        std::string text = std::to_string(layer / 16) + "-" + std::to_string(layer % 16);
        // The number comes from the entity's record and may lie beyond the table of names; such a
        // layer is still listed, by its number alone.
        if (layer < kHostLayerCount) {
            const std::string name = CharsText(found->layers->names[layer], sizeof found->layers->names[layer]);
            if (!name.empty()) {
                text += " \"" + name + "\"";
            }
        }
        summary.layersUsed.push_back(text);
    }
    return summary;
}

std::string KorvanDrawingNameText(const std::string& sjisName) {
    // Only a drive letter, a colon and a backslash make a Windows path, so "C:plan" stays plain
    // text. The cast matters because Shift-JIS bytes above 0x7F can be negative as char, which
    // isalpha does not accept.
    const bool windowsPath = sjisName.size() >= 3 && std::isalpha(static_cast<unsigned char>(sjisName[0])) &&
                             sjisName[1] == ':' && sjisName[2] == '\\';
    return windowsPath ? Win32MapPath(sjisName) : Win32SjisToUtf8(sjisName);
}

std::string KorvanScaleText(double scale) {
    char text[48];
    // Zero, negative, infinite and NaN scales have no ratio to show and are printed as the bare
    // number, which also keeps the division below away from zero.
    if (!std::isfinite(scale) || scale <= 0) {
        std::snprintf(text, sizeof text, "%g", scale);
    } else if (scale <= 1) {
        // A scale of 0.005 gives 1 / 0.005 = 200, so "1:200", and exactly 1 gives "1:1". %g keeps
        // six significant digits, so 0.003 reads "1:333.333".
        std::snprintf(text, sizeof text, "1:%g", 1 / scale);
    } else {
        std::snprintf(text, sizeof text, "%g:1", scale);
    }
    return text;
}

// Works in two stages: a failure noted in the target's folder decides the words by itself, and
// only when there is none are the file and then its folder looked at.
std::string KorvanWriteFailureWords(const std::vector<Win32FileFailure>& failures, const std::string& target) {
    const std::string folder = std::filesystem::path(target).parent_path().string();
    const auto inFolder = [&folder](const Win32FileFailure& f) {
        // Folders are compared as written, element by element, with no links resolved. A failure
        // on another name in the same folder, such as a temporary file, counts as well.
        return std::filesystem::path(f.path).parent_path() == std::filesystem::path(folder);
    };
    // The first match is taken and every case below returns, so later failures in the folder are
    // not considered.
    const auto found = std::find_if(failures.begin(), failures.end(), inFolder);
    if (found != failures.end()) {
        switch (found->error) {
            case ERROR_ACCESS_DENIED:
                // A temporary file the plug-in could not make names the folder.
                return "permission denied: " + (found->path == target ? target : folder);
            case ERROR_DISK_FULL:
                return "no space left on device";
            case ERROR_FILE_TOO_LARGE:
                return "file too large: over the file size limit of this process";
            case ERROR_PATH_NOT_FOUND:
            case ERROR_DIRECTORY:
                return "no such folder: " + folder;
            case ERROR_WRITE_PROTECT:
                return "a read-only file system: " + folder;
            case ERROR_ALREADY_EXISTS:
            case ERROR_FILE_EXISTS:
                // Every name the plug-in tries for its temporary file is taken there.
                if (found->path != target) return "no free temporary name was left in the folder: " + folder;
                // When the name already taken is the target itself, the temporary-name words would
                // be wrong, so the general ones are used.
                [[fallthrough]];
            default:
                return "cannot write " + found->path + " (system error " + std::to_string(found->error) + ")";
        }
    }
    // The plug-in asks the file's attributes before it writes: a read-only file (no owner write
    // bit, which binds root too, as the attribute does on Windows) or one this user may not write
    // is refused without a failed write. A file korvan cannot look at says why; a folder moved
    // away or removed while the drawing was written is gone.
    struct stat st;
    if (stat(target.c_str(), &st) == 0) {
        // The owner's write bit is tested by itself because access() would let root pass on a file
        // of mode 0444.
        if ((st.st_mode & S_IWUSR) == 0) return "the file is read-only: " + target;
        if (access(target.c_str(), W_OK) != 0) {
            return errno == EROFS ? "a read-only file system: " + folder : "permission denied: " + target;
        }
    } else if (errno != ENOENT && errno != ENOTDIR) {
        // Reached when something other than absence stopped the look at the target, such as a
        // folder on the way that may not be entered.
        return KorvanPathErrorWords(errno, target);
    } else if (access(folder.c_str(), W_OK | X_OK) != 0) {
        // The target does not exist, so making it needs both write and search permission on its
        // folder. errno here is that of the access() call on the folder, no longer that of stat.
        return errno == ENOENT || errno == ENOTDIR ? "no such folder: " + folder : KorvanPathErrorWords(errno, folder);
    }
    // Empty means no cause was found, not that the file was written; the caller has to supply its
    // own words.
    return {};
}

// The name must match `windowsPath` byte for byte, letter case included. The loop runs on after a
// match, so when a file was imported twice the later handle is returned.
uint64_t FindImportedDrawing(SimHost& host, const std::string& windowsPath) {
    uint64_t match = 0;
    for (uint64_t handle : host.Drawings().Handles()) {
        const SimDrawing* drawing = host.Drawings().Find(handle);
        if (drawing && windowsPath == std::string(drawing->settings.drawingName)) {
            match = handle;  // the newest one
        }
    }
    return match;
}

// Counts, layers and groups come from `summary`, but title, paper and scale are read from the
// store now. The drawing must therefore still be there: if it is gone nothing is printed, however
// full the summary.
void PrintDrawingSummary(std::FILE* out, SimHost& host, uint64_t drawing, const DrawingSummary& summary) {
    const SimDrawing* found = host.Drawings().Find(drawing);
    if (!found) {
        return;
    }
    const HostDrawingSettings& s = found->settings;
    std::fprintf(out, "  drawing \"%s\": paper %g x %g (code %u), scale %s\n",
                 KorvanShown(CharsText(s.titleName, sizeof s.titleName)).c_str(), s.paperWidth, s.paperHeight,
                 s.paperSize, KorvanScaleText(s.scale).c_str());
    std::fprintf(out, "  entities: %zu", summary.entities);
    // The first separator opens the bracket and the later ones are commas. With no entities the
    // loop prints nothing and the closing bracket is left out too, giving just "entities: 0".
    const char* separator = " (";
    for (const auto& [type, count] : summary.entitiesByType) {
        std::fprintf(out, "%s%zu %s", separator, count, type.c_str());
        separator = ", ";
    }
    std::fprintf(out, "%s\n", summary.entities ? ")" : "");
    std::fprintf(out, "  layers used: %zu", summary.layersUsed.size());
    separator = ": ";
    for (const std::string& layer : summary.layersUsed) {
        std::fprintf(out, "%s%s", separator, KorvanShown(layer).c_str());
        separator = ", ";
    }
    std::fprintf(out, "\n  groups: %zu\n", summary.groups.size());
    for (const std::string& group : summary.groups) {
        std::fprintf(out, "    %s\n", KorvanShown(group).c_str());
    }
}

// Paths are compared exactly, in the form the error list holds them, and the errors keep their
// order.
std::vector<KorvanError> ErrorsOf(const std::vector<KorvanError>& errors, const std::string& windowsPath) {
    std::vector<KorvanError> mine;
    for (const KorvanError& error : errors) {
        if (error.path == windowsPath) {
            mine.push_back(error);
        }
    }
    return mine;
}

void PrintErrorRows(std::FILE* out, const std::vector<KorvanError>& mine) {
    std::fprintf(out, "  errors: %zu\n", mine.size());
    for (const KorvanError& error : mine) {
        std::fprintf(out, "    %d %s\n", error.code, KorvanShown(error.text).c_str());
    }
}

// Counting in a map gives one line per number, in ascending order. The result is the number of
// distinct messages, not of occurrences: 7, 3, 7 prints two lines and returns 2.
size_t PrintUnhandled(std::FILE* out, const std::vector<UINT>& unhandled) {
    std::map<UINT, size_t> times;
    for (UINT message : unhandled) {
        ++times[message];
    }
    for (const auto& [message, count] : times) {
        std::fprintf(out, "host message %u reached no handler (%zu time%s)\n", message, count, count == 1 ? "" : "s");
    }
    return times.size();
}

// Writes to standard output, unlike the printers above, which take their stream. The " ! " mark
// appears only before a diagnostic that is not empty.
void KorvanPrintTrace(SimHost& host) {
    for (const TraceEntry& entry : host.Trace().Entries()) {
        std::printf("  %u wparam=%llu answer=%lld%s%s%s\n", entry.message,
                    static_cast<unsigned long long>(entry.wparam), static_cast<long long>(entry.answer),
                    entry.handled ? "" : " (unhandled)", entry.diagnostic.empty() ? "" : " ! ",
                    KorvanShown(entry.diagnostic).c_str());
    }
}

// `since` is the count of findings before the command, so only later ones are told. If it equals
// the present count the loop does not run and the text is empty.
std::string KorvanHostFindings(SimHost& host, size_t since) {
    const std::vector<TraceFinding>& findings = host.Trace().Findings();
    std::vector<UINT> unhandled;
    std::vector<std::string> diagnostics;
    for (size_t i = since; i < findings.size(); ++i) {
        const TraceFinding& finding = findings[i];
        // An unhandled message is told by its number alone; a diagnostic it may carry is not
        // added. Repeated diagnostics are dropped, and the rest stay in the order they were first
        // seen.
        if (finding.unhandled) {
            unhandled.push_back(finding.message);
        } else if (std::find(diagnostics.begin(), diagnostics.end(), finding.diagnostic) == diagnostics.end()) {
            diagnostics.push_back(finding.diagnostic);
        }
    }
    // std::unique drops only neighbours that are equal, so the sort must come first: 7, 3, 7
    // becomes 3, 7. How often each came is not told here, as it is in PrintUnhandled.
    std::sort(unhandled.begin(), unhandled.end());
    unhandled.erase(std::unique(unhandled.begin(), unhandled.end()), unhandled.end());
    std::string text;
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    for (UINT message : unhandled) {
        add("host message " + std::to_string(message) + " reached no handler");
    }
    for (const std::string& diagnostic : diagnostics) {
        add("host diagnostic: " + diagnostic);
    }
    return text;
}

// Without findings, status and message stay as they were. Otherwise the findings follow any
// message already there after "; ", and the status is raised by a maximum, so it never drops. Both
// pointers must be valid.
void KorvanSettleHostFindings(SimHost& host, size_t since, int* status, std::string* message) {
    const std::string findings = KorvanHostFindings(host, since);
    if (findings.empty()) {
        return;
    }
    *message += (message->empty() ? "" : "; ") + findings;
    *status = std::max(*status, static_cast<int>(kKorvanErrors));
}

}  // namespace hostsim
