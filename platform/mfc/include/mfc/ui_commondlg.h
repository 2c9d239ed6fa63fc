// The colour dialog and the file dialog. Both are dialogs of their own here, built from
// templates in memory, so that the user driver answers them as it answers any dialog: the colour
// dialog has edits for red (706), green (707) and blue (708); the file dialog has the file-name
// edit (1152) and the file-type list (1136). See the folder's README.md for what they accept.
#pragma once

#include "mfc/ui_dialog.h"

#include <vector>

#ifndef CC_RGBINIT
#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_ANYCOLOR 0x00000100
#endif

typedef struct {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
} CHOOSECOLORA;

#ifndef OFN_READONLY
#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000
#endif

#define AFX_IDC_COLOR_RED 706
#define AFX_IDC_COLOR_GREEN 707
#define AFX_IDC_COLOR_BLUE 708
#define AFX_IDC_FILE_NAME 1152
#define AFX_IDC_FILE_TYPE 1136

typedef struct {
    DWORD lStructSize;
    HWND hwndOwner;
    LPCSTR lpstrFilter;  // "name\0pattern\0...\0\0"
    DWORD nFilterIndex;  // 1-based
    LPSTR lpstrFile;     // in: initial name; out: the chosen path (several: folder\0name\0...\0\0)
    DWORD nMaxFile;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    LPCSTR lpstrDefExt;
} OPENFILENAMEA;

class CColorDialog : public CDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }

    CHOOSECOLORA m_cc;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    std::vector<BYTE> m_template;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
};

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;

    CString GetPathName() const;  // the first chosen file
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    POSITION GetStartPosition() const;  // null when no file was chosen
    CString GetNextPathName(POSITION& pos) const;

    OPENFILENAMEA m_ofn;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    BOOL CollectPaths(const CString& typed, std::vector<CString>* paths) const;
    BOOL ConfirmPaths(const std::vector<CString>& paths);
    void StoreResult();

    BOOL m_bOpenFileDialog;
    CString m_defExt;
    CString m_fileName;
    CString m_filterText;  // the filter with '|' turned into NULs
    std::vector<CString> m_filterNames;
    std::vector<CString> m_paths;
    std::vector<char> m_fileBuffer;
    std::vector<BYTE> m_template;
};
