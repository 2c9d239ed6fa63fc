// CFile, a binary file over the file system (Windows paths are mapped) whose writes go out
// through a buffer, and CMemFile, a file held in memory. Failures throw CFileException*; Open
// reports them as FALSE.
#pragma once

#include <cstddef>
#include <memory>

#include "mfc/core_exception.h"
#include "mfc/core_object.h"
#include "mfc/core_string.h"

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

    CFile();
    CFile(LPCSTR lpszFileName, UINT nOpenFlags);  // throws CFileException* on failure
    // Takes an open file (its descriptor here, opened for writing), which the object then closes;
    // its name for messages and failure notes comes from SetFilePath.
    explicit CFile(HANDLE hFile);
    ~CFile() override;  // closes an open file, never throws

    // FALSE on failure, with the cause in *pError when given. A file still open is closed first
    // by Close, whose failure is thrown.
    virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    virtual UINT Read(void* lpBuf, UINT nCount);  // bytes read; fewer at the end of the file
    virtual void Write(const void* lpBuf, UINT nCount);
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);  // the new position
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual void Flush();  // writes out what is buffered
    virtual void Close();  // writes out what is buffered and closes; a failure leaves the file open
    virtual void Abort();  // closes without throwing, dropping what is buffered

    virtual CString GetFilePath() const { return m_strFileName; }
    virtual void SetFilePath(LPCSTR lpszNewName) { m_strFileName = lpszNewName; }
    virtual CString GetFileName() const;  // the part after the last backslash or slash

    static void Remove(LPCSTR lpszFileName);
    static void Rename(LPCSTR lpszOldName, LPCSTR lpszNewName);

    static const HANDLE hFileNull;
    HANDLE m_hFile;

    // Writes up to this size are gathered in the buffer; a larger one goes straight out.
    static constexpr size_t kWriteBufferBytes = size_t{64} << 10;

protected:
    [[noreturn]] void ThrowLastError() const;
    int Descriptor() const;

    CString m_strFileName;

private:
    // Writes the bytes to the descriptor whole; a failure is noted for the host and thrown.
    void WriteOut(const void* lpBuf, size_t nCount);
    // Writes out what is buffered; the buffer is empty afterwards, also when that fails.
    void FlushWrites();

    bool m_bWritable = false;  // opened for writing: a write to another file fails at once
    std::unique_ptr<BYTE[]> m_writeBuffer;
    size_t m_nBuffered = 0;  // bytes in m_writeBuffer, to go out at the descriptor's position
};

class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT nGrowBytes = 1024);
    // Reads and writes the caller's buffer (never freed here); with nGrowBytes 0 the file is
    // the whole buffer and cannot grow.
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    BYTE* Detach();  // hands the buffer to the caller (free() it when it grew here) and empties

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override { return m_nPosition; }
    ULONGLONG GetLength() const override { return m_nFileSize; }
    void SetLength(ULONGLONG dwNewLen) override;
    void Flush() override {}
    void Close() override;
    void Abort() override;

private:
    void GrowFile(size_t newSize);
    void FreeOwned();

    UINT m_nGrowBytes;
    size_t m_nPosition = 0;
    size_t m_nBufferSize = 0;
    size_t m_nFileSize = 0;
    BYTE* m_lpBuffer = nullptr;
    bool m_bAutoDelete = true;  // the buffer was allocated here
};
