// The exception classes, their messages, and the Afx throw helpers.
#include <afx.h>

#include <cstring>

// Gives a thrown failure its type, its cause number and a readable message. The helpers at the end
// allocate an exception with new and throw the pointer, so a handler catches by pointer and calls
// Delete once it is done with the object. For file and archive errors, GetErrorMessage turns the
// stored cause into fixed text through a table, then a shared routine adds the file name and fits
// the result to the caller's buffer. Other exceptions that keep the base GetErrorMessage report no
// text.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {

// Copies text (and, when not empty, ": " and the file name) into a bounded buffer.
BOOL CopyMessage(const char* text, const CString& fileName, LPSTR lpszError, UINT nMaxError) {
    // Rejecting a size of 0 here also keeps the unsigned nMaxError - 1 below from wrapping round
    // to a huge limit.
    if (!lpszError || nMaxError == 0) return FALSE;
    CString message(text);
    if (!fileName.IsEmpty()) message += ": " + fileName;
    // One byte is held back for the terminator: with nMaxError 8, "Disk full" is cut to the 7
    // bytes "Disk fu" and still returns TRUE.
    size_t n = std::min(static_cast<size_t>(message.GetLength()), static_cast<size_t>(nMaxError - 1));
    std::memcpy(lpszError, static_cast<LPCSTR>(message), n);
    lpszError[n] = '\0';
    return TRUE;
}

const char* FileCauseText(int cause) {
    // The cause is the index, so the order of the texts must follow the cause values: 13 gives
    // "Disk full".
    static const char* const texts[] = {"No error",
                                        "Unspecified error",
                                        "File not found",
                                        "Invalid path",
                                        "Too many open files",
                                        "Access denied",
                                        "Invalid file handle",
                                        "Cannot remove the current folder",
                                        "Folder full",
                                        "Seek error",
                                        "Hardware I/O error",
                                        "Sharing violation",
                                        "Lock violation",
                                        "Disk full",
                                        "Unexpected end of file"};
    // A cause outside 0 to 14, such as -1 or 15, falls back to "Unspecified error".
    return cause >= 0 && cause < static_cast<int>(std::size(texts)) ? texts[cause] : texts[1];
}

const char* ArchiveCauseText(int cause) {
    static const char* const texts[] = {"No error",
                                        "Unspecified archive error",
                                        "Archive is read-only",
                                        "Unexpected end of archive",
                                        "Archive is write-only",
                                        "Invalid archive index",
                                        "Unknown class in archive",
                                        "Unexpected schema in archive"};
    // Same fallback as for files, here for a cause outside 0 to 7.
    return cause >= 0 && cause < static_cast<int>(std::size(texts)) ? texts[cause] : texts[1];
}

}  // namespace

void CException::Delete() {
    // The pointer must not be used after this call; with the flag clear, the object stays and its
    // owner releases it.
    if (m_bAutoDelete) delete this;
}

BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
    if (pnHelpContext) *pnHelpContext = 0;
    // The buffer is emptied so that a caller who ignores the FALSE still reads a terminated
    // string.
    if (lpszError && nMaxError > 0) lpszError[0] = '\0';
    return FALSE;
}

CFileException::CFileException(int cause, LONG lOsError, LPCSTR lpszFileName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName) {}

BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
    if (pnHelpContext) *pnHelpContext = 0;
    // The message leaves out m_lOsError; a caller who wants the system code reads that field.
    return CopyMessage(FileCauseText(m_cause), m_strFileName, lpszError, nMaxError);
}

CArchiveException::CArchiveException(int cause, LPCSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName) {}

BOOL CArchiveException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
    if (pnHelpContext) *pnHelpContext = 0;
    return CopyMessage(ArchiveCauseText(m_cause), m_strFileName, lpszError, nMaxError);
}

void AfxThrowMemoryException() { throw new CMemoryException; }

void AfxThrowUserException() { throw new CUserException; }

void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName) {
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName) {
    throw new CArchiveException(cause, lpszArchiveName);
}
