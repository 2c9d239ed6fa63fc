// CCustomArchive: the loading archive through which every JWW and JWC reader of a run reads.
// It sits over the CMemFile that holds the whole file, counts every byte it hands out into the
// progress of the run, and checks every read and every length read from the file against what
// remains of the data before anything is allocated or read: a short file raises the archive's
// end-of-file exception, which the run turns into error 101. Fixed-width fields are decoded in
// place from the archive's load buffer, which takes the file in steps of 64 KB; a run of fields
// read in one call is checked and counted once.
#pragma once

#include <exception>

#include <afx.h>

#include <bit>
#include <cstdint>

#include "jw/jw_archive_forms.h"

class CCustomArchive : public CArchive {
public:
    static constexpr int kLoadStep = 64 * 1024;

    // Starts a progress phase whose total is the file's length.
    CCustomArchive(CFile* file, UINT mode, int bufferSize = kLoadStep, void* buffer = nullptr);
    virtual ~CCustomArchive();

    // Reads up to n bytes (never past the end of the data); adds n to the progress first.
    UINT Read(void* buffer, UINT n);

    CCustomArchive& operator>>(BYTE& value) { return ReadFields(value); }
    CCustomArchive& operator>>(WORD& value) { return ReadFields(value); }
    CCustomArchive& operator>>(DWORD& value) { return ReadFields(value); }
    CCustomArchive& operator>>(LONG& value) { return ReadFields(value); }
    CCustomArchive& operator>>(float& value) { return ReadFields(value); }
    CCustomArchive& operator>>(double& value) { return ReadFields(value); }
    CCustomArchive& operator>>(LONGLONG& value) { return ReadFields(value); }

    // Fixed-width fields in file order, as the operators above read them one by one: where the
    // data holds them all they are checked and counted into the progress at once; else they are
    // read one by one, so that the first one missing raises the end-of-file exception with the
    // fields before it read.
    template <class... T>
    CCustomArchive& ReadFields(T&... values) {
        constexpr UINT n = (UINT(sizeof(T)) + ...);
        const BYTE* bytes = n <= m_remaining && !IsStoring() ? TakeBuffered(n) : nullptr;
        if (bytes == nullptr) {
            (ReadFieldAlone(values), ...);
            return *this;
        }
        ((values = DecodeField<T>(bytes), bytes += sizeof(T)), ...);
        Consumed(n);
        return *this;
    }
    // count fields of one width in file order, as ReadFields reads them.
    template <class T>
    void ReadFieldArray(T* values, size_t count) {
        const uint64_t n = uint64_t(count) * sizeof(T);
        const BYTE* bytes = n <= m_remaining && n <= kLoadStep && !IsStoring() ? TakeBuffered(UINT(n)) : nullptr;
        if (bytes == nullptr) {
            for (size_t i = 0; i < count; ++i) ReadFieldAlone(values[i]);
            return;
        }
        for (size_t i = 0; i < count; ++i, bytes += sizeof(T)) values[i] = DecodeField<T>(bytes);
        Consumed(UINT(n));
    }

    // One text in the archive's text form, read whole; a UTF-16 text comes back in code page 932.
    void ReadString(CString& text);
    // One time stamp: a signed 32-bit count of seconds, or 0x8000000A and a 64-bit count.
    void ReadTime(CTime& time);
    // One list count: a WORD, or 0xFFFF and a DWORD. Each item of the list takes at least
    // minItemBytes of the data that remains; a larger count raises the end-of-file exception.
    DWORD ReadCount(DWORD minItemBytes);

    // Within a batch the bytes that reads take are counted into the progress once, when the last
    // open batch ends (an exception leaving it too): a reader of many small fields leaves the
    // count exact at its end without stepping the progress field by field. Nothing that reads
    // inside a batch may look at the progress.
    // Counting paints the progress, which takes memory: where the system gives none, the read
    // stops with the memory exception as any read does (the batch's end lets it go on), and where
    // an exception already leaves the batch, that one goes on (a second would end the program).
    class ProgressBatch {
    public:
        explicit ProgressBatch(CCustomArchive& archive) : m_archive(archive), m_leaving(std::uncaught_exceptions()) {
            ++archive.m_batchDepth;
        }
        ~ProgressBatch() noexcept(false) {
            if (--m_archive.m_batchDepth != 0) return;
            if (std::uncaught_exceptions() == m_leaving) {
                m_archive.ReportUnreported();
                return;
            }
            try {
                m_archive.ReportUnreported();
            } catch (...) {
            }
        }
        ProgressBatch(const ProgressBatch&) = delete;
        ProgressBatch& operator=(const ProgressBatch&) = delete;

    private:
        CCustomArchive& m_archive;
        int m_leaving;  // exceptions leaving when the batch began
    };

    // Bytes of the data not yet read.
    uint64_t GetRemaining() const { return m_remaining; }
    // Raises the end-of-file exception unless n more bytes remain.
    void RequireRemaining(uint64_t n) const;

private:
    template <class T>
    static T DecodeField(const BYTE* b) {
        if constexpr (sizeof(T) == 1) {
            return T(b[0]);
        } else if constexpr (sizeof(T) == 2) {
            return T(JwDecodeWord(b));
        } else if constexpr (sizeof(T) == 4) {
            return std::bit_cast<T>(JwDecodeDword(b));
        } else {
            static_assert(sizeof(T) == 8);
            return std::bit_cast<T>(JwDecodeQword(b));
        }
    }
    template <class T>
    void ReadFieldAlone(T& value) {
        BYTE b[sizeof(T)];
        ReadExact(b, UINT(sizeof(T)));
        value = DecodeField<T>(b);
    }
    // n bytes were taken: off the data that remains, into the progress (or the open batch).
    void Consumed(UINT n) {
        m_remaining -= n;
        Count(n);
    }
    void Count(UINT n) {
        if (m_batchDepth > 0) {
            m_unreported += n;
        } else {
            StepProgress(n);
        }
    }
    static void StepProgress(UINT n);
    void ReportUnreported();
    void ReadExact(BYTE* bytes, UINT n);
    CString ReadWideText(UINT count);
    [[noreturn]] void Fail(int cause) const;
    uint64_t ReadLengthPrefix(bool& wide);

    uint64_t m_remaining = 0;
    int m_batchDepth = 0;
    uint64_t m_unreported = 0;  // counted inside the open batch, not yet in the progress
};
