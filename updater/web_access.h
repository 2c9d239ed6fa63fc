// CWebAccess: fetches one URL over HTTP or HTTPS into a local file, quietly or with the progress
// dialog whose Cancel stops the transfer. A download either leaves the complete body of a 2xx
// answer in the file and returns true, or leaves no file and returns false.
#pragma once

#include <afx.h>
#include <wininet.h>

class CWebAccess {
public:
    CWebAccess() = default;
    explicit CWebAccess(bool quiet) : m_bQuiet(quiet) {}
    virtual ~CWebAccess() = default;

    bool Download(LPCSTR url, LPCSTR localPath);
    // Scheme before the first ":", host (with a written port) up to the first "/" after "://",
    // path from that "/" on ("/" when there is none). False for a missing URL or one without "://".
    static bool SplitUrl(LPCSTR url, CString& scheme, CString& host, CString& path);
    bool HttpGet(const CString& scheme, const CString& host, const CString& path, LPCSTR localPath);

    // Set by the progress dialog's Cancel; the read loop stops at its next turn.
    bool m_bCancel = false;
    bool m_bQuiet = false;
};

// "name" and "name:port" (1..65535); false for a bad port text.
bool SplitHostPort(const CString& hostText, CString& host, INTERNET_PORT& port);
