// The error list of the run and the routing of file-level codes to the progress dialog.
#include "conversion/error_status.h"

#include <algorithm>

#include "conversion/conversion_strings.h"
#include "conversion/extr_cmd_dll.h"

// Gathers the codes of a run by file and passes those that end a file on to the progress dialog.
// Report is the way in: it adds the code to the current entry, which NewInfo makes when there is
// none, and may then send one message. The current entry and the walk of GetNextInfo both point
// into the list that the control owns, so Clear resets them together with it.
void CErrorStatusInfo::AddCode(UINT code) {
    // Codes keep the order of their first report; the logged count relies on this, as it marks off
    // the first ones.
    if (std::find(m_codes.begin(), m_codes.end(), code) == m_codes.end()) {
        m_codes.push_back(code);
    }
}

int CErrorStatusInfo::GetCodeCount() const { return static_cast<int>(m_codes.size()); }

UINT CErrorStatusInfo::GetCodeAt(int index) const { return index >= 0 && index < GetCodeCount() ? m_codes[index] : 0; }

BOOL CErrorStatusInfo::SetFilePath(const CString& path) {
    if (path.IsEmpty()) {
        return FALSE;
    }
    m_filePath = path;
    return TRUE;
}

CString CErrorStatusInfo::GetFilePath() const { return m_filePath; }

CString ConvErrorText(UINT code) {
    CString text = ConvLoadString(code, 256);
    if (code == static_cast<UINT>(ConversionErrorCode::UnsupportedVersion)) {
        CExtrCmdDLL* app = ConvGetApp();
        // Without an application object 700 stands in, shown as 7.00.
        const int version = app != nullptr ? app->GetReadVersion() : 700;
        CString formatted;
        // The loaded text is itself the format, so string 104 must keep its single floating-point
        // placeholder.
        formatted.Format(static_cast<LPCSTR>(text), version / 100.0);
        return formatted;
    }
    return text;
}

CString CErrorStatusInfo::GetCodeText(UINT code) const {
    if (std::find(m_codes.begin(), m_codes.end(), code) == m_codes.end()) {
        return CString();
    }
    return ConvErrorText(code);
}

CErrorStatusCtl::CErrorStatusCtl() { Clear(); }

CErrorStatusCtl::~CErrorStatusCtl() { Clear(); }

CErrorStatusInfo* CErrorStatusCtl::NewInfo() {
    auto info = std::make_unique<CErrorStatusInfo>();
    CExtrCmdDLL* app = ConvGetApp();
    if (app != nullptr) {
        // The path is read once, here, so the application's current file must be set before the
        // entry is made.
        info->SetFilePath(app->GetCurrentFilePath());
    }
    m_current = info.get();
    m_infos.push_back(std::move(info));
    return m_current;
}

// Pointers got from NewInfo or GetNextInfo end here. The window and the remembered answer stay.
void CErrorStatusCtl::Clear() {
    m_infos.clear();
    m_current = nullptr;
    m_iterPos = m_infos.end();
    m_iterEnded = 0;
}

CErrorStatusInfo* CErrorStatusCtl::GetNextInfo() {
    if (m_iterPos == m_infos.end()) {
        // The end position means both "not started" and "just finished"; m_iterEnded tells them
        // apart. Two entries A and B come back as A, B, null, A.
        if (m_iterEnded) {
            m_iterEnded = 0;
            return nullptr;
        }
        m_iterPos = m_infos.begin();
        if (m_iterPos == m_infos.end()) {
            return nullptr;
        }
    }
    CErrorStatusInfo* info = (m_iterPos++)->get();
    if (m_iterPos == m_infos.end()) {
        m_iterEnded = 1;
    }
    return info;
}

void CErrorStatusCtl::SetWindow(HWND dialog) {
    if (dialog != nullptr) {
        m_hWnd = dialog;
    }
}

void CErrorStatusCtl::ForgetWindow() { m_hWnd = nullptr; }

void CErrorStatusCtl::ClearCurrentInfo() { m_current = nullptr; }

void CErrorStatusCtl::SetAllLogged() {
    for (const auto& info : m_infos) {
        info->SetAllLogged();
    }
}

int CErrorStatusCtl::GetInfoCount() const { return static_cast<int>(m_infos.size()); }

void CErrorStatusCtl::SetRememberedSkip(int value) {
    if (m_rememberedSkip == 0) {
        m_rememberedSkip = value;
    }
}

void CErrorStatusCtl::Report(UINT code) {
    if (m_current == nullptr) {
        NewInfo();
    }
    // The code is recorded before anything is sent: SendMessage returns only after the dialog has
    // handled the message, so the list already holds the code by then.
    m_current->AddCode(code);
    if (!IsFileLevelError(code) || m_hWnd == nullptr) {
        return;
    }
    CExtrCmdDLL* app = ConvGetApp();
    if (app == nullptr) {
        return;
    }
    CProgressInfo& progress = app->GetProgressInfo();
    // With both flags at 0 the user is not asked: a nonzero remembered value skips the file, 0
    // stops the command.
    if (app->GetAlwaysAskHowToProc() == 0 && progress.GetAskOnError() == 0) {
        const UINT message = m_rememberedSkip != 0 ? kMsgConversionSkip : kMsgConversionStop;
        ::SendMessageA(m_hWnd, message, 0, 0);
        return;
    }
    // The request to ask counts for one error. It is lowered before the send, so a value set while
    // the message is handled is kept.
    progress.SetAskOnError(0);
    ::SendMessageA(m_hWnd, kMsgConversionError, code, 0);
}
