// korvan show: a saved store loaded, each drawing's summary printed, the store saved again or its
// current drawing drawn as asked.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "hostsim/korvan_inputs.h"
#include "hostsim/korvan_outputs.h"
#include "hostsim/korvan_paths.h"
#include "hostsim/korvan_pipes.h"
#include "hostsim/korvan_report.h"
#include "hostsim/korvan_shown.h"
#include "hostsim/korvan_store_files.h"
#include "hostsim/korvan_verb.h"

namespace hostsim {

namespace {

// Filled by the command line parser; `outputs` also has load and input fields, which this verb
// offers no option for.
struct ShowOptions {
    std::string store;
    KorvanStoreOptions outputs;
};

// Each step that can fail gives its reason as a text, empty when it went well, and the first
// reason ends the run.
int RunShow(const ShowOptions& options) {
    if (const std::string reason = KorvanNoStoreReason(options.store); !reason.empty()) {
        return KorvanFail(reason);
    }
    // Asked before the host is made, so a refused output ends the run with nothing loaded, printed
    // or written.
    if (const std::string reason = KorvanCheckRunOutputs({options.store}, KorvanStoreRunOutputs(options.outputs));
        !reason.empty()) {
        return KorvanFail(reason);
    }
    SimHost host;
    if (const std::string error = KorvanLoadStoreFile(host, options.store); !error.empty()) {
        return KorvanFail(error);
    }
    // The handles come from the same table `Find` looks in, so its result is used without a null
    // check.
    for (uint64_t drawing : host.Drawings().Handles()) {
        const std::string name = host.Drawings().Find(drawing)->settings.drawingName;
        const DrawingSummary summary = SummarizeDrawing(host, drawing);
        // Escaped, so a line break inside a drawing's name prints as `\n` and the heading stays
        // one line.
        std::printf("%s%s:\n", KorvanShown(KorvanDrawingNameText(name)).c_str(),
                    drawing == host.Drawings().Current() ? " (current)" : "");
        PrintDrawingSummary(stdout, host, drawing, summary);
    }
    // With neither output asked for, this returns kKorvanDone unchanged; an output that fails
    // raises the status to at least kKorvanErrors.
    return KorvanFinish(host, options.outputs, kKorvanDone);
}

}  // namespace

KorvanVerb AddKorvanShowVerb(CLI::App& app) {
    // Shared because the parser keeps references to these fields and fills them after this
    // function has returned; the returned callback's copy keeps them alive.
    auto options = std::make_shared<ShowOptions>();
    CLI::App* verb = app.add_subcommand("show", "Load a saved store, summarize its drawings, save or draw it");
    verb->add_option("store", options->store, "A store saved with --save")->required()->check(KorvanNamesAFile());
    verb->add_option("--save", options->outputs.save, "Save the store again as JSON")->check(KorvanNamesAFile());
    verb->add_option("--svg", options->outputs.svg, "Draw the current drawing as SVG")->check(KorvanNamesAFile());
    // Read only when the SVG is drawn, so without --svg it changes nothing.
    verb->add_flag("--black", options->outputs.black, "Draw the SVG on a black background (white by default)");
    return {verb, [options] { return RunShow(*options); }};
}

}  // namespace hostsim
