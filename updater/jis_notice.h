// The machine-parts page notice: at host start-up, when the optional machine-parts module is
// installed and the page's Last-Modified date is later than the user's last visit, it offers to
// open the page; mode 1 opens it at once. Both store the moment of the visit.
#pragma once

#include <windows.h>
#include <afx.h>

constexpr const char* kJisPageUrl = "http://www.valdris.example/online/jis/index.html";

// An OLE automation date (days since midnight of 30 December 1899, UTC here) with its status.
struct JisDate {
    enum class Status { valid, invalid, null };
    double value = 0;
    Status status = Status::null;
    bool IsValid() const { return status == Status::valid; }
};

// The date of year, month, day, hour, minute and second; valid when it converts back to the
// same six values (31 February is invalid).
JisDate JisDateFromParts(int year, int month, int day, int hour, int minute, int second);

class CState {
public:
    CState();
    virtual ~CState() = default;
    int IsCheckOnStartup() const;  // JIS/CheckOnStartup of "sysdata\Harbinex.ini", default 1
    void SetCheckOnStartup(bool on);

    CString m_strIniPath;
};

CString GetCheckWebUpdateIniPath();
double ReadLastVisit();
// Stores the visit's date in "sysinfo\CheckWebUpdate.ini" (where the user may not write it, in their
// own store of it); false, with the last error and the cause its line said in `cause` when given,
// when it could be stored nowhere (nor through a link another user made in a shared folder).
bool WriteLastVisit(double date, CString* cause = nullptr);
double LocalToUtc(double localDate);
bool IsOptionInstalled();
// The Last-Modified date of a plain-http page (HEAD), or null; errors of the internet classes
// leave as CInternetException.
JisDate GetLastModified(LPCSTR url);
JisDate ParseHttpDate(LPCSTR text);

// Each false when the visit could be stored nowhere (said in a line and in its box); true otherwise.
bool ShowJisNotice(HWND host, LPCSTR pageUrl = kJisPageUrl);
bool OpenJisPage(HWND host, LPCSTR pageUrl = kJisPageUrl);
