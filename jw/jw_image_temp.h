// JwTempFolder: a private folder of one run inside the user's temporary folder, made on first
// use under a name no other run has. It deletes every file named through it, and itself, when
// emptied and when it ends, whichever way the run leaves.
#pragma once

#include <afx.h>

#include <vector>

class JwTempFolder {
public:
    JwTempFolder() = default;
    JwTempFolder(const JwTempFolder&) = delete;
    JwTempFolder& operator=(const JwTempFolder&) = delete;
    ~JwTempFolder() { Clear(); }

    // The path of a new file name in the folder (made when first needed): the name is kept as
    // given; empty when no folder can be made. The file itself is the caller's to create.
    CString FilePath(const CString& name);
    // Deletes every file named through FilePath and the folder; the next FilePath makes a new one.
    void Clear();
    // The folder, with its trailing backslash; empty when none exists.
    const CString& Folder() const { return m_folder; }

private:
    CString m_folder;
    CString m_reserved;  // the unique file whose name the folder carries
    std::vector<CString> m_files;
};
