// The checks of what a drawing verb reads and writes, made before the host stands up: a drawing
// that cannot be given to the plug-in (a batch skips it and goes on), the rules and the store to
// load, and an output that would write over one of the run's inputs.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "hostsim/korvan_verb.h"

namespace hostsim {

// The reason a drawing of the run cannot be given to the plug-in (missing, a folder, not
// readable, not .jww/.jwc, a file that does not begin as a drawing of its kind does, a name
// Shift-JIS cannot hold, and for a drawing handed in the import's command data, `inData`, a path
// the import would cut short: KorvanPathCutShort, a pipe, which only a batch reads through a copy of
// it); empty when it can.
std::string KorvanUnreadableReason(const std::string& file, bool inData = true);
// A drawing of a batch that cannot be read: true after the one line that says it is skipped; the
// batch goes on with the others. A pipe is judged by its reading: `pipeReason` (KorvanDrawingInput).
bool KorvanSkipsUnreadable(const std::string& file, const std::string& pipeReason);
// A batch of which no drawing can be read has nothing to run: one line per drawing on stderr and
// kKorvanUsage; kKorvanDone when one of them can be given to the plug-in, a pipe to read among
// them, (or there are none).
int KorvanRefuseUnreadableBatch(const std::vector<std::string>& files);

// Whether the import would open another file than the drawing at `windowsPath` (a name ending in
// ".jww" or ".jwc") when handed it in its command data: the import takes its data as paths that
// each end at the first ".jwc" in it, or, where it holds none, at the first ".jww" (in any case of
// letters), so a path that holds one before its end (a.jww.jww, old.jww\plan.jww, v.jwc.jww) is
// cut there. A drawing written under such a path could not be read back by an import of it.
bool KorvanPathCutShort(const std::string& windowsPath);
// The words that say so.
inline constexpr const char* kKorvanPathCutShort =
    "a path with \".jww\" or \".jwc\" before its end, where the plug-in's import cuts it short";

// The file `path` names: the path made absolute and walked once, a folder at a time through its
// symbolic links, on the way and at its end (each link read from the folder it lies in and judged;
// the last may lead to no file yet), so that what is written there goes to the file the links lead
// to and the links stay: a path without links. `file` holds the folder and the name the walk
// reached (Win32WalkToName), where the write is then made by names in that folder and never by the
// path again; its folder is -1 (and its error why) when the walk stopped. `error` becomes why a
// link cannot be followed (ELOOP past 40 links; EACCES for a link another user made in a shared
// folder, wherever the path meets it, which is not followed, or a pipe or file another user put
// there), or why the path cannot be made absolute (KorvanAbsolutePath; said by
// KorvanNoAbsolutePathWords). A name that leads to one of korvan's own open descriptors is given as
// that descriptor's name (the walk stops there: `file.walked.stream`).
struct KorvanWalkedFile {
    KorvanWalkedFile() = default;
    KorvanWalkedFile(const KorvanWalkedFile&) = delete;
    KorvanWalkedFile& operator=(const KorvanWalkedFile&) = delete;
    ~KorvanWalkedFile();
    Win32WalkedName walked;
};
std::string KorvanWalkToFile(const std::string& path, KorvanWalkedFile& file, int& error);
// The same, for a name only looked at; `stream` (when given) tells whether the walk stopped at one
// of korvan's own open descriptors (a name in the folder of the process's open descriptors,
// /proc/PID/fd, which /dev/stdout, /dev/stderr and /dev/fd/N lead to, judged by the walk on that
// folder itself: Win32WalkedName::stream), where what is written goes into that descriptor as it
// stands and not to a file put in the place of what it leads to.
std::string KorvanFileNamed(const std::string& path, int& error, bool* stream = nullptr);

// The reason the rules file or the store to load cannot be used; empty when they can.
std::string KorvanCheckStoreOptions(const KorvanStoreOptions& store);

// The reason an output of the run would write over one of its inputs: the same file (device and
// inode), the output found as it will be written (`byPlugin`: through the platform's path
// mapping, which also finds a name that differs only in case); empty when none does.
std::string KorvanCheckOutputsApart(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                                    bool byPlugin);
// The file-system path that `windowsPath` (Shift-JIS) names exactly: its folder as the platform
// finds it, its own name as it stands (the platform would find that too under another case); empty
// for a path without a folder.
std::string KorvanNamedFile(const std::string& windowsPath);
// The existing file that the plug-in takes for the drawing it is to write at `windowsPath` (the
// data it is handed, Shift-JIS) where no file has that exact name: the platform finds a name that
// does not exist as an entry that differs from it only in case (or whose short name it is), and
// the export would write over that file, another drawing of the user's. Its file-system path;
// empty when the name is the file's own or free, also when a file has come under the name itself
// since it was found free.
std::string KorvanFileTakenInstead(const std::string& windowsPath);
// The line that refuses a drawing `shown` (the output as its user named it) for the file `taken`
// the plug-in would take instead, that file shown in the same folder.
std::string KorvanTakenInsteadReason(const std::string& shown, const std::string& taken);

// The files a drawing verb reads (its drawings, --load, --rules, --input) and those it writes
// besides drawings (--save, --svg).
std::vector<std::string> KorvanRunInputs(const std::vector<std::string>& drawings, const KorvanStoreOptions& store);
std::vector<std::string> KorvanStoreOutputs(const KorvanStoreOptions& store);

}  // namespace hostsim
