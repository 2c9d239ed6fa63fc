// The one module state object of the attribute code and its reset.
#include "dimension/attributes/dim_attributes_state.h"

namespace {

DimAttributesModuleState g_module;

}  // namespace

DimAttributesModuleState& DimAttributesModule() { return g_module; }
void DimResetAttributesModule() { g_module = DimAttributesModuleState{}; }
