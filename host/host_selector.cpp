// Data exchange with a selector control: a message to the dialog's control, not to the host
// window.
#include "host/host_selector.h"

#include <afxwin.h>

namespace {
constexpr WPARAM kSelectorSet = 1;
constexpr WPARAM kSelectorGet = 10;
}  // namespace

int64_t HostExchangeSelectorValue(CDataExchange* exchange, int controlId, uint16_t* value) {
    if (!exchange || !exchange->m_pDlgWnd || !value) {
        return 0;
    }
    HWND control = ::GetDlgItem(exchange->m_pDlgWnd->GetSafeHwnd(), controlId);
    if (!control) {
        return 0;
    }
    if (!exchange->m_bSaveAndValidate) {
        return SendMessageA(control, WM_USER, kSelectorSet, *value);
    }
    const LRESULT answer = SendMessageA(control, WM_USER, kSelectorGet, 0);
    *value = static_cast<uint16_t>(answer & 0xFFFF);
    return answer;
}
