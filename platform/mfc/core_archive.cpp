// CArchive: construction over a file, the load and store buffers, raw reads and writes, the
// fixed-width little-endian values and the count form.
#include <afx.h>

#include <cstring>

namespace {

// Moves values between a CFile and memory through one buffer whose meaning depends on the mode.
// When loading, the bytes from m_nCur to m_nEnd are read but not yet consumed; when storing, the
// bytes before m_nCur wait to be written. The stream operators go through ReadValue and
// WriteValue, which fix the byte order and pass on to ReadExact and Write. Flush or Close must run
// before the file is used directly, since until then its position differs from the archive's.
const UINT kMinBufferSize = 128;

// Gives the unsigned integer whose bits stand for a value, so that shifts work for floats and
// signed types too. The general form has no definition, so a type without an entry does not
// compile.
template <class T>
struct SameSizeUnsigned;
template <>
struct SameSizeUnsigned<BYTE> {
    using type = uint8_t;
};
template <>
struct SameSizeUnsigned<char> {
    using type = uint8_t;
};
template <>
struct SameSizeUnsigned<WORD> {
    using type = uint16_t;
};
template <>
struct SameSizeUnsigned<SHORT> {
    using type = uint16_t;
};
template <>
struct SameSizeUnsigned<DWORD> {
    using type = uint32_t;
};
template <>
struct SameSizeUnsigned<LONG> {
    using type = uint32_t;
};
template <>
struct SameSizeUnsigned<float> {
    using type = uint32_t;
};
template <>
struct SameSizeUnsigned<double> {
    using type = uint64_t;
};
template <>
struct SameSizeUnsigned<LONGLONG> {
    using type = uint64_t;
};
template <>
struct SameSizeUnsigned<ULONGLONG> {
    using type = uint64_t;
};

}  // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_nObjectSchema(static_cast<UINT>(-1)),
      m_strFileName(pFile ? pFile->GetFilePath() : CString()),
      m_pFile(pFile),
      m_nMode(nMode) {
    // A caller's buffer is used at its given size, even a small one, and stays the caller's.
    // Otherwise the archive allocates at least 128 bytes: a size of -5 gives 128, one of 4096
    // stays.
    if (lpBuf && nBufSize > 0) {
        m_lpBufStart = static_cast<BYTE*>(lpBuf);
        m_nBufSize = static_cast<UINT>(nBufSize);
    } else {
        m_nBufSize = std::max(static_cast<UINT>(std::max(nBufSize, 0)), kMinBufferSize);
        m_ownBuffer = std::make_unique_for_overwrite<BYTE[]>(m_nBufSize);
        m_lpBufStart = m_ownBuffer.get();
    }
    // Takes index 0, so entries added later start at 1.
    m_loadMap.push_back({false, nullptr, 0});
}

// Nothing is left to do after Close or Abort, which clear m_pFile. An exception may not leave a
// destructor, so a failed flush is dropped here; call Close beforehand to learn of it.
CArchive::~CArchive() {
    if (!m_pFile || (m_nMode & bNoFlushOnDelete)) return;
    try {
        Close();
    } catch (CException* e) {
        e->Delete();
    }
}

void CArchive::Throw(int cause) const { AfxThrowArchiveException(cause, m_strFileName); }

// A cleared m_pFile, as after Close or Abort, counts as a generic error, ahead of the check for
// the wrong direction.
void CArchive::CheckLoading() {
    if (!m_pFile) Throw(CArchiveException::genericException);
    if (IsStoring()) Throw(CArchiveException::writeOnly);
}

void CArchive::CheckStoring() {
    if (!m_pFile) Throw(CArchiveException::genericException);
    if (IsLoading()) Throw(CArchiveException::readOnly);
}

void CArchive::Flush() {
    if (!m_pFile) return;
    if (IsStoring()) {
        FlushBuffer();
    } else if (m_nEnd > m_nCur) {
        // Steps the file back over the bytes read ahead. With 128 buffered and 50 consumed it
        // moves back 78, to where the archive's reader stands.
        m_pFile->Seek(-static_cast<LONGLONG>(m_nEnd - m_nCur), CFile::current);
        m_nCur = m_nEnd = 0;
    }
}

// Only lets go of the file; the CFile itself is not closed here. If Flush throws, m_pFile stays
// set.
void CArchive::Close() {
    Flush();
    m_pFile = nullptr;
}

// Drops buffered bytes unwritten, and the destructor then has nothing to flush.
void CArchive::Abort() {
    m_pFile = nullptr;
    m_nCur = m_nEnd = 0;
}

// Keeps the unread bytes at the start of the buffer and fills the rest from the file.
void CArchive::FillBuffer() {
    UINT held = m_nEnd - m_nCur;
    if (held > 0 && m_nCur > 0) std::memmove(m_lpBufStart, m_lpBufStart + m_nCur, held);
    m_nCur = 0;
    m_nEnd = held + m_pFile->Read(m_lpBufStart + held, m_nBufSize - held);
}

// Returns a pointer into the buffer to n consecutive bytes and consumes them; it holds only until
// the buffer is next refilled. Null means that n exceeds the buffer or the file ended too early,
// and then nothing is consumed.
const BYTE* CArchive::TakeRefilled(UINT n) {
    CheckLoading();
    if (n > m_nBufSize) return nullptr;
    if (m_nEnd - m_nCur < n) FillBuffer();
    if (m_nEnd - m_nCur < n) return nullptr;
    const BYTE* bytes = m_lpBufStart + m_nCur;
    m_nCur += n;
    return bytes;
}

void CArchive::FlushBuffer() {
    if (m_nCur > 0) m_pFile->Write(m_lpBufStart, m_nCur);
    m_nCur = 0;
}

// Returns fewer bytes than asked at the end of the file and does not throw; ReadExact turns that
// into an exception.
UINT CArchive::Read(void* lpBuf, UINT nMax) {
    CheckLoading();
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax) {
        // Only tried once the buffer is empty, so the order is kept. With 10 bytes held in a
        // buffer of 128, a read of 200 copies the 10 and then takes 190 straight from the file.
        if (m_nCur == m_nEnd && nMax - done >= m_nBufSize) {
            UINT n = m_pFile->Read(out + done, nMax - done);  // large reads skip the buffer
            done += n;
            break;
        }
        if (m_nCur == m_nEnd) {
            FillBuffer();
            // The buffer was empty before the refill, so an end of 0 means the file gave nothing
            // more.
            if (m_nEnd == 0) break;
        }
        UINT n = std::min(nMax - done, m_nEnd - m_nCur);
        std::memcpy(out + done, m_lpBufStart + m_nCur, n);
        m_nCur += n;
        done += n;
    }
    return done;
}

void CArchive::ReadExact(void* lpBuf, UINT n) {
    if (Read(lpBuf, n) != n) Throw(CArchiveException::endOfFile);
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
    CheckStoring();
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    if (nMax >= m_nBufSize) {
        // Earlier bytes must reach the file before the large block that bypasses the buffer.
        FlushBuffer();
        m_pFile->Write(in, nMax);
        return;
    }
    while (nMax > 0) {
        // A full buffer is written only when more bytes follow. With 100 of 128 bytes used,
        // writing 60 puts in 28, flushes and leaves 32 waiting.
        if (m_nCur == m_nBufSize) FlushBuffer();
        UINT n = std::min(nMax, m_nBufSize - m_nCur);
        std::memcpy(m_lpBufStart + m_nCur, in, n);
        m_nCur += n;
        in += n;
        nMax -= n;
    }
}

template <class T>
T CArchive::ReadValue() {
    CheckLoading();
    BYTE bytes[sizeof(T)];
    ReadExact(bytes, sizeof(T));
    typename SameSizeUnsigned<T>::type bits = 0;
    // Builds the value from the highest byte down, whatever the machine's byte order: the bytes 34
    // 12 give 0x12, then 0x1234.
    for (size_t i = sizeof(T); i-- > 0;) bits = static_cast<decltype(bits)>((bits << 8) | bytes[i]);
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

// Copies the bits unchanged and writes the lowest byte first. The type T alone sets the width in
// the file, so changing an operator's type changes the format.
template <class T>
void CArchive::WriteValue(T value) {
    CheckStoring();
    typename SameSizeUnsigned<T>::type bits;
    std::memcpy(&bits, &value, sizeof(T));
    BYTE bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<BYTE>(bits >> (8 * i));
    Write(bytes, sizeof(T));
}

CArchive& CArchive::operator<<(BYTE by) {
    WriteValue(by);
    return *this;
}
CArchive& CArchive::operator<<(WORD w) {
    WriteValue(w);
    return *this;
}
CArchive& CArchive::operator<<(SHORT n) {
    WriteValue(n);
    return *this;
}
CArchive& CArchive::operator<<(DWORD dw) {
    WriteValue(dw);
    return *this;
}
CArchive& CArchive::operator<<(LONG l) {
    WriteValue(l);
    return *this;
}
CArchive& CArchive::operator<<(float f) {
    WriteValue(f);
    return *this;
}
CArchive& CArchive::operator<<(double d) {
    WriteValue(d);
    return *this;
}
CArchive& CArchive::operator<<(LONGLONG n) {
    WriteValue(n);
    return *this;
}
CArchive& CArchive::operator<<(ULONGLONG n) {
    WriteValue(n);
    return *this;
}
// Stored as one byte, 0 or 1; when loading, any nonzero byte counts as true.
CArchive& CArchive::operator<<(bool b) {
    WriteValue(static_cast<BYTE>(b ? 1 : 0));
    return *this;
}
CArchive& CArchive::operator<<(char ch) {
    WriteValue(ch);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& by) {
    by = ReadValue<BYTE>();
    return *this;
}
CArchive& CArchive::operator>>(WORD& w) {
    w = ReadValue<WORD>();
    return *this;
}
CArchive& CArchive::operator>>(SHORT& n) {
    n = ReadValue<SHORT>();
    return *this;
}
CArchive& CArchive::operator>>(DWORD& dw) {
    dw = ReadValue<DWORD>();
    return *this;
}
CArchive& CArchive::operator>>(LONG& l) {
    l = ReadValue<LONG>();
    return *this;
}
CArchive& CArchive::operator>>(float& f) {
    f = ReadValue<float>();
    return *this;
}
CArchive& CArchive::operator>>(double& d) {
    d = ReadValue<double>();
    return *this;
}
CArchive& CArchive::operator>>(LONGLONG& n) {
    n = ReadValue<LONGLONG>();
    return *this;
}
CArchive& CArchive::operator>>(ULONGLONG& n) {
    n = ReadValue<ULONGLONG>();
    return *this;
}
CArchive& CArchive::operator>>(bool& b) {
    b = ReadValue<BYTE>() != 0;
    return *this;
}
CArchive& CArchive::operator>>(char& ch) {
    ch = ReadValue<char>();
    return *this;
}

// The word 0xFFFF is not a count but announces a 32-bit one behind it.
DWORD_PTR CArchive::ReadCount() {
    WORD w = ReadValue<WORD>();
    return w != 0xFFFF ? w : ReadValue<DWORD>();
}

// 65534 still fits the short form, bytes FE FF. 65535 would look like the marker, so it takes six
// bytes: FF FF, then FF FF 00 00.
void CArchive::WriteCount(DWORD_PTR dwCount) {
    if (dwCount < 0xFFFF) {
        WriteValue(static_cast<WORD>(dwCount));
    } else {
        WriteValue(static_cast<WORD>(0xFFFF));
        WriteValue(static_cast<DWORD>(dwCount));
    }
}
