// korvan's answers to the plug-in's file dialogs and rule sheets, and the rule verb.
#include "hostsim/korvan_dialogs.h"

#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "hostsim/korvan_session.h"
#include "hostsim/plugin_runner.h"
#include "hostsim/sim_host.h"

namespace hostsim {

namespace {

namespace fs = std::filesystem;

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

// "NAME_n" with n in 1 .. count: n, else 0.
int Numbered(const std::string& key, const std::string& prefix, int count) {
    if (key.rfind(prefix, 0) != 0) return 0;
    int n = 0;
    return ParseInt(key.substr(prefix.size()), n) && n >= 1 && n <= count ? n : 0;
}

}  // namespace

KorvanAnswers::KorvanAnswers(std::string mode, const std::vector<std::string>& answers) : mode_(std::move(mode)) {
    for (const std::string& answer : answers) {
        if (!Add(answer)) {
            error_ = "korvan cannot answer \"" + answer + "\"";
            return;
        }
    }
}

bool KorvanAnswers::Act(HWND window) {
    if (next_ >= actions_.size()) return false;
    if (!actions_[next_++](window) && !failed_) {
        failed_ = true;
        char title[256] = {};
        GetWindowTextA(window, title, sizeof title);
        std::fprintf(stderr, "korvan: step %zu found no control to work in \"%s\"\n", next_,
                     Win32SjisToUtf8(title).c_str());
    }
    return true;
}

bool KorvanAnswers::Add(const std::string& answer) {
    auto push = [&](std::function<bool(HWND)> run) {
        actions_.push_back(std::move(run));
        return true;
    };
    if (answer.rfind("name=", 0) == 0) {
        // A path of this machine is named in Windows form, as the plug-in takes paths.
        const std::string given = answer.substr(5);
        const std::string name =
            Win32Utf8ToSjis(given.find('/') != std::string::npos ? KorvanWindowsPath(given) : given);
        return push(
            [name](HWND dialog) { return Win32Type(Find(dialog, kFileName), name.c_str()) && ClickIn(dialog, IDOK); });
    }
    if (answer == "ok") return push([](HWND dialog) { return ClickIn(dialog, IDOK); });
    if (answer == "cancel") return push([](HWND dialog) { return ClickIn(dialog, IDCANCEL); });
    if (answer == "rules") return push([](HWND dialog) { return ClickIn(dialog, kRuleButton); });
    if (answer == "save") return push([](HWND sheet) { return ClickIn(sheet, kApply); });
    if (answer == "range=on" || answer == "range=off") {
        const bool on = answer == "range=on";
        return push([on](HWND dialog) {
            HWND button = Find(dialog, kRangeButton);
            return button != nullptr && (Checked(button) == on || Win32Click(button));
        });
    }
    if (answer.rfind("set ", 0) == 0) {
        const std::string setting = answer.substr(4);
        const size_t equals = setting.find('=');
        return equals != std::string::npos && AddSet(setting.substr(0, equals), setting.substr(equals + 1));
    }
    if (answer.rfind("reset ", 0) == 0) return AddReset(answer.substr(6));
    return false;
}

// Each setting first shows its page (through the tab, as a person would), then works the control.
bool KorvanAnswers::AddSet(const std::string& key, const std::string& text) {
    int value = 0;
    const bool number = ParseInt(text, value);
    auto page = [this](int index) {
        actions_.push_back([index](HWND sheet) { return Win32Select(Find(sheet, kTabControl), index) != FALSE; });
    };
    auto then = [this](std::function<bool(HWND)> run) {
        actions_.push_back(std::move(run));
        return true;
    };
    auto check = [&](int index, int id) {
        if (!number || (value != 0 && value != 1)) return false;
        page(index);
        return then([id, value](HWND sheet) {
            HWND box = Find(sheet, id);
            return box != nullptr && (Checked(box) == (value == 1) || Win32Click(box));
        });
    };
    auto radio = [&](int index, int first, int count) {
        if (!number || value < 0 || value >= count) return false;
        page(index);
        return then([first, value](HWND sheet) { return ClickIn(sheet, first + value); });
    };
    auto list = [&](int index, int id, int count) {
        if (!number || value < 0 || value >= count) return false;
        page(index);
        return then([id, value](HWND sheet) { return Win32Select(Find(sheet, id), value) != FALSE; });
    };
    auto edit = [&](int index, int id) {
        page(index);
        return then(
            [id, text](HWND sheet) { return Win32Type(Find(sheet, id), text.c_str()) && Win32PressKey(VK_TAB); });
    };
    auto selector = [&](int index, int id, int limit) {
        if (!number || value < 0 || value > limit) return false;
        page(index);
        return then([id, value](HWND sheet) {
            HWND control = Find(sheet, id);
            return control != nullptr && SendMessageA(control, WM_USER, 1, value) >= 0;
        });
    };
    if (mode_ == "import") {
        if (key == "ALWAYSASKHOWTOPROC") return check(0, 1171);
        if (key == "JWCSUBLINE") return check(1, 1171);
        if (key == "JWCAUTOCONVERT") return check(1, 1172);
        if (key == "JWWSUBLINE") return check(2, 1171);
        if (key == "JWWAUTOCONVERT") return check(2, 1172);
        if (key == "JWWLINETYPE_NOTDEFINED") return selector(2, 1024, 31);
        if (int n = Numbered(key, "JWCCOLOR_", 6)) return selector(1, 1013 + n - 1, 255);
        if (int n = Numbered(key, "JWCLINETYPE_", 8)) return selector(1, 1027 + n - 1, 31);
        if (int n = Numbered(key, "JWWCOLOR_", 9)) return selector(2, 1007 + n - 1, 255);
        if (int n = Numbered(key, "JWWLINETYPE_", 8)) return selector(2, 1016 + n - 1, 31);
        if (int n = Numbered(key, "JWWLINEDOTWIDTH_", 16)) return selector(2, 1025 + n - 1, 15);
        return false;
    }
    static const std::map<std::string, int> kChecks = {
        {"OUTPUTINSIDEBLUEFRAME", 1171}, {"NOTOUTPUTHIDDENLAYER", 1172}, {"CHANGEONEBYTETOTWOBYTES", 1173}};
    if (const auto found = kChecks.find(key); found != kChecks.end()) return check(0, found->second);
    static const std::map<std::string, std::pair<int, int>> kRadios = {{"CONVERTDIMMENSIONMODE", {1177, 2}},
                                                                       {"CONVERTXCDFMODE", {1179, 3}},
                                                                       {"CONVERTREGIONMODE", {1182, 2}},
                                                                       {"CONVERTDRAWFRAMEMODE", {1185, 3}},
                                                                       {"CONVERTMARKUPMODE", {1188, 3}}};
    if (const auto found = kRadios.find(key); found != kRadios.end()) {
        return radio(0, found->second.first, found->second.second);
    }
    static const std::map<std::string, int> kLists = {
        {"DRAWFRAMEBLOCK", 1139}, {"DRAWFRAMELAYER", 1140}, {"MARKUPBLOCK", 1141}, {"MARKUPLAYER", 1142}};
    if (const auto found = kLists.find(key); found != kLists.end()) return list(0, found->second, 16);
    if (key == "ABSOLUTEPATH") return list(0, 1143, 2);
    if (key == "TARGETLAYEROFMAXOVER") {
        if (!number || value < 0 || value > 255) return false;
        page(0);
        return then([value](HWND sheet) {
            return Win32Select(Find(sheet, 1137), value >> 4) && Win32Select(Find(sheet, 1138), value & 15);
        });
    }
    if (key == "ALTERNATIVEFONT") {
        const std::string font = Win32Utf8ToSjis(text);
        page(0);
        return then([font](HWND sheet) {
            HWND fonts = Find(sheet, 1136);
            const auto index = SendMessageA(fonts, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(font.c_str()));
            return index >= 0 && Win32Select(fonts, static_cast<int>(index));
        });
    }
    if (key == "AUTOCONVERTLINETYPE") return check(1, 1171);
    if (key == "OUTPUTSUBLINE") return check(1, 1172);
    if (key == "CONVERTTOSUBLINE") return check(1, 1173);
    if (key == "ARROWLENGTH") return edit(2, 1009);
    if (key == "ARROWANGLE") return edit(2, 1010);
    if (key == "DOTDIAMETER") return edit(2, 1011);
    if (key == "CONVERTWITHCOLORSETTING") return check(3, 1171);
    if (key == "AUTOCONVERTCOLOR") return check(4, 1171);
    if (int n = Numbered(key, "LINEWIDTH_", 16); n != 0 && n != 10) return edit(3, 1023 + n - 1);
    // Line types: scroll the row into view, open the picker on its sample, choose, OK.
    const int lineType = Numbered(key, "LINETYPE_", 32);
    if (lineType != 0 || key == "NOTDEFINEDLINETYPE") {
        const bool known = number && ((value >= 1 && value <= 9) || (value >= 31 && value <= 45));
        if (!known) return false;
        const int radioId = value <= 9 ? 1177 + value - 1 : 1186 + value - 31;
        const int row = lineType == 0 ? -1 : lineType - 1;
        const int position = row < 0 ? 0 : std::min(row, 17);
        page(1);
        then([position](HWND sheet) { return Win32Scroll(Find(sheet, 1000), SB_THUMBPOSITION, position) != FALSE; });
        then([row, position](HWND sheet) { return ClickIn(sheet, row < 0 ? 1037 : 1022 + row - position); });
        then([radioId](HWND picker) { return ClickIn(picker, radioId); });
        return then([](HWND picker) { return ClickIn(picker, IDOK); });
    }
    // Colours: a Jw_cad colour number through the picker, an RGB value through the colour dialog.
    const int colourNo = Numbered(key, "COLOR_NO_", 256);
    const int colour = colourNo == 0 ? Numbered(key, "COLOR_", 256) : 0;
    if (colourNo != 0 || colour != 0) {
        const int k = (colourNo != 0 ? colourNo : colour) - 1;
        const int position = k < 16 ? 0 : std::min((k - 16) / 4, 50);
        const int swatch = k < 16 ? 1063 + k : 1079 + (k - 16) - 4 * position;
        page(4);
        then([position](HWND sheet) { return Win32Scroll(Find(sheet, 1000), SB_THUMBPOSITION, position) != FALSE; });
        if (colourNo != 0) {
            const bool known = number && ((value >= 1 && value <= 8) || (value >= 101 && value <= 116));
            if (!known) return false;
            const int radioId = value <= 8 ? 1177 + value - 1 : 1186 + value - 101;
            then([swatch](HWND sheet) { return ClickIn(sheet, swatch); });
            then([radioId](HWND picker) { return ClickIn(picker, radioId); });
            return then([](HWND picker) { return ClickIn(picker, IDOK); });
        }
        if (!number || value < 0 || value > 0xFFFFFF) return false;
        then([swatch](HWND sheet) { return Win32RightClick(Find(sheet, swatch)) != FALSE; });
        return then([value](HWND colours) {
            const std::string red = std::to_string(value & 0xFF);
            const std::string green = std::to_string((value >> 8) & 0xFF);
            const std::string blue = std::to_string((value >> 16) & 0xFF);
            return Win32Type(Find(colours, 706), red.c_str()) && Win32Type(Find(colours, 707), green.c_str()) &&
                   Win32Type(Find(colours, 708), blue.c_str()) && ClickIn(colours, IDOK);
        });
    }
    return false;
}

bool KorvanAnswers::AddReset(const std::string& name) {
    static const std::map<std::string, std::pair<int, int>> kImport = {
        {"common", {0, 1002}}, {"jwc", {1, 1002}}, {"jww", {2, 1002}}};
    static const std::map<std::string, std::pair<int, int>> kExport = {
        {"common", {0, 1003}},    {"linetype", {1, 1002}},  {"linetype-sxf", {1, 1003}},
        {"lineend", {2, 1003}},   {"linewidth", {3, 1002}}, {"color", {4, 1002}},
        {"color-sxf", {4, 1003}}, {"all", {-1, 1174}},      {"sxf", {-1, 1175}}};
    const auto& table = mode_ == "import" ? kImport : kExport;
    const auto found = table.find(name);
    if (found == table.end()) return false;
    const int index = found->second.first;
    const int button = found->second.second;
    if (index >= 0) {
        actions_.push_back([index](HWND sheet) { return Win32Select(Find(sheet, kTabControl), index) != FALSE; });
    }
    actions_.push_back([button](HWND sheet) { return ClickIn(sheet, button); });
    return true;
}

std::vector<std::string> ReadAnswerScript(const std::string& path, std::string& error) {
    std::vector<std::string> answers;
    std::ifstream in(path);
    if (!in) {
        error = "no such answer script: " + path;
        return answers;
    }
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line[start] == '#') continue;
        answers.push_back(line.substr(start));
    }
    return answers;
}

int RunRulesVerb(const std::string& plugin, const std::string& mode, const std::string& rulesFile,
                 const std::vector<std::string>& sets, const std::vector<std::string>& resets) {
    std::vector<std::string> answers;
    for (const std::string& reset : resets) answers.push_back("reset " + reset);
    for (const std::string& set : sets) answers.push_back("set " + set);
    answers.push_back("save");
    KorvanAnswers driver(mode, answers);
    if (!driver.Error().empty()) {
        std::fprintf(stderr, "korvan: %s\n", driver.Error().c_str());
        return 2;
    }
    // The sheet always works on a private copy of the rules: the plug-in's own settings file and
    // the user's rules file are never written.
    std::string rules = rulesFile;
    std::string empty;
    if (rules.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        empty = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvan-empty-rules-XXXXXX";
        const int fd = mkstemp(empty.data());
        if (fd < 0) {
            std::fprintf(stderr, "korvan: cannot make a temporary rules file\n");
            return 2;
        }
        close(fd);
        rules = empty;
    }
    int status = 0;
    {
        KorvanPlugin library(plugin, rules);
        if (!library.Error().empty()) {
            std::fprintf(stderr, "korvan: %s\n", library.Error().c_str());
            status = 2;
        } else {
            SimHost host;
            const int32_t command = mode == "import" ? 4756 : 4757;
            Win32UserDriver* previous = Win32SetUserDriver(&driver);
            try {
                const CommandReport report = RunPluginCommand(host, library.Library(), command, ":OpenDlgOnly");
                if (!report.loaded || !report.entryFound) {
                    std::fprintf(stderr, "korvan: plug-in library \"%s\" not usable\n", plugin.c_str());
                    status = 2;
                }
            } catch (const Win32NoInputError& e) {
                std::printf("korvan: the rule sheet stopped: %s\n", Win32SjisToUtf8(e.what()).c_str());
                status = 3;
            }
            Win32SetUserDriver(previous);
            if (status == 0 && !driver.Done()) {
                std::printf("korvan: not every change could be made in the sheet\n");
                status = 1;
            }
            const fs::path settings = fs::path(library.Library()).parent_path() / "sysdata" / "Xandrel.ini";
            std::ifstream in(settings, std::ios::binary);
            const std::string section = mode == "import" ? "[JWCADIN]" : "[JWCADOUT]";
            bool inside = false;
            for (std::string line; std::getline(in, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (!line.empty() && line[0] == '[') {
                    inside = line == section;
                    if (inside) std::printf("%s\n", line.c_str());
                    continue;
                }
                if (inside && !line.empty()) std::printf("%s\n", Win32SjisToUtf8(line).c_str());
            }
        }
    }
    if (!empty.empty()) fs::remove(empty);
    return status;
}

}  // namespace hostsim
