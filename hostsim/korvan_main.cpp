// korvan: the substitute host program. It stands in for the CAD host on this machine: it opens
// the host window over a drawing store (empty, or loaded from a saved store), loads the plug-in
// by name and runs its commands as a user would start them (import, export, convert), prints what
// they made, and saves the store as JSON or draws the current drawing as SVG. Each verb lives in
// its own file; main only reads the command line and dispatches. Exit statuses: korvan_verb.h.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/memory_before_main.h"
#include "common/report_out.h"
#include "hostsim/korvan_interrupt.h"
#include "hostsim/korvan_libraries.h"
#include "hostsim/korvan_shown.h"
#include "hostsim/korvan_store_files.h"
#include "hostsim/korvan_verb.h"
#include "hostsim/memory_reserve.h"
#include "hostsim/sim_entities.h"
#include "win32/winunwatched.h"

namespace {

// Before the objects of korvan's files are built (the command-line library's allocate), memory the
// system refuses is korvan's out of memory (memory_before_main.h); main's reserve takes over.
[[gnu::constructor(101)]] void SayMemoryRefusedBeforeMain() {
    EndRunsRefusedMemoryWith("korvan: out of memory\n", hostsim::kKorvanErrors);
}

// A command line korvan cannot read: one line that says why, and the usage status. Help and
// the version are no errors.
int ParseFailure(const CLI::App& app, const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {
        return app.exit(e);
    }
    std::string what = e.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
        const std::string given = what.substr(what.find(':') + 2);
        what = app.get_subcommands().empty()
                   ? "unknown verb: " + given
                   : "unknown argument to " + app.get_subcommands().front()->get_name() + ": " + given;
    }
    std::fprintf(stderr, "korvan: %s (korvan --help lists the verbs)\n", hostsim::KorvanShown(what).c_str());
    return hostsim::kKorvanUsage;
}

// Reads the command line and runs the verb it names.
int Run(int argc, char** argv) {
    // A reader of the report that goes ends korvan by SIGPIPE, once it has cleaned up.
    if (hostsim::KorvanWatchInterrupts()) {
        WatchReportReaderGone(hostsim::KorvanReaderGone);
    }
    WatchReport("korvan");
    // A write past the process's file size limit fails with its cause, so the drawing is reported
    // as not written and the batch goes on, instead of the signal ending korvan.
    std::signal(SIGXFSZ, SIG_IGN);
    // A test's knob: a host with little room for entities fills up in a short run.
    if (const char* room = std::getenv("KORVAN_ENTITY_ROOM")) {
        hostsim::SimEntities::SetDefaultRoom(std::strtoull(room, nullptr, 10));
    }
    CLI::App app{"korvan: the substitute host; loads the plug-in by name and runs its commands"};
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", "korvan 1.0");
    const std::vector<hostsim::KorvanVerb> verbs = {
        hostsim::AddKorvanDemoVerb(app),   hostsim::AddKorvanRunVerb(app),     hostsim::AddKorvanImportVerb(app),
        hostsim::AddKorvanExportVerb(app), hostsim::AddKorvanConvertVerb(app), hostsim::AddKorvanShowVerb(app),
        hostsim::AddKorvanRulesVerb(app),  hostsim::AddKorvanFilletVerb(app),  hostsim::AddKorvanOffsetVerb(app),
        hostsim::AddKorvanDimVerb(app),
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return ParseFailure(app, e);
    }
    // korvan says in its own line which command a dialog stopped.
    Win32SetNoInputDebugOutput(false);
    // Every verb stands the host up, and a host without its libraries gives wrong texts silently.
    if (const std::string missing = hostsim::KorvanCheckHostLibraries(); !missing.empty()) {
        return hostsim::KorvanFail(missing);
    }
    for (const hostsim::KorvanVerb& verb : verbs) {
        if (*verb.app) {
            // A store or picture written to standard output is all that goes there.
            for (const char* output : {"--save", "--svg"}) {
                const CLI::Option* given = verb.app->get_option_no_throw(output);
                if (given != nullptr && given->count() > 0 &&
                    hostsim::KorvanIsStandardOutput(given->as<std::string>())) {
                    ReportOnStandardError();
                }
            }
            return verb.run();
        }
    }
    return verbs.front().run();  // no verb: the demo
}

// The interrupts are blocked before anything of korvan's runs: the system's loader calls what
// this array holds before the static initialisers of korvan and of every library it loads, so a
// signal that comes while korvan starts waits for the watcher (started in Run) instead of ending
// korvan by itself, without the watcher's line and status.
using StartFunction = void (*)();
[[gnu::used, gnu::section(".preinit_array")]] constinit StartFunction blockInterruptsFirst = [] {
    hostsim::KorvanBlockInterrupts();
};

}  // namespace

// Memory the system does not give, from the start (the stack, the reserve, the interrupt
// watcher's thread, the libraries beside korvan, the plug-in) to the end, ends the run with one
// line; what was written stays. The stack is laid out first, as deep as a run goes and more: a
// stack that grows under an address-space limit meets a segmentation fault where the limit stops
// it. The reserve of memory (memory_reserve.h), given back when the system first refuses an
// allocation, keeps that refusal out of destructors that allocate (the JSON library's do) and
// leaves memory for the unwinding, so that no failure ends in an abort.
int main(int argc, char** argv) {
    // A test's knob: one line on stderr once korvan's own code runs, which tells a korvan the
    // system's loader could not start (too little memory for its libraries) from one that started.
    if (const char* say = std::getenv("KORVAN_SAY_STARTED"); say != nullptr && std::strcmp(say, "1") == 0) {
        static constexpr char kStarted[] = "korvan: started\n";
        std::fwrite(kStarted, 1, sizeof kStarted - 1, stderr);
    }
    try {
        if (!hostsim::MemoryStackLaidOut(hostsim::kKorvanStackDepth) ||
            !hostsim::MemoryReserveTake(hostsim::kKorvanMemoryReserve)) {
            throw std::bad_alloc();
        }
        const int status = EndReport(Run(argc, argv), hostsim::kKorvanErrors);
        hostsim::KorvanEndIfReaderGone();
        return status;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "korvan: out of memory\n");
        hostsim::KorvanEndIfReaderGone();
        return hostsim::kKorvanErrors;
    }
}
