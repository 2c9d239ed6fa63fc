// The user driver of korvan, the progress bar on the terminal and the run of one command.
//
// The progress dialog's bar is owner-drawn: korvan watches the dialog's paints through a
// call-window hook and, each time the percent field beside the bar is painted (the bar has just
// been painted before it), reads the bar's pixels as a person looks at it: the filled part ends
// at the last pixel of the bar's row that is not the empty bar's white.
#include "hostsim/korvan_session.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <ctime>
#include <filesystem>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostsim/korvan_debug_output.h"
#include "hostsim/korvan_interrupt.h"
#include "hostsim/korvan_remove_tree.h"
#include "hostsim/korvan_paths.h"
#include "hostsim/korvan_pipes.h"
#include "hostsim/korvan_report.h"
#include "hostsim/korvan_shown.h"
#include "win32/ui_controls.h"
#include "win32/ui_driver.h"
#include "win32/winunwatched.h"

namespace hostsim {

namespace {

constexpr int kErrorListId = 1004;
constexpr int kSkipId = 1002;
constexpr int kPercentId = 1168;
constexpr int kBarId = 1169;
constexpr COLORREF kEmptyBar = RGB(255, 255, 255);
constexpr int kBarCells = 40;
constexpr int32_t kExportCommandId = 4757;

bool IsProgressDialog(HWND window) {
    return window && GetDlgItem(window, kBarId) != nullptr && GetDlgItem(window, kErrorListId) != nullptr;
}

std::string ListText(HWND list, int row, int column) {
    // Read whole, however long (a file's path may be longer than any buffer guessed ahead).
    for (size_t size = 1024;; size *= 2) {
        std::string text(size, '\0');
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(size);
        const auto copied = static_cast<size_t>(
            SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        if (copied + 1 < size || size >= (size_t{1} << 20)) {
            text.resize(std::min(copied, size - 1));
            return text;
        }
    }
}

// The percent shown by the bar, read from its pixels; -1 when the bar cannot be read.
int ReadBarPercent(HWND bar) {
    RECT rect{};
    if (!bar || !GetClientRect(bar, &rect) || rect.right - rect.left < 8) {
        return -1;
    }
    const int width = rect.right - rect.left;
    const int row = rect.top + 3;
    for (int x = rect.right - 3; x >= rect.left + 2; --x) {
        const COLORREF pixel = Win32ReadPixel(bar, x, row);
        if (pixel != kEmptyBar && pixel != CLR_INVALID) {
            return std::min(100, (x - rect.left + 3) * 100 / width);
        }
    }
    return 0;
}

// The bar on stderr; one line per progress dialog, rewritten in place.
class TerminalProgress {
public:
    explicit TerminalProgress(const KorvanCommandOptions& options) : options_(options) {}
    ~TerminalProgress() { EndLine(); }

    void Show(HWND dialog, int percent) {
        if (dialog != dialog_) {
            EndLine();
            dialog_ = dialog;
            ++dialogs_;
        }
        if (percent == shown_) {
            return;
        }
        shown_ = percent;
        const size_t index = static_cast<size_t>(dialogs_ - 1);
        const std::string name = index < options_.fileNames.size() ? options_.fileNames[index] : std::string();
        std::fprintf(stderr, "\r%s", KorvanProgressLine(options_, name, percent).c_str());
        std::fflush(stderr);
        open_ = true;
    }

    void EndLine() {
        if (open_) {
            std::fputc('\n', stderr);
            open_ = false;
        }
        shown_ = -1;
    }

private:
    const KorvanCommandOptions& options_;
    HWND dialog_ = nullptr;
    int dialogs_ = 0;
    int shown_ = -1;
    bool open_ = false;
};

TerminalProgress* g_progress = nullptr;

LRESULT CALLBACK WatchPaints(int code, WPARAM wparam, LPARAM lparam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (g_progress && sent && sent->message == WM_DRAWITEM && sent->wParam == kPercentId &&
        IsProgressDialog(sent->hwnd)) {
        const int percent = ReadBarPercent(GetDlgItem(sent->hwnd, kBarId));
        if (percent >= 0) {
            g_progress->Show(sent->hwnd, percent);
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// The plug-in's error texts by code (100 to 399), read from its string table, and the Windows
// path of its module file; a text shown or logged is taken back to its code by them.
class ErrorTexts {
public:
    explicit ErrorTexts(const std::string& library) {
        HMODULE module = LoadHostLibrary(library);
        char name[MAX_PATH] = {};
        if (!module) {
            return;
        }
        if (GetModuleFileNameA(module, name, sizeof name) != 0) {
            moduleName_ = name;
        }
        for (UINT code = 100; code < 400; ++code) {
            char text[512] = {};
            if (LoadStringA(module, code, text, sizeof text) > 0) {
                const std::string format = text;
                starts_.emplace_back(format.substr(0, format.find('%')), static_cast<int>(code));
            }
        }
        FreeLibrary(module);
    }

    const std::string& ModuleName() const { return moduleName_; }

    // The code whose text (up to its first format field) the text starts with; 0 when none.
    int CodeOf(const std::string& sjis) const {
        int best = 0;
        size_t length = 0;
        for (const auto& [start, code] : starts_) {
            if (!start.empty() && sjis.compare(0, start.size(), start) == 0 && start.size() > length) {
                best = code;
                length = start.size();
            }
        }
        return best;
    }

private:
    std::string moduleName_;
    std::vector<std::pair<std::string, int>> starts_;
};

void AddError(std::vector<KorvanError>& errors, const KorvanError& error) {
    for (const KorvanError& known : errors) {
        if (known.code == error.code && known.path == error.path && known.text == error.text) {
            return;
        }
    }
    errors.push_back(error);
}

// Answers the progress dialog as its user would and keeps what the dialog showed: the rows its
// error list holds when it goes, whether it showed them and waited or closed by itself (a run in
// log mode lists there, as it closes, the errors its log takes), and the errors of its message
// boxes. A dialog is seen go however its run went by: a run that starts at the loop's first look
// and closes its dialog itself never lets the loop wait, and the driver is never asked to act.
class KorvanDriver : public Win32UserDriver {
public:
    KorvanDriver(KorvanCommandResult& result, const ErrorTexts& texts, const std::vector<std::string>& paths,
                 Win32UserDriver* dialogs)
        : result_(result), texts_(texts), paths_(paths), dialogs_(dialogs) {
        watching_ = this;
        hook_ = SetWindowsHookExA(WH_CBT, WatchDestruction, nullptr, 0);
    }
    ~KorvanDriver() override {
        UnhookWindowsHookEx(hook_);
        watching_ = nullptr;
    }
    KorvanDriver(const KorvanDriver&) = delete;
    KorvanDriver& operator=(const KorvanDriver&) = delete;

    bool Act(HWND window) override {
        if (!IsProgressDialog(window)) {
            return dialogs_ != nullptr && dialogs_->Act(window);
        }
        Seen(window);
        if (SendMessageA(GetDlgItem(window, kErrorListId), LVM_GETITEMCOUNT, 0, 0) > 0) {
            return Win32Click(GetDlgItem(window, IDCANCEL)) != FALSE;  // its rows are read as it goes
        }
        HWND skip = GetDlgItem(window, kSkipId);
        if (skip && IsWindowVisible(skip) && IsWindowEnabled(skip)) {
            return Win32Click(skip) != FALSE;
        }
        return false;  // the run's timer comes next
    }

    // A file-level error is shown in a message box over the file's progress dialog.
    int AnswerMessageBox(const Win32MessageBoxRecord& box) override {
        result_.messageBoxes.push_back(Win32SjisToUtf8(box.text));
        const int code = texts_.CodeOf(box.text);
        if (code != 0 && IsProgressDialog(box.owner)) {
            const size_t file = Seen(box.owner);
            AddError(result_.errors,
                     KorvanError{code, Win32SjisToUtf8(box.text), file < paths_.size() ? paths_[file] : std::string()});
        }
        return Win32DefaultMessageBoxAnswer(box.flags);
    }

private:
    // A window about to be destroyed, still whole: a progress dialog's error list is read.
    static LRESULT CALLBACK WatchDestruction(int code, WPARAM wparam, LPARAM lparam) {
        const auto window = reinterpret_cast<HWND>(wparam);
        if (code == HCBT_DESTROYWND && watching_ != nullptr && IsProgressDialog(window)) {
            watching_->Seen(window);
            HWND list = GetDlgItem(window, kErrorListId);
            watching_->ReadErrorList(list, static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)));
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    // The number of a progress dialog: one per file, in the order they come (each is seen at the
    // latest as it goes, before the next one is made).
    size_t Seen(HWND dialog) {
        const auto found = std::find(progressDialogs_.begin(), progressDialogs_.end(), dialog);
        if (found != progressDialogs_.end()) {
            return static_cast<size_t>(found - progressDialogs_.begin());
        }
        progressDialogs_.push_back(dialog);
        return progressDialogs_.size() - 1;
    }

    // The list holds every error since the plug-in was loaded; rows seen before are kept once.
    void ReadErrorList(HWND list, int rows) {
        for (int row = 0; row < rows; ++row) {
            AddError(result_.errors, KorvanError{std::atoi(ListText(list, row, 0).c_str()),
                                                 Win32SjisToUtf8(ListText(list, row, 1)), ListText(list, row, 2)});
        }
    }

    KorvanCommandResult& result_;
    const ErrorTexts& texts_;
    const std::vector<std::string>& paths_;
    Win32UserDriver* dialogs_;
    HHOOK hook_ = nullptr;
    std::vector<HWND> progressDialogs_;
    static inline KorvanDriver* watching_ = nullptr;  // the driver of the command that runs
};

// The platform's notes of failed writes, left in place for whoever takes them next (an export
// takes those of its drawing).
std::vector<Win32FileFailure> NotedFailures() {
    std::vector<Win32FileFailure> failures = Win32TakeFileFailures();
    for (const Win32FileFailure& failure : failures) {
        Win32NoteFileFailure(failure.error, failure.path);
    }
    return failures;
}

// What another user may do to a folder's path that korvan keeps its own files in, as a walk or
// Win32FolderOpenToOthers says it (kWin32FolderOthersOwn, ...Link, ...Write).
const char* OpennessWords(DWORD openness) {
    return openness == kWin32FolderOthersOwn    ? "another user's folder"
           : openness == kWin32FolderOthersLink ? "another user's link"
                                                : "a folder others may write into";
}

// The plug-in's CSV logs go where korvan put the folder of their drive (`Win32SetFolderRoot`):
// the folder "JwTransLog" at the root of the drive of the plug-in's settings file, found by the
// plug-in's module path, lies in the user's own folder. Made for a run whose log is due (an import
// in log mode, an export of a file named in the command), and only then: after it korvan says once,
// in one line, when that folder or the run's log file cannot be written, or when writing it failed.
class ErrorLogPlace {
public:
    ErrorLogPlace(const ErrorTexts& texts, const std::string& folder, const char* prefix) {
        const std::string& module = texts.ModuleName();
        if (folder.empty() || module.size() < 2 || module[1] != ':') {
            return;
        }
        folder_ = (std::filesystem::path(folder) / "JwTransLog").string();
        // Folders korvan chooses for itself, judged as the temporary folder's path is (every folder
        // from the root, each link by its owner): each is this user's own (the super-user's too),
        // or made here along the walk, its user's alone (0700); never where a link's text points.
        problem_ = OwnFolderProblem(folder);
        if (problem_.empty()) {
            problem_ = OwnFolderProblem(folder_);
        }
        // A folder refused is put where nothing can be made or written (the null device is no
        // folder), so that the plug-in writes no log there.
        const std::string windows = std::string(1, module[0]) + ":\\JwTransLog";
        Win32SetFolderRoot(windows.c_str(), problem_.empty() ? folder_.c_str() : "/dev/null");
        const time_t now = time(nullptr);
        tm local{};
        localtime_r(&now, &local);
        char name[64];
        std::snprintf(name, sizeof name, "%s_%02d%02d%02d.csv", prefix, local.tm_year % 100, local.tm_mon + 1,
                      local.tm_mday);
        file_ = (std::filesystem::path(folder_) / name).string();
    }

    // After the run: the one line, once per process, when the log could not be written: its folder
    // refused or not made, or a write, flush or close of the log that failed (a full disk), which
    // the platform notes; the plug-in says nothing of it and takes back what it wrote.
    void SayWhenNotWritten() const {
        static bool said = false;
        if (folder_.empty() || said) {
            return;
        }
        const std::string why = !problem_.empty() ? problem_ : KorvanWriteFailureWords(NotedFailures(), file_);
        if (!why.empty()) {
            std::fprintf(stderr, "korvan: the error log cannot be written: %s\n", KorvanShown(why).c_str());
            said = true;
        }
    }

private:
    // Why the folder cannot be korvan's own (another user may change it, or it cannot be made or
    // looked at); empty when it is, made where it was missing.
    static std::string OwnFolderProblem(const std::string& folder) {
        Win32WalkedName walked;
        constexpr DWORD kHow = kWin32WalkIntoFolder | kWin32WalkOwnFolders | kWin32WalkMakeFolders;
        if (Win32WalkToName(folder.c_str(), kHow, &walked)) {
            close(walked.folder);
            return {};
        }
        if (walked.openness != 0) {
            return walked.refusedLink + " is " + OpennessWords(walked.openness);
        }
        std::string why = std::strerror(walked.error);
        why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
        return "cannot make the folder " + folder + ": " + why;
    }

    std::string folder_;
    std::string file_;
    std::string problem_;
};

// Why the platform refuses the user's own temporary folder (without TMPDIR), empty when it takes
// it: the refusal it notes names the folder.
std::string OwnTempFolderRefusal() {
    const size_t before = NotedFailures().size();
    char base[MAX_PATH] = {};
    if (GetTempPathA(sizeof base, base) != 0) {
        return {};
    }
    const std::vector<Win32FileFailure> after = NotedFailures();
    if (after.size() <= before) {
        return "the system gives no temporary folder";
    }
    const Win32FileFailure& refused = after.back();
    const std::string why = refused.error == ERROR_INVALID_OWNER   ? "another user made it"
                            : refused.error == ERROR_ACCESS_DENIED ? "it is not private to this user"
                            : refused.error == ERROR_DIRECTORY     ? "it is no folder"
                                                                   : "system error " + std::to_string(refused.error);
    return "the temporary folder " + refused.path + " is not used: " + why;
}

}  // namespace

std::string KorvanTempFolderRefusal() {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp == nullptr || *tmp == '\0') {
        return OwnTempFolderRefusal();
    }
    const std::string named = tmp;
    int unplaced = 0;
    const std::string folder = KorvanAbsolutePath(named, unplaced);
    DWORD openness = 0;
    std::string part(4096, '\0');
    if (unplaced != 0 || !Win32FolderOpenToOthers(Win32UnmapPath(folder).c_str(), &openness, part.data(),
                                                  static_cast<DWORD>(part.size()))) {
        // What would be made in it (the pictures a drawing embeds) could not be: said before any
        // work, rather than a drawing written without them.
        const DWORD error = unplaced == 0 ? GetLastError() : ERROR_SUCCESS;
        return error == ERROR_DIRECTORY ? "the temporary folder " + named + " is not used: it is no folder"
               : error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND
                   ? "the temporary folder " + named + " is not used: no such folder"
                   : "the temporary folder " + named + " cannot be looked at, so it is not used";
    }
    if (openness == 0) {
        // A folder of this user's own that it may not make files in (its mode, a read-only mount).
        if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
            return "the temporary folder " + named + " is not used: " + KorvanPathErrorWords(errno, folder);
        }
        return {};
    }
    part.resize(std::strlen(part.c_str()));
    const std::string where = part.empty() ? named : Win32MapPath(part);
    return "the temporary folder " + named + " is not used: " + where + " is " + OpennessWords(openness);
}

std::string KorvanUserDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        return std::string(data) + "/korvan";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    return home != nullptr && home[0] == '/' ? std::string(home) + "/.local/share/korvan" : std::string();
}

std::string KorvanAsciiLowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool KorvanToSjis(const std::string& utf8, std::string& sjis) {
    sjis = Win32Utf8ToSjis(utf8);
    return Win32SjisToUtf8(sjis) == utf8;
}

std::string KorvanWindowsPath(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::path absolute = fs::absolute(path, failed);
    const fs::path full = failed ? absolute : fs::weakly_canonical(absolute, failed);
    return KorvanWindowsForm(failed ? path : full.string());
}

std::string KorvanWindowsForm(const std::string& path) {
    std::string sjis;
    // The platform names files in Shift-JIS and finds them under their UTF-8 names.
    return KorvanToSjis(path, sjis) ? Win32UnmapPath(path) : std::string();
}

std::string KorvanUnheldNameReason(const std::string& path) {
    return "a name Shift-JIS cannot hold, which the plug-in cannot open: " + path;
}

std::string KorvanProgressLine(const KorvanCommandOptions& options, const std::string& name, int percent) {
    const int cells = std::clamp(percent, 0, 100) * kBarCells / 100;
    std::string line = options.phase.empty() ? std::string() : options.phase + " ";
    if (options.fileCount > 0) {
        line += "file " + std::to_string(options.fileNumber) + " of " + std::to_string(options.fileCount) + " ";
    }
    char bar[96];
    std::snprintf(bar, sizeof bar, " [%s%s] %3d%%", std::string(cells, '#').c_str(),
                  std::string(kBarCells - cells, '.').c_str(), percent);
    return line + KorvanShown(name) + bar;
}

KorvanPlugin::KorvanPlugin(const std::string& name, const std::string& rulesFile) {
    namespace fs = std::filesystem;
    if (rulesFile.empty()) {
        library_ = name;
        return;
    }
    std::error_code failed;
    const fs::path program = fs::read_symlink("/proc/self/exe", failed);
    const fs::path real = program.parent_path() / ("lib" + name + ".so");
    if (failed || !fs::exists(real, failed)) {
        error_ = "plug-in library \"" + name + "\" not found beside korvan";
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvan-rules-XXXXXX";
    if (!KorvanMakeTemporaryFolder(pattern)) {
        error_ = "cannot make a temporary folder for the rules";
        return;
    }
    folder_ = pattern;
    // What the folder holds is made under the lock of what an interrupt removes, so that nothing
    // is made in it once it is being removed.
    std::string piped;  // why rules from a pipe could not be read
    KorvanMakeUnlessInterrupted([&] {
        fs::create_directory(fs::path(folder_) / "sysdata", failed);
        if (!failed && KorvanNamesPipe(rulesFile)) {
            // Rules from a pipe are read once, whole, into the copy.
            piped = KorvanCopyPipe(rulesFile, (fs::path(folder_) / "sysdata" / "Xandrel.ini").string());
            if (!piped.empty()) failed = std::make_error_code(std::errc::io_error);
        } else if (!failed) {
            fs::copy_file(rulesFile, fs::path(folder_) / "sysdata" / "Xandrel.ini", failed);
        }
        if (!failed) {
            // The plug-in finds its settings beside its own file, and the module layer names a
            // library by its real path: a symbolic link would lead it back to the real folder. A
            // hard link, or a copy where the folders lie on different file systems, is a file of
            // its own in the private folder.
            const fs::path own = fs::path(folder_) / real.filename();
            fs::create_hard_link(real, own, failed);
            if (failed) {
                failed.clear();
                fs::copy_file(real, own, failed);
            }
        }
    });
    if (!piped.empty()) {
        error_ = "cannot use the rules file " + rulesFile + ": " + piped;
        return;
    }
    if (failed) {
        error_ = "cannot use the rules file " + rulesFile + ": " + failed.message();
        return;
    }
    // The plug-in reads its copy through the Windows form of the folder: a copy it would not find
    // there would leave the run to the default rules without a word.
    const fs::path copy = fs::path(folder_) / "sysdata" / "Xandrel.ini";
    if (!fs::equivalent(Win32MapPath(Win32UnmapPath(copy.string())), copy, failed) || failed) {
        error_ = "cannot use the rules file " + rulesFile + ": the plug-in would not find its copy " + copy.string();
        return;
    }
    library_ = (fs::path(folder_) / name).string();
}

std::string KorvanPlugin::SettingsFile() const {
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::path folder =
        folder_.empty() ? fs::read_symlink("/proc/self/exe", failed).parent_path() : fs::path(folder_);
    return (folder / "sysdata" / "Xandrel.ini").string();
}

KorvanPlugin::~KorvanPlugin() {
    if (!folder_.empty()) {
        KorvanRemoveTree(folder_.c_str());
        KorvanForgetOnInterrupt(folder_);
    }
}

KorvanCommandResult RunKorvanCommand(SimHost& host, int32_t commandId, const std::string& data,
                                     const KorvanCommandOptions& options) {
    KorvanCommandResult result;
    const ErrorTexts texts(options.plugin);
    KorvanDriver driver(result, texts, options.filePaths, options.dialogs);
    Win32UserDriver* previous = Win32SetUserDriver(&driver);
    const bool jump = !Win32ClockIsManual() && !Win32ClockJumps();
    if (jump) {
        Win32UseJumpingClock();
    }
    const BOOL painted = Win32SetPainting(options.showProgress ? TRUE : FALSE);
    TerminalProgress progress(options);
    HHOOK hook = nullptr;
    if (options.showProgress) {
        g_progress = &progress;
        hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchPaints, nullptr, 0);
    }
    // The import logs in log mode; the export logs a file named in its data, and the save dialog's
    // export only to the file its log button asks for.
    const bool logDue = commandId == kExportCommandId ? !data.empty() : options.logMode;
    host.Command().importBatch[3] = options.logMode ? 1 : 0;
    std::optional<ErrorLogPlace> log;
    if (logDue) {
        log.emplace(texts, options.logFolder, commandId == kExportCommandId ? "JwExport" : "JwImport");
    }
    try {
        result.report = KorvanRunPluginCommand(host, options.plugin, commandId, data);
    } catch (const Win32NoInputError& e) {
        result.stoppedBy = e.what();
    }
    if (log && result.stoppedBy.empty()) {
        log->SayWhenNotWritten();
    }
    if (hook) {
        UnhookWindowsHookEx(hook);
    }
    g_progress = nullptr;
    progress.EndLine();
    Win32SetPainting(painted);
    if (jump) {
        Win32UseRealClock();
    }
    Win32SetUserDriver(previous);
    return result;
}

}  // namespace hostsim
