// The files a drawing verb writes, checked before anything is written: none may be one of the
// run's inputs, and no two may be one file.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "hostsim/korvan_verb.h"

namespace hostsim {

// A file a run will write.
struct KorvanRunOutput {
    KorvanRunOutput(std::string file, std::string what, std::string asNamed = {})
        : path(std::move(file)), shown(std::move(asNamed)), role(std::move(what)) {}

    std::string path;   // the file-system path the write takes
    std::string shown;  // as its user named it, for the line that names it (empty: `path`)
    std::string role;   // what it is: "--save", "--svg", "the drawing", "the drawing of IN"
    // A drawing of a convert batch: the drawing it is converted from (a drawing given twice is
    // converted twice, into its one file).
    std::string source;
    bool byPlugin = false;  // written by the plug-in, which finds the path as the platform maps it
    // The save dialog's names: of the outputs of one nonzero number the run writes the one the
    // dialog takes, so they are never compared with each other.
    int choice = 0;
    bool skipped = false;  // a drawing the batch skips unread: compared with the inputs alone
};

// The store and the picture asked for (--save, --svg).
std::vector<KorvanRunOutput> KorvanStoreRunOutputs(const KorvanStoreOptions& store);

// Why the run must not start, in one line; empty when it may. An output that is one of `inputs`
// (KorvanCheckOutputsApart, korvan_inputs.h); else two outputs that are one file, compared as
// files: in the folder each reaches through its symbolic links (each link judged, the last leading
// to no file yet too: KorvanWalkToFile), the same name, a name the folder takes for the same (an
// empty file made for each in a private folder made inside it and removed at once, so that a
// folder that ignores case, or folds other letters, says so itself; that folder used through its
// descriptor alone), or one the platform takes for the same (letters folded as Windows' file
// system compares names, Win32FileNameFolded, unless both names exist apart already). An output
// korvan writes into as it stands (one of its open streams, a device, a pipe) is no file to
// compare. Two drawings of a convert batch: "the drawings IN1 and IN2 would both be written to
// OUT; convert them into different folders"; any other two: "the outputs OUT1 (ROLE1) and OUT2
// (ROLE2) are one file, which the run would write twice; write them to different files".
std::string KorvanCheckRunOutputs(const std::vector<std::string>& inputs, const std::vector<KorvanRunOutput>& outputs);

}  // namespace hostsim
