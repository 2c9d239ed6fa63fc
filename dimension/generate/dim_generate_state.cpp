// The one module state object of the generators and creators and its reset.
#include "dimension/generate/dim_generate_state.h"

namespace {

DimGenerateModuleState g_module;

}  // namespace

DimGenerateModuleState& DimGenerateModule() { return g_module; }
void DimResetGenerateModule() { g_module = DimGenerateModuleState{}; }
