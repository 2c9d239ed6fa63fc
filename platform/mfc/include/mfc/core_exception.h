// The class library's exceptions. They are thrown as pointers (throw new CFileException(...))
// and the catcher calls Delete() when done: catch (CException* e) { ...; e->Delete(); }.
#pragma once

#include "mfc/core_object.h"
#include "mfc/core_string.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
    void Delete();  // deletes the exception unless it was built with bAutoDelete FALSE
    // Copies the message into lpszError (at most nMaxError bytes with the terminator);
    // FALSE when there is no message.
    virtual BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;

    BOOL m_bAutoDelete;
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
};

class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,              // no error
        genericException,  // unspecified error
        fileNotFound,      // the file could not be found
        badPath,           // all or part of the path is invalid
        tooManyOpenFiles,  // no more file handles
        accessDenied,      // the file could not be accessed
        invalidFile,       // an invalid file handle was used
        removeCurrentDir,  // the current working directory cannot be removed
        directoryFull,     // no more directory entries
        badSeek,           // seek to an illegal position
        hardIO,            // hardware error
        sharingViolation,  // the file is locked by another
        lockViolation,     // a locked region was locked again
        diskFull,          // the disk is full
        endOfFile,         // the end of the file was reached
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, LPCSTR lpszFileName = nullptr);
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    int m_cause;
    LONG m_lOsError;  // the system's error number, -1 when none
    CString m_strFileName;
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum {
        none,              // no error
        genericException,  // unspecified error
        readOnly,          // store on an archive opened for loading
        endOfFile,         // read past the end of the data
        writeOnly,         // load on an archive opened for storing
        badIndex,          // an object or class index that is not in the map
        badClass,          // an unknown class, or an object of the wrong class
        badSchema,         // an object stored with another schema of its class
    };

    explicit CArchiveException(int cause = none, LPCSTR lpszArchiveName = nullptr);
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    int m_cause;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCSTR lpszFileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName = nullptr);
