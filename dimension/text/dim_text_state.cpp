// The one module state object of the text code and its reset.
#include "dimension/text/dim_text_state.h"

namespace {

DimTextModuleState g_module;

}  // namespace

DimTextModuleState& DimTextModule() { return g_module; }
void DimResetTextModule() { g_module = DimTextModuleState{}; }
