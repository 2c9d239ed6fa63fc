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
    // The path of a new file of the folder under a short name of its own ("pic1.bmp" for the
    // extension ".bmp"), whatever the file it serves is called: a name the system takes whatever
    // the names of the drawing and its pictures. Empty when no folder can be made.
    CString NewFilePath(const char* extension);
    // Deletes every file named through FilePath and the folder; the next FilePath makes a new one.
    void Clear();
    // The folder, with its trailing backslash; empty when none exists.
    const CString& Folder() const { return m_folder; }

private:
    CString m_folder;
    CString m_reserved;  // the unique file whose name the folder carries
    std::vector<CString> m_files;
    unsigned long m_newFiles = 0;  // the files named by NewFilePath so far
};
