// CCustomArchive: the loading archive through which every JWW and JWC reader of a run reads.
// It sits over the CMemFile that holds the whole file, counts every byte it hands out into the
// progress of the run, and checks every read and every length read from the file against what
// remains of the data before anything is allocated or read: a short file raises the archive's
// end-of-file exception, which the run turns into error 101.
#pragma once

#include <afx.h>

#include <cstdint>

class CCustomArchive : public CArchive {
public:
    // Starts a progress phase whose total is the file's length.
    CCustomArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    virtual ~CCustomArchive();

    // Reads up to n bytes (never past the end of the data); adds n to the progress first.
    UINT Read(void* buffer, UINT n);

    CCustomArchive& operator>>(BYTE& value);
    CCustomArchive& operator>>(WORD& value);
    CCustomArchive& operator>>(DWORD& value);
    CCustomArchive& operator>>(LONG& value);
    CCustomArchive& operator>>(float& value);
    CCustomArchive& operator>>(double& value);
    CCustomArchive& operator>>(LONGLONG& value);

    // One text in the archive's text form, read whole; a UTF-16 text comes back in code page 932.
    void ReadString(CString& text);
    // One time stamp: a signed 32-bit count of seconds, or 0x8000000A and a 64-bit count.
    void ReadTime(CTime& time);
    // One list count: a WORD, or 0xFFFF and a DWORD. Each item of the list takes at least
    // minItemBytes of the data that remains; a larger count raises the end-of-file exception.
    DWORD ReadCount(DWORD minItemBytes);

    // Bytes of the data not yet read.
    uint64_t GetRemaining() const { return m_remaining; }
    // Raises the end-of-file exception unless n more bytes remain.
    void RequireRemaining(uint64_t n) const;

private:
    void ReadExact(BYTE* bytes, UINT n);
    CString ReadWideText(UINT count);
    [[noreturn]] void Fail(int cause) const;
    uint64_t ReadLengthPrefix(bool& wide);

    uint64_t m_remaining = 0;
};
