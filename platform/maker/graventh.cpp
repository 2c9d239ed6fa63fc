// The tolerance-dialog library, headless: one modal dialog of our own for length and angle
// tolerances, built from a template in memory and answered by the user driver like every dialog.
// The user types a fit class and looks it up (the caller's callback answers from its table), or
// types the deviations, sets the four display switches and confirms; the dialog then hands the
// result to the callback.
#include "graventh.h"

#include <afxwin.h>

#include <cstring>

#include "mfc/ui_dlgtemplate.h"

namespace {

// Keeps the callback and the settings at file scope, where the setters fill them, and turns them
// into a modal dialog when a create function calls Run. Run adds the request and the angle mark,
// keeps a snapshot for GraventhLastSettings and gives the dialog its own copy. While the dialog is
// open it talks to the caller through Report, and Lookup waits for the answer. The result goes out
// from Run after the modal loop has ended, so the callback and the settings must be in place
// before the create call.
GRV_CALLBACK g_callback = nullptr;
GraventhSettings g_current;
// Taken before the dialog opens, so it holds what the dialog was given, not what the user entered.
GraventhSettings g_last;

// Without a callback the answer is 0, which Lookup takes as found; its zeroed block then yields
// two empty texts.
int Report(int event, intptr_t data) { return g_callback != nullptr ? g_callback(event, data) : 0; }

// Copies a text of the dialog into a fixed field, cut to the field and terminated.
void CopyField(char* field, size_t bytes, const CString& text) {
    std::memset(field, 0, bytes);
    // The last byte stays zero because at most bytes - 1 are copied: the ten-byte fitClass of the
    // result takes nine bytes of text.
    std::strncpy(field, text.GetString(), bytes - 1);
}

class CGraventhDialog : public CDialog {
public:
    CGraventhDialog(CWnd* owner, const GraventhSettings& settings) : m_settings(settings) {
        Win32DialogTemplate t;
        t.caption = settings.angle ? "角度公差" : "寸法公差";
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        t.cx = 220;
        t.cy = 160;
        const DWORD tab = WS_TABSTOP | WS_GROUP;
        // An auto check box changes its mark before it sends BN_CLICKED, so Checked already sees
        // the new state in OnCommand.
        const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
        // The order of the items is the tab order. Labels that no code addresses share the id
        // 0xFFFF.
        t.items = {
            AfxDialogItem("STATIC", "", kGrvValueText, SS_LEFT, 7, 7, 206, 8),
            AfxDialogItem("STATIC", "はめあい:", 0xFFFF, SS_LEFT, 7, 22, 50, 8),
            AfxDialogItem("EDIT", "", kGrvFitClass, ES_AUTOHSCROLL | WS_BORDER | tab, 60, 20, 60, 12),
            AfxDialogItem("BUTTON", "検索", kGrvLookup, BS_PUSHBUTTON | tab, 126, 20, 40, 12),
            AfxDialogItem("BUTTON", "ユーザー表", kGrvSecondTable, check, 170, 20, 45, 12),
            AfxDialogItem("STATIC", "上の許容差:", 0xFFFF, SS_LEFT, 7, 40, 50, 8),
            AfxDialogItem("EDIT", "", kGrvUpper, ES_AUTOHSCROLL | WS_BORDER | tab, 60, 38, 60, 12),
            AfxDialogItem("STATIC", "下の許容差:", 0xFFFF, SS_LEFT, 7, 58, 50, 8),
            AfxDialogItem("EDIT", "", kGrvLower, ES_AUTOHSCROLL | WS_BORDER | tab, 60, 56, 60, 12),
            AfxDialogItem("BUTTON", "上を表示", kGrvShowUpper, check, 7, 76, 60, 12),
            AfxDialogItem("BUTTON", "下を表示", kGrvShowLower, check, 70, 76, 60, 12),
            AfxDialogItem("BUTTON", "はめあいを表示", kGrvClassDisplay, check, 7, 92, 80, 12),
            AfxDialogItem("BUTTON", "±表示", kGrvPlusMinus, check, 90, 92, 60, 12),
            AfxDialogItem("BUTTON", "片側公差", kGrvOneSided, check, 7, 108, 80, 12),
            AfxDialogItem("BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | tab, 7, 138, 50, 14),
            AfxDialogItem("BUTTON", "今回のみ", kGrvThisTimeOnly, BS_PUSHBUTTON | tab, 62, 138, 60, 14),
            AfxDialogItem("BUTTON", "キャンセル", IDCANCEL, BS_PUSHBUTTON | tab, 163, 138, 50, 14),
        };
        // The template is kept in a member because DoModal reads it after this constructor has
        // returned.
        m_template = ::Win32BuildDialogTemplate(t);
        InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEA>(m_template.data()), owner);
    }

    GrvResult m_result{};

protected:
    // Fills the controls from the settings, then sends event 4, so the callback meets a filled
    // dialog. The deviations start empty, and the second-table and one-sided boxes start
    // unchecked.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        const GrvRequest& request = m_settings.request;
        // The length is bounded by the field, so a text that fills all 256 bytes needs no
        // terminator.
        SetDlgItemText(kGrvValueText, CString(request.valueText, static_cast<int>(strnlen(request.valueText, 256))));
        SetDlgItemText(kGrvFitClass, m_settings.fitClass.c_str());
        // The order must match the flags array as dlgSetFitTolerFlag fills it.
        const int ids[4] = {kGrvShowUpper, kGrvShowLower, kGrvClassDisplay, kGrvPlusMinus};
        for (int i = 0; i < 4; ++i) SetCheck(ids[i], m_settings.flags[i] != 0);
        Report(4, reinterpret_cast<intptr_t>(m_hWnd));
        return TRUE;
    }

    // Handles the three buttons of our own; everything else goes to CDialog, which leads IDOK to
    // OnOK and IDCANCEL to OnCancel.
    BOOL OnCommand(WPARAM wparam, LPARAM lparam) override {
        const int id = LOWORD(wparam);
        if (HIWORD(wparam) == BN_CLICKED) {
            if (id == kGrvLookup) {
                Lookup();
                return TRUE;
            }
            if (id == kGrvSecondTable) {
                // Only tells the caller. Lookup reads the check box itself, so no choice of table
                // is stored here.
                Report(3, Checked(kGrvSecondTable) ? 1 : 0);
                return TRUE;
            }
            if (id == kGrvThisTimeOnly) {
                Confirm(2);
                return TRUE;
            }
        }
        return CDialog::OnCommand(wparam, lparam);
    }

    void OnOK() override { Confirm(0); }

    // Event 5 goes out before EndDialog, while the window handle is still valid. Run sends no
    // event 2 in this case.
    void OnCancel() override {
        Report(5, reinterpret_cast<intptr_t>(m_hWnd));
        EndDialog(IDCANCEL);
    }

private:
    bool Checked(int id) const { return ::SendMessageA(::GetDlgItem(m_hWnd, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void SetCheck(int id, bool on) {
        ::SendMessageA(::GetDlgItem(m_hWnd, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    // Asks the caller for the typed class in the chosen table; the deviations found fill the two
    // fields, a failed lookup empties them.
    void Lookup() {
        // The callback fills this block in place. Only its two texts are read back; the numeric
        // deviations are not used here.
        GrvFitLookup block{};
        const std::string& table = Checked(kGrvSecondTable) ? m_settings.secondTable : m_settings.table;
        std::strncpy(block.path, table.c_str(), sizeof block.path - 1);
        CString text;
        GetDlgItemText(kGrvFitClass, text);
        CopyField(block.fitClass, sizeof block.fitClass, text);
        block.size = m_settings.request.value;
        const bool found = Report(1, reinterpret_cast<intptr_t>(&block)) == 0;
        // Each text is read up to ten bytes, so one that fills its field without a terminator is
        // still taken whole.
        SetDlgItemText(kGrvUpper,
                       found ? CString(block.upperText, static_cast<int>(strnlen(block.upperText, 10))) : "");
        SetDlgItemText(kGrvLower,
                       found ? CString(block.lowerText, static_cast<int>(strnlen(block.lowerText, 10))) : "");
    }

    // Reads all controls into m_result while they still exist, then closes with IDOK for either
    // kind. The caller therefore sees event 5 first and event 2 only after DoModal has returned.
    void Confirm(int16_t kind) {
        m_result = GrvResult{};
        m_result.kind = kind;
        m_result.showUpper = Checked(kGrvShowUpper) ? 1 : 0;
        m_result.showLower = Checked(kGrvShowLower) ? 1 : 0;
        m_result.classDisplay = Checked(kGrvClassDisplay) ? 1 : 0;
        m_result.plusMinus = Checked(kGrvPlusMinus) ? 1 : 0;
        m_result.choice = Checked(kGrvOneSided) ? 1 : 0;
        CString text;
        GetDlgItemText(kGrvFitClass, text);
        CopyField(m_result.fitClass, sizeof m_result.fitClass, text);
        GetDlgItemText(kGrvUpper, text);
        CopyField(m_result.upperText, sizeof m_result.upperText, text);
        GetDlgItemText(kGrvLower, text);
        CopyField(m_result.lowerText, sizeof m_result.lowerText, text);
        Report(5, reinterpret_cast<intptr_t>(m_hWnd));
        EndDialog(IDOK);
    }

    GraventhSettings m_settings;
    std::vector<BYTE> m_template;
};

int16_t Run(HWND parent, const void* request, int angle) {
    g_current.angle = angle;
    // Cleared first, so a null request gives an empty one and not that of the run before. A
    // request that is given must be a full GrvRequest of 280 bytes.
    g_current.request = GrvRequest{};
    if (request != nullptr) std::memcpy(&g_current.request, request, sizeof g_current.request);
    g_last = g_current;
    CGraventhDialog dialog(CWnd::FromHandle(parent), g_current);
    // Any end other than IDOK, a dialog that could not be created included, returns 0 without
    // event 2.
    if (dialog.DoModal() != IDOK) return 0;
    // The result lives in the local dialog, so the callback must copy what it wants to keep.
    Report(2, reinterpret_cast<intptr_t>(&dialog.m_result));
    return 1;
}

// Null becomes an empty text. The limits used below, 259 and 11, are the path and class fields of
// GrvFitLookup less their terminator.
std::string Bounded(const char* text, size_t limit) {
    return text != nullptr ? std::string(text, strnlen(text, limit)) : std::string();
}

}  // namespace

void dlgSetCallBackProc(GRV_CALLBACK callback) { g_callback = callback; }

void dlgSetFitTolerData(const char* table, const char* fitClass, const char* secondTable) {
    g_current.table = Bounded(table, 259);
    g_current.fitClass = Bounded(fitClass, 11);
    g_current.secondTable = Bounded(secondTable, 259);
}

void dlgSetFitTolerFlag(int showUpper, int showLower, int classDisplay, int plusMinus) {
    g_current.flags[0] = showUpper;
    g_current.flags[1] = showLower;
    g_current.flags[2] = classDisplay;
    g_current.flags[3] = plusMinus;
}

int16_t dlgCreateGraventh(HWND parent, const void* request) { return Run(parent, request, 0); }
int16_t dlgCreateAngleGraventh(HWND parent, const void* request) { return Run(parent, request, 1); }

GraventhSettings GraventhLastSettings() { return g_last; }
