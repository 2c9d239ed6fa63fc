// CWebAccess: fetches one URL over HTTP or HTTPS into a local file, quietly or with the progress
// dialog whose Cancel stops the transfer. A download either leaves the complete body of a 2xx
// answer in the file and returns true, or leaves no file and returns false.
#pragma once

#include <afx.h>
#include <wininet.h>

// Why the last download of a CWebAccess failed.
enum class WebFailure {
    none,
    refused,       // a scheme other than http and https, or a bad port: nothing was asked
    network,       // no answer came (m_dwError: the internet layer's error)
    status,        // the answer was not 2xx (m_dwStatus)
    localFile,     // the local file could not be made or written (m_dwError)
    cut,           // the body ended or broke off before its end (m_dwError when a read failed)
    tooLarge,      // the body is larger than m_dwMaxBytes
    deadline,      // the transfer took longer than m_dwDeadlineMs
    headDeadline,  // the answer's head did not come whole within m_dwHeadDeadlineMs
    noMemory,      // the system refused memory on the way (the internet layer's or this download's)
    cancelled,     // Cancel was pressed, or the run was interrupted (agent_interrupt.h)
};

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
    // The most bytes a body may have (0: no limit); a larger one is not read past the limit.
    DWORD m_dwMaxBytes = 0;
    // The most milliseconds the whole download may take, from the request to the body's end
    // (0: no limit). The body is then read as it comes, and every wait for the server (for the
    // answer's head as for the body) ends at the deadline, so that a server sending a header line
    // or a byte now and then is given up then.
    DWORD m_dwDeadlineMs = 0;
    // The most milliseconds the answer's head may take, from the request to its last header line
    // (0: no limit): the wait for the head ends then, so that a server sending a header line now
    // and then is given up. The body has the internet layer's receive time-out (no byte for 60 s).
    DWORD m_dwHeadDeadlineMs = 0;

    // What came of the last download. Byte counts are 64-bit: a body may pass 4 GiB.
    WebFailure m_failure = WebFailure::none;
    DWORD m_dwError = 0;          // the Windows error of the failing step, when there was one
    DWORD m_dwStatus = 0;         // the answer's status
    ULONGLONG m_ullReceived = 0;  // bytes of the body written to the file
    ULONGLONG m_ullTotal = 0;     // the body's announced length, when m_bLengthKnown
    bool m_bLengthKnown = false;
};

// The reason of a failed download in one line (Shift-JIS) for the user; empty when it did not
// fail or was cancelled.
CString DescribeWebFailure(const CWebAccess& web);

// True when the last download failed for want of a connection (none made, or one that broke off),
// the one case where the user's own connection is worth checking.
bool IsConnectionFailure(const CWebAccess& web);

// "name" and "name:port" (1..65535); false for a bad port text.
bool SplitHostPort(const CString& hostText, CString& host, INTERNET_PORT& port);
