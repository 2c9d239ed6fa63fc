// The user driver of korvan, the progress bar on the terminal and the run of one command.
//
// The progress dialog's bar is owner-drawn: korvan watches the dialog's paints through a
// call-window hook and, each time the percent field beside the bar is painted (the bar has just
// been painted before it), reads the bar's pixels as a person looks at it: the filled part ends
// at the last pixel of the bar's row that is not the empty bar's white.
#include "hostsim/korvan_session.h"

#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hostsim/korvan_interrupt.h"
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
    char text[1024] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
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
        HMODULE module = LoadLibraryA(library.c_str());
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

// Answers the progress dialog as its user would and keeps what the dialog showed.
class KorvanDriver : public Win32UserDriver {
public:
    KorvanDriver(KorvanCommandResult& result, const ErrorTexts& texts, const std::vector<std::string>& paths,
                 Win32UserDriver* dialogs)
        : result_(result), texts_(texts), paths_(paths), dialogs_(dialogs) {}

    bool Act(HWND window) override {
        if (!IsProgressDialog(window)) {
            return dialogs_ != nullptr && dialogs_->Act(window);
        }
        Seen(window);
        HWND list = GetDlgItem(window, kErrorListId);
        const auto rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        if (rows > 0) {
            ReadErrorList(list, rows);
            return Win32Click(GetDlgItem(window, IDCANCEL)) != FALSE;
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
    // The number of a progress dialog: one per file, in the order they come.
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
    std::vector<HWND> progressDialogs_;
};

// The fields of one CSV line: quoted fields may hold commas, doubled quotes stand for one.
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The CSV log a run in log mode appends to: in the folder "JwTransLog" at the root of the drive
// of the plug-in's settings file, named by the prefix and today's date; and its size before.
class LogWatch {
public:
    LogWatch(const ErrorTexts& texts, const char* prefix) : texts_(texts) {
        const std::string& name = texts.ModuleName();
        if (name.size() < 2 || name[1] != ':') {
            return;
        }
        const time_t now = time(nullptr);
        tm local{};
        localtime_r(&now, &local);
        char windows[MAX_PATH];
        std::snprintf(windows, sizeof windows, "%c:\\JwTransLog\\%s_%02d%02d%02d.csv",
                      std::toupper(static_cast<unsigned char>(name[0])), prefix, local.tm_year % 100, local.tm_mon + 1,
                      local.tm_mday);
        path_ = Win32MapPath(windows);
        std::error_code missing;
        const auto size = std::filesystem::file_size(path_, missing);
        before_ = missing ? 0 : size;
    }

    // The lines added since this object was made, as errors.
    void ReadInto(std::vector<KorvanError>& errors) const {
        std::ifstream in(path_, std::ios::binary);
        if (path_.empty() || !in.seekg(static_cast<std::streamoff>(before_))) {
            return;
        }
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const std::vector<std::string> fields = CsvFields(line);
            if (fields.size() >= 2) {
                AddError(errors, KorvanError{texts_.CodeOf(fields[1]), Win32SjisToUtf8(fields[1]), fields[0]});
            }
        }
    }

private:
    const ErrorTexts& texts_;
    std::string path_;
    uintmax_t before_ = 0;
};

}  // namespace

bool KorvanToSjis(const std::string& utf8, std::string& sjis) {
    sjis = Win32Utf8ToSjis(utf8);
    return Win32SjisToUtf8(sjis) == utf8;
}

std::string KorvanWindowsPath(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::path full = fs::weakly_canonical(fs::absolute(path), failed);
    const std::string utf8 = failed ? path : full.string();
    std::string sjis;
    // The platform names files in Shift-JIS and finds them under their UTF-8 names.
    return KorvanToSjis(utf8, sjis) ? Win32UnmapPath(utf8) : std::string();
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
    return line + name + bar;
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
    if (failed || !fs::exists(real)) {
        error_ = "plug-in library \"" + name + "\" not found beside korvan";
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvan-rules-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        error_ = "cannot make a temporary folder for the rules";
        return;
    }
    folder_ = pattern;
    KorvanRemoveOnInterrupt(folder_);
    fs::create_directory(fs::path(folder_) / "sysdata", failed);
    if (!failed) {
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
    if (failed) {
        error_ = "cannot use the rules file " + rulesFile + ": " + failed.message();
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
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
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
    const bool logMode = options.logMode || commandId == kExportCommandId;
    host.Command().importBatch[3] = options.logMode ? 1 : 0;
    std::optional<LogWatch> log;
    if (logMode) {
        log.emplace(texts, commandId == kExportCommandId ? "JwExport" : "JwImport");
    }
    try {
        result.report = RunPluginCommand(host, options.plugin, commandId, data);
    } catch (const Win32NoInputError& e) {
        result.stoppedBy = e.what();
    }
    if (log) {
        log->ReadInto(result.errors);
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
