// The one module state object of the dimension commands and its reset.
#include "dimension/commands/dim_commands_state.h"

namespace {

DimCommandsModuleState g_module;

}  // namespace

DimCommandsModuleState& DimCommandsModule() { return g_module; }
void DimResetCommandsModule() { g_module = DimCommandsModuleState{}; }
