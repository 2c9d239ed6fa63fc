// CMemFile: a file in a memory block that grows by steps of the grow size, or a caller's buffer
// attached without growth. Gaps made by writing or setting the length past the end are zeros.
#include <afx.h>

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(0) {
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() { FreeOwned(); }

void CMemFile::FreeOwned() {
    if (m_bAutoDelete) std::free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
    FreeOwned();
    m_lpBuffer = lpBuffer;
    m_nBufferSize = lpBuffer ? nBufferSize : 0;
    m_nFileSize = nGrowBytes == 0 ? m_nBufferSize : 0;
    m_nGrowBytes = nGrowBytes;
    m_bAutoDelete = false;
}

BYTE* CMemFile::Detach() {
    BYTE* buffer = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_bAutoDelete = true;
    FreeOwned();
    return buffer;
}

// Makes room for newSize bytes. A caller's buffer is never reallocated: what grows is a copy
// of it that this file then owns.
void CMemFile::GrowFile(size_t newSize) {
    if (newSize <= m_nBufferSize) return;
    if (m_nGrowBytes == 0) AfxThrowMemoryException();
    size_t size = (newSize + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
    BYTE* grown = static_cast<BYTE*>(m_bAutoDelete ? std::realloc(m_lpBuffer, size) : std::malloc(size));
    if (!grown) AfxThrowMemoryException();
    if (!m_bAutoDelete && m_nFileSize > 0) std::memcpy(grown, m_lpBuffer, m_nFileSize);
    m_lpBuffer = grown;
    m_nBufferSize = size;
    m_bAutoDelete = true;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
    if (m_nPosition >= m_nFileSize || nCount == 0) return 0;
    size_t n = std::min(static_cast<size_t>(nCount), m_nFileSize - m_nPosition);
    std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return static_cast<UINT>(n);
}

// Record writers write one field at a time, so the usual sizes of a field are copied in place
// rather than through a library call.
void CMemFile::Write(const void* lpBuf, UINT nCount) {
    if (nCount == 0) return;
    size_t end = m_nPosition + nCount;
    if (end > m_nBufferSize) GrowFile(end);
    if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    BYTE* to = m_lpBuffer + m_nPosition;
    switch (nCount) {
        case 2:
            std::memcpy(to, lpBuf, 2);
            break;
        case 4:
            std::memcpy(to, lpBuf, 4);
            break;
        case 8:
            std::memcpy(to, lpBuf, 8);
            break;
        default:
            std::memcpy(to, lpBuf, nCount);
    }
    m_nPosition = end;
    m_nFileSize = std::max(m_nFileSize, end);
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom) {
    LONGLONG base = nFrom == begin     ? 0
                    : nFrom == current ? static_cast<LONGLONG>(m_nPosition)
                                       : static_cast<LONGLONG>(m_nFileSize);
    if (nFrom > end || lOff < -base)
        AfxThrowFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER, m_strFileName);
    m_nPosition = static_cast<size_t>(base + lOff);
    return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG dwNewLen) {
    size_t newLength = static_cast<size_t>(dwNewLen);
    GrowFile(newLength);
    if (newLength > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, newLength - m_nFileSize);
    m_nFileSize = newLength;
    m_nPosition = std::min(m_nPosition, newLength);
}

void CMemFile::Close() {
    FreeOwned();
    m_bAutoDelete = true;
}

void CMemFile::Abort() { Close(); }
