// The class library's internet classes: each wraps one internet handle, closes it when deleted,
// and raises a CInternetException with the last error where the call fails.
#include <afxinet.h>

#include <cctype>
#include <cstdlib>
#include <string>

// Wraps the handle calls in objects that each own one handle: a session makes connections, a
// connection makes files, and a file sends, is queried and is read. Opening, sending and reading
// throw on failure, while SetOption and the queries return FALSE. The objects returned are made
// with new and belong to the caller. AfxParseURL stands apart and splits a URL into the server,
// port and object that these calls take.
IMPLEMENT_DYNAMIC(CInternetException, CException)

void AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError) {
    // An error of 0 stands for the last error, so no call that may change it can come between the
    // failure and this line. The exception is thrown as a pointer and must be caught as one.
    auto* e = new CInternetException(dwError ? dwError : GetLastError());
    e->m_dwContext = dwContext;
    throw e;
}

namespace {

bool SchemeIs(const std::string& scheme, const char* name) {
    // Equal lengths keep the index below within both texts. Only the scheme is lowered, so the
    // name must be given in lower case.
    if (scheme.size() != std::char_traits<char>::length(name)) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(scheme[i])) != name[i]) return false;
    return true;
}

// "name:digits" gives the port; a port outside 1..65535 or other text after the colon fails.
bool SplitPort(std::string& server, INTERNET_PORT& port) {
    const size_t colon = server.find(':');
    // Without a colon the port is left alone, so the caller's default for the scheme stands.
    if (colon == std::string::npos) return true;
    const std::string digits = server.substr(colon + 1);
    // At most five digits keep atol in range; 99999 still gets through here and is stopped by the
    // check below.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long value = std::atol(digits.c_str());
    if (value < 1 || value > 65535) return false;
    port = static_cast<INTERNET_PORT>(value);
    server.resize(colon);
    return true;
}

}  // namespace

BOOL AfxParseURL(LPCSTR pstrURL, DWORD& dwServiceType, CString& strServer, CString& strObject, INTERNET_PORT& nPort) {
    // Set first, so a failed parse reports an unknown service; the other results are written only
    // on success.
    dwServiceType = AFX_INET_SERVICE_UNK;
    const std::string url = pstrURL ? pstrURL : "";
    const size_t mark = url.find("://");
    if (mark == std::string::npos) return FALSE;
    const std::string scheme = url.substr(0, mark);
    const bool secure = SchemeIs(scheme, "https");
    if (!secure && !SchemeIs(scheme, "http")) return FALSE;
    const size_t slash = url.find('/', mark + 3);
    // The search for the slash starts past "://". With scheme "http" and server text "host:8080",
    // mark is 4 and slash 16, so the length is 16 - 4 - 3 = 9.
    std::string server = url.substr(mark + 3, slash == std::string::npos ? std::string::npos : slash - mark - 3);
    INTERNET_PORT port = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    // User names before an "@" are refused. Emptiness is tested again after SplitPort, because
    // ":80" is not empty until its port is cut off.
    if (server.empty() || server.find('@') != std::string::npos || !SplitPort(server, port) || server.empty())
        return FALSE;
    dwServiceType = secure ? AFX_INET_SERVICE_HTTPS : AFX_INET_SERVICE_HTTP;
    strServer = server.c_str();
    // The object keeps any query after the path. The text from substr lives until the assignment
    // ends, so it can be copied from.
    strObject = slash == std::string::npos ? "/" : url.substr(slash).c_str();
    nPort = port;
    return TRUE;
}

CInternetSession::CInternetSession(LPCSTR pstrAgent, DWORD_PTR dwContext, DWORD dwAccessType, LPCSTR pstrProxyName,
                                   LPCSTR pstrProxyBypass, DWORD dwFlags)
    : m_dwContext(dwContext) {
    m_hSession = InternetOpenA(pstrAgent, dwAccessType, pstrProxyName, pstrProxyBypass, dwFlags);
    // The destructor does not run when a constructor throws, but with a null handle there is
    // nothing to close.
    if (!m_hSession) AfxThrowInternetException(dwContext);
}

CInternetSession::~CInternetSession() { Close(); }

void CInternetSession::Close() {
    if (m_hSession) InternetCloseHandle(m_hSession);
    // Cleared so that a second Close, or the destructor after an explicit one, does nothing.
    m_hSession = nullptr;
}

BOOL CInternetSession::SetOption(DWORD dwOption, DWORD dwValue) {
    // Connections copy the settings when they are made, so an option set here reaches only later
    // ones.
    return InternetSetOptionA(m_hSession, dwOption, &dwValue, sizeof dwValue);
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCSTR pstrServer, INTERNET_PORT nPort, LPCSTR pstrUserName,
                                                     LPCSTR pstrPassword) {
    HINTERNET h = InternetConnectA(m_hSession, pstrServer, nPort, pstrUserName, pstrPassword, INTERNET_SERVICE_HTTP, 0,
                                   m_dwContext);
    if (!h) AfxThrowInternetException(m_dwContext);
    return new CHttpConnection(h, m_dwContext);
}

CHttpConnection::~CHttpConnection() { Close(); }

void CHttpConnection::Close() {
    if (m_hConnection) InternetCloseHandle(m_hConnection);
    m_hConnection = nullptr;
}

CHttpFile* CHttpConnection::OpenRequest(LPCSTR pstrVerb, LPCSTR pstrObjectName, LPCSTR pstrReferer, DWORD_PTR dwContext,
                                        LPCSTR* ppstrAcceptTypes, LPCSTR pstrVersion, DWORD dwFlags) {
    HINTERNET h = HttpOpenRequestA(m_hConnection, pstrVerb, pstrObjectName, pstrVersion, pstrReferer, ppstrAcceptTypes,
                                   dwFlags, dwContext);
    if (!h) AfxThrowInternetException(dwContext);
    return new CHttpFile(h, dwContext);
}

CHttpFile* CHttpConnection::OpenRequest(int nVerb, LPCSTR pstrObjectName, LPCSTR pstrReferer, DWORD_PTR dwContext,
                                        LPCSTR* ppstrAcceptTypes, LPCSTR pstrVersion, DWORD dwFlags) {
    // Verbs other than HTTP_VERB_HEAD are sent as GET.
    return OpenRequest(nVerb == HTTP_VERB_HEAD ? "HEAD" : "GET", pstrObjectName, pstrReferer, dwContext,
                       ppstrAcceptTypes, pstrVersion, dwFlags);
}

CHttpFile::~CHttpFile() { Close(); }

void CHttpFile::Close() {
    if (m_hRequest) InternetCloseHandle(m_hRequest);
    m_hRequest = nullptr;
}

BOOL CHttpFile::SendRequest(LPCSTR pstrHeaders, DWORD dwHeadersLen, LPVOID lpOptional, DWORD dwOptionalLen) {
    // Failure leaves by exception, so the result is TRUE whenever the call returns.
    if (!HttpSendRequestA(m_hRequest, pstrHeaders, dwHeadersLen, lpOptional, dwOptionalLen))
        AfxThrowInternetException(m_dwContext);
    return TRUE;
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& dwStatusCode) const {
    DWORD size = sizeof dwStatusCode;
    return HttpQueryInfoA(m_hRequest, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &dwStatusCode, &size, nullptr);
}

BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, CString& str, LPDWORD lpdwIndex) const {
    DWORD size = 0;
    // Asks only for the size: a null buffer makes the call fail, so the last error tested next is
    // its own. The size includes the terminator, which the second call leaves out and resize then
    // drops.
    HttpQueryInfoA(m_hRequest, dwInfoLevel, nullptr, &size, lpdwIndex);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return FALSE;
    std::string text(size, '\0');
    if (!HttpQueryInfoA(m_hRequest, dwInfoLevel, text.data(), &size, lpdwIndex)) return FALSE;
    text.resize(size);
    str = text.c_str();
    return TRUE;
}

UINT CHttpFile::Read(void* lpBuf, UINT nCount) {
    DWORD read = 0;
    // For a nonzero nCount, a result of 0 means the end of the body; a failed transfer throws
    // instead.
    if (!InternetReadFile(m_hRequest, lpBuf, nCount, &read)) AfxThrowInternetException(m_dwContext);
    return read;
}
