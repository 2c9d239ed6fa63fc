// The internet calls of the update checker: a session, a connection to one server and port, an
// HTTP request sent once and read in pieces, its status and headers, and closing handles. Over
// libcurl; redirects are followed (never from https to http), certificates and host names are
// always checked, and no proxy is used.
#pragma once

#include <windows.h>

typedef void* HINTERNET;
typedef WORD INTERNET_PORT;

#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1

#define INTERNET_INVALID_PORT_NUMBER 0
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443

#define INTERNET_SERVICE_HTTP 3

#define INTERNET_FLAG_RELOAD 0x80000000u
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000u
#define INTERNET_FLAG_SECURE 0x00800000u

#define HTTP_QUERY_CONTENT_LENGTH 5
#define HTTP_QUERY_LAST_MODIFIED 11
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_LOCATION 33
#define HTTP_QUERY_FLAG_NUMBER 0x20000000u
#define HTTP_QUERY_FLAG_NUMBER64 0x08000000u

#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6

#define ERROR_INTERNET_TIMEOUT 12002
#define ERROR_INTERNET_INTERNAL_ERROR 12004
#define ERROR_INTERNET_INVALID_URL 12005
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007
#define ERROR_INTERNET_OPERATION_CANCELLED 12017
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018
#define ERROR_INTERNET_INCORRECT_HANDLE_STATE 12019
#define ERROR_INTERNET_CANNOT_CONNECT 12029
#define ERROR_INTERNET_CONNECTION_ABORTED 12030
#define ERROR_INTERNET_SEC_CERT_CN_INVALID 12038
#define ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR 12040
#define ERROR_INTERNET_INVALID_CA 12045
#define ERROR_HTTP_HEADER_NOT_FOUND 12150
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152
#define ERROR_HTTP_REDIRECT_FAILED 12156
#define ERROR_INTERNET_SECURITY_CHANNEL_ERROR 12157

// A session; accessType PRECONFIG and DIRECT both connect directly. Null on failure.
HINTERNET WINAPI InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags);

// A connection to host at port (0: 80, or 443 for a request with INTERNET_FLAG_SECURE). Only the
// HTTP service. The host is a plain name or address; null on failure.
HINTERNET WINAPI InternetConnectA(HINTERNET session, LPCSTR serverName, INTERNET_PORT port, LPCSTR userName,
                                  LPCSTR password, DWORD service, DWORD flags, DWORD_PTR context);

// A request ("GET", "HEAD") for an object path; INTERNET_FLAG_SECURE makes it https.
HINTERNET WINAPI HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName, LPCSTR version, LPCSTR referrer,
                                  LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context);

// Sends the request and waits for the final response (after redirects): TRUE once its status
// line and headers have come, whatever the status. FALSE with the last error when no response
// came: refused, time-out, certificate or host-name check failed, a redirect from https to http
// (ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR) or to a scheme other than http and https
// (ERROR_INTERNET_UNRECOGNIZED_SCHEME), more than 10 redirects (ERROR_HTTP_REDIRECT_FAILED), a
// head cut short or one whose Content-Length cannot be read, differs between its lines or stands
// beside Transfer-Encoding (ERROR_HTTP_INVALID_SERVER_RESPONSE).
BOOL WINAPI HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional,
                             DWORD optionalLength);

// A header of the final response: the text (terminated; *bufferLength the length without the
// terminator), or with HTTP_QUERY_FLAG_NUMBER a DWORD, with HTTP_QUERY_FLAG_NUMBER64 a ULONGLONG
// (a number that does not fit: ERROR_HTTP_INVALID_SERVER_RESPONSE; as a number, Content-Length
// is the length the body is read by, "40000, 40000" included). ERROR_HTTP_HEADER_NOT_FOUND
// when absent; ERROR_INSUFFICIENT_BUFFER with the size needed in *bufferLength when the text does not fit.
BOOL WINAPI HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index);

// Reads what has come of the body, waiting for at least one byte: *read 0 and TRUE at its end;
// FALSE when the transfer broke off (a body shorter than its Content-Length, a body without a
// length whose TLS connection closed without close_notify, a time-out).
BOOL WINAPI InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read);

// Waits for at least one byte of the body (or its end) and gives the number of bytes that can be
// read without waiting: 0 at its end. FALSE as InternetReadFile fails. Flags and context: 0.
BOOL WINAPI InternetQueryDataAvailable(HINTERNET request, LPDWORD available, DWORD flags, DWORD_PTR context);

// Connect and receive time-outs in milliseconds (a DWORD) for a session and what it opens later.
BOOL WINAPI InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength);

BOOL WINAPI InternetCloseHandle(HINTERNET handle);

#define InternetOpen InternetOpenA
#define InternetConnect InternetConnectA
#define HttpOpenRequest HttpOpenRequestA
#define HttpSendRequest HttpSendRequestA
#define HttpQueryInfo HttpQueryInfoA
#define InternetSetOption InternetSetOptionA

// ---- our own ----------------------------------------------------------------------------------
// The certificate authorities trusted for https: a PEM file, or null for the system's store.
void Win32SetInternetCaFile(const char* pemPath);
// The connect and receive time-outs (milliseconds) that sessions opened later start with, before
// any InternetSetOptionA; 0 gives that one's default back (30 s to connect, 60 s without a byte).
void Win32SetInternetTimeouts(DWORD connectMs, DWORD receiveMs);
// A check that the calls on a request ask, on the caller's thread, after each slice of their waits
// for the server (the send, InternetReadFile, InternetQueryDataAvailable), a slice lasting at most
// 50 ms: when it answers TRUE the transfer ends and the call fails with
// ERROR_INTERNET_OPERATION_CANCELLED, as later calls on the request do (what came before stays
// readable). So a program can give up a silent server at once, as closing the request from
// another thread does on Windows. A null check takes it away; FALSE for a handle that is no request.
BOOL Win32SetInternetWaitCheck(HINTERNET request, BOOL (*stop)(void* context), void* context);
