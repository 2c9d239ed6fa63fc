// The file-dialog library, headless: one dialog of our own for opening and saving, built from a
// template in memory and answered by the user driver like every dialog. The user types one name
// (or, with multiple selection, several names in double quotes) relative to the folder, or picks
// a file of the list; the dialog then reports each file to the caller's callback.
#include "brisvolde.h"

#include <afxwin.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/shift_jis.h"
#include "mfc/ui_dlgtemplate.h"

namespace {

// The fdlgSet functions collect settings in one file-wide record, and fdlgCreateBrisvolde uses
// them for a single run: it keeps a copy for BrisvoldeLastSettings, builds the dialog from
// another, clears the settings that hold for one run only, and shows the dialog. Settings must
// therefore be made before that call. Events inside the dialog and the chosen paths afterwards
// both reach the caller through Report and the registered callback, which stays registered between
// runs.
BrisvoldeSettings g_current;
BrisvoldeSettings g_last;
std::vector<int> g_hideCalls;
FDLG_CALLBACK g_callback = nullptr;

// Without a callback the dialog still works and the reports are dropped. The callback's answer is
// not used by the callers here.
int Report(int code, const char* text) { return g_callback != nullptr ? g_callback(code, text) : 0; }

// The patterns of a filter "text|patterns|text|patterns||" as pairs of text and patterns.
std::vector<std::pair<CString, CString>> FilterEntries(const std::string& filter) {
    std::vector<std::pair<CString, CString>> entries;
    std::vector<std::string> parts;
    std::string part;
    for (char c : filter) {
        if (c == '|') {
            // A part counts only once its closing bar is met, so text behind the last bar is
            // dropped.
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // "A|*.a|B|*.b||" gives the five parts A, *.a, B, *.b and an empty one; the pairs start at 0
    // and 2, and the fifth part has no partner.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) break;
        entries.emplace_back(parts[i].c_str(), parts[i + 1].c_str());
    }
    return entries;
}

// True when the name ends with one of the patterns' extensions ("*.jww; *.jwc"), in any case.
bool MatchesPatterns(const CString& name, const CString& patterns) {
    CString lower = name;
    lower.MakeLower();
    CString rest = patterns;
    rest.MakeLower();
    while (!rest.IsEmpty()) {
        const int semicolon = rest.Find(';');
        CString pattern = semicolon >= 0 ? rest.Left(semicolon) : rest;
        // Without a further semicolon the rest becomes empty, which ends the loop after this
        // pattern.
        rest = semicolon >= 0 ? rest.Mid(semicolon + 1) : CString();
        pattern.Trim();
        if (pattern == "*.*" || pattern == "*") return true;
        // For "*.jww" the last four characters of the name are compared with ".jww". A pattern
        // that does not begin with a star matches nothing.
        if (pattern.Left(1) == "*" && lower.GetLength() >= pattern.GetLength() - 1 &&
            lower.Right(pattern.GetLength() - 1) == pattern.Mid(1)) {
            return true;
        }
    }
    return false;
}

bool IsAbsolute(const CString& path) {
    // Only the second character is tested for a colon, so "C:plan.jww" counts as absolute too and
    // is not joined to the folder.
    return (path.GetLength() > 1 && path[1] == ':') || path.Left(1) == "\\" || path.Left(1) == "/";
}

// The constructor builds the template, DoModal runs it, and OnOK fills m_chosen before it closes
// the dialog. The settings are held as a copy, so the caller may clear its own record while the
// dialog is open.
class CBrisvoldeDialog : public CDialog {
public:
    CBrisvoldeDialog(CWnd* owner, const BrisvoldeSettings& settings) : m_settings(settings) {
        Win32DialogTemplate t;
        // The template takes its texts as UTF-8, while the caller's title and button texts come in
        // Shift-JIS.
        t.caption = Win32SjisToUtf8(settings.title);
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        t.cx = 300;
        t.cy = 200;
        const DWORD tab = WS_TABSTOP | WS_GROUP;
        t.items = {
            AfxDialogItem("STATIC", "フォルダー:", 0xFFFF, SS_LEFT, 7, 7, 50, 8),
            AfxDialogItem("STATIC", "", kFdlgFolderText, SS_LEFT, 60, 7, 233, 8),
            AfxDialogItem("LISTBOX", "", kFdlgFileList, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | tab, 7, 20, 286, 100),
            AfxDialogItem("STATIC", "ファイル名:", 0xFFFF, SS_LEFT, 7, 128, 50, 8),
            AfxDialogItem("EDIT", "", kFdlgFileName, ES_AUTOHSCROLL | WS_BORDER | tab, 60, 126, 233, 12),
            AfxDialogItem("STATIC", "ファイルの種類:", 0xFFFF, SS_LEFT, 7, 146, 50, 8),
            AfxDialogItem("COMBOBOX", "", kFdlgFileType, CBS_DROPDOWNLIST | WS_VSCROLL | tab, 60, 144, 233, 80),
        };
        int x = 7;
        for (const FdlgCustomButton& button : settings.buttons) {
            const std::string text = Win32SjisToUtf8(std::string(button.text, strnlen(button.text, 256)));
            // Only the low 16 bits of the caller's style, which hold the button type, are kept;
            // the window style bits come from here. Buttons stand 104 units apart: 7, 111, 215.
            t.items.push_back(
                AfxDialogItem("BUTTON", text.c_str(), button.id, (button.style & 0xFFFF) | tab, x, 162, 100, 12));
            x += 104;
        }
        t.items.push_back(
            AfxDialogItem("BUTTON", "変換条件設定...", kFdlgRuleButton, BS_PUSHBUTTON | tab, 7, 180, 80, 14));
        t.items.push_back(
            AfxDialogItem("BUTTON", settings.open ? "開く" : "保存", IDOK, BS_DEFPUSHBUTTON | tab, 186, 180, 50, 14));
        t.items.push_back(AfxDialogItem("BUTTON", "キャンセル", IDCANCEL, BS_PUSHBUTTON | tab, 243, 180, 50, 14));
        // InitModalIndirect keeps a pointer to the template, so the bytes live in a member until
        // DoModal has run.
        m_template = ::Win32BuildDialogTemplate(t);
        InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEA>(m_template.data()), owner);
    }

    std::vector<CString> m_chosen;  // full paths, in the order typed

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetDlgItemText(kFdlgFolderText, Folder());
        auto* types = static_cast<CComboBox*>(GetDlgItem(kFdlgFileType));
        for (const auto& [text, patterns] : FilterEntries(m_settings.filter)) types->AddString(text);
        // The type must be selected before FillList, which reads the selection to find its
        // patterns.
        types->SetCurSel(0);
        SetDlgItemText(kFdlgFileName, m_settings.initialName.c_str());
        FillList();
        return TRUE;
    }

    BOOL OnCommand(WPARAM wparam, LPARAM lparam) override {
        const int id = LOWORD(wparam);
        const int code = HIWORD(wparam);
        if (id == kFdlgRuleButton && code == BN_CLICKED) {
            // For code 152 the text argument carries the dialog's window handle, so the callback
            // must cast it back and not read it as a string.
            Report(152, reinterpret_cast<const char*>(m_hWnd));
            return TRUE;
        }
        if (id == kFdlgFileType && code == CBN_SELCHANGE) {
            FillList();
            return TRUE;
        }
        if (id == kFdlgFileList && code == LBN_SELCHANGE) {
            auto* list = static_cast<CListBox*>(GetDlgItem(kFdlgFileList));
            CString name;
            // With nothing selected the name stays empty, and the edit field is cleared.
            if (list->GetCurSel() >= 0) list->GetText(list->GetCurSel(), name);
            SetDlgItemText(kFdlgFileName, name);
            return TRUE;
        }
        for (const FdlgCustomButton& button : m_settings.buttons) {
            if (id == button.id && code == BN_CLICKED) {
                // The button's own id serves as the report code. An automatic check box has
                // already changed state when the click arrives, so the new state is reported; a
                // plain push button gives "0".
                const bool checked = ::SendMessageA(::GetDlgItem(m_hWnd, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
                Report(id, checked ? "1" : "0");
                return TRUE;
            }
        }
        return CDialog::OnCommand(wparam, lparam);
    }

    // Every return before EndDialog leaves the dialog open with the typed text in place, so the
    // user can correct it.
    void OnOK() override {
        CString text;
        GetDlgItemText(kFdlgFileName, text);
        std::vector<CString> names;
        // With "a.jww" "b.jww" typed, the first pair of quotes is at 0 and 6 and yields a.jww, and
        // the search goes on from 7. Text outside quotes is ignored, and an unclosed quote ends
        // the walk.
        if (m_settings.multiple && text.Find('"') >= 0) {
            int at = 0;
            while (true) {
                const int open = text.Find('"', at);
                const int close = open >= 0 ? text.Find('"', open + 1) : -1;
                if (close < 0) break;
                names.push_back(text.Mid(open + 1, close - open - 1));
                at = close + 1;
            }
        } else {
            text.Trim();
            if (!text.IsEmpty()) names.push_back(text);
        }
        std::vector<CString> paths;
        for (CString name : names) {
            name.Trim();
            if (name.IsEmpty() || name.FindOneOf("*?") >= 0) return;  // a pattern names no file
            const int slash = name.ReverseFind('\\');
            // The dot is looked for behind the last backslash only, so a dot in a folder name does
            // not count as an extension. With default "jww", "plan" becomes "plan.jww" and
            // "plan.txt" stays.
            if (name.Find('.', slash + 1) < 0 && !m_settings.defaultExtension.empty()) {
                name += ".";
                name += m_settings.defaultExtension.c_str();
            }
            CString path = IsAbsolute(name) ? name : JoinFolder(name);
            if (m_settings.open && ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
                ::MessageBoxA(m_hWnd, CString(Win32Utf8ToSjis("ファイルが見つかりません。\n").c_str()) + path,
                              Win32Utf8ToSjis("ファイルを開く").c_str(), MB_OK | MB_ICONWARNING);
                return;
            }
            paths.push_back(path);
        }
        if (paths.empty() || (!m_settings.multiple && paths.size() > 1)) return;
        // Set only after every name has passed, so one bad name never leaves a partial choice.
        m_chosen = paths;
        EndDialog(IDOK);
    }

private:
    CString Folder() const {
        // With no folder set, the process's current directory is asked for anew on each call.
        if (!m_settings.folder.empty()) return m_settings.folder.c_str();
        char current[MAX_PATH + 1] = {};
        ::GetCurrentDirectoryA(MAX_PATH, current);
        return current;
    }
    CString JoinFolder(const CString& name) const {
        CString folder = Folder();
        if (!folder.IsEmpty() && !EndsInPathSeparator(folder.GetString())) folder += "\\";
        return folder + name;
    }
    // The files of the folder that the chosen type's patterns match, sorted by name.
    void FillList() {
        auto* list = static_cast<CListBox*>(GetDlgItem(kFdlgFileList));
        list->ResetContent();
        const auto entries = FilterEntries(m_settings.filter);
        const int type = static_cast<CComboBox*>(GetDlgItem(kFdlgFileType))->GetCurSel();
        // With an empty filter nothing can be selected, the index is negative, and all files are
        // listed.
        const CString patterns = type >= 0 && type < static_cast<int>(entries.size()) ? entries[type].second : "*.*";
        std::error_code error;
        std::vector<std::string> names;
        // Passing the error code makes a folder that cannot be opened give an empty list instead
        // of an exception.
        for (const auto& entry : std::filesystem::directory_iterator(Win32MapPath(Folder().GetString()), error)) {
            if (!entry.is_regular_file(error)) continue;
            const std::string name = entry.path().filename().string();
            if (MatchesPatterns(name.c_str(), patterns)) names.push_back(name);
        }
        // A directory iterator promises no order. The sort goes by byte value, so "B.jww" comes
        // before "a.jww".
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) list->AddString(name.c_str());
    }

    BrisvoldeSettings m_settings;
    std::vector<BYTE> m_template;
};

}  // namespace

void fdlgSetTitleString(uint16_t commandId, const char* title) {
    g_current.commandId = commandId;
    // At most 256 bytes are read, so a longer title is cut and an unterminated one is not overrun.
    g_current.title = title != nullptr ? std::string(title, strnlen(title, 256)) : std::string();
}

void fdlgSetCallBackProc(FDLG_CALLBACK callback) { g_callback = callback; }
void fdlgSetFolderPos(const char* folder) { g_current.folder = folder != nullptr ? folder : ""; }
void fdlgSetMultiSelectFile(int multiple) { g_current.multiple = multiple; }
void fdlgSetCustomCtrl(uint16_t value, int) { g_current.customCtrl = value; }
void fdlgHideProgressWndForOutPut(int hide) { g_hideCalls.push_back(hide); }

void fdlgSetCustomButton(const void* record) {
    // Cleared before the null test, so a null record removes the buttons set earlier.
    g_current.buttons.clear();
    if (record == nullptr) return;
    FdlgCustomButtons buttons;
    // Copied bytewise, so the caller's record needs no particular alignment, but it must be
    // readable for the full size of FdlgCustomButtons whatever its count says.
    std::memcpy(&buttons, record, sizeof buttons);
    // A count of 7 takes four buttons, and a negative count takes none.
    for (int i = 0; i < buttons.count && i < 4; ++i) {
        FdlgCustomButton button = buttons.buttons[i];
        button.text[255] = 0;
        g_current.buttons.push_back(button);
    }
}

int fdlgCreateBrisvolde(HWND owner, int open, const char* defaultExtension, const char* initialName, int,
                        const char* filter) {
    g_current.open = open;
    g_current.defaultExtension = defaultExtension != nullptr ? defaultExtension : "";
    g_current.initialName = initialName != nullptr ? initialName : "";
    g_current.filter = filter != nullptr ? filter : "";
    g_last = g_current;
    CBrisvoldeDialog dialog(CWnd::FromHandle(owner), g_current);
    // Cleared before DoModal, as the dialog has its own copy; anything the callback sets while the
    // dialog is open is thus kept for the next run. Title and command id are not cleared and carry
    // over.
    g_current.folder.clear();
    g_current.multiple = 0;
    g_current.customCtrl = 0;
    g_current.buttons.clear();
    const INT_PTR ended = dialog.DoModal();
    // Any result but IDOK counts as cancelled, including a dialog that could not be created.
    if (ended != IDOK) {
        Report(2, nullptr);
        return 0;
    }
    Report(1, nullptr);
    const size_t count = dialog.m_chosen.size();
    Report(open ? 108 : 113, count > 1 ? "1" : "0");
    for (size_t i = 0; i < count; ++i) {
        // The last-file flag comes before the path it belongs to. Opening two files reports 1, 108
        // "1", 110 "0", 100 with the first path, 110 "1", 100 with the second.
        Report(open ? 110 : 114, i + 1 == count ? "1" : "0");
        // The path belongs to the dialog object and ends with this function, so a callback that
        // needs it later must copy it.
        Report(open ? 100 : 101, dialog.m_chosen[i]);
    }
    return 1;
}

BrisvoldeSettings BrisvoldeLastSettings() {
    BrisvoldeSettings settings = g_last;
    // The hide calls are kept apart from the run's settings, so calls made after the last dialog
    // are included.
    settings.hideProgressCalls = g_hideCalls;
    return settings;
}

void BrisvoldeClearSettings() {
    // Settings already made for the next run and the callback are left untouched.
    g_last = BrisvoldeSettings();
    g_hideCalls.clear();
}
