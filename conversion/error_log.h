// The CSV error logs: the log folder and file names built from the settings-file drive and the
// command's date, the lines of the error list as CSV, and appending them to a log file.
#pragma once

#include <afx.h>

class CErrorStatusCtl;

// "<DRIVE>\JwTransLog": the log folder at the root of the settings file's drive.
CString ConvBuildLogFolder(const CString& drive);

// "<folder>\<prefix>_YYMMDD.csv" (prefix "JwImport" or "JwExport"); empty when the path would
// not fit in MAX_PATH bytes.
CString ConvBuildLogPath(const CString& folder, const char* prefix, int year, int month, int day);

// One CSV field: quoted (inner quotes doubled) when it holds a comma, a quote or a line break.
CString ConvCsvField(const CString& text);

// Which codes of the list a log or the dialog's rows take: every one, or those no log has taken.
enum class ConvErrorsTaken { All, NotLogged };

// Every code (or every code not logged yet) of every entry of the list as CSV lines "path,text" +
// CR LF, texts without their line feeds, in list order.
CString ConvFormatErrorLog(const CErrorStatusCtl& errors, ConvErrorsTaken taken = ConvErrorsTaken::All);

// Appends the text to the log file, creating the file and the last level of its folder when
// missing; FALSE (silently) when the path has no folder or cannot be opened, and when the text
// could not be written whole: the file then holds what it held before (a file the call made is
// removed).
BOOL ConvAppendErrorLog(const CString& path, const CString& text);
