// The application object, its one static instance and the plug-in's module state. Loading the
// module builds the application object and runs its InitInstance, which registers the plug-in's
// strings and dialog templates; unloading runs ExitInstance.
#include "conversion/extr_cmd_dll.h"

#include "conversion/conversion_strings.h"
#include "conversion/progress_dialog_template.h"
#include "conversion/rule_dialog_templates.h"

namespace {

CExtrCmdDLL theApp;

HINSTANCE g_resourceModule = nullptr;

// What the class library does when the module is loaded and unloaded.
struct ModuleLoad {
    ModuleLoad() { theApp.InitInstance(); }
    ~ModuleLoad() { theApp.ExitInstance(); }
    ModuleLoad(const ModuleLoad&) = delete;
    ModuleLoad& operator=(const ModuleLoad&) = delete;
};
ModuleLoad g_moduleLoad;

}  // namespace

// Points at the static object from the start; ConvStartCommand sets it anew for each call.
CExtrCmdDLL* g_convApp = &theApp;

HINSTANCE ConvGetResourceModule() { return g_resourceModule; }
void ConvSetResourceModule(HINSTANCE module) { g_resourceModule = module; }
void ConvSetApp(CExtrCmdDLL* app) { g_convApp = app; }
CExtrCmdDLL* ConvGetModuleApp() { return &theApp; }

CExtrCmdDLL::CExtrCmdDLL() : CWinApp("extrcmd.dll") {}

// Members go in reverse order: the run state, then the export and the import rules.
CExtrCmdDLL::~CExtrCmdDLL() = default;

// The resource module is the module that holds the plug-in's code (the plug-in library, or the
// program that links the conversion code in).
BOOL CExtrCmdDLL::InitInstance() {
    const HMODULE module = ::Win32ModuleOfAddress(&theApp);
    ConvSetResourceModule(module);
    ConvRegisterStrings(module);
    ConvRegisterProgressTemplate(module);
    ConvRegisterRuleTemplates(module);
    return TRUE;
}

int CExtrCmdDLL::ExitInstance() {
    ::Win32RemoveModuleResources(ConvGetResourceModule());
    return CWinApp::ExitInstance();
}

void CExtrCmdDLL::SaveSxfLineTypePosition(CFile& file) { m_sxfLineTypePosition = file.GetPosition(); }

void CExtrCmdDLL::SeekSxfLineTypePosition(CFile& file) {
    file.Seek(static_cast<LONGLONG>(m_sxfLineTypePosition), CFile::begin);
}
