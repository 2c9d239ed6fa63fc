// What makes a downloaded installer safe to keep and run: its file name taken from the URL and
// checked, a fresh private folder in the temporary folder for it, its SHA-256, and the handle that
// keeps it unchanged from its check to its launch.
#pragma once

#include <windows.h>
#include <afx.h>

#include "updater/agent_interrupt.h"

#include <functional>
#include <string>
#include <utility>

// The last segment of the URL's path (query and fragment cut off, percent-decoded once), or an
// empty text when it is missing or refused: "\", "/", ":", "..", a character Windows forbids in
// names (control characters, * ? " < > |), an extension other than .exe and .msi (any letter
// case), or a device name Windows reserves (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9 in
// any case, before the first dot, trailing blanks and dots ignored: "con .exe").
CString InstallerNameFromUrl(LPCSTR url);

class InstallerHold;

// What the agent made in the temporary folder: a folder of MakePrivateTempFolder's and the one file
// put in it. Armed from their making, it removes them when it goes (the file, then the folder), on
// every way out of the scope that made them, a refusal of memory's too, unless Keep hands them on;
// and an interrupt that the run does not answer in time (a write or a read that stalls, a question
// left open) has the handler remove them before it ends the process (AgentInterruptCleanup).
// It holds the temporary folder and the folder it made there open from their making and removes
// by name in them, so that the removal needs neither memory nor a descriptor of its own (a run out
// of descriptors leaves nothing behind) and never goes by the path again. Every change of what it
// holds is made under an AgentCleanupHold, so that the handler finds it whole.
class MadeTempFiles {
public:
    MadeTempFiles() noexcept : m_interruptCleanup([this] { RemoveNames(); }) {}
    MadeTempFiles(const MadeTempFiles&) = delete;
    MadeTempFiles& operator=(const MadeTempFiles&) = delete;
    ~MadeTempFiles() { Remove(); }

    // Takes over what `other` holds (what this one held is removed first); `other` holds nothing then.
    void TakeOver(MadeTempFiles& other) noexcept;
    // The temporary folder, open (a descriptor of the walk to it, which this object closes).
    void HoldTempFolder(int temp) noexcept;
    // The folder just made under `name` in the temporary folder (the name built before it was, so
    // that arming needs no memory), opened there; false with the last error when it cannot be
    // opened: it is removed all the same. Made and armed under one AgentCleanupHold, so that the
    // handler never finds the folder made and not armed.
    bool ArmFolder(std::string&& name) noexcept;
    // The file, to be armed before it is made in the folder; a hold on it is given up first.
    void ArmFile(const CString& path, InstallerHold* hold = nullptr);
    // Removes the file and the folder now.
    void Remove() noexcept;
    // Hands them on: nothing is removed.
    void Keep() noexcept;

private:
    // Removes the file and the folder by their names, and nothing more: the handler's cleanup,
    // on its own thread while the run's may be anywhere (its descriptors stay open until the end).
    void RemoveNames() const noexcept;

    int m_nTemp = -1;         // the temporary folder
    std::string m_strFolder;  // the folder made there, by its name in it
    int m_nFolder = -1;       // that folder, open
    std::string m_strFile;    // the file made there, by its name in it
    InstallerHold* m_pHold = nullptr;
    AgentInterruptCleanup m_interruptCleanup;  // armed from the start; removes nothing until a folder is made
};

// Creates a new folder with a fresh name in the user's temporary folder (never an existing one),
// that only its owner may enter (mode 0700 here), arms `made` with it from its making, and returns
// its path with a trailing backslash; empty on failure, with the reason for the user in *problem
// when given. The temporary folder's path, and then the new folder's, is refused when another user
// could change what it names (Win32FolderOpenToOthers): a folder that is refused once made is
// removed at once.
CString MakePrivateTempFolder(MadeTempFiles& made, CString* problem = nullptr);

// Reads an open file from where it stands to its end, handing each piece read (16 KB at most) to
// `take`; false when a read fails, or once the run is interrupted: the read stops at once, so
// that a file on a slow disk (a network or USB temporary folder) does not hold an interrupt.
bool ReadToEnd(HANDLE file, const std::function<void(const char*, DWORD)>& take);

// The file's SHA-256 in lower-case hexadecimal; empty (with the last error) when it cannot be
// opened or read, or once the run is interrupted (the read stops at once).
CString FileSha256(LPCSTR path);

// True when `text` is a SHA-256 as the update information writes it: 64 hexadecimal digits, any
// case, surrounding blanks ignored.
bool IsSha256Text(CString text);

// True when `expected` (64 hexadecimal digits, any case, surrounding blanks ignored) names the
// file's digest; false for a malformed value.
bool Sha256Matches(LPCSTR path, const CString& expected);

// True when `expected` (as above) names the digest `sha256` (lower-case hexadecimal).
bool Sha256Equals(const CString& sha256, const CString& expected);

// The installer held open from its check to its launch: read access, shared for reading only, so
// that nobody may write, delete or rename it meanwhile (through the system's file layer: another
// process on Linux is not stopped, see updater/README.md). Closed by Release and when it goes.
class InstallerHold {
public:
    InstallerHold() = default;
    InstallerHold(const InstallerHold&) = delete;
    InstallerHold& operator=(const InstallerHold&) = delete;
    ~InstallerHold() { Release(); }

    // Opens the file and takes the SHA-256 of what it holds; false (with the last error) when it
    // cannot be opened or read, or once the run is interrupted (the digest stops at once).
    bool Hold(LPCSTR path);
    void Release();
    // The digest of the held file, taken when it was opened.
    const CString& Sha256() const { return m_strSha256; }

private:
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    CString m_strSha256;
};
