// What korvan answers in the plug-in's dialogs that a user of korvan cannot see: the rule sheets
// (a setting of a key is made through its page's control, as a person would) and the open and
// save dialogs of the import and export commands.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32/ui_driver.h"

namespace hostsim {

// Answers dialogs from a list of answers, one answer per turn in which a dialog waits, in order:
//   name=TEXT       type TEXT as the file name of the open or save dialog and press its OK
//   ok | cancel     press OK or Cancel of the dialog that waits
//   range=on|off    set the save dialog's range button
//   rules           press the file dialog's rule button (the sheet opens)
//   set KEY=VALUE   change a rule key through its control in the rule sheet that waits
//   reset PAGE      press a page's default button (export: common, linetype, linetype-sxf, lineend,
//                   linewidth, color, color-sxf, all, sxf; import: common, jwc, jww)
//   save            press the rule sheet's save button
// The import's pages are those of mode "import", the export's of mode "export".
class KorvanAnswers : public Win32UserDriver {
public:
    KorvanAnswers(std::string mode, const std::vector<std::string>& answers);

    // Empty when every answer is understood, else the reason for the first that is not.
    const std::string& Error() const { return error_; }
    // Every answer was given, each to a dialog that had its control.
    bool Done() const { return next_ >= actions_.size() && !failed_; }
    // The first answer no dialog took; empty when each was taken.
    std::string Untaken() const;
    // A cancel answer pressed Cancel.
    bool Cancelled() const { return cancelled_; }
    bool Act(HWND window) override;

private:
    // Each adds the steps of an answer; the reason it cannot be given, else empty.
    std::string Add(const std::string& answer);
    std::string AddSet(const std::string& key, const std::string& value);
    std::string AddReset(const std::string& page);
    void AddPage(int index);
    std::string AddStep(std::function<bool(HWND)> run);
    std::string AddLineType(const std::string& key, int lineType, const std::string& text);
    std::string AddColour(const std::string& key, int colourNo, int colour, const std::string& text);
    std::string AddExportSpecial(const std::string& key, const std::string& text, const std::string& unknown);
    static std::string OutOfRange(const std::string& key, const std::string& text, const std::string& values);

    std::string mode_;
    std::vector<std::string> answers_;
    std::vector<std::function<bool(HWND)>> actions_;
    std::vector<size_t> owners_;  // per action, the answer it belongs to
    size_t next_ = 0;
    bool failed_ = false;
    bool cancelled_ = false;
    std::string error_;
};

// A file a name= answer names: as its user gave it (UTF-8, with the extension the dialog adds) and
// as the dialog hands it to the plug-in (a Windows path in Shift-JIS, the current folder's when
// the name is relative).
struct KorvanAnsweredFile {
    std::string shown;
    std::string windowsPath;
};
std::vector<KorvanAnsweredFile> KorvanAnsweredNames(const std::vector<std::string>& answers, bool several);

// The files the name= answers name, as the file dialog takes them: a name without an extension
// gets ".jww", a relative name lies in the current folder (the dialog's, as korvan's host gives
// it none of its own), and with `several` (the open dialog) each of names in double quotes is
// one; file-system paths.
std::vector<std::string> KorvanAnsweredFiles(const std::vector<std::string>& answers, bool several);

// The answers of a script: one per line; blank lines and lines starting with '#' are left out.
std::vector<std::string> ReadAnswerScript(const std::string& path, std::string& error);

}  // namespace hostsim
