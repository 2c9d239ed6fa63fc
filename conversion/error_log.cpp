// The CSV error logs: names, CSV lines and appending to the file.
#include "conversion/error_log.h"

#include <cstdio>
#include <optional>

#include "conversion/error_status.h"

CString ConvBuildLogFolder(const CString& drive) {
    CString upper = drive;
    upper.MakeUpper();
    return upper + "\\JwTransLog";
}

CString ConvBuildLogPath(const CString& folder, const char* prefix, int year, int month, int day) {
    char path[MAX_PATH];
    const int length = std::snprintf(path, sizeof path, "%s\\%s_%02d%02d%02d.csv", static_cast<LPCSTR>(folder), prefix,
                                     year % 100, month, day);
    if (length < 0 || length >= static_cast<int>(sizeof path)) {
        return CString();
    }
    return CString(path, length);
}

CString ConvCsvField(const CString& text) {
    if (text.FindOneOf(",\"\r\n") < 0) {
        return text;
    }
    CString quoted = text;
    quoted.Replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

CString ConvFormatErrorLog(const CErrorStatusCtl& errors, ConvErrorsTaken taken) {
    CString lines;
    for (const auto& info : errors.GetInfos()) {
        for (int i = taken == ConvErrorsTaken::All ? 0 : info->GetLoggedCount(); i < info->GetCodeCount(); ++i) {
            const UINT code = info->GetCodeAt(i);
            if (code == 0) {
                continue;
            }
            CString text = info->GetCodeText(code);
            text.Remove('\n');
            lines += ConvCsvField(info->GetFilePath());
            lines += ",";
            lines += ConvCsvField(text);
            lines += "\r\n";
        }
    }
    return lines;
}

namespace {

// The folder part of a path (up to its last backslash), made when it is missing.
BOOL EnsureLogFolder(const CString& path) {
    const int slash = path.ReverseFind('\\');
    if (slash < 0) {
        return FALSE;
    }
    const CString folder = path.Left(slash);
    if (folder.IsEmpty()) {
        return TRUE;  // a file at the root of the current drive
    }
    const DWORD attributes = ::GetFileAttributesA(folder);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    return ::CreateDirectoryA(folder, nullptr);
}

}  // namespace

BOOL ConvAppendErrorLog(const CString& path, const CString& text) {
    if (path.IsEmpty() || !EnsureLogFolder(path)) {
        return FALSE;
    }
    const bool existed = ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
    CFile file;
    const UINT mode =
        CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::shareExclusive | CFile::typeBinary;
    if (!file.Open(path, mode)) {
        return FALSE;
    }
    std::optional<ULONGLONG> start;  // the log's length before this append
    try {
        start = file.SeekToEnd();
        file.Write(static_cast<LPCSTR>(text), static_cast<UINT>(text.GetLength()));
        file.Close();
        return TRUE;
    } catch (CException* e) {
        e->Delete();
        file.Abort();
    }
    // A write, flush or close that failed (a full disk) may have left part of a line: the log goes
    // back to the whole lines it held, and a file this append made goes, so that no empty or cut
    // log stands as if it were one.
    try {
        if (!existed) {
            CFile::Remove(path);
        } else if (start) {
            CFile back(path, CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary);
            back.SetLength(*start);
            back.Close();
        }
    } catch (CException* e) {
        e->Delete();
    }
    return FALSE;
}
