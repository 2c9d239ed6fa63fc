// The colour dialog and the file dialog, each a dialog built from a template in memory.
#include <afxdlgs.h>

#include "mfc/ui_dlgtemplate.h"
#include "common/shift_jis.h"

#include <cstring>

// Runs a colour dialog with three number fields and a file dialog with a name field and a type
// list, both laid out afresh in memory by DoModal. Settings and results travel in the Win32
// records m_cc and m_ofn. On OK the file dialog splits the typed text into paths, checks them
// against the disk, keeps them in m_paths and then writes them to the record's buffer. The path
// getters read m_paths, so they give empty strings until an OK has gone through.
IMPLEMENT_DYNAMIC(CColorDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

// %s は既に存在します。\n上書きしますか?
const char kOverwrite[] =
    "%s \x82\xCD\x8A\xF9\x82\xC9\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7\x81"
    "B\n"
    "\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x82\xDC\x82\xB7\x82\xA9?";
// %s\nファイルが見つかりません。\nファイル名を確認してください。
const char kNotFound[] =
    "%s\n\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
    "B\n"
    "\x83t\x83@\x83"
    "C\x83\x8B\x96\xBC\x82\xF0\x8Am\x94"
    "F\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81"
    "B";
// 開く / 名前を付けて保存
const char kOpenTitle[] = "\x8AJ\x82\xAD";
const char kSaveTitle[] = "\x96\xBC\x91O\x82\xF0\x95t\x82\xAF\x82\xC4\x95\xDB\x91\xB6";

// A drive prefix or one leading separator is enough, so "C:a.txt" and "\a.txt" both count and
// don't get the initial folder put in front.
bool IsAbsolutePath(const CString& p) {
    if (p.GetLength() >= 2 && p[1] == ':') return true;
    return p.GetLength() >= 1 && (p[0] == '\\' || p[0] == '/');
}

// Gives -1 when there is no separator, so callers that add 1 start at the beginning of the string.
int LastSeparator(const CString& p) {
    int back = p.ReverseFind('\\');
    int slash = p.ReverseFind('/');
    return back > slash ? back : slash;
}

}  // namespace

// ---- CColorDialog -----------------------------------------------------------------------------

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) {
    std::memset(&m_cc, 0, sizeof m_cc);
    m_cc.lStructSize = sizeof m_cc;
    m_cc.Flags = dwFlags;
    m_cc.rgbResult = clrInit;
    // Black is zero and leaves the flag as the caller set it; DoModal starts from rgbResult either
    // way.
    if (clrInit != 0) m_cc.Flags |= CC_RGBINIT;
    m_pParentWnd = pParentWnd;
}

INT_PTR CColorDialog::DoModal() {
    // DoDataExchange binds these members to the edit fields, so they have to hold the start colour
    // before the dialog opens.
    m_red = GetRValue(m_cc.rgbResult);
    m_green = GetGValue(m_cc.rgbResult);
    m_blue = GetBValue(m_cc.rgbResult);
    Win32DialogTemplate t;
    t.caption = "色の設定";
    t.cx = 140;
    t.cy = 86;
    const char* labels[] = {"赤(&R):", "緑(&G):", "青(&U):"};
    // Rows are 18 units apart: the third label sits at 9 + 36 = 45. The edit ids are counted up
    // from red, so the green and blue ids that DoDataExchange uses must follow it in that order.
    for (int i = 0; i < 3; ++i) {
        t.items.push_back(AfxDialogItem("STATIC", labels[i], -1, 0, 7, 9 + 18 * i, 40, 8));
        t.items.push_back(
            AfxDialogItem("EDIT", "", AFX_IDC_COLOR_RED + i, WS_BORDER | WS_TABSTOP, 50, 7 + 18 * i, 40, 12));
    }
    t.items.push_back(AfxDialogItem("BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 28, 65, 50, 14));
    t.items.push_back(AfxDialogItem("BUTTON", "キャンセル", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 83, 65, 50, 14));
    // The bytes stay in a member because InitModalIndirect receives a bare pointer to them and the
    // dialog runs afterwards.
    m_template = Win32BuildDialogTemplate(t);
    InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEA>(m_template.data()), m_pParentWnd);
    return CDialog::DoModal();
}

void CColorDialog::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, AFX_IDC_COLOR_RED, m_red);
    // A range check belongs directly after the exchange of its own field, because a failed check
    // refers to the field exchanged last.
    DDV_MinMaxInt(pDX, m_red, 0, 255);
    DDX_Text(pDX, AFX_IDC_COLOR_GREEN, m_green);
    DDV_MinMaxInt(pDX, m_green, 0, 255);
    DDX_Text(pDX, AFX_IDC_COLOR_BLUE, m_blue);
    DDV_MinMaxInt(pDX, m_blue, 0, 255);
}

void CColorDialog::OnOK() {
    // A value that is no number or lies outside 0 to 255 keeps the dialog open and rgbResult
    // unchanged.
    if (!UpdateData(TRUE)) return;
    m_cc.rgbResult = RGB(m_red, m_green, m_blue);
    EndDialog(IDOK);
}

// ---- CFileDialog ------------------------------------------------------------------------------

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags, LPCSTR lpszFilter,
                         CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_defExt(lpszDefExt), m_fileName(lpszFileName) {
    std::memset(&m_ofn, 0, sizeof m_ofn);
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = dwFlags;
    m_ofn.nFilterIndex = 1;
    // The record points into members of this object, here and for the file buffer and filter
    // below, so those must not be reallocated while the record is in use.
    m_ofn.lpstrDefExt = lpszDefExt ? static_cast<LPCSTR>(m_defExt) : nullptr;
    m_fileBuffer.assign(65536, '\0');
    // The buffer is already zeroed and its last byte is left out of the copy, so even an overlong
    // name stays terminated.
    std::strncpy(m_fileBuffer.data(), m_fileName, m_fileBuffer.size() - 1);
    m_ofn.lpstrFile = m_fileBuffer.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_fileBuffer.size());
    m_pParentWnd = pParentWnd;
    // "Name|pattern|Name|pattern||": the names go to the type list.
    CString filter(lpszFilter);
    for (int start = 0; start < filter.GetLength();) {
        int bar = filter.Find('|', start);
        // Stops at a missing bar or an empty name. "Text|*.txt|All|*.*||" yields "Text" from 0 and
        // "All" from 11; the next start, 19, is itself a bar and ends the loop.
        if (bar <= start) break;
        m_filterNames.push_back(filter.Mid(start, bar - start));
        int next = filter.Find('|', bar + 1);
        start = next < 0 ? filter.GetLength() : next + 1;
    }
    m_filterText = filter;
    // Bars become zero bytes, which gives the record the list form it expects: strings one after
    // another, closed by an empty one.
    m_filterText.Replace('|', '\0');
    m_ofn.lpstrFilter = lpszFilter ? static_cast<LPCSTR>(m_filterText) : nullptr;
}

INT_PTR CFileDialog::DoModal() {
    Win32DialogTemplate t;
    CString title = m_ofn.lpstrTitle ? CString(m_ofn.lpstrTitle) : CString(m_bOpenFileDialog ? kOpenTitle : kSaveTitle);
    // The title is Shift_JIS, from the constants above or from the caller, while the template's
    // captions are UTF-8.
    t.caption = Win32SjisToUtf8(static_cast<LPCSTR>(title));
    t.cx = 260;
    t.cy = 66;
    t.items.push_back(AfxDialogItem("STATIC", "ファイル名(&N):", -1, 0, 7, 9, 60, 8));
    t.items.push_back(AfxDialogItem("EDIT", "", AFX_IDC_FILE_NAME, WS_BORDER | WS_TABSTOP, 70, 7, 183, 12));
    t.items.push_back(AfxDialogItem("STATIC", "ファイルの種類(&T):", -1, 0, 7, 27, 60, 8));
    t.items.push_back(
        AfxDialogItem("COMBOBOX", "", AFX_IDC_FILE_TYPE, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 70, 25, 183, 60));
    t.items.push_back(AfxDialogItem("BUTTON", m_bOpenFileDialog ? "開く(&O)" : "保存(&S)", IDOK,
                                    BS_DEFPUSHBUTTON | WS_TABSTOP, 148, 45, 50, 14));
    t.items.push_back(AfxDialogItem("BUTTON", "キャンセル", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 203, 45, 50, 14));
    m_template = Win32BuildDialogTemplate(t);
    InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEA>(m_template.data()), m_pParentWnd);
    return CDialog::DoModal();
}

BOOL CFileDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // Shows what the record's buffer holds, so a name the caller put there before DoModal appears
    // as well.
    SetDlgItemText(AFX_IDC_FILE_NAME, m_ofn.lpstrFile);
    for (const CString& name : m_filterNames)
        SendDlgItemMessage(AFX_IDC_FILE_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(name)));
    if (!m_filterNames.empty()) {
        // The record counts types from 1 and the combo box from 0. An index outside the list, such
        // as 0 or 5 with two types, selects the first; OnOK adds the 1 back.
        DWORD index = m_ofn.nFilterIndex >= 1 && m_ofn.nFilterIndex <= m_filterNames.size() ? m_ofn.nFilterIndex : 1;
        SendDlgItemMessage(AFX_IDC_FILE_TYPE, CB_SETCURSEL, index - 1, 0);
    }
    return TRUE;
}

// The typed text names one file, or with multiple selection several names in double quotes;
// relative names are taken in the initial folder; a name without extension gets the default one.
BOOL CFileDialog::CollectPaths(const CString& typed, std::vector<CString>* paths) const {
    std::vector<CString> names;
    // Quotes separate names just when multiple selection is allowed; otherwise the trimmed text is
    // taken as one name, quotes included.
    if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && typed.Find('"') >= 0) {
        for (int start = typed.Find('"'); start >= 0;) {
            int end = typed.Find('"', start + 1);
            // An unpaired quote rejects the whole input. Text between two quoted names is skipped,
            // and so is an empty pair.
            if (end < 0) return FALSE;
            if (end > start + 1) names.push_back(typed.Mid(start + 1, end - start - 1));
            start = typed.Find('"', end + 1);
        }
    } else {
        CString one = typed;
        one.Trim();
        if (!one.IsEmpty()) names.push_back(one);
    }
    // A FALSE from here makes OnOK return without a message, leaving the dialog open for another
    // try.
    if (names.empty()) return FALSE;
    CString folder(m_ofn.lpstrInitialDir);
    // The loop variable is a copy on purpose, as the folder and the extension are added to it.
    for (CString name : names) {
        if (name.FindOneOf("*?") >= 0) return FALSE;  // a pattern names no file
        if (!IsAbsolutePath(name) && !folder.IsEmpty()) {
            name = folder + (EndsInPathSeparator(folder.GetString()) ? "" : "\\") + name;
        }
        // The dot is looked for after the last separator, so a dotted folder doesn't count:
        // "C:\v1.0\notes" with default "txt" becomes "C:\v1.0\notes.txt". A name ending in a dot
        // is left as it is.
        if (!m_defExt.IsEmpty() && name.Find('.', LastSeparator(name) + 1) < 0) name += "." + m_defExt;
        paths->push_back(name);
    }
    return TRUE;
}

// Checks the paths in order and stops at the first refusal. A folder of that name counts as
// existing too, since it has attributes.
BOOL CFileDialog::ConfirmPaths(const std::vector<CString>& paths) {
    for (const CString& path : paths) {
        bool exists = ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
        CString text;
        if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !exists) {
            text.Format(kNotFound, static_cast<LPCSTR>(path));
            MessageBox(text, nullptr, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && exists) {
            text.Format(kOverwrite, static_cast<LPCSTR>(path));
            CString caption;
            GetWindowText(caption);
            if (MessageBox(text, caption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return FALSE;
        }
    }
    return TRUE;
}

void CFileDialog::OnOK() {
    CString typed;
    GetDlgItemText(AFX_IDC_FILE_NAME, typed);
    std::vector<CString> paths;
    // The paths are gathered in a local list and reach m_paths after both checks pass, so a
    // refused OK leaves the former result intact.
    if (!CollectPaths(typed, &paths) || !ConfirmPaths(paths)) return;
    m_paths = paths;
    LRESULT type = SendDlgItemMessage(AFX_IDC_FILE_TYPE, CB_GETCURSEL, 0, 0);
    // With an empty type list the combo box answers CB_ERR and the index keeps its old value.
    if (type != CB_ERR) m_ofn.nFilterIndex = static_cast<DWORD>(type + 1);
    StoreResult();
    EndDialog(IDOK);
}

// The result in the record's buffer: one path, or the folder followed by the names.
void CFileDialog::StoreResult() {
    std::string out;
    if (m_paths.size() == 1) {
        out = static_cast<LPCSTR>(m_paths[0]);
    } else {
        // The folder is taken from the first path and the others contribute just their names.
        // C:\d\a.txt and C:\d\b.txt are stored as "C:\d", "a.txt" and "b.txt", each followed by a
        // zero byte.
        out = static_cast<LPCSTR>(GetFolderPath());
        for (const CString& p : m_paths) {
            out.push_back('\0');
            out += static_cast<LPCSTR>(p.Mid(LastSeparator(p) + 1));
        }
        out.push_back('\0');
    }
    // At most 65534 of the 65536 bytes are copied, which leaves two zero bytes at the end to close
    // the list; a longer result is cut.
    size_t n = out.size() < m_fileBuffer.size() - 1 ? out.size() : m_fileBuffer.size() - 2;
    // Clearing everything first keeps the tail of a longer former result from being read as
    // further names.
    std::memset(m_fileBuffer.data(), 0, m_fileBuffer.size());
    std::memcpy(m_fileBuffer.data(), out.data(), n);
}

CString CFileDialog::GetPathName() const { return m_paths.empty() ? CString() : m_paths[0]; }

CString CFileDialog::GetFileName() const {
    CString path = GetPathName();
    return path.Mid(LastSeparator(path) + 1);
}

CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    // The last dot decides: "a.tar.gz" has the extension "gz" here and the title "a.tar" in
    // GetFileTitle.
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const {
    CString path = GetPathName();
    int sep = LastSeparator(path);
    // The separator itself is dropped, so "C:\a.txt" gives "C:".
    return sep < 0 ? CString() : path.Left(sep);
}

POSITION CFileDialog::GetStartPosition() const {
    // A position is a 1-based index cast to a pointer, because null has to mean the end.
    return m_paths.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<UINT_PTR>(1));
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
    UINT_PTR index = reinterpret_cast<UINT_PTR>(pos);
    if (index == 0 || index > m_paths.size()) {
        pos = nullptr;
        return CString();
    }
    // Moves the position on before the path is returned: three paths give 1, 2, 3 and then null,
    // which ends the caller's loop.
    pos = index < m_paths.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return m_paths[index - 1];
}
