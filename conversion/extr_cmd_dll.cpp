// The application object, its one static instance and the plug-in's module state.
#include "conversion/extr_cmd_dll.h"

namespace {

CExtrCmdDLL theApp;

HINSTANCE g_resourceModule = nullptr;
// Points at the static object from the start; ConvStartCommand sets it anew for each call.
CExtrCmdDLL* g_app = &theApp;

}  // namespace

HINSTANCE ConvGetResourceModule() { return g_resourceModule; }
void ConvSetResourceModule(HINSTANCE module) { g_resourceModule = module; }
CExtrCmdDLL* ConvGetApp() { return g_app; }
void ConvSetApp(CExtrCmdDLL* app) { g_app = app; }
CExtrCmdDLL* ConvGetModuleApp() { return &theApp; }

CExtrCmdDLL::CExtrCmdDLL() = default;

// Members go in reverse order: the run state, then the export and the import rules.
CExtrCmdDLL::~CExtrCmdDLL() = default;

BOOL CExtrCmdDLL::InitInstance()
{
    return TRUE;
}

int CExtrCmdDLL::ExitInstance()
{
    return 0;
}

