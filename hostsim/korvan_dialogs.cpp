// korvan's answers to the plug-in's file dialogs and rule sheets.
#include "hostsim/korvan_dialogs.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "common/shift_jis.h"
#include "hostsim/korvan_inputs.h"
#include "hostsim/korvan_paths.h"
#include "hostsim/korvan_pipes.h"
#include "hostsim/korvan_session.h"
#include "hostsim/korvan_shown.h"

namespace hostsim {

namespace {

constexpr int kTabControl = 0x3020;
constexpr int kApply = 12321;
constexpr int kFileName = 1152;
constexpr int kRuleButton = 1190;
constexpr int kRangeButton = 201;

HWND Find(HWND root, int id) {
    for (HWND child = GetWindow(root, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;  // a page not shown: its controls are out of reach
        if (GetDlgCtrlID(child) == id) return child;
        if (HWND below = Find(child, id)) return below;
    }
    return nullptr;
}

bool ClickIn(HWND root, int id) { return Win32Click(Find(root, id)) != FALSE; }
bool Checked(HWND control) { return SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED; }

bool ParseInt(const std::string& text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != 0) return false;
    value = static_cast<int>(parsed);
    return true;
}

// The Shift-JIS text a name= answer types into the file dialog: a path of this machine (one with a
// '/') in Windows form, as the plug-in takes paths (the file its links lead to, which an export
// then replaces, leaving the links), else the name as given; false when Shift-JIS cannot hold it.
// With `saving` (the save dialog), a bare name of this machine (no slash, backslash, ':' or '"') is the
// file of that name in the current folder, with the extension the dialog adds, and is taken so
// too: the user's own link there is written through, as the same name given to `export` is.
bool TypedName(const std::string& given, std::string& typed, bool saving) {
    const bool bare = !given.empty() && given.find_first_of("/\\:\"") == std::string::npos;
    if (given.find('/') != std::string::npos || (saving && bare)) {
        std::string path = given;
        if (bare && path.find('.') == std::string::npos) path += ".jww";
        int unfollowed = 0;
        bool stream = false;
        const std::string named = KorvanFileNamed(path, unfollowed, &stream);
        if (stream) {
            // A name that leads to one of korvan's open streams is typed as given, never resolved
            // through its links, so that the export's target check meets the stream and refuses it.
            std::error_code failed;
            const std::string absolute = std::filesystem::absolute(path, failed).string();
            std::string sjis;
            typed = !failed && KorvanToSjis(absolute, sjis) ? Win32UnmapPath(absolute) : std::string();
            return !typed.empty();
        }
        if (unfollowed == 0) {
            typed = KorvanWindowsForm(named);
            return !typed.empty();
        }
        // A path whose links may not be followed is typed as given, never resolved through them,
        // so that the export's target check meets the link and refuses it.
        std::string sjis;
        typed = KorvanToSjis(named, sjis) ? Win32UnmapPath(named) : std::string();
        return !typed.empty();
    }
    return KorvanToSjis(given, typed);
}

// "NAME_n" with n in 1 .. count: n, else 0.
int Numbered(const std::string& key, const std::string& prefix, int count) {
    if (key.rfind(prefix, 0) != 0) return 0;
    int n = 0;
    return ParseInt(key.substr(prefix.size()), n) && n >= 1 && n <= count ? n : 0;
}

}  // namespace

KorvanAnswers::KorvanAnswers(std::string mode, const std::vector<std::string>& answers) : mode_(std::move(mode)) {
    for (const std::string& answer : answers) {
        const std::string why = Add(answer);
        if (!why.empty()) {
            error_ = answer.rfind("name=", 0) == 0 ? why : "cannot answer \"" + answer + "\": " + why;
            return;
        }
        answers_.push_back(answer);
        while (owners_.size() < actions_.size()) owners_.push_back(answers_.size() - 1);
    }
}

std::string KorvanAnswers::Untaken() const {
    return next_ < actions_.size() ? answers_[owners_[next_]] : std::string();
}

bool KorvanAnswers::Act(HWND window) {
    if (next_ >= actions_.size()) return false;
    if (!actions_[next_++](window) && !failed_) {
        failed_ = true;
        char title[256] = {};
        GetWindowTextA(window, title, sizeof title);
        std::fprintf(stderr, "korvan: step %zu found no control to work in \"%s\"\n", next_,
                     KorvanShown(Win32SjisToUtf8(title)).c_str());
    }
    return true;
}

std::string KorvanAnswers::Add(const std::string& answer) {
    if (answer.rfind("name=", 0) == 0) {
        const std::string given = answer.substr(5);
        std::string name;
        if (!TypedName(given, name, mode_ == "export")) return KorvanUnheldNameReason(given);
        return AddStep(
            [name](HWND dialog) { return Win32Type(Find(dialog, kFileName), name.c_str()) && ClickIn(dialog, IDOK); });
    }
    if (answer == "ok") return AddStep([](HWND dialog) { return ClickIn(dialog, IDOK); });
    if (answer == "cancel") {
        return AddStep([this](HWND dialog) {
            const bool clicked = ClickIn(dialog, IDCANCEL);
            cancelled_ = cancelled_ || clicked;
            return clicked;
        });
    }
    if (answer == "rules") return AddStep([](HWND dialog) { return ClickIn(dialog, kRuleButton); });
    if (answer == "save") return AddStep([](HWND sheet) { return ClickIn(sheet, kApply); });
    if (answer == "range=on" || answer == "range=off") {
        const bool on = answer == "range=on";
        return AddStep([on](HWND dialog) {
            HWND button = Find(dialog, kRangeButton);
            return button != nullptr && (Checked(button) == on || Win32Click(button));
        });
    }
    if (answer.rfind("set ", 0) == 0) {
        const std::string setting = answer.substr(4);
        const size_t equals = setting.find('=');
        if (equals == std::string::npos) return "a setting is KEY=VALUE";
        return AddSet(setting.substr(0, equals), setting.substr(equals + 1));
    }
    if (answer.rfind("reset ", 0) == 0) return AddReset(answer.substr(6));
    return "no such answer (name=FILE, ok, cancel, range=on|off, rules, set KEY=VALUE, reset PAGE, save)";
}

namespace {

// How a key is set: through a check box, a radio button of a group, an entry of a list, text
// typed into a box, or a value of a selector control.
enum class Control { Check, Radio, List, Edit, Selector };

// A key, or numbered keys "NAME_n" (n from 1 to `count`, on controls `id` + n - 1), of a mode:
// its control, the page of the sheet it is on, and for Radio the number of buttons, for List the
// number of entries, for Selector the highest value. `without` names a number without a control.
struct KeyControl {
    const char* mode;
    const char* key;
    int count;
    Control control;
    int page;
    int id;
    int limit;
    int without;
};

constexpr KeyControl kKeyControls[] = {
    {"import", "ALWAYSASKHOWTOPROC", 0, Control::Check, 0, 1171, 0, 0},
    {"import", "JWCSUBLINE", 0, Control::Check, 1, 1171, 0, 0},
    {"import", "JWCAUTOCONVERT", 0, Control::Check, 1, 1172, 0, 0},
    {"import", "JWWSUBLINE", 0, Control::Check, 2, 1171, 0, 0},
    {"import", "JWWAUTOCONVERT", 0, Control::Check, 2, 1172, 0, 0},
    {"import", "JWWLINETYPE_NOTDEFINED", 0, Control::Selector, 2, 1024, 31, 0},
    {"import", "JWCCOLOR_", 6, Control::Selector, 1, 1013, 255, 0},
    {"import", "JWCLINETYPE_", 8, Control::Selector, 1, 1027, 31, 0},
    {"import", "JWWCOLOR_", 9, Control::Selector, 2, 1007, 255, 0},
    {"import", "JWWLINETYPE_", 8, Control::Selector, 2, 1016, 31, 0},
    {"import", "JWWLINEDOTWIDTH_", 16, Control::Selector, 2, 1025, 15, 0},
    {"export", "OUTPUTINSIDEBLUEFRAME", 0, Control::Check, 0, 1171, 0, 0},
    {"export", "NOTOUTPUTHIDDENLAYER", 0, Control::Check, 0, 1172, 0, 0},
    {"export", "CHANGEONEBYTETOTWOBYTES", 0, Control::Check, 0, 1173, 0, 0},
    {"export", "CONVERTDIMMENSIONMODE", 0, Control::Radio, 0, 1177, 2, 0},
    {"export", "CONVERTXCDFMODE", 0, Control::Radio, 0, 1179, 3, 0},
    {"export", "CONVERTREGIONMODE", 0, Control::Radio, 0, 1182, 2, 0},
    {"export", "CONVERTDRAWFRAMEMODE", 0, Control::Radio, 0, 1185, 3, 0},
    {"export", "CONVERTMARKUPMODE", 0, Control::Radio, 0, 1188, 3, 0},
    {"export", "DRAWFRAMEBLOCK", 0, Control::List, 0, 1139, 16, 0},
    {"export", "DRAWFRAMELAYER", 0, Control::List, 0, 1140, 16, 0},
    {"export", "MARKUPBLOCK", 0, Control::List, 0, 1141, 16, 0},
    {"export", "MARKUPLAYER", 0, Control::List, 0, 1142, 16, 0},
    {"export", "ABSOLUTEPATH", 0, Control::List, 0, 1143, 2, 0},
    {"export", "AUTOCONVERTLINETYPE", 0, Control::Check, 1, 1171, 0, 0},
    {"export", "OUTPUTSUBLINE", 0, Control::Check, 1, 1172, 0, 0},
    {"export", "CONVERTTOSUBLINE", 0, Control::Check, 1, 1173, 0, 0},
    {"export", "ARROWLENGTH", 0, Control::Edit, 2, 1009, 0, 0},
    {"export", "ARROWANGLE", 0, Control::Edit, 2, 1010, 0, 0},
    {"export", "DOTDIAMETER", 0, Control::Edit, 2, 1011, 0, 0},
    {"export", "CONVERTWITHCOLORSETTING", 0, Control::Check, 3, 1171, 0, 0},
    {"export", "AUTOCONVERTCOLOR", 0, Control::Check, 4, 1171, 0, 0},
    {"export", "LINEWIDTH_", 16, Control::Edit, 3, 1023, 0, 10},
};

// The row of a key and the control it is set through; null when the mode has no such key.
const KeyControl* FindKeyControl(const std::string& mode, const std::string& key, int& id) {
    for (const KeyControl& row : kKeyControls) {
        if (mode != row.mode) continue;
        if (row.count == 0 && key == row.key) {
            id = row.id;
            return &row;
        }
        const int n = row.count == 0 ? 0 : Numbered(key, row.key, row.count);
        if (n != 0 && n != row.without) {
            id = row.id + n - 1;
            return &row;
        }
    }
    return nullptr;
}

// The values a control takes, as a user is told them.
std::string ControlValues(const KeyControl& row) {
    switch (row.control) {
        case Control::Check:
            return "0 or 1";
        case Control::Radio:
        case Control::List:
            return "0 to " + std::to_string(row.limit - 1);
        case Control::Selector:
            return "0 to " + std::to_string(row.limit);
        case Control::Edit:
            break;
    }
    return "a number";
}

// The step that sets a control to the text's value; null when the value does not fit the control.
std::function<bool(HWND)> ControlStep(const KeyControl& row, int id, const std::string& text) {
    int value = 0;
    const bool number = ParseInt(text, value);
    switch (row.control) {
        case Control::Check:
            if (!number || (value != 0 && value != 1)) return nullptr;
            return [id, value](HWND sheet) {
                HWND box = Find(sheet, id);
                return box != nullptr && (Checked(box) == (value == 1) || Win32Click(box));
            };
        case Control::Radio:
            if (!number || value < 0 || value >= row.limit) return nullptr;
            return [id, value](HWND sheet) { return ClickIn(sheet, id + value); };
        case Control::List:
            if (!number || value < 0 || value >= row.limit) return nullptr;
            return [id, value](HWND sheet) { return Win32Select(Find(sheet, id), value) != FALSE; };
        case Control::Edit:
            return [id, text](HWND sheet) { return Win32Type(Find(sheet, id), text.c_str()) && Win32PressKey(VK_TAB); };
        case Control::Selector:
            if (!number || value < 0 || value > row.limit) return nullptr;
            return [id, value](HWND sheet) {
                HWND control = Find(sheet, id);
                return control != nullptr && SendMessageA(control, WM_USER, 1, value) >= 0;
            };
    }
    return nullptr;
}

}  // namespace

void KorvanAnswers::AddPage(int index) {
    actions_.push_back([index](HWND sheet) { return Win32Select(Find(sheet, kTabControl), index) != FALSE; });
}

std::string KorvanAnswers::AddStep(std::function<bool(HWND)> run) {
    actions_.push_back(std::move(run));
    return {};
}

std::string KorvanAnswers::OutOfRange(const std::string& key, const std::string& text, const std::string& values) {
    return text + " is out of range for " + key + ", which takes " + values;
}

// Each setting first shows its page (through the tab, as a person would), then works the control.
std::string KorvanAnswers::AddSet(const std::string& key, const std::string& text) {
    int id = 0;
    if (const KeyControl* row = FindKeyControl(mode_, key, id)) {
        std::function<bool(HWND)> step = ControlStep(*row, id, text);
        if (!step) return OutOfRange(key, text, ControlValues(*row));
        AddPage(row->page);
        return AddStep(std::move(step));
    }
    const std::string unknown = "the " + mode_ + " rule sheet has no key " + key;
    return mode_ == "export" ? AddExportSpecial(key, text, unknown) : unknown;
}

// The export keys set through more than one control or through a picker dialog.
std::string KorvanAnswers::AddExportSpecial(const std::string& key, const std::string& text,
                                            const std::string& unknown) {
    int value = 0;
    const bool number = ParseInt(text, value);
    if (key == "TARGETLAYEROFMAXOVER") {
        if (!number || value < 0 || value > 255) return OutOfRange(key, text, "0 to 255");
        AddPage(0);
        return AddStep([value](HWND sheet) {
            return Win32Select(Find(sheet, 1137), value >> 4) && Win32Select(Find(sheet, 1138), value & 15);
        });
    }
    if (key == "ALTERNATIVEFONT") {
        std::string font;
        if (!KorvanToSjis(text, font)) return "a font name Shift-JIS cannot hold: " + text;
        AddPage(0);
        return AddStep([font](HWND sheet) {
            HWND fonts = Find(sheet, 1136);
            const auto index = SendMessageA(fonts, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(font.c_str()));
            return index >= 0 && Win32Select(fonts, static_cast<int>(index));
        });
    }
    const int lineType = Numbered(key, "LINETYPE_", 32);
    if (lineType != 0 || key == "NOTDEFINEDLINETYPE") return AddLineType(key, lineType, text);
    const int colourNo = Numbered(key, "COLOR_NO_", 256);
    const int colour = colourNo == 0 ? Numbered(key, "COLOR_", 256) : 0;
    if (colourNo != 0 || colour != 0) return AddColour(key, colourNo, colour, text);
    return unknown;
}

// Line types: scroll the row into view, open the picker on its sample, choose, OK. Line type 0 is
// the row of types that are not defined.
std::string KorvanAnswers::AddLineType(const std::string& key, int lineType, const std::string& text) {
    int value = 0;
    const bool known = ParseInt(text, value) && ((value >= 1 && value <= 9) || (value >= 31 && value <= 45));
    if (!known) return OutOfRange(key, text, "1 to 9 or 31 to 45");
    const int radioId = value <= 9 ? 1177 + value - 1 : 1186 + value - 31;
    const int row = lineType == 0 ? -1 : lineType - 1;
    const int position = row < 0 ? 0 : std::min(row, 17);
    AddPage(1);
    AddStep([position](HWND sheet) { return Win32Scroll(Find(sheet, 1000), SB_THUMBPOSITION, position) != FALSE; });
    AddStep([row, position](HWND sheet) { return ClickIn(sheet, row < 0 ? 1037 : 1022 + row - position); });
    AddStep([radioId](HWND picker) { return ClickIn(picker, radioId); });
    return AddStep([](HWND picker) { return ClickIn(picker, IDOK); });
}

// Colours: a Jw_cad colour number through the picker, an RGB value through the colour dialog.
std::string KorvanAnswers::AddColour(const std::string& key, int colourNo, int colour, const std::string& text) {
    int value = 0;
    const bool number = ParseInt(text, value);
    const bool known = colourNo != 0 ? number && ((value >= 1 && value <= 8) || (value >= 101 && value <= 116))
                                     : number && value >= 0 && value <= 0xFFFFFF;
    if (!known) return OutOfRange(key, text, colourNo != 0 ? "1 to 8 or 101 to 116" : "an RGB value 0 to 16777215");
    const int k = (colourNo != 0 ? colourNo : colour) - 1;
    const int position = k < 16 ? 0 : std::min((k - 16) / 4, 50);
    const int swatch = k < 16 ? 1063 + k : 1079 + (k - 16) - 4 * position;
    AddPage(4);
    AddStep([position](HWND sheet) { return Win32Scroll(Find(sheet, 1000), SB_THUMBPOSITION, position) != FALSE; });
    if (colourNo != 0) {
        const int radioId = value <= 8 ? 1177 + value - 1 : 1186 + value - 101;
        AddStep([swatch](HWND sheet) { return ClickIn(sheet, swatch); });
        AddStep([radioId](HWND picker) { return ClickIn(picker, radioId); });
        return AddStep([](HWND picker) { return ClickIn(picker, IDOK); });
    }
    AddStep([swatch](HWND sheet) { return Win32RightClick(Find(sheet, swatch)) != FALSE; });
    return AddStep([value](HWND colours) {
        const std::string red = std::to_string(value & 0xFF);
        const std::string green = std::to_string((value >> 8) & 0xFF);
        const std::string blue = std::to_string((value >> 16) & 0xFF);
        return Win32Type(Find(colours, 706), red.c_str()) && Win32Type(Find(colours, 707), green.c_str()) &&
               Win32Type(Find(colours, 708), blue.c_str()) && ClickIn(colours, IDOK);
    });
}

std::string KorvanAnswers::AddReset(const std::string& name) {
    static const std::map<std::string, std::pair<int, int>> kImport = {
        {"common", {0, 1002}}, {"jwc", {1, 1002}}, {"jww", {2, 1002}}};
    static const std::map<std::string, std::pair<int, int>> kExport = {
        {"common", {0, 1003}},    {"linetype", {1, 1002}},  {"linetype-sxf", {1, 1003}},
        {"lineend", {2, 1003}},   {"linewidth", {3, 1002}}, {"color", {4, 1002}},
        {"color-sxf", {4, 1003}}, {"all", {-1, 1174}},      {"sxf", {-1, 1175}}};
    const auto& table = mode_ == "import" ? kImport : kExport;
    const auto found = table.find(name);
    if (found == table.end()) {
        std::string pages;
        for (const auto& [page, place] : table) pages += (pages.empty() ? "" : ", ") + page;
        return "the " + mode_ + " rule sheet has no page " + name + " (its pages: " + pages + ")";
    }
    const int index = found->second.first;
    const int button = found->second.second;
    if (index >= 0) AddPage(index);
    return AddStep([button](HWND sheet) { return ClickIn(sheet, button); });
}

std::vector<KorvanAnsweredFile> KorvanAnsweredNames(const std::vector<std::string>& answers, bool several) {
    std::vector<KorvanAnsweredFile> files;
    for (const std::string& answer : answers) {
        std::string typed;
        if (answer.rfind("name=", 0) != 0 || !TypedName(answer.substr(5), typed, !several)) continue;
        std::vector<std::pair<std::string, std::string>> names;  // as given, as typed
        const std::string given = answer.substr(5);
        if (several && typed.find('"') != std::string::npos) {
            for (size_t open = typed.find('"'); open != std::string::npos;) {
                const size_t close = typed.find('"', open + 1);
                if (close == std::string::npos) break;
                const std::string name = typed.substr(open + 1, close - open - 1);
                names.emplace_back(Win32SjisToUtf8(name), name);
                open = typed.find('"', close + 1);
            }
        } else {
            names.emplace_back(given, typed);
        }
        for (auto [shown, name] : names) {
            name.erase(0, name.find_first_not_of(" \t"));
            name.erase(name.find_last_not_of(" \t") + 1);
            if (name.empty()) continue;
            shown.erase(0, shown.find_first_not_of(" \t"));
            shown.erase(shown.find_last_not_of(" \t") + 1);
            // As the dialog takes it: the default extension for a name without one, a relative
            // name in the dialog's folder, the current folder.
            // A bare name was typed with that extension already (TypedName), and is shown with it.
            const size_t slash = LastPathSeparator(name);
            const bool bare = shown.find_first_of("/\\:\"") == std::string::npos;
            if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) {
                name += ".jww";
                shown += ".jww";
            } else if (bare && shown.find('.') == std::string::npos) {
                shown += ".jww";
            }
            const bool absolute = (name.size() > 1 && name[1] == ':') || name[0] == '\\' || name[0] == '/';
            // Without a current folder (one that was removed) the name stays as typed, and is
            // found nowhere.
            std::error_code unplaced;
            const std::string here = absolute ? std::string() : std::filesystem::current_path(unplaced).string();
            if (!absolute && !unplaced) name = Win32UnmapPath(here) + "\\" + name;
            files.push_back({shown, name});
        }
    }
    return files;
}

std::vector<std::string> KorvanAnsweredFiles(const std::vector<std::string>& answers, bool several) {
    std::vector<std::string> files;
    for (const KorvanAnsweredFile& file : KorvanAnsweredNames(answers, several)) {
        files.push_back(Win32MapPath(file.windowsPath));
    }
    return files;
}

std::vector<std::string> ReadAnswerScript(const std::string& path, std::string& error) {
    std::vector<std::string> answers;
    if (error = KorvanNoInputReason(path, "no such answer script"); !error.empty()) {
        return answers;
    }
    std::stringstream in;
    if (KorvanNamesPipe(path)) {
        // A script from a pipe is read once, whole.
        std::string text;
        if (error = KorvanReadPipedStore(path, text); !error.empty()) {
            return answers;
        }
        in.str(text);
    } else {
        std::ifstream file(path);
        if (!file) {
            error = "no such answer script: " + path;
            return answers;
        }
        in << file.rdbuf();
    }
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line[start] == '#') continue;
        answers.push_back(line.substr(start));
    }
    return answers;
}

}  // namespace hostsim
