// CArchive: a buffered binary stream over a CFile for loading or storing little-endian values,
// strings, counts, times and objects with their class tags. Every failure throws
// CArchiveException* (or the file's CFileException*); a load never reads past the data.
#pragma once

#include "mfc/core_exception.h"
#include "mfc/core_file.h"
#include "mfc/core_object.h"
#include "mfc/core_string.h"
#include "mfc/core_time.h"

#include <memory>
#include <unordered_map>
#include <vector>

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };

    // lpBuf, when given, is the caller's buffer of nBufSize bytes (never freed here).
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    virtual ~CArchive();  // closes the archive; a failure there is swallowed, so Close first
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }

    void Flush();  // storing: writes the buffer out; loading: gives unread bytes back to the file
    void Close();  // flushes and detaches the file
    void Abort();  // detaches the file, dropping what is buffered

    UINT Read(void* lpBuf, UINT nMax);  // bytes read; fewer only at the end of the data
    // Loading: the next n bytes in place in the load buffer, taken (refilled from the file when it
    // holds fewer); null, nothing taken, when n exceeds the buffer or the data has fewer left.
    // The pointer holds until the next read.
    const BYTE* TakeBuffered(UINT n) {
        if (n <= m_nEnd - m_nCur && m_nEnd != 0) {  // m_nEnd stays 0 while storing
            const BYTE* bytes = m_lpBufStart + m_nCur;
            m_nCur += n;
            return bytes;
        }
        return TakeRefilled(n);
    }
    // Loading: gives back the last n bytes of what TakeBuffered took last, to be read again.
    void ReturnBuffered(UINT n) { m_nCur -= n; }
    void Write(const void* lpBuf, UINT nMax);

    CArchive& operator<<(BYTE by);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(SHORT n);
    CArchive& operator<<(DWORD dw);
    CArchive& operator<<(LONG l);
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);
    CArchive& operator<<(LONGLONG n);
    CArchive& operator<<(ULONGLONG n);
    CArchive& operator<<(bool b);
    CArchive& operator<<(char ch);
    CArchive& operator<<(const CString& str);
    CArchive& operator<<(const CTime& time);
    CArchive& operator<<(const CObject* pOb);
    CArchive& operator<<(LPCSTR) = delete;  // would go out as a bool: write a CString

    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(SHORT& n);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(LONG& l);
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);
    CArchive& operator>>(LONGLONG& n);
    CArchive& operator>>(ULONGLONG& n);
    CArchive& operator>>(bool& b);
    CArchive& operator>>(char& ch);
    CArchive& operator>>(CString& str);
    CArchive& operator>>(CTime& time);
    CArchive& operator>>(CObject*& pOb);

    // Counts: a WORD, or 0xFFFF and a DWORD from 0xFFFF up.
    DWORD_PTR ReadCount();
    void WriteCount(DWORD_PTR dwCount);

    // Objects and classes with their tags; pClassRefRequested, when given, is the class the
    // object must be derived from.
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested);
    void WriteObject(const CObject* pOb);
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);
    void WriteClass(const CRuntimeClass* pClassRef);
    void SerializeClass(const CRuntimeClass* pClassRef);
    UINT GetObjectSchema();  // the schema of the object being read, once; then (UINT)-1

    UINT m_nObjectSchema;
    CString m_strFileName;

private:
    struct LoadEntry {
        bool isClass;
        const void* pointer;  // a CRuntimeClass* or a CObject*
        UINT schema;          // for a class: the schema it was stored with
    };

    template <class T>
    T ReadValue();
    template <class T>
    void WriteValue(T value);
    void ReadExact(void* lpBuf, UINT n);
    ULONGLONG ReadStringLength(bool& wide);
    void FillBuffer();
    const BYTE* TakeRefilled(UINT n);
    void FlushBuffer();
    void CheckLoading();
    void CheckStoring();
    [[noreturn]] void Throw(int cause) const;
    CRuntimeClass* LoadNewClass(UINT* pSchema);
    CRuntimeClass* LookUpClass(DWORD nClassIndex, UINT* pSchema);
    void WriteTag(DWORD index, bool isClass);
    DWORD MapIndexForStore(const void* pointer);

    CFile* m_pFile;
    UINT m_nMode;
    std::unique_ptr<BYTE[]> m_ownBuffer;
    BYTE* m_lpBufStart;
    UINT m_nBufSize;
    UINT m_nCur = 0;                                    // next byte of the buffer
    UINT m_nEnd = 0;                                    // loading: end of the bytes held; storing: unused
    std::vector<LoadEntry> m_loadMap;                   // index 0 is the null tag
    std::unordered_map<const void*, DWORD> m_storeMap;  // classes and objects stored so far
    DWORD m_nMapCount = 1;
};
