// The application object's forwarding to the rules of the current mode and the remembered
// position of the header's SXF line-type block.
#include "conversion/extr_cmd_dll.h"

#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {}  // namespace

// Any mode other than 1 counts as import, so the mode has to be set before this call. Only the
// export branch asks the host for the view mode; an import load leaves m_viewMode at its earlier
// value, 1 at first.
void CExtrCmdDLL::LoadRules() {
    if (m_mode == 1) {
        m_exportRules.Load();
        m_viewMode = static_cast<int>(HostSendMessage(kMsgViewMode, 0, 0));
    } else {
        m_importRules.Load();
    }
}

// The last two arguments reach only the export rules; the import rules have no use for them and
// they are dropped. The import pages pass 0 for both.
void CExtrCmdDLL::ResetRules(int allPages, int page, CObject* pageWindow, int part, int sxf) {
    if (m_mode == 1) {
        m_exportRules.Reset(allPages, page, pageWindow, part, sxf);
    } else {
        m_importRules.Reset(allPages, page, pageWindow);
    }
}

void CExtrCmdDLL::SetUseActiveBinder(int value) {
    if (m_mode == 1) {
        m_exportRules.SetUseActiveBinder(value);
    } else {
        m_importRules.SetUseActiveBinder(value);
    }
}

int CExtrCmdDLL::GetUseActiveBinder() const {
    return m_mode == 1 ? m_exportRules.GetUseActiveBinder() : m_importRules.GetUseActiveBinder();
}

CString CExtrCmdDLL::GetRuleIniPath() const {
    return m_mode == 1 ? m_exportRules.GetIniPath() : m_importRules.GetIniPath();
}

CString CExtrCmdDLL::GetLogDrive() const {
    return m_mode == 1 ? m_exportRules.GetIniDrive() : m_importRules.GetIniDrive();
}
