// The class library's internet classes over the internet calls: a session, an HTTP connection,
// a request file, the URL parser, and the exception their failures raise (thrown as a pointer,
// released with Delete()).
#pragma once

#include <afx.h>
#include <wininet.h>

#define AFX_INET_SERVICE_HTTP 3
#define AFX_INET_SERVICE_HTTPS 4107
#define AFX_INET_SERVICE_UNK 0

#define HTTP_VERB_GET 1
#define HTTP_VERB_HEAD 2

class CInternetException : public CException {
    DECLARE_DYNAMIC(CInternetException)
public:
    explicit CInternetException(DWORD dwError) : m_dwError(dwError) {}
    DWORD m_dwError;
    DWORD_PTR m_dwContext = 0;
};

// Throws a CInternetException with the error code.
[[noreturn]] void AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError = 0);

// Splits "scheme://server[:port]/object": http and https (in any letter case) with their default
// ports, or the port written after the server. FALSE (service UNK) for anything else.
BOOL AfxParseURL(LPCSTR pstrURL, DWORD& dwServiceType, CString& strServer, CString& strObject, INTERNET_PORT& nPort);

class CHttpFile;
class CHttpConnection;

class CInternetSession : public CObject {
public:
    explicit CInternetSession(LPCSTR pstrAgent = nullptr, DWORD_PTR dwContext = 1,
                              DWORD dwAccessType = INTERNET_OPEN_TYPE_PRECONFIG, LPCSTR pstrProxyName = nullptr,
                              LPCSTR pstrProxyBypass = nullptr, DWORD dwFlags = 0);
    ~CInternetSession() override;
    // The caller deletes the connection; throws on failure.
    CHttpConnection* GetHttpConnection(LPCSTR pstrServer, INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER,
                                       LPCSTR pstrUserName = nullptr, LPCSTR pstrPassword = nullptr);
    BOOL SetOption(DWORD dwOption, DWORD dwValue);
    void Close();
    operator HINTERNET() const { return m_hSession; }

private:
    HINTERNET m_hSession = nullptr;
    DWORD_PTR m_dwContext;
};

class CHttpConnection : public CObject {
public:
    // The context goes with each request the connection opens, not with the connection.
    CHttpConnection(HINTERNET hConnection, DWORD_PTR) : m_hConnection(hConnection) {}
    ~CHttpConnection() override;
    // The caller deletes the file; throws on failure.
    CHttpFile* OpenRequest(LPCSTR pstrVerb, LPCSTR pstrObjectName, LPCSTR pstrReferer = nullptr,
                           DWORD_PTR dwContext = 1, LPCSTR* ppstrAcceptTypes = nullptr, LPCSTR pstrVersion = nullptr,
                           DWORD dwFlags = INTERNET_FLAG_RELOAD);
    CHttpFile* OpenRequest(int nVerb, LPCSTR pstrObjectName, LPCSTR pstrReferer = nullptr, DWORD_PTR dwContext = 1,
                           LPCSTR* ppstrAcceptTypes = nullptr, LPCSTR pstrVersion = nullptr,
                           DWORD dwFlags = INTERNET_FLAG_RELOAD);
    void Close();

private:
    HINTERNET m_hConnection;
};

class CHttpFile : public CObject {
public:
    CHttpFile(HINTERNET hRequest, DWORD_PTR dwContext) : m_hRequest(hRequest), m_dwContext(dwContext) {}
    ~CHttpFile() override;
    operator HINTERNET() const { return m_hRequest; }  // the request, for the internet calls
    // Throws when no response came.
    BOOL SendRequest(LPCSTR pstrHeaders = nullptr, DWORD dwHeadersLen = 0, LPVOID lpOptional = nullptr,
                     DWORD dwOptionalLen = 0);
    BOOL QueryInfoStatusCode(DWORD& dwStatusCode) const;
    // FALSE when the header is absent.
    BOOL QueryInfo(DWORD dwInfoLevel, CString& str, LPDWORD lpdwIndex = nullptr) const;
    // Throws when the transfer broke off.
    UINT Read(void* lpBuf, UINT nCount);
    void Close();

private:
    HINTERNET m_hRequest;
    DWORD_PTR m_dwContext;
};
