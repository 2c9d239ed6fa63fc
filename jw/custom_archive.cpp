// The counting, bounds-checked loading archive of the JWW and JWC readers.
#include "jw/custom_archive.h"

#include "jw/jw_archive_forms.h"
#include "jw/jw_run_link.h"

#include <windows.h>

#include <algorithm>
#include <vector>

CCustomArchive::CCustomArchive(CFile* file, UINT mode, int bufferSize, void* buffer)
    : CArchive(file, mode, bufferSize, buffer) {
    const uint64_t length = file ? uint64_t(file->GetLength()) : 0;
    const uint64_t position = file ? uint64_t(file->GetPosition()) : 0;
    m_remaining = position < length ? length - position : 0;
    JwBeginProgress(length);
}

CCustomArchive::~CCustomArchive() = default;

void CCustomArchive::RequireRemaining(uint64_t n) const {
    if (n > m_remaining) {
        Fail(CArchiveException::endOfFile);
    }
}

void CCustomArchive::StepProgress(UINT n) { JwStepProgress(n); }

void CCustomArchive::ReportUnreported() {
    constexpr uint64_t kLargestStep = uint64_t(1) << 30;  // a step is an int in the progress
    while (m_unreported > kLargestStep) {
        m_unreported -= kLargestStep;
        JwStepProgress(UINT(kLargestStep));
    }
    const auto step = UINT(m_unreported);
    m_unreported = 0;
    if (step > 0) JwStepProgress(step);
}

void CCustomArchive::ReadExact(BYTE* bytes, UINT n) {
    if (IsStoring()) {
        Fail(CArchiveException::writeOnly);
    }
    RequireRemaining(n);
    if (CArchive::Read(bytes, n) != n) {
        Fail(CArchiveException::endOfFile);
    }
    Consumed(n);
}

UINT CCustomArchive::Read(void* buffer, UINT n) {
    Count(n);
    const UINT available = n > m_remaining ? UINT(m_remaining) : n;
    const UINT got = available ? CArchive::Read(buffer, available) : 0;
    m_remaining -= got;
    return got;
}

// The length prefix of the text form; a UTF-16 marker sets wide and the prefix follows again.
uint64_t CCustomArchive::ReadLengthPrefix(bool& wide) {
    wide = false;
    // The two usual forms, a byte below 0xFF alone or after the marker FF FE FF, are taken from
    // the load buffer at once; what they leave is given back.
    if (!IsStoring() && m_remaining >= 4) {
        if (const BYTE* b = TakeBuffered(4)) {
            if (b[0] < kJwShortLengthLimit) {
                ReturnBuffered(3);
                Consumed(1);
                return b[0];
            }
            if (JwDecodeWord(b + 1) == kJwWideTextMarker && b[3] < kJwShortLengthLimit) {
                Consumed(4);
                wide = true;
                return b[3];
            }
            ReturnBuffered(4);
        }
    }
    for (;;) {
        BYTE shortLength = 0;
        *this >> shortLength;
        if (shortLength < kJwShortLengthLimit) return shortLength;
        WORD wordLength = 0;
        *this >> wordLength;
        if (wordLength == kJwWideTextMarker && !wide) {
            wide = true;
            continue;
        }
        if (wordLength < kJwWideTextMarker) return wordLength;
        if (wordLength == kJwWideTextMarker) {  // a second UTF-16 marker is no length
            Fail(CArchiveException::genericException);
        }
        DWORD dwordLength = 0;
        *this >> dwordLength;
        if (dwordLength != kJwHugeLengthMarker) return dwordLength;
        LONGLONG hugeLength = 0;
        *this >> hugeLength;
        return uint64_t(hugeLength);
    }
}

void CCustomArchive::ReadString(CString& text) {
    ProgressBatch batch(*this);
    bool wide = false;
    const uint64_t length = ReadLengthPrefix(wide);
    const uint64_t bytes = wide ? length * 2 : length;
    if (length > uint64_t(INT32_MAX / 2)) {
        Fail(CArchiveException::endOfFile);
    }
    RequireRemaining(bytes);
    if (length == 0) {  // most texts of a header (names of unused layers) are empty
        text.Empty();
        return;
    }
    if (!wide) {
        LPSTR out = text.GetBuffer(int(bytes));
        ReadExact(reinterpret_cast<BYTE*>(out), UINT(bytes));
        text.ReleaseBuffer(int(bytes));
        return;
    }
    text = ReadWideText(UINT(length));
}

namespace {

// True when every UTF-16 unit of the little-endian bytes is below U+0080.
bool IsAsciiText(const std::vector<BYTE>& raw) {
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        if (raw[i] >= 0x80 || raw[i + 1] != 0) return false;
    }
    return true;
}

}  // namespace

// Reads count (at least 1) UTF-16 characters and converts them to the thread's ANSI code page.
CString CCustomArchive::ReadWideText(UINT count) {
    std::vector<BYTE> raw(size_t(count) * 2);
    ReadExact(raw.data(), UINT(raw.size()));
    if (IsAsciiText(raw)) {
        // Code page 932 gives each character below U+0080 as its own byte: no conversion needed.
        CString text;
        LPSTR out = text.GetBufferSetLength(int(count));
        for (UINT i = 0; i < count; ++i) out[i] = char(raw[size_t(i) * 2]);
        return text;
    }
    std::vector<WCHAR> wide(count);
    for (UINT i = 0; i < count; ++i) {
        wide[i] = WCHAR(JwDecodeWord(&raw[size_t(i) * 2]));
    }
    // One conversion into room for two bytes a character, the most code page 932 gives one (a
    // character it cannot show becomes one "?"); a failed conversion gives an empty text.
    CString text;
    const int written = WideCharToMultiByte(CP_THREAD_ACP, 0, wide.data(), int(count), text.GetBuffer(int(count) * 2),
                                            int(count) * 2, nullptr, nullptr);
    text.ReleaseBuffer(written > 0 ? written : 0);
    return text;
}

[[noreturn]] void CCustomArchive::Fail(int cause) const { AfxThrowArchiveException(cause, nullptr); }

void CCustomArchive::ReadTime(CTime& time) {
    DWORD raw = 0;
    *this >> raw;
    if (raw == kJwLongTimeMarker) {
        LONGLONG seconds = 0;
        *this >> seconds;
        time = CTime(seconds);
        return;
    }
    time = CTime(int64_t(int32_t(raw)));
}

DWORD CCustomArchive::ReadCount(DWORD minItemBytes) {
    WORD shortCount = 0;
    *this >> shortCount;
    DWORD count = shortCount;
    if (shortCount == kJwLongCountMarker) {
        *this >> count;
    }
    RequireRemaining(uint64_t(count) * minItemBytes);
    return count;
}
