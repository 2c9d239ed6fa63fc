// The run's private temporary folder for image files.
#include "jw/jw_image_temp.h"

#include <sddl.h>
#include <windows.h>

namespace {

// How many unique names are tried for the folder when the name beside each is taken.
constexpr int kFolderTries = 64;

// The folder, its owner's alone, and so is every picture made in it (the drawing's pictures may be
// private): false with the last error.
bool CreatePrivateFolder(const CString& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;OICI;FA;;;OW)", SDDL_REVISION_1, &descriptor,
                                                                nullptr)) {
        return false;
    }
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    const BOOL made = ::CreateDirectoryA(folder, &attributes);
    const DWORD error = ::GetLastError();
    ::LocalFree(descriptor);
    ::SetLastError(error);
    return made != FALSE;
}

}  // namespace

CString JwTempFolder::FilePath(const CString& name) {
    if (m_folder.IsEmpty()) {
        char base[MAX_PATH] = {};
        const DWORD length = ::GetTempPathA(sizeof base, base);
        if (length == 0 || length >= sizeof base) return CString();
        // The folder is made anew beside a unique file: a name another made first (another
        // user's folder in a shared temporary folder) is never used, and the next is tried.
        for (int tries = 0; m_folder.IsEmpty(); ++tries) {
            char unique[MAX_PATH] = {};
            if (tries == kFolderTries || ::GetTempFileNameA(base, "jwi", 0, unique) == 0) return CString();
            const CString folder = CString(unique) + ".d";
            if (!CreatePrivateFolder(folder)) {
                const DWORD error = ::GetLastError();
                ::DeleteFileA(unique);
                if (error != ERROR_ALREADY_EXISTS) return CString();
                continue;
            }
            m_reserved = unique;
            m_folder = folder + "\\";
        }
    }
    const CString path = m_folder + name;
    m_files.push_back(path);
    return path;
}

CString JwTempFolder::NewFilePath(const char* extension) {
    CString name;
    name.Format("pic%lu%s", ++m_newFiles, extension);
    return FilePath(name);
}

void JwTempFolder::Clear() {
    for (const CString& file : m_files) ::DeleteFileA(file);
    m_files.clear();
    if (!m_folder.IsEmpty()) {
        ::RemoveDirectoryA(m_folder.Left(m_folder.GetLength() - 1));
        ::DeleteFileA(m_reserved);
    }
    m_folder.Empty();
    m_reserved.Empty();
}
