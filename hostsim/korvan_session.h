// One command of korvan as a user sees it: the plug-in's command runs in the substitute host
// while a user driver answers its progress dialog as a person would (Skip to go on after a
// file-level error in a batch, the end button under an error list, OK in message boxes), the
// dialog's progress bar is shown on the terminal, and the error list is read from the dialog (a
// run in log mode lists there, as the dialog closes, the errors its CSV log takes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/plugin_runner.h"
#include "hostsim/sim_host.h"
#include "win32/ui_driver.h"

namespace hostsim {

// One row of the error list of a run: the code, its text (UTF-8) and the file path.
struct KorvanError {
    int code = 0;
    std::string text;
    std::string path;  // as the plug-in shows it (Windows form)
};

struct KorvanCommandResult {
    CommandReport report;
    // Every row of every error list the dialogs showed, each once.
    std::vector<KorvanError> errors;
    std::vector<std::string> messageBoxes;  // texts (UTF-8) of the message boxes answered
    std::string stoppedBy;                  // a dialog waited with nothing to answer it
    // The plug-in stopped the command before it finished, and why ("out of memory"): what it made
    // is no result (KorvanRunUserCommand sets it).
    std::string unfinished;
};

struct KorvanCommandOptions {
    std::string plugin = "Xandrel";
    bool showProgress = false;           // draw the progress bar on stderr
    bool logMode = false;                // the import runs in log mode (the export always does)
    std::string phase;                   // "import" or "export", shown before the bar
    size_t fileNumber = 0;               // the file's place in the run (from 1) and the run's
    size_t fileCount = 0;                // files, shown as "file i of N" when given
    std::vector<std::string> fileNames;  // the names shown beside the bar, one per progress dialog
    std::vector<std::string> filePaths;  // their paths as the plug-in shows them, likewise
    Win32UserDriver* dialogs = nullptr;  // answers every other dialog (file dialogs, rule sheets)
    // Where the folder of the plug-in's CSV logs lies (it holds "JwTransLog"); empty: at the root
    // of the drive of the plug-in's settings, as the platform maps it.
    std::string logFolder;
};

// The user's own folder for what korvan keeps between runs (the plug-in's CSV logs):
// $XDG_DATA_HOME/korvan, else ~/.local/share/korvan; empty when the user has no home.
std::string KorvanUserDataFolder();

// Why the run's temporary folder is not used, named with why; empty when it may be used. Without
// TMPDIR, the user's own folder below /tmp as the platform finds it (GetTempPathA: one another user
// made first, one others may enter, no folder); with it, a folder or link on its path another user
// may change (another user's folder, one others may write into without the sticky bit, another
// user's link), so that what korvan and the plug-in make there could be replaced or taken away.
std::string KorvanTempFolderRefusal();

// Runs one command of the plug-in with the user driver installed. Nobody watches its dialogs:
// unless the clock is the tests' manual one, the platform's clock jumps over every wait (the
// progress dialog's timer, its closing delay) for the command, and nothing is painted unless the
// bar is shown (it is read from the bar's pixels).
KorvanCommandResult RunKorvanCommand(SimHost& host, int32_t commandId, const std::string& data,
                                     const KorvanCommandOptions& options);

// The one crossing of texts into the plug-in, which reads Shift-JIS: the Shift-JIS form of a UTF-8
// text; false when Shift-JIS cannot hold one of its characters.
bool KorvanToSjis(const std::string& utf8, std::string& sjis);
// `text` with its ASCII letters in lower case, as names and extensions are compared here.
std::string KorvanAsciiLowerCase(std::string text);

// The Windows form of a file path as the plug-in takes it in a command's data string, in
// Shift-JIS; a file that does not exist yet is named inside its folder's real path. Empty when
// Shift-JIS cannot hold the path.
std::string KorvanWindowsPath(const std::string& path);
// The Windows form of a path as it is given, resolved no further: for a path a walk gave (no link
// in it, KorvanFileNamed), which resolving again could take elsewhere; empty as KorvanWindowsPath.
std::string KorvanWindowsForm(const std::string& path);
// The one line korvan says about such a path.
std::string KorvanUnheldNameReason(const std::string& path);

// The line shown on the terminal for a file's progress: phase, "file i of N", name, bar, percent.
std::string KorvanProgressLine(const KorvanCommandOptions& options, const std::string& name, int percent);

// The plug-in as korvan loads it. With a rules file, the plug-in is loaded from a private
// temporary folder that holds a link to the library beside korvan and a copy of the rules as its
// settings file ("sysdata/Xandrel.ini"), so the run reads those rules and the user's file is
// never written; the folder goes with this object.
class KorvanPlugin {
public:
    KorvanPlugin(const std::string& name, const std::string& rulesFile);
    KorvanPlugin(const KorvanPlugin&) = delete;
    KorvanPlugin& operator=(const KorvanPlugin&) = delete;
    ~KorvanPlugin();

    // What to hand to LoadLibraryA; empty with `Error` set when the folder could not be made.
    const std::string& Library() const { return library_; }
    const std::string& Error() const { return error_; }
    // The plug-in's settings file the run reads its rules from (file-system path).
    std::string SettingsFile() const;

private:
    std::string library_;
    std::string folder_;
    std::string error_;
};

}  // namespace hostsim
