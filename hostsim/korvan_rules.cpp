// korvan rules import|export: opens the rule sheet of the mode in the substitute host with the
// rules of --rules (none: the built-in rules), applies the --set (KEY=VALUE) and --reset changes
// through the sheet's controls, saves and prints the keys of the mode's section. The sheet always
// works on a private copy of the rules: the plug-in's own settings file and the user's rules file
// are never written.
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "hostsim/korvan_debug_output.h"
#include "hostsim/korvan_dialogs.h"
#include "hostsim/korvan_interrupt.h"
#include "hostsim/korvan_paths.h"
#include "hostsim/korvan_pipes.h"
#include "hostsim/korvan_report.h"
#include "hostsim/korvan_session.h"
#include "hostsim/korvan_shown.h"
#include "hostsim/korvan_verb.h"
#include "hostsim/plugin_runner.h"

namespace hostsim {

namespace {

namespace fs = std::filesystem;

struct RulesOptions {
    std::string mode;
    std::vector<std::string> sets;
    std::vector<std::string> resets;
    std::string rules;
    std::string plugin = "Xandrel";
};

// Prints the keys of the mode's section of the settings file.
void PrintSection(const fs::path& settings, const std::string& mode) {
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

// Opens the sheet with the rules of `rules`, lets the driver work it and prints the section.
int WorkTheSheet(const RulesOptions& options, const std::string& rules, KorvanAnswers& driver) {
    KorvanPlugin library(options.plugin, rules);
    if (!library.Error().empty()) {
        return KorvanFail(library.Error());
    }
    SimHost host;
    const int32_t command = options.mode == "import" ? kKorvanImportCommand : kKorvanExportCommand;
    Win32UserDriver* previous = Win32SetUserDriver(&driver);
    int status = kKorvanDone;
    try {
        const CommandReport report = KorvanRunPluginCommand(host, library.Library(), command, ":OpenDlgOnly");
        if (!report.loaded || !report.entryFound) {
            status = KorvanFail("plug-in library \"" + options.plugin + "\" not usable");
        }
        if (PrintUnhandled(stdout, report.unhandled) > 0) {
            status = std::max(status, static_cast<int>(kKorvanErrors));
        }
        if (const std::string why = CommandStopWords(report.result); !why.empty()) {
            std::printf("korvan: the rule sheet stopped before it finished: %s\n", KorvanShown(why).c_str());
            status = std::max(status, static_cast<int>(kKorvanErrors));
        }
    } catch (const Win32NoInputError& e) {
        std::printf("korvan: the rule sheet stopped: %s\n", KorvanShown(Win32SjisToUtf8(e.what())).c_str());
        status = kKorvanStopped;
    }
    Win32SetUserDriver(previous);
    if (status == kKorvanDone && !driver.Done()) {
        std::printf("korvan: not every change could be made in the sheet\n");
        status = kKorvanErrors;
    }
    PrintSection(fs::path(library.Library()).parent_path() / "sysdata" / "Xandrel.ini", options.mode);
    return status;
}

// Whether standard output is the rules file itself (`rules export --rules my.ini > my.ini`): the
// shell empties it before korvan reads it, so the rules would be taken as empty, and the section
// printed would replace them; refused, as `cat f > f` is.
bool PrintsIntoTheRules(const std::string& rules) {
    struct stat out;
    struct stat in;
    return !rules.empty() && fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode) && stat(rules.c_str(), &in) == 0 &&
           in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

int RunRules(const RulesOptions& options) {
    if (const std::string reason =
            options.rules.empty() ? std::string() : KorvanNoInputReason(options.rules, "no such rules file");
        !reason.empty()) {
        return KorvanFail(reason);
    }
    if (PrintsIntoTheRules(options.rules)) {
        return KorvanFail("the output is the input: the standard output is the rules file " + options.rules +
                          " itself; write it elsewhere");
    }
    std::vector<std::string> answers;
    for (const std::string& reset : options.resets) answers.push_back("reset " + reset);
    for (const std::string& set : options.sets) answers.push_back("set " + set);
    answers.push_back("save");
    KorvanAnswers driver(options.mode, answers);
    if (!driver.Error().empty()) {
        return KorvanFail(driver.Error());
    }
    // The sheet works in the temporary folder: one that cannot be used is said before anything is made.
    if (const std::string refused = KorvanTempFolderRefusal(); !refused.empty()) {
        return KorvanFail(refused);
    }
    if (!options.rules.empty()) {
        return WorkTheSheet(options, options.rules, driver);
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string empty = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvan-empty-rules-XXXXXX";
    const int fd = KorvanMakeTemporaryFile(empty);
    if (fd < 0) {
        return KorvanFail("cannot make a temporary rules file");
    }
    close(fd);
    const int status = WorkTheSheet(options, empty, driver);
    std::error_code kept;  // a file that cannot be removed stays, as an interrupt would leave it
    fs::remove(empty, kept);
    KorvanForgetOnInterrupt(empty);
    return status;
}

}  // namespace

KorvanVerb AddKorvanRulesVerb(CLI::App& app) {
    auto options = std::make_shared<RulesOptions>();
    CLI::App* verb = app.add_subcommand("rules", "Change conversion rules through the rule sheet and show the keys");
    verb->add_option("mode", options->mode, "import or export")->required()->check(CLI::IsMember({"import", "export"}));
    verb->add_option("--set", options->sets, "KEY=VALUE: a key changed through its control");
    verb->add_option("--reset", options->resets,
                     "A page's defaults (export: common, linetype, linetype-sxf, "
                     "lineend, linewidth, color, color-sxf, all, sxf; import: "
                     "common, jwc, jww)");
    verb->add_option("--rules", options->rules, "The rules to start from (never written)");
    verb->add_option("--plugin", options->plugin, "Plug-in library name, looked up beside korvan")
        ->capture_default_str();
    return {verb, [options] { return RunRules(*options); }};
}

}  // namespace hostsim
