// The error list of a conversion run: CErrorStatusInfo holds the codes reported for one file,
// CErrorStatusCtl the list of those entries since the plug-in was loaded, and routes file-level
// codes to the progress dialog as sent messages 0x8001 to 0x8003.
#pragma once

#include <afx.h>

#include <list>
#include <memory>
#include <vector>

#include "conversion/conversion_error.h"

// Messages that the error control sends to the progress dialog for a file-level code.
constexpr UINT kMsgConversionError = 0x8001;  // ask the user; wparam = the code
constexpr UINT kMsgConversionSkip = 0x8002;   // skip the file, as answered before
constexpr UINT kMsgConversionStop = 0x8003;   // stop the command, as answered before

// The message text of a code in the host's language; 104 is formatted with the application
// object's read version / 100.
CString ConvErrorText(UINT code);

class CErrorStatusInfo : public CObject {
public:
    void AddCode(UINT code);  // appends the code unless it is listed
    int GetCodeCount() const;
    UINT GetCodeAt(int index) const;        // 0 beyond the count
    BOOL SetFilePath(const CString& path);  // ignored (FALSE) for an empty path
    CString GetFilePath() const;
    // Text of a listed code in the host's language (104 formatted with the read version / 100);
    // empty for a code that this entry does not hold.
    CString GetCodeText(UINT code) const;
    // How many of the codes (the first ones) a log has taken already.
    int GetLoggedCount() const { return m_logged; }
    void SetAllLogged() { m_logged = GetCodeCount(); }

private:
    CString m_filePath;
    std::vector<UINT> m_codes;
    int m_logged = 0;
};

class CErrorStatusCtl : public CObject {
public:
    CErrorStatusCtl();
    ~CErrorStatusCtl() override;
    CErrorStatusCtl(const CErrorStatusCtl&) = delete;
    CErrorStatusCtl& operator=(const CErrorStatusCtl&) = delete;

    void Report(UINT code);
    CErrorStatusInfo* NewInfo();
    void Clear();
    // The entries one after the other; null once after the last, then from the first again.
    CErrorStatusInfo* GetNextInfo();
    void SetWindow(HWND dialog);  // the progress dialog's window; ignored for null
    void ForgetWindow();          // the dialog has ended: nothing is sent any more
    void ClearCurrentInfo();
    int GetInfoCount() const;
    void SetRememberedSkip(int value);  // the first nonzero value sticks
    int GetRememberedSkip() const { return m_rememberedSkip; }
    const std::list<std::unique_ptr<CErrorStatusInfo>>& GetInfos() const { return m_infos; }
    // Every code listed now has been appended to a log.
    void SetAllLogged();

private:
    int m_rememberedSkip = 0;
    HWND m_hWnd = nullptr;
    CErrorStatusInfo* m_current = nullptr;
    std::list<std::unique_ptr<CErrorStatusInfo>> m_infos;
    std::list<std::unique_ptr<CErrorStatusInfo>>::iterator m_iterPos = m_infos.end();
    int m_iterEnded = 0;
};
