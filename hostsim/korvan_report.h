// What korvan prints about a drawing of the store after a command: its paper and scale, its
// entities by type, the layers they use, its groups and composites, and the errors of its file;
// and what the host saw during a command (messages without a handler, misuse, its trace).
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "hostsim/korvan_session.h"
#include "hostsim/sim_host.h"

namespace hostsim {

struct DrawingSummary {
    std::map<std::string, size_t> entitiesByType;  // by type name
    size_t entities = 0;
    std::vector<std::string> layersUsed;  // "group-layer name" (UTF-8), in layer order
    std::vector<std::string> groups;      // "name (n members)" of groups and composites
};

DrawingSummary SummarizeDrawing(SimHost& host, uint64_t drawing);

// The drawing the import made of a file: the one whose drawing name is the file's path as the
// plug-in was given it; 0 when there is none.
uint64_t FindImportedDrawing(SimHost& host, const std::string& windowsPath);

// A drawing's name as its user knows it: the Windows path an import names its drawing by (and
// the plug-in's error lists name files by) as the file-system path it stands for, any other
// name as its text; UTF-8.
std::string KorvanDrawingNameText(const std::string& sjisName);
// A drawing scale as a draughtsman writes it: "1:200" for 0.005, "2:1" for 2.
std::string KorvanScaleText(double scale);

// Why the file `target` (a file-system path) was not written, in words its user can act on: the
// first failure the platform noted in its folder (permission, no space, the file size limit;
// failures elsewhere, a log the plug-in could not write either, are not the file's), else what
// the file or its folder shows (read-only, not writable by this user); empty when neither says.
std::string KorvanWriteFailureWords(const std::vector<Win32FileFailure>& failures, const std::string& target);

// Prints the summary of one file's drawing, made (SummarizeDrawing) before its report's first line
// is written: a report the memory cannot hold says nothing of the drawing, not half of it.
void PrintDrawingSummary(std::FILE* out, SimHost& host, uint64_t drawing, const DrawingSummary& summary);
// The errors listed for a file's path.
std::vector<KorvanError> ErrorsOf(const std::vector<KorvanError>& errors, const std::string& windowsPath);
// The errors of one file, already chosen: their count and one line each.
void PrintErrorRows(std::FILE* out, const std::vector<KorvanError>& mine);
// One line per message number that reached no handler, with how often; the number of lines.
size_t PrintUnhandled(std::FILE* out, const std::vector<UINT>& unhandled);
// Prints every host message the trace kept: number, word parameter, answer, and whether it was
// unhandled or misused.
void KorvanPrintTrace(SimHost& host);

// The host's findings from index `since` of its trace's findings on, as one text for the user:
// the messages that reached no handler and the diagnostics of misuse; empty when there are none.
std::string KorvanHostFindings(SimHost& host, size_t since);
// Adds what the host found during an editing command to its one-line message; any finding makes
// the status at least 1 (a bad-input status 2 stays).
void KorvanSettleHostFindings(SimHost& host, size_t since, int* status, std::string* message);

}  // namespace hostsim
