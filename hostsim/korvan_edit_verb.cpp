// The options of the editing verbs.
#include "hostsim/korvan_edit_verb.h"

namespace hostsim {

// Binds the options to the fields of `store` by reference: CLI11 fills them as it parses, so
// `store` must outlive the parse.
void KorvanAddEditOptions(CLI::App* verb, KorvanStoreOptions& store) {
    // Required because RunKorvanEditVerb starts from a new host, whose drawings come from this
    // store.
    verb->add_option("--load", store.load, "The saved drawing store to work on")->required()->check(KorvanNamesAFile());
    verb->add_option("--save", store.save, "Save the whole drawing store as JSON afterwards")
        ->check(KorvanNamesAFile());
    verb->add_option("--svg", store.svg, "Draw the current drawing as SVG afterwards")->check(KorvanNamesAFile());
    verb->add_flag("--black", store.black, "Draw the SVG on a black background (white by default)");
}

}  // namespace hostsim
