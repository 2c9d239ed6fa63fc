// CFile over POSIX file descriptors. Windows paths go through the path mapping of the Windows
// layer; system errors become the causes of CFileException with the matching Windows code.
// Writes are gathered in a buffer, as a writer of many small fields would otherwise make a system
// call for each; everything that reads or moves the file position writes the buffer out first.
#include <afx.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

struct ErrnoCause {
    int err;
    int cause;
    LONG winError;
};

const ErrnoCause kErrnoCauses[] = {
    {ENOENT, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, CFileException::badPath, ERROR_PATH_NOT_FOUND},
    {ENAMETOOLONG, CFileException::badPath, ERROR_FILENAME_EXCED_RANGE},
    {EMFILE, CFileException::tooManyOpenFiles, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, CFileException::tooManyOpenFiles, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, CFileException::accessDenied, ERROR_ACCESS_DENIED},
    {EPERM, CFileException::accessDenied, ERROR_ACCESS_DENIED},
    {EISDIR, CFileException::accessDenied, ERROR_ACCESS_DENIED},
    {EROFS, CFileException::accessDenied, ERROR_WRITE_PROTECT},
    {EEXIST, CFileException::accessDenied, ERROR_ALREADY_EXISTS},
    {EBADF, CFileException::invalidFile, ERROR_INVALID_HANDLE},
    {EINVAL, CFileException::badSeek, ERROR_INVALID_PARAMETER},
    {EIO, CFileException::hardIO, ERROR_GEN_FAILURE},
    {ENOSPC, CFileException::diskFull, ERROR_DISK_FULL},
    {EDQUOT, CFileException::diskFull, ERROR_DISK_FULL},
    {EFBIG, CFileException::genericException, ERROR_FILE_TOO_LARGE},
};

const ErrnoCause& CauseOf(int err) {
    static constexpr ErrnoCause kOther = {0, CFileException::genericException, ERROR_GEN_FAILURE};
    for (const ErrnoCause& e : kErrnoCauses)
        if (e.err == err) return e;
    return kOther;
}

CFileException* ExceptionFromErrno(int err, LPCSTR fileName) {
    const ErrnoCause& e = CauseOf(err);
    return new CFileException(e.cause, e.winError, fileName);
}

void FillFromErrno(CFileException& out, int err, LPCSTR fileName) {
    CFileException* e = ExceptionFromErrno(err, fileName);
    out.m_cause = e->m_cause;
    out.m_lOsError = e->m_lOsError;
    out.m_strFileName = e->m_strFileName;
    e->Delete();
}

int OpenFlagsFor(UINT nOpenFlags) {
    int flags = O_CLOEXEC;
    switch (nOpenFlags & 3) {
        case CFile::modeWrite:
            flags |= O_WRONLY;
            break;
        case CFile::modeReadWrite:
            flags |= O_RDWR;
            break;
        default:
            flags |= O_RDONLY;
            break;
    }
    if (nOpenFlags & CFile::modeCreate) flags |= O_CREAT | ((nOpenFlags & CFile::modeNoTruncate) ? 0 : O_TRUNC);
    return flags;
}

std::string MapPath(LPCSTR lpszFileName) { return Win32MapPath(lpszFileName ? lpszFileName : ""); }

// A file that could not be made, opened for writing or written, noted for the host that tells
// its user why (Win32TakeFileFailures).
void NoteWriteFailure(int err, LPCSTR fileName) {
    Win32NoteFileFailure(static_cast<DWORD>(CauseOf(err).winError), MapPath(fileName));
}

}  // namespace

CFile::CFile() : m_hFile(hFileNull) {}

CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bWritable(hFile != hFileNull) {}

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull) {
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

// What is still buffered is written out; a failure there is noted for the host, not thrown.
CFile::~CFile() {
    if (m_hFile == hFileNull) return;
    try {
        FlushWrites();
    } catch (CException* e) {
        e->Delete();
    }
    Abort();
}

// A file still open is closed first as Close closes it: what is buffered goes out, and a failure
// there is thrown, the file left open and the new one not opened.
BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    if (m_hFile != hFileNull) Close();
    // A file opened to be written or made is reached by the platform's walk, which judges every
    // link on the way (Win32OpenForWriting); a file only read is opened as the system finds it.
    const bool writing = (nOpenFlags & 3) != modeRead || (nOpenFlags & modeCreate);
    const std::string path = MapPath(lpszFileName);
    int fd = writing ? Win32OpenForWriting(path.c_str(), OpenFlagsFor(nOpenFlags), 0666)
                     : ::open(path.c_str(), OpenFlagsFor(nOpenFlags), 0666);
    int err = errno;
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        fd = -1;
        err = EISDIR;  // a folder is not a file
    }
    if (fd < 0) {
        if (pError) FillFromErrno(*pError, err, lpszFileName);
        if (writing) NoteWriteFailure(err, lpszFileName);
        return FALSE;
    }
    m_hFile = reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd));
    m_strFileName = lpszFileName;
    m_bWritable = (nOpenFlags & 3) != modeRead;
    return TRUE;
}

int CFile::Descriptor() const { return static_cast<int>(reinterpret_cast<intptr_t>(m_hFile)); }

void CFile::ThrowLastError() const { throw ExceptionFromErrno(errno, m_strFileName); }

UINT CFile::Read(void* lpBuf, UINT nCount) {
    FlushWrites();
    UINT done = 0;
    while (done < nCount) {
        ssize_t n = ::read(Descriptor(), static_cast<char*>(lpBuf) + done, nCount - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowLastError();
        if (n == 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}

// An empty write does nothing, whatever the file and the pointer.
void CFile::Write(const void* lpBuf, UINT nCount) {
    if (nCount == 0) return;
    if (!m_bWritable) {
        WriteOut(lpBuf, nCount);  // fails as the system says
        return;
    }
    if (m_nBuffered + nCount > kWriteBufferBytes) FlushWrites();
    if (nCount >= kWriteBufferBytes) {
        WriteOut(lpBuf, nCount);
        return;
    }
    if (!m_writeBuffer) m_writeBuffer = std::make_unique_for_overwrite<BYTE[]>(kWriteBufferBytes);
    std::memcpy(m_writeBuffer.get() + m_nBuffered, lpBuf, nCount);
    m_nBuffered += nCount;
}

void CFile::FlushWrites() {
    const size_t buffered = m_nBuffered;
    m_nBuffered = 0;
    if (buffered > 0) WriteOut(m_writeBuffer.get(), buffered);
}

void CFile::WriteOut(const void* lpBuf, size_t nCount) {
    size_t done = 0;
    while (done < nCount) {
        ssize_t n = ::write(Descriptor(), static_cast<const char*>(lpBuf) + done, nCount - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n == 0 ? ENOSPC : errno;
            NoteWriteFailure(err, m_strFileName);
            throw ExceptionFromErrno(err, m_strFileName);
        }
        done += static_cast<size_t>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (nFrom > end) AfxThrowFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER, m_strFileName);
    FlushWrites();
    off_t pos = ::lseek(Descriptor(), static_cast<off_t>(lOff), whence[nFrom]);
    if (pos < 0) ThrowLastError();
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetPosition() const {
    off_t pos = ::lseek(Descriptor(), 0, SEEK_CUR);
    if (pos < 0) ThrowLastError();
    return static_cast<ULONGLONG>(pos) + m_nBuffered;
}

// The buffered bytes go out at the descriptor's position and may reach past the file's end.
ULONGLONG CFile::GetLength() const {
    struct stat st;
    if (fstat(Descriptor(), &st) != 0) ThrowLastError();
    return std::max(static_cast<ULONGLONG>(st.st_size), m_nBuffered > 0 ? GetPosition() : 0);
}

void CFile::SetLength(ULONGLONG dwNewLen) {
    FlushWrites();
    if (ftruncate(Descriptor(), static_cast<off_t>(dwNewLen)) != 0) ThrowLastError();
}

// A closed file reports its misuse.
void CFile::Flush() {
    if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    FlushWrites();
}

// A written file whose close fails may not hold what was written: noted as a failed write.
void CFile::Close() {
    FlushWrites();
    int fd = Descriptor();
    const bool written = m_bWritable;
    m_hFile = hFileNull;
    m_bWritable = false;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
        const int err = errno;
        if (written) NoteWriteFailure(err, m_strFileName);
        throw ExceptionFromErrno(err, m_strFileName);
    }
}

void CFile::Abort() {
    m_nBuffered = 0;
    if (m_hFile != hFileNull) ::close(Descriptor());
    m_hFile = hFileNull;
    m_bWritable = false;
}

CString CFile::GetFileName() const {
    int cut = std::max(m_strFileName.ReverseFind('\\'), m_strFileName.ReverseFind('/'));
    return m_strFileName.Mid(cut + 1);
}

void CFile::Remove(LPCSTR lpszFileName) {
    if (::unlink(MapPath(lpszFileName).c_str()) != 0) throw ExceptionFromErrno(errno, lpszFileName);
}

void CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName) {
    // As on Windows, an existing file of the new name is not replaced.
    if (::renameat2(AT_FDCWD, MapPath(lpszOldName).c_str(), AT_FDCWD, MapPath(lpszNewName).c_str(), RENAME_NOREPLACE) !=
        0)
        throw ExceptionFromErrno(errno, lpszOldName);
}
